// The words of the program's messages about failures and the jobs' reports,
// made from their records (platform/failure.h, jobs/*.h) in this one place:
// the message boxes and the status line show them, and the command line
// says the same words (in UTF-8, cli/words.h).  A message's wording is
// changed here.  Code page 850, as the records hold their names.
#pragma once

#include <string>

#include "jobs/backup.h"
#include "jobs/write.h"
#include "platform/failure.h"

// The sentence that tells of the failure, naming its file where it has one
// (code page 850 on the screen; the start-up's host paths as given).
std::string FailureText(const platform::Failure& failure);

// Why it failed, without naming the file: "does not exist", the format's
// fault of a file that is not a profile, the host's words.  What a list of
// files says beside each file's name.
std::string FailureReason(const platform::Failure& failure);

// What follows the file's name in FailureText for the kinds whose sentence
// begins with it ("is in use by another program"); "" for the others.
std::string FilePredicate(const platform::Failure& failure);

// The first entry that a copy could not write, and why ("Could not write
// "APP" / "KEY": why"); "" when it wrote everything.
std::string CopyShortfallText(const CopyShortfall& shortfall);

// A backup refused because a target is a live profile's own file.
std::string SelfBackupText(const SelfBackup& refusal);

// What the user is told about a target of a backup that failed; "" when it
// was backed up whole.
std::string BackupFailureText(const BackupTargetOutcome& target);

// What the user is told of a transfer of the group `title` into the target
// named targetName that did not write everything: one message box's text,
// its lines apart by line feeds; "" when the group was written whole.
std::string TransferFailureText(const TransferReport& report, const char* title, const char* targetName);
