// The command line's own sentences, each made here from its parameters: what
// a command says on standard error and the summaries it writes.  The words
// of failures and of the jobs' reports are in cli/words.cpp (made in
// words/words.cpp); usage errors in usage.cpp.  A command's wording is
// changed in texts.cpp.  The parameters are UTF-8, names shown already
// (ShownName, ShownFile, Shown) where they come from a user or a profile.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "textform/text_form.h"

namespace talvero::cli::texts {

// The two profiles of the desktop as the commands name them.
inline constexpr char kUserProfile[] = "the user profile";
inline constexpr char kSystemProfile[] = "the system profile";
// What a name given on the command line is, when code page 850 cannot hold it.
inline constexpr char kTheApplication[] = "The application";
inline constexpr char kTheKey[] = "The key";
inline constexpr char kTheGroup[] = "The group";
inline constexpr char kTheProgram[] = "The program";
inline constexpr char kTheValue[] = "The value";
inline constexpr char kTheText[] = "The text";

// ---------------------------------------------------------------- output and session

std::string CannotWriteOutput(const std::string& why);
std::string NotInCodePage(const std::string& what, const std::string& utf8);
std::string ProfileNotToDash();
std::string CannotWriteToDash(const std::string& command, const std::string& what);
std::string RealProfilesAdvice();
inline constexpr char kStandardInput[] = "standard input";
inline constexpr char kNoTextFile[] = "No text file was named";
inline constexpr char kNoProfileFile[] = "No profile file was named";
std::string IsADirectory(const std::string& path);
std::string NotReadToItsEnd(const std::string& file);
std::string StandardInputOnce();
std::string CannotKeepStandardInput(const std::string& file, const std::string& why);
// Standard input that goes on past the size its profile header gives.
std::string StandardInputPastItsSize(std::uint64_t declared);
// What a command writes, where - is refused (RefuseDash).
inline constexpr char kAProfile[] = "a profile";
inline constexpr char kItsProfiles[] = "its profiles";
// - given twice to command.
std::string DashOnce(const std::string& command);
std::string UnknownCommand(const std::string& topic);
inline constexpr char kUndoTakesNoDirectory[] = "restore --undo takes no directory; see 'talvero restore --help'";
inline constexpr char kRestoreNeedsDirectory[] =
    "restore needs DIR, the directory of a backup, or --undo; see 'talvero restore --help'";

// ---------------------------------------------------------------- check, dump

std::string ValidProfile(const std::string& file, const std::string& counts);
std::string NoApplication(const std::string& file, const std::string& app);

// ---------------------------------------------------------------- groups, extract, reload

std::string DamagedPrograms(std::size_t damaged, const std::string& title, const std::string& source);
std::string NotListed(const std::string& damaged);
std::string NotCopied(const std::string& damaged);
std::string HoldsNoProgramGroups(const std::string& where);
std::string HoldsNoGroups(const std::string& file);
std::string OwnFileNotTarget(const std::string& to, const std::string& own);
std::string NoGroup(const std::string& source, const std::string& name);
// No program of that title in the groups picked (one, titled title, or
// several); damaged: the damaged programs they hold, whose titles cannot be read.
std::string NoProgram(std::size_t picked, const std::string& title, const std::string& source,
                      const std::string& program, std::size_t damaged);
std::string CopiedGroup(const std::string& verb, const std::string& title, std::size_t programs,
                        const std::string& where, std::size_t leftOut);
std::string ForeignApplication(const std::string& target, const std::string& app);
inline constexpr char kExtracted[] = "extracted";
inline constexpr char kReloaded[] = "reloaded";
inline constexpr char kIntoUserProfile[] = "into the user profile";
std::string To(const std::string& file);
std::string NoScratchDirectory(const std::string& why);

// ---------------------------------------------------------------- get, set, list, find, copy

std::string NoKey(const std::string& app, const std::string& file, const std::string& key);
// get --raw of a value that would steer the terminal it would be written to.
std::string RawToTerminal(const std::string& app, const std::string& key);
std::string CannotReadStandardInput(const std::string& why);
std::string CannotRead(const std::string& path, const std::string& why);
std::string CannotRead(const std::string& path);
std::string ExistingAndNew();
std::string SetTakesOneValue();
std::string NotANumber(const std::string& given);
std::string NotHex(const std::string& given);
std::string FindNeedsText();
// "KEY" of "APP" in FILE, as set names the key it sets.
std::string KeyIn(const std::string& key, const std::string& app, const std::string& file);
std::string HoldsThatValue(const std::string& keyIn);
// replaced: the key was there before; bytes: the value's size.
std::string SetKey(bool replaced, const std::string& keyIn, std::size_t bytes);
// keysNamed: keys of one application were named; replace: --replace.
std::string Copied(std::size_t apps, std::size_t keys, const std::string& source, const std::string& target,
                   bool keysNamed, bool replace, bool unchanged);

// ---------------------------------------------------------------- load

std::string TextRefused(const std::string& file, std::size_t line, std::size_t column, const std::string& reason);
// What a merge did: "2 keys added, 1 replaced, 1 deleted; 1 application
// added"; "nothing changed".
std::string MergeSummary(const text::MergeCounts& c);
std::string MergedInto(const std::string& file, const text::MergeCounts& c);
std::string WouldGrowPast4Gb(const std::string& file);
std::string MergeAndForce();
std::string ExistsAlready(const std::string& file);
std::string Replaced(const std::string& file, const std::string& held, const std::string& now);

// ---------------------------------------------------------------- backup, restore, verify
// profile: 0 the user, 1 the system profile.

inline constexpr char kNoDirectory[] = "No directory was named";
inline constexpr char kChangedWhileRead[] =
    "Another program changed or cut short a profile file while Talvero read it: what this command read of it may "
    "be wrong";
std::string CannotUse(const std::string& dir, const std::string& why);
std::string NotADirectory(const std::string& dir);
// The profiles backed up whole (whole[i]), which replaced an earlier backup
// file (existed[i]), from the user's and the system's files into dir.
std::string BackedUp(const bool (&whole)[2], const bool (&existed)[2], const std::string& user,
                     const std::string& system, const std::string& dir);
std::string TheProfile(int profile);
std::string NothingToUndo(int profile, const std::string& kept);
std::string NoBackupFile(const std::string& file);
std::string NothingWritten(const std::string& words);
std::string RestoreFromItself(const std::string& file, int profile);
std::string CouldNotKeep(int profile, const std::string& kept, const std::string& why);
// A restore whose kept file would be the other profile's file, or of both
// profiles where they are one file: refused before anything is written.
std::string KeptIsTheOtherProfile(int profile, const std::string& kept);
std::string ProfilesAreOneFile(const std::string& file);
// What a restore that stopped at profile did and did not do, for the end of
// its message; userRestored: the user profile was restored before.
std::string WhatStands(int stopped, bool userRestored);
std::string HoldsEarlierAgain(const std::string& kept);
// A restored profile, for the summary; more: after another.
std::string RestoredProfile(bool more, int profile, std::size_t applications, std::size_t keys,
                            const std::string& from);
std::string KeptAs(const std::string& kept);
// A dry run's note, after the change it shows, of the file a restore
// would keep the profile in.
std::string WouldKeep(int profile, const std::string& kept);
std::string EqualTo(const std::string& file, int profile);
std::string InAnotherOrder(const std::string& file, int profile);
std::string DifferFrom(const std::string& file, std::size_t applications, std::size_t keys, int profile);

// ---------------------------------------------------------------- delete, remove

std::string TheApplication(const std::string& app);
std::string TheKeyOf(const std::string& key, const std::string& app);
// what: TheApplication or TheKeyOf.
std::string NothingDeleted(const std::string& file, const std::string& what);
// keys: how many keys went with a whole application; none for a key.
std::string Deleted(const std::string& what, const std::size_t* keys, const std::string& file);
std::string RemovedGroup(const std::string& group, const std::string& where);
std::string RemovedPrograms(std::size_t programs, const std::string& group, const std::string& where);

}  // namespace talvero::cli::texts
