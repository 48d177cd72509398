// The restore's job, without a window: makes the user and the system profile
// exact copies of two backup files (a backup's OS2SV.INI and OS2SYSSV.INI),
// keeping each profile it replaces beside it, so that a restore can be
// undone by restoring from the kept files.  The command line's restore runs
// it; the profile layer is started with both profiles, to be written.
#pragma once

#include <cstddef>
#include <string>

#include "platform/failure.h"
#include "platform/profile/profile_format.h"

// What a restore keeps a profile it replaces under, beside it: the profile's
// own name and this ("OS2.INI.before-restore").
inline constexpr char kKeptSuffix[] = ".before-restore";
std::string KeptProfilePath(const std::string& profileHostPath);

// What stopped a restore.
enum class RestoreTrouble {
    none,
    missing,     // a backup file is not there
    notProfile,  // a backup file cannot be read as a profile (failure)
    isProfile,   // a backup file is the user or the system profile's own file
    oneFile,     // the user and the system profile are one file (file)
    keptIsProfile,  // a profile's kept file would be the other profile's file
    keep,        // a profile could not be kept beside itself (failure): it was not restored
    write,       // a profile could not be written (failure): it is as it was
    notFlushed,  // a profile was restored, but its directory not flushed (failure)
};

struct RestoreFailure {
    RestoreTrouble kind = RestoreTrouble::none;
    int profile = 0;     // 0 the user, 1 the system profile: the one it concerns
    int backup = 0;      // isProfile: which backup file (0 the user's, 1 the system's)
    std::string file;    // the file it concerns, as the host names it
    platform::Failure failure;  // the profile layer's record of why, where it gave one
};

struct RestoreReport {
    RestoreFailure failure;
    bool restored[2] = {};   // the profile now holds its backup file's contents
    std::string profiles[2];  // the profiles' files, as the host names them
    std::string kept[2];      // where each replaced profile was kept (restored or not)
    bool keptWritten[2] = {};  // the profile was written to its kept file
    // After a failed write of a profile whose kept file was its own backup
    // file (an undo), the kept file got the backup's contents back.
    bool keptBack = false;
    std::size_t applications[2] = {};  // what each restored profile now holds
    std::size_t keys[2] = {};
};

// Makes the user profile a copy of sources[0] and the system profile one of
// sources[1] (host paths).  Both files are checked first: each must be there,
// be a profile and be neither profile's own file; a kept file there already
// must be a profile.  Only then, for each profile in turn: it is written to
// its kept file, then becomes its backup's copy, saved at once (a profile
// that changed outside since it was read is not written over).  A failure
// stops the restore there: a profile is restored whole or not at all, and
// the report says which were (one written whose directory could not be
// flushed is restored, and stops it too).
RestoreReport RestoreProfiles(const std::string (&sources)[2]);
// A restore's dry run: the same checks as RestoreProfiles, and nothing
// written; after gets each backup file's content, which the profile would
// become.  The report's failure says why the restore could not go ahead.
RestoreReport PreviewRestore(const std::string (&sources)[2], platform::profile::Profile (&after)[2]);
