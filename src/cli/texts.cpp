// The command line's own sentences (texts.h).
#include "cli/texts.h"

#include "cli/internal.h"
#include "jobs/backup.h"

namespace talvero::cli::texts {

// The functions here only build words and print nothing. A sentence has neither the "talvero: " in
// front nor a newline at its end, because Say adds both; a newline inside one would come out of
// ShownName as a glyph.
std::string CannotWriteOutput(const std::string& why) { return "cannot write the output: " + why; }

std::string NotInCodePage(const std::string& what, const std::string& utf8) {
    return what + " \"" + utf8 + "\" cannot be written in code page 850, so no profile holds it";
}

std::string ProfileNotToDash() { return "a profile is not written to -, which stands for standard input"; }

// The command is put in twice, at the start and in the --help hint, so it has to be the name as
// typed after talvero.
std::string CannotWriteToDash(const std::string& command, const std::string& what) {
    return command + " cannot write " + what +
           " to -, which stands for standard input where a command reads; name "
           "./- for a file called -; see 'talvero " +
           command + " --help'";
}

std::string RealProfilesAdvice() {
    return "name the real profiles with USER_INI and SYSTEM_INI, or with --user and --system";
}

std::string IsADirectory(const std::string& path) { return path + " is a directory"; }

std::string NotReadToItsEnd(const std::string& file) { return file + " was not read to its end; nothing was written"; }

std::string StandardInputOnce() { return "standard input is read once: - can stand for one profile of a command only"; }

std::string CannotKeepStandardInput(const std::string& file, const std::string& why) {
    return "cannot keep standard input in " + file + ": " + why;
}

std::string StandardInputPastItsSize(std::uint64_t declared) {
    return std::string(kStandardInput) + " is not a profile: it goes on past the " + std::to_string(declared) +
           " bytes its header gives as its size; it was not read further";
}

std::string DashOnce(const std::string& command) {
    return "- can stand for standard input once; see 'talvero " + command + " --help'";
}

std::string UnknownCommand(const std::string& topic) { return "unknown command '" + topic + "'; see 'talvero --help'"; }

// The counts come ready made, in the form that Counts gives: "a.ini: a valid profile (3
// applications, 12 keys)".
std::string ValidProfile(const std::string& file, const std::string& counts) {
    return file + ": a valid profile (" + counts + ")";
}

std::string NoApplication(const std::string& file, const std::string& app) {
    return file + " has no application \"" + app + "\"";
}

// Noun and verb both follow the number: 1 gives "1 program of the group "Tools" of a.ini is
// damaged", 2 gives "2 programs ... are damaged". It ends without a full stop so that NotListed
// and NotCopied can add their endings.
std::string DamagedPrograms(std::size_t damaged, const std::string& title, const std::string& source) {
    return std::to_string(damaged) + (damaged == 1 ? " program" : " programs") + " of the group \"" + title +
           "\" of " + source + (damaged == 1 ? " is" : " are") + " damaged";
}

std::string NotListed(const std::string& damaged) { return damaged + ": not listed, and cannot be copied"; }

std::string NotCopied(const std::string& damaged) { return damaged + ": not copied"; }

std::string HoldsNoProgramGroups(const std::string& where) { return where + " holds no program groups"; }

std::string HoldsNoGroups(const std::string& file) { return file + " holds no groups"; }

std::string OwnFileNotTarget(const std::string& to, const std::string& own) {
    return to + " is " + own + "'s own file: extract writes a group into another file; nothing was written";
}

std::string NoGroup(const std::string& source, const std::string& name) {
    return source + " has no group \"" + name + "\"";
}

// picked is the number of groups looked in. With exactly 1 the group is named by title; with any
// other number title goes unused and the sentence speaks of "no group named". For example, picked
// 2 and damaged 1 give: a.ini: no group named has no program "Edit" (they hold 1 damaged program,
// whose title cannot be read).
std::string NoProgram(std::size_t picked, const std::string& title, const std::string& source,
                      const std::string& program, std::size_t damaged) {
    // A damaged program cannot be matched by title, so the one asked for may be among them; the
    // note says so, and is empty when none is damaged.
    const std::string unread = damaged == 0 ? std::string()
                                            : std::string(picked == 1 ? " (it holds " : " (they hold ") +
                                                  std::to_string(damaged) +
                                                  (damaged == 1 ? " damaged program, whose title cannot be read)"
                                                                : " damaged programs, whose titles cannot be read)");
    return (picked == 1 ? "the group \"" + title + "\" of " + source : source + ": no group named") +
           " has no program \"" + program + "\"" + unread;
}

// verb and where are the caller's words, and where fits what To returns: "copied", "Tools", 3, "to
// b.ini" and 1 give: copied group "Tools" with 3 programs to b.ini (1 damaged left out). The blank
// before where belongs to the "program" words.
std::string CopiedGroup(const std::string& verb, const std::string& title, std::size_t programs,
                        const std::string& where, std::size_t leftOut) {
    return verb + " group \"" + title + "\" with " + std::to_string(programs) +
           (programs == 1 ? " program " : " programs ") + where +
           (leftOut > 0 ? " (" + std::to_string(leftOut) + " damaged left out)" : "");
}

// app is named as the application and again as the group, since the clash arises from the two
// having the same name.
std::string ForeignApplication(const std::string& target, const std::string& app) {
    return target + " holds an application \"" + app + "\" that is none of its groups: the group \"" + app +
           "\" would write its settings over that application's keys; nothing was written";
}

std::string To(const std::string& file) { return "to " + file; }

std::string NoScratchDirectory(const std::string& why) {
    return "cannot make a scratch directory for the dry run: " + why;
}

std::string NoKey(const std::string& app, const std::string& file, const std::string& key) {
    return "the application \"" + app + "\" of " + file + " has no key \"" + key + "\"";
}

std::string RawToTerminal(const std::string& app, const std::string& key) {
    return "the value of \"" + key + "\" of \"" + app + "\" holds control characters that would steer the "
           "terminal; --raw writes a value into a pipe or a file (talvero get ... --raw > FILE), or leave out --raw "
           "for its notation";
}

std::string CannotReadStandardInput(const std::string& why) { return "cannot read standard input: " + why; }

std::string CannotRead(const std::string& path, const std::string& why) { return "cannot read " + path + ": " + why; }

std::string CannotRead(const std::string& path) { return "cannot read " + path; }

std::string ExistingAndNew() {
    return "--existing and --new ask for opposite things: give one; see 'talvero set --help'";
}

std::string SetTakesOneValue() {
    return "set takes one VALUE (as text, or with --bytes or --hex), or --file PATH, or --number N; "
           "see 'talvero set --help'";
}

// The limits are the lowest signed and the highest unsigned 32-bit number, so a 32-bit value can
// be given either way. They are only words here and must change together with the check that
// refuses the number.
std::string NotANumber(const std::string& given) {
    return "--number takes a whole number from -2147483648 to 4294967295 (0x... for hex), not \"" + given + "\"";
}

std::string NotHex(const std::string& given) {
    return "--hex takes pairs of hexadecimal digits (blanks between them allowed), not \"" + given + "\"";
}

std::string FindNeedsText() { return "find needs a text to look for; see 'talvero find --help'"; }

// A phrase, not a sentence: HoldsThatValue and SetKey take it as keyIn. With replaced true and 1
// byte, SetKey makes of it: replaced "Border" of "Colors" in a.ini (1 byte).
std::string KeyIn(const std::string& key, const std::string& app, const std::string& file) {
    return "\"" + key + "\" of \"" + app + "\" in " + file;
}

std::string HoldsThatValue(const std::string& keyIn) { return keyIn + " holds that value already: nothing changed"; }

std::string SetKey(bool replaced, const std::string& keyIn, std::size_t bytes) {
    return std::string(replaced ? "replaced " : "added ") + keyIn + " (" + Count(bytes, "byte", "bytes") + ")";
}

std::string Copied(std::size_t apps, std::size_t keys, const std::string& source, const std::string& target,
                   bool keysNamed, bool replace, bool unchanged) {
    // keysNamed is tested before replace, so when keys were named neither way of merging is
    // mentioned, whatever replace says. Without it the ending is "replacing what it held of them"
    // or "merged key by key", and unchanged adds its own words after either.
    return "copied " + Count(apps, "application", "applications") + " (" + Count(keys, "key", "keys") + ") from " +
           source + " into " + target +
           (keysNamed ? "" : replace ? ", replacing what it held of them" : ", merged key by key") +
           (unchanged ? "; nothing changed" : "");
}

// The place goes in front as file:line:column, the form many editors and tools can jump to. A
// text::Fault supplies line and column counted from 1, so they are printed as they are.
std::string TextRefused(const std::string& file, std::size_t line, std::size_t column, const std::string& reason) {
    return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + reason + "; nothing was written";
}

// Builds one list for keys and one for applications, leaving out zero counts. With 2 keys added, 1
// replaced and 1 application deleted it gives "2 keys added, 1 replaced; 1 application deleted".
std::string MergeSummary(const text::MergeCounts& c) {
    std::string keys, apps;
    const auto add = [](std::string& to, std::size_t n, const std::string& words) {
        if (n == 0) return;
        to += (to.empty() ? "" : ", ") + words;
    };
    add(keys, c.added, Count(c.added, "key", "keys") + " added");
    // The noun stands only with the first count of a list. The words are made before add appends
    // them, so keys.empty() still tells whether an earlier count was put in: with nothing added, 1
    // replaced reads "1 key replaced".
    add(keys, c.replaced, (keys.empty() ? Count(c.replaced, "key", "keys") : text::Thousands(c.replaced)) + " replaced");
    add(keys, c.deletedKeys, (keys.empty() ? Count(c.deletedKeys, "key", "keys") : text::Thousands(c.deletedKeys)) +
                                 " deleted");
    // Always the first entry of its list, so it carries the noun without a test. Moving it below
    // the deleted ones would repeat the noun.
    add(apps, c.addedApps, Count(c.addedApps, "application", "applications") + " added");
    add(apps, c.deletedApps,
        (apps.empty() ? Count(c.deletedApps, "application", "applications") : text::Thousands(c.deletedApps)) +
            " deleted");
    if (keys.empty() && apps.empty()) return "nothing changed";
    // The semicolon is put in only when both lists hold something.
    return keys + (!keys.empty() && !apps.empty() ? "; " : "") + apps;
}

std::string MergedInto(const std::string& file, const text::MergeCounts& c) {
    return "merged into " + file + ": " + MergeSummary(c);
}

std::string WouldGrowPast4Gb(const std::string& file) {
    return file + ": the profile would grow past 4 GB; nothing was written";
}

std::string MergeAndForce() {
    return "--merge keeps what FILE holds and --force replaces it: give one; see 'talvero load --help'";
}

std::string ExistsAlready(const std::string& file) {
    return file + " exists already; give --force to replace it, or --merge to merge the text into it";
}

// held and now are phrases from the caller that must read well after "which held" and "with".
std::string Replaced(const std::string& file, const std::string& held, const std::string& now) {
    return "replaced " + file + ", which held " + held + ", with " + now;
}

namespace {

// Indexed by the profile numbers used below, 0 for user and 1 for system. No function checks the
// number, and 1 - profile is used for the other one, so no other value may be passed.
const char* const kWhich[2] = {"user", "system"};

}  // namespace

std::string CannotUse(const std::string& dir, const std::string& why) { return "cannot use " + dir + ": " + why; }

std::string NotADirectory(const std::string& dir) { return dir + " is not a directory"; }

// Both arrays go by profile, 0 user and 1 system. whole selects the profiles the sentence names,
// and at least one must be true or it has nothing to name.
std::string BackedUp(const bool (&whole)[2], const bool (&existed)[2], const std::string& user,
                     const std::string& system, const std::string& dir) {
    std::string summary;
    if (whole[0]) summary = "the user profile (" + user + ") to OS2SV.INI";
    if (whole[0] && whole[1]) summary += " and ";
    if (whole[1]) summary += "the system profile (" + system + ") to OS2SYSSV.INI";
    std::string replaced;
    for (int i = 0; i < 2; ++i) {
        // An earlier file is mentioned only for a profile that was itself backed up, so existed
        // alone adds nothing.
        if (!whole[i] || !existed[i]) continue;
        // The first name opens the clause and a second is joined with "and". kBackupFileNames has
        // to keep the user-then-system order of the arrays.
        replaced += replaced.empty() ? "; replaced the earlier " : " and ";
        replaced += kBackupFileNames[i];
    }
    return "backed up " + summary + " in " + dir + replaced;
}

std::string TheProfile(int profile) { return "the " + std::string(kWhich[profile]) + " profile"; }

std::string NothingToUndo(int profile, const std::string& kept) {
    return "there is no earlier " + std::string(kWhich[profile]) + " profile kept at " + kept +
           ": no restore to undo; nothing was written";
}

std::string NoBackupFile(const std::string& file) {
    return file + " does not exist; a restore needs both OS2SV.INI and OS2SYSSV.INI. Nothing was written";
}

// Takes a finished sentence and adds the ending, so words should not end in a full stop.
std::string NothingWritten(const std::string& words) { return words + "; nothing was written"; }

std::string RestoreFromItself(const std::string& file, int profile) {
    return file + " is the " + kWhich[profile] +
           " profile itself; a restore cannot come from the profiles it replaces. Nothing was written";
}

std::string CouldNotKeep(int profile, const std::string& kept, const std::string& why) {
    return "could not keep the " + std::string(kWhich[profile]) + " profile as " + kept + " (" + why +
           "), so it was not restored";
}

// With two profiles, 1 - profile is the other one: 0 gives "system", 1 gives "user".
std::string KeptIsTheOtherProfile(int profile, const std::string& kept) {
    return "the " + std::string(kWhich[profile]) + " profile would be kept as " + kept + ", which is the " +
           kWhich[1 - profile] + " profile itself; nothing was written";
}

std::string ProfilesAreOneFile(const std::string& file) {
    return "the user and the system profile are one file, " + file +
           ", which a restore would replace twice; nothing was written";
}

// An ending for a sentence about a restore that stopped at profile number stopped. It relies on
// the user profile being restored before the system one.
std::string WhatStands(int stopped, bool userRestored) {
    std::string text = "; the " + std::string(kWhich[stopped]) + " profile is as it was";
    // Stopping at the system profile may leave the user profile already replaced, which has to be
    // said. Stopping at the user profile means the system profile was not reached, so both stand
    // as they were.
    if (stopped == 1 && userRestored) text += " (the user profile was restored)";
    else if (stopped == 0) text += ", and so is the system profile";
    return text;
}

std::string HoldsEarlierAgain(const std::string& kept) { return "; " + kept + " holds its earlier contents again"; }

// Called once for each restored profile, and the results are joined: more false begins with
// "restored ", more true with " and ", as in "restored the user profile (2 applications, 5 keys)
// from a.ini and the system profile (1 application, 1 key) from b.ini".
std::string RestoredProfile(bool more, int profile, std::size_t applications, std::size_t keys,
                            const std::string& from) {
    return std::string(more ? " and " : "restored ") + "the " + kWhich[profile] + " profile (" +
           Count(applications, "application", "applications") + ", " + Count(keys, "key", "keys") + ") from " + from;
}

// Begins with a semicolon because it is added to a sentence such as RestoredProfile's.
std::string KeptAs(const std::string& kept) {
    return "; what it replaced is kept as " + kept + " ('talvero restore --undo' puts it back)";
}

// Unlike the sentences above, this is a whole line with its own newline, so it does not suit Say,
// which would show that newline as a glyph and add another.
std::string WouldKeep(int profile, const std::string& kept) {
    return "# the " + std::string(kWhich[profile]) + " profile would be kept as " + kept + "\n";
}

std::string EqualTo(const std::string& file, int profile) {
    return file + ": equal to the " + kWhich[profile] + " profile";
}

std::string InAnotherOrder(const std::string& file, int profile) {
    return file + ": the same entries as the " + kWhich[profile] + " profile, in another order";
}

std::string DifferFrom(const std::string& file, std::size_t applications, std::size_t keys, int profile) {
    // Writes plain digits, where Count passes the number through text::Thousands. The verb after
    // it needs no singular, as two counts are always named: "1 application and 1 key differ".
    const auto plural = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    return file + ": " + plural(applications, "application", "applications") + " and " + plural(keys, "key", "keys") +
           " differ from the " + kWhich[profile] + " profile";
}

// This and TheKeyOf must begin with "the ", because NothingDeleted cuts those four characters off.
std::string TheApplication(const std::string& app) { return "the application \"" + app + "\""; }

std::string TheKeyOf(const std::string& key, const std::string& app) {
    return "the key \"" + key + "\" of \"" + app + "\"";
}

std::string NothingDeleted(const std::string& file, const std::string& what) {
    // Drops the leading "the ", so that what TheKeyOf returns reads: nothing deleted: a.ini has no
    // key "K" of "A". A text shorter than four characters would make substr throw.
    return "nothing deleted: " + file + " has no " + what.substr(4);
}

// A null keys leaves the count out. Pointing at 3 it gives: deleted the application "A" (3 keys)
// from a.ini.
std::string Deleted(const std::string& what, const std::size_t* keys, const std::string& file) {
    const std::string count = keys ? " (" + Count(*keys, "key", "keys") + ")" : "";
    return "deleted " + what + count + " from " + file;
}

std::string RemovedGroup(const std::string& group, const std::string& where) {
    return "removed the group \"" + group + "\" from " + where;
}

std::string RemovedPrograms(std::size_t programs, const std::string& group, const std::string& where) {
    return "removed " + Count(programs, "program", "programs") + " of the group \"" + group + "\" from " + where;
}

}  // namespace talvero::cli::texts
