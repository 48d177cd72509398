// The screen's own sentences: what the dialogs and the main window say on
// the status line and in their message boxes, each made here from its
// parameters.  The words of failures and of the jobs' reports are in
// words.h; the dialogs' templates (titles, labels, instructions) in
// src/resources.  A dialog's message is changed in screen.cpp.  Code page
// 850, as the screen shows it; names and paths are given as shown.
#pragma once

#include <cstddef>
#include <string>

#include "jobs/edit.h"

namespace texts {

// ---------------------------------------------------------------- titles and help

extern const char kMainTitle[];
// The main window's help: what the commands do (kMainHelpCommands), then
// every key of the key table (resources/keys.h), then kMainHelpAfterKeys.
extern const char kMainHelpTitle[];
extern const char kMainHelpCommands[];
extern const char kMainHelpAfterKeys[];
// The browser's help: kBrowserHelpIntro, its keys, then kBrowserHelpEnd.
extern const char kBrowserHelpTitle[];
extern const char kBrowserHelpIntro[];
extern const char kBrowserHelpEnd[];

// ---------------------------------------------------------------- dialogs 100 and 101

std::string GroupListTooBig(const std::string& source, unsigned long bytes);
std::string NothingToExtract();
std::string NothingToReloadMadeEmpty(const std::string& source);
std::string NothingToReloadNoGroups(const std::string& source);
std::string NoGroupSelected();
std::string NoGroupChosen();
std::string ReloadFrom(const std::string& source);
std::string ProgramListTooBig(const std::string& group);
std::string DamagedPrograms(unsigned long damaged, const std::string& group);
std::string OnlyDamagedPrograms(const std::string& group);
std::string NoPrograms(const std::string& group);
std::string NoProgramSelected();
// A group written whole; damaged: the damaged programs left out.
std::string WrittenIntoUserProfile(const std::string& group, std::size_t programs, unsigned long damaged);
std::string WrittenTo(const std::string& group, std::size_t programs, const std::string& target,
                      unsigned long damaged);

// ---------------------------------------------------------------- dialog 102

std::string DriveNotAvailable(char letter);
std::string ParentUnreadable();
std::string DirectoryUnreadable(const std::string& dir);
std::string NoDirectory(const std::string& dir);
std::string DirectoryPathTooLong(const std::string& dir, unsigned length, unsigned most);
std::string PathTooLong(std::size_t length, std::size_t most);
// Why a FAT volume cannot hold a name.
inline constexpr char kFatTooLong[] = "a FAT volume holds at most 8 characters before .INI";
inline constexpr char kFatBlank[] = "a FAT volume holds no blank in a file name";
inline constexpr char kFatDot[] = "a FAT volume holds no dot in a file name before .INI";
inline constexpr char kFatCharacter[] =
    "a FAT volume holds none of \" * + , / : ; < = > ? [ \\ ] | or control characters in a "
    "file name";
inline constexpr char kFatDevice[] = "it is the name of a device of the system";
inline constexpr char kNoNameBeforeSuffix[] = "a file needs a name before .INI";
std::string NameNotUsable(const std::string& typed, const std::string& why);
std::string CreateAsEmpty(const std::string& path);
inline constexpr char kNewFileTitle[] = "New file";
inline constexpr char kNoName[] = "No name: type one, or pick a file from the File Name list.";
inline constexpr char kNameNotWhole[] = "The work area is full: the name cannot be read whole.";
inline constexpr char kCannotOpen[] = "Cannot open";
std::string Opened(const std::string& file, bool created);

// ---------------------------------------------------------------- dialogs 103 and 104

std::string BackupDirTooLong(const std::string& dir, unsigned most);
std::string NotThereYet(const std::string& file);
inline constexpr char kTimeUnknown[] = "at a time unknown";
std::string LastWritten(const std::string& file, const std::string& when);
std::string ReplaceBackupFiles(const std::string& user, const std::string& system);
inline constexpr char kBackupTitle[] = "Backup";
inline constexpr char kBackupNoWorkArea[] = "The backup cannot run: the program has no work area.";
inline constexpr char kBackupNotStarted[] = "The backup could not be started.";
inline constexpr char kBackupGoesOn[] = "Backup: the running window was closed; the copy goes on to its end";
std::string BackupRunning(unsigned long done, unsigned long all, const std::string& file);
// One target written whole, the other failed.
std::string BackupHalfDone(unsigned long applications, const std::string& whole, const std::string& failed);
// early: dialog 104 was closed before the end.
std::string BackupDone(bool early, unsigned long userApplications, const std::string& user,
                       unsigned long systemApplications, const std::string& system);

// ---------------------------------------------------------------- the profile browser

// A change of the browser that failed: file, app and key as the browser shows them.
std::string EditFailureText(const jobs::EditFailure& f, const std::string& file, const std::string& app,
                            const std::string& key);

inline constexpr char kTheUserProfile[] = "the user profile";
inline constexpr char kTheSystemProfile[] = "the system profile";
std::string BrowserTitle(const std::string& file);
inline constexpr char kValueLabel[] = "Value";
// form, next: how the value is shown, and how F6 shows it.
std::string ValueLabel(const std::string& key, std::size_t bytes, const std::string& form, const std::string& next);
inline constexpr char kKeysLabel[] = "Keys";
std::string KeysLabel(const std::string& app, std::size_t keys);
std::string ApplicationsLabel(std::size_t applications, std::size_t keys);
std::string NotFound(const std::string& what, const std::string& file);
std::string FoundKey(const std::string& what, const std::string& key, const std::string& app);
std::string FoundApplication(const std::string& what, const std::string& app);
std::string TerminalTooSmall(long width, long height, int neededWidth, int neededHeight);
// The value list of an empty value.
inline constexpr char kNoBytes[] = "(no bytes)";
inline constexpr char kNothingToFind[] = "Nothing to find: type a text, or hex and the bytes (hex 0a ff).";
inline constexpr char kHexAfterHex[] =
    "After hex come the bytes as pairs of hex digits, with or without blanks: hex 0a ff.";
inline constexpr char kHexPairs[] = "The bytes are pairs of hex digits, with or without blanks: 0a ff 41.";
inline constexpr char kNoKeyChosen[] = "No key chosen: choose one in the keys list, then press F2.";
std::string NewTextOf(const std::string& key, std::size_t characters);
// range: the offsets of the bytes, "0010-001F".
std::string BytesOf(const std::string& range, const std::string& key);
std::string BytesOfEmptyValue(const std::string& key);
std::string HoldsThatValue(const std::string& key);
// A character typed that code page 850 lacks, by its code point ("U+20AC"):
// a profile cannot hold it, so it is not typed.
std::string NotInCodePage850(char32_t character);
std::string ChangedKey(const std::string& key, const std::string& app, const std::string& where);
std::string AddedKey(const std::string& key, const std::string& app, const std::string& where);
inline constexpr char kDeleteTitle[] = "Delete";
std::string NothingToDelete(const std::string& where);
std::string AppAndKeys(const std::string& app, std::size_t keys);
std::string KeyOf(const std::string& key, const std::string& app);
std::string TheApplication(const std::string& app);
// what: AppAndKeys, KeyOf or TheApplication.
std::string DeleteQuestion(const std::string& what, const std::string& where);
std::string Deleted(const std::string& what, const std::string& where);
// The lines of the copy's list of targets; the one of the opened file adds its path.
inline constexpr const char* kCopyTargets[] = {"The user profile", "The system profile", "The opened .INI file",
                                               "Other file..."};
inline constexpr std::size_t kCopyTargetOpened = 2;
std::string CopyInto(const std::string& what);
inline constexpr char kCopyButton[] = "Copy";
inline constexpr char kCopyKeyHint[] = "A key of the same name there takes the copied value.";
inline constexpr char kNoTargetChosen[] = "No target chosen: choose one in the list, then press Enter.";
std::string NothingToCopy(const std::string& where);
inline constexpr char kBrowsingOpenedFile[] =
    "The browser shows the opened .INI file, which opening another would close: "
    "copy into the user or the system profile, or browse the other file.";
// key: a key was copied, else an application, merged or replaced.
std::string CopiedInto(const std::string& what, const std::string& target, bool key, bool merged);
std::string NothingToCopyAsItIs(const std::string& target, const std::string& what);
inline constexpr char kNothingToUndo[] = "Nothing to undo: no change of the browser stands.";
std::string NoLongerOpen(const std::string& file);
std::string Undone(const std::string& what);
std::string NothingToRemove(const std::string& where);
// programs: how many programs of the group, none for the group itself.
std::string GroupOrPrograms(const std::string& group, std::size_t programs);
inline constexpr char kRemoveTitle[] = "Remove";
std::string RemoveQuestion(const std::string& what, const std::string& where);
std::string Removed(const std::string& what, const std::string& where);

// ---------------------------------------------------------------- the main window and the status line

// The start-up's words on standard error, before the screen is taken.
std::string StarterOnlyInTerminal(const std::string& why);
inline constexpr char kProfilesNotLoaded[] = "the profiles could not be loaded";
std::string DialogsTooSmall(long width, long height, int neededWidth, int neededHeight);

inline constexpr char kCouldNotSave[] = "Could not save";
inline constexpr char kSavedNow[] = "Saved now: the changes that could not be written before are on disk.";
std::string NewDesktop(const std::string& dir);
// user: the user profile was made, else the system profile.
std::string NewProfile(bool user, const std::string& file);

}  // namespace texts
