// Profile files on the host: reading with full validation, and the safe save
// (a new file in the same directory, flushed, renamed over the old one, the
// directory flushed, the old file's permissions kept).  A file held open for
// the profile layer is locked, and a save replaces it only while it is still
// the file that was read or last written.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <string>

#include "platform/profile/profile_format.h"

namespace platform::profile {

// What a profile file was when it was read or last written.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    timespec modified{};
    timespec changed{};
    // Whether the same times and size mean the same file: not for a file read
    // within the file system's granularity of its last change (a change in
    // the same tick would keep them), but for one that a save wrote, whose
    // modification time the save put a nanosecond back, before any later
    // write could give it.
    bool timesTrusted = false;
    // Its bytes' hash, where known: what decides when the times cannot, or
    // when they changed but the size did not (a file only touched).
    bool hashed = false;
    std::uint64_t hash = 0;
};

// An open profile file: the descriptor that holds the lock on it (an open
// file description lock, so that two opens in one process meet too) and what
// the file was when last seen.  Closing the descriptor drops the lock.
class ProfileFile {
public:
    ProfileFile() = default;
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    int fd = -1;
    FileIdentity seen;
    // The last save found the file changed or deleted outside: the next one
    // looks before it writes anything (an idle save retries at every turn).
    bool outside = false;
    // Kept only to be read: LoadFile opens it read-only and takes no lock,
    // and the descriptor stays so that its bytes can be copied later.
    bool unlocked = false;
};

// Why a load or a save failed: the host's errno, or the words of a fault that
// is not the host's ("was changed outside Talvero", the format's fault).
struct StorageFault {
    int error = 0;       // the host's errno, 0 when the fault is not the host's
    std::string detail;  // the fault's words when it is not

    StorageFault& operator=(std::string words) {
        error = 0;
        detail = std::move(words);
        return *this;
    }
    void Host(int hostError) {
        error = hostError;
        detail.clear();
    }
    // The words, for a lower layer that says its fault in words (the format's reader).
    std::string& Words() {
        error = 0;
        return detail;
    }
};

enum class LoadStatus { ok, absent, notProfile, inUse, noMemory, failed };

// What a load reads: the profile, or (toReplace) only what the file is, for
// a caller that replaces it whole and keeps its bytes (a restore): its
// header is checked, so that a file that is no profile at all is refused,
// and out is left empty.
enum class LoadWhat { profile, toReplace };

// Reads the file at a host path.  reason says why it is not a profile
// ("a key chain loops") or why it could not be read (the host's errno).
// With file, the file is locked first (inUse when another holds it) and stays
// open and locked in *file, which records what was read; a file->unlocked
// file stays open, read-only, without the lock.
LoadStatus LoadFile(const std::string& hostPath, Profile& out, StorageFault& reason, ProfileFile* file = nullptr,
                    LoadWhat what = LoadWhat::profile);

// Whether LoadFile reads a file of a megabyte or more in place, through a
// private mapping of it, instead of into memory of its own: for a process
// that holds its profiles for a moment (a command), where the read would
// cost more than the work.  The profile's bytes then stay the file's until
// they change: another program that writes into the file meanwhile changes
// what is read, and one that cuts it short turns the pages lost into zeros
// (counted by PagesLostInPlace; a load that meets it fails).  Off at the
// start.
void ReadFilesInPlace(bool inPlace);
unsigned long PagesLostInPlace();
// Whether another program has changed (its size or modification time moved)
// or cut short a file read in place since reads in place were last switched
// on or off: then what any profile holds may not be what the file held, and
// SaveFile writes nothing.
bool ReadInPlaceChanged();

// notFlushed: the new file is in place, but its directory could not be
// flushed (reason says why): the rename may not survive a power cut.
enum class SaveStatus { ok, failed, changedOutside, deletedOutside, readOnly, noMemory, notFlushed };

// Writes the profile to the host path safely: a signal or crash at any moment
// leaves the old file or the new one, whole.  The new file is made beside the
// old one, readable by its owner alone until it has the old file's owner and
// mode.  A file whose mode lacks its
// owner's write permission is not replaced (readOnly), by root either.  With
// file, nothing is written unless the file on disk is still file->seen
// (a file absent then must still be absent); afterwards *file holds the new
// file, locked.  With file, the new file takes the old one's place in one
// exchange of the two names, and a change that another program made between
// the last comparison and the exchange is found in what came out and given its
// place back (changedOutside).  A link put at the name since the file was
// read is a change.  reason: the host's errno (ENOSPC), or the words of a
// fault that is not the host's.
// bytesOf: an open file that holds, byte for byte, what the profile lays out
// (the profile was read from it unchanged and it is still what was read,
// see StillAsSeen): its bytes are copied inside the kernel instead, laid out
// only where the kernel cannot copy them.
// keepOld: the file replaced is kept under that name (beside it, over what
// had it) instead of removed, without a copy; when it cannot be, nothing is
// replaced and the save fails.
SaveStatus SaveFile(const std::string& hostPath, const Profile& profile, StorageFault& reason,
                    ProfileFile* file = nullptr, const ProfileFile* bytesOf = nullptr,
                    const std::string* keepOld = nullptr);

// Whether the file at hostPath is still, to the byte, the one that file.seen
// describes (as a save finds before it writes over it); false also when that
// cannot be told.
bool StillAsSeen(const std::string& hostPath, ProfileFile& file);

// Whether the file at otherPath holds, to the byte, what the open file holds
// (read a window at a time); false also when either cannot be read.
bool HoldsBytesOf(const std::string& otherPath, const ProfileFile& file);

// Removes the temporary files that a save of the profile at hostPath left
// when its process was killed: only names of the saves' own pattern, only
// when the process that made them is gone.
void RemoveStaleTempFiles(const std::string& hostPath);

// Removes the temporary file of a save under way; safe in a signal handler.
void RemoveTempFilesNow();

// The name a save writes before the rename: NAME.tmp-<pid>-<n> beside the
// file, NAME cut short where the whole would pass the system's name limit.
std::string TempFileName(const std::string& hostPath, unsigned long pid, unsigned n);

// The host path with its directory resolved (symbolic links, "..") so that
// two names of one file compare equal; the file itself need not exist.
bool CanonicalPath(const std::string& hostPath, std::string& canonical, StorageFault& reason);
// The same with the directory resolved and the last component kept as it is,
// not followed where it is a link.
bool CanonicalDirectoryPath(const std::string& hostPath, std::string& canonical, StorageFault& reason);

}  // namespace platform::profile
