// Shared pieces of the kernel services on this host: the drive root, the
// current directory and the translation of platform paths into host paths.
#pragma once

#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/os2def.h"

namespace platform::dos {

constexpr USHORT NO_ERROR = 0;

// A place on drive C:, as the host names below the drive root: its components
// (UTF-8), outermost first.  Empty is the root itself.
using Components = std::vector<std::string>;

// The drive root and the current directory, read together.
struct DriveState {
    std::string root;     // host directory, no trailing '/' unless it is "/"
    Components current;   // the current directory below the root
};
// Should the current directory have been removed (or replaced by something
// that leads off the drive) since it was entered, it first moves up to the
// nearest directory that is still there, as if it could not have been
// removed while current.
DriveState CurrentDriveState();

// root + components as one host path.
std::string JoinHost(const std::string& root, const Components& parts);

// Resolves a platform path (code page 850) against the current directory,
// lexically: drive prefix, "\" from the root, ".", "..".  False for another
// drive, a '/' in a name, or ".." above the root.
bool ResolvePlatformPath(const char* path, const Components& current, Components& out);

// True when the host path, with every link resolved, lies on the drive (the
// root itself or below it).
bool ResolvesUnderRoot(const std::string& hostPath, const std::string& root);

// Makes parts the current directory (the caller has checked it).
void SetCurrentComponents(const Components& parts);

}  // namespace platform::dos
