// The backup's job, without a window: copies both profiles into a directory
// and reports how each target fared.  Dialogs 103 and 104 (src/backup) and
// the command line's backup run it; the words for its report are made where
// it is shown (words/words.h).
#pragma once

#include <functional>
#include <string>

#include "platform/failure.h"
#include "platform/os2def.h"
#include "platform/prf.h"

// Told as a copy goes on, on the copying thread: the target (0 OS2SV.INI,
// 1 OS2SYSSV.INI), the applications copied and all of them.
using BackupProgress = std::function<void(int target, ULONG done, ULONG all)>;

// What a CopyWholeProfile could not copy: the number of writes that failed,
// the first of them and why.
struct CopyShortfall {
    ULONG missed = 0;
    // The source's applications could not be read at all (missed is 1).
    bool unread = false;
    std::string app;  // the first entry that could not be written
    std::string key;
    platform::Failure failure;  // why
    ULONG applications = 0;  // applications with keys that the copy went through
};

// Copies every application and key of source into target, through the
// profile layer's own copy; what it could not copy.
CopyShortfall CopyWholeProfile(HINI source, HINI target, const platform::PrfCopyProgress& progress = {});

// The two backup files, in the order they are written.
inline constexpr const char* kBackupFileNames[2] = {"OS2SV.INI", "OS2SYSSV.INI"};

// The longest directory text of dialog 103 that both target names fit
// behind: targetFile holds 61 characters and "OS2SYSSV.INI" has 12.  (The
// command line's directories are the host's, of any length.)
constexpr unsigned kMaxBackupDirLength = 49;

// How one target of a backup fared.
struct BackupTargetOutcome {
    std::string file;   // the target's whole drive C: path, as the messages name it
    bool opened = false;  // PrfOpenCopyTarget gave a handle
    bool saved = false;   // PrfCloseProfile saved it
    CopyShortfall copy;   // what CopyWholeProfile could not copy into it
    platform::Failure failure;  // why the open or the save failed
};

// A target of a backup that is the user or the system profile's own file.
struct SelfBackup {
    std::string file;     // the target's whole drive C: path
    bool system = false;  // the system profile's (else the user profile's)
};

// What a backup did.
struct BackupOutcome {
    BackupTargetOutcome targets[2];  // OS2SV.INI, then OS2SYSSV.INI
    // Nothing at all was written: a target is a live profile's own file.
    bool refused = false;
    SelfBackup refusal;
};

// A backup into targetDir whose target (either one) is the user or the
// system profile's own file (the same device and inode, through any name or
// link) would copy one live profile into the other, or a profile into
// itself: true, with that target in found.  Such a backup writes nothing.
bool FindSelfBackup(const char* targetDir, SelfBackup& found);
// The same of a directory as the host names it ("/DIR/SUB/"): found names
// the target by its host path.
bool FindSelfBackupOnHost(const std::string& hostDir, SelfBackup& found);

// Backs up the user profile into targetDir + "OS2SV.INI" and the system
// profile into targetDir + "OS2SYSSV.INI" (targetDir ends in a backslash);
// how each fared.  Run by the worker, and by the command line's backup.
BackupOutcome BackUpBothProfiles(const char* targetDir, const BackupProgress& progress = {});
// The same into a directory as the host names it ("/DIR/SUB/", UTF-8, of
// any length the host allows): the command line's backup.  The outcome
// names the targets by their host paths.
BackupOutcome BackUpBothProfilesToHost(const std::string& hostDir, const BackupProgress& progress = {});
