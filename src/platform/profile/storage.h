// Profile files on the host: reading with full validation, and the safe save
// (a new file in the same directory, flushed, renamed over the old one, the
// directory flushed, the old file's permissions kept).
#pragma once

#include <string>

#include "platform/profile/profile_format.h"

namespace platform::profile {

enum class LoadStatus { ok, absent, notProfile, failed };

// Reads the file at a host path.  reason says why it is not a profile
// ("a key chain loops") or why it could not be read (the system's words).
LoadStatus LoadFile(const std::string& hostPath, Profile& out, std::string& reason);

// Writes the profile to the host path safely: a crash at any moment leaves the
// old file or the new one, whole.  A file without write permission is not
// replaced.  reason: the system's words ("No space left on device").
bool SaveFile(const std::string& hostPath, const Profile& profile, std::string& reason);

// The host path with its directory resolved (symbolic links, "..") so that
// two names of one file compare equal; the file itself need not exist.
bool CanonicalPath(const std::string& hostPath, std::string& canonical, std::string& reason);

}  // namespace platform::profile
