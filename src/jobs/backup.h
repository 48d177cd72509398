// The backup's job, without a window: copies both profiles into a directory
// and records how each target fared.  Dialog 103 and 104 (src/backup) and the
// command line's backup run it.
#pragma once

#include <cstddef>
#include <functional>

#include "platform/os2def.h"
#include "platform/prf.h"

// Told as a copy goes on, on the copying thread: the target (0 OS2SV.INI,
// 1 OS2SYSSV.INI), the applications copied and all of them.
using BackupProgress = std::function<void(int target, ULONG done, ULONG all)>;

// Copies every application and key of source into target through the work area.
void CopyWholeProfile(HINI source, HINI target, const platform::PrfCopyProgress& progress = {});

// The two backup files, in the order they are written.
inline constexpr const char* kBackupFileNames[2] = {"OS2SV.INI", "OS2SYSSV.INI"};

// Backs up the user profile into targetDir + "OS2SV.INI" and the system
// profile into targetDir + "OS2SYSSV.INI" (targetDir ends in a backslash),
// recording how each fared in LastBackupOutcome.  Run by the worker, and by
// the command line's backup.
void BackUpBothProfiles(const char* targetDir, const BackupProgress& progress = {});

// The longest directory text that both target names fit behind: targetFile
// holds 61 characters and "OS2SYSSV.INI" has 12.
constexpr unsigned kMaxBackupDirLength = 49;

// What the last CopyWholeProfile could not copy: the number of application
// lists, key lists, values or writes that failed, and the first reason.
// Written by the thread that ran the copy.
struct CopyShortfall {
    ULONG missed = 0;
    char reason[160] = {};
    ULONG applications = 0;  // applications with keys that the copy went through
};
const CopyShortfall& LastCopyShortfall();

// How one target of the last backup fared.  Written by the worker; the main
// thread reads it only after the worker has ended.
struct BackupTargetOutcome {
    char file[320] = {};  // the target's whole drive C: path, as the messages name it
    bool opened = false;  // PrfOpenProfile gave a handle
    bool saved = false;   // PrfCloseProfile saved it
    CopyShortfall copy;   // what CopyWholeProfile could not copy into it
    char reason[480] = {};  // why the open or the save failed
};
struct BackupOutcome {
    BackupTargetOutcome targets[2];  // OS2SV.INI, then OS2SYSSV.INI
    // Why nothing at all was written (DescribeSelfBackup's text); "" when the
    // targets were tried.
    char refusal[480] = {};
};
const BackupOutcome& LastBackupOutcome();
// A backup into targetDir whose target (either one) is the user or the
// system profile's own file (the same device and inode, through any name or
// link) would copy one live profile into the other, or a profile into
// itself: true, and what the user is told (code page 850, naming the target
// and the profile) placed in text.  Such a backup writes nothing.
bool DescribeSelfBackup(const char* targetDir, char* text, std::size_t room);
// What the user is told about a target that failed (code page 850); false,
// and nothing placed, when it was backed up whole.
bool DescribeBackupFailure(const BackupTargetOutcome& target, char* text, std::size_t room);
