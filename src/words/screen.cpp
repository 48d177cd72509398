// The screen's own sentences (screen.h).
#include "words/screen.h"

#include <cstdio>

#include "words/words.h"

namespace texts {

// The extern declaration in screen.h gives this const array, and the help texts below, external
// linkage. Without that include each would be private to this file, and a use of it elsewhere
// would not link.
const char kMainTitle[] = "OS2 INI File Management";

const char kMainHelpTitle[] = "Help";
// One literal, joined by the compiler from its pieces: a piece that does not end in a line break
// must end in a blank, or two words run together. The blank line at its end sets off the key list
// that follows it. File names, menu letters and limits are spelled out here as plain text, so a
// change of one of them in the program has to be repeated here by hand.
const char kMainHelpCommands[] =
    "Talvero works on the profiles of an OS/2 desktop: the user profile (OS2.INI), which holds the "
    "program groups and their programs, and the system profile (OS2SYS.INI). The status line at the "
    "bottom names both and the .INI file that is open, and says what the last command did.\n"
    "\n"
    "The File menu (Alt+F, or F10 then Enter):\n"
    "\n"
    "Open .INI file... names the .INI file at the other end of a transfer: pick a listed file, or type "
    "a name (up to 8 characters; .INI is added) or a path to one; a directory typed alone moves the "
    "lists there. You are asked before a new file is made. It stays open until you open another.\n"
    "\n"
    "Extract from system... copies a group of the user profile, its settings and the programs you "
    "select into the open .INI file (you are asked for one when none is open). The user profile is "
    "only read.\n"
    "\n"
    "Reload to System... goes the other way: a group and the programs you select go from the open "
    ".INI file into the user profile, which is written at once.\n"
    "\n"
    "Backup system INIs... asks for a directory, then makes OS2SV.INI there an exact copy of the "
    "user profile and OS2SYSSV.INI one of the system profile: what an earlier backup left in them is "
    "replaced. When either file is there already, a box names both and when they were last written, "
    "and asks whether to replace them; No leaves them and the dialog stays open. A file of either "
    "name that is not a profile is left as it is, and you are told.\n"
    "\n"
    "From a shell, talvero restore DIR makes the profiles copies of such a backup again (keeping the "
    "profiles it replaces as OS2.INI.before-restore and OS2SYS.INI.before-restore, which talvero "
    "restore --undo puts back), and talvero verify DIR says whether the backup still equals them.\n"
    "\n"
    "Exit ends the program.\n"
    "\n"
    "The Browse menu (Alt+B) opens the profile browser on the user profile, the system profile, the open "
    ".INI file, or another file (chosen as for Open .INI file...): every application, key and value of it, "
    "with find, change, add, delete, copy and undo. F1 in the browser tells its keys.\n"
    "\n"
    "The keys and the mouse, where each works:\n"
    "\n";
// Starts with a line break because it is shown straight after the key list, not as a text of its
// own.
const char kMainHelpAfterKeys[] =
    "\n"
    "Desktop terminals often keep Alt+F4 for themselves and close their own window with it. F10, "
    "Enter, x, or Alt+Space then Close, ends Talvero the same way.";

// The browser's help: kBrowserHelpIntro, its keys from the key table, then kBrowserHelpEnd.
const char kBrowserHelpTitle[] = "Help: the profile browser";
// Ends with a blank line for the same reason as kMainHelpCommands: the keys of the browser follow
// directly. The 16 bytes a line and the "hex 0a ff" notation are promises about the dump and the
// find prompt, to be kept in step with them.
const char kBrowserHelpIntro[] =
    "The browser shows every application of a profile, the keys of the application chosen, and the value of "
    "the key chosen. The lists are in the profile's own order; beside each application stands its number of "
    "keys, beside each key the size of its value in bytes. Moving in a list shows the next list at once.\n"
    "\n"
    "A text value (one that ends in its only NUL) shows as text, any other value as a dump of hex bytes and "
    "their characters, 16 a line; the notation of the text form (talvero dump writes the same) is the third "
    "way. Control characters show as dots in the dump and as their glyphs elsewhere.\n"
    "\n"
    "Find looks for a text in the names and the values, letters without regard to case, or with hex and "
    "pairs of hex digits (hex 0a ff) for those bytes in the values; the next and the previous place go "
    "round the end of the profile.\n"
    "\n";
// Picks up after the browser's keys; the leading line break ends or spaces the last of them.
const char kBrowserHelpEnd[] =
    "\nTab and Shift+Tab move between the lists and the buttons; in a list the arrows, PgUp, PgDn, Home, "
    "End and a letter move as in every list, and Left and Right scroll it sideways.";

namespace {

// Zero takes the "s" as well: "0 programs", "1 program", "2 programs". It serves only words that
// form their plural that way; the verb is the caller's to choose, as DamagedPrograms does with
// "is" and "are".
const char* Plural(unsigned long n) { return n == 1 ? "" : "s"; }

// Both forms are passed in whole, so this also serves words that Plural cannot: Count(1, "byte",
// "bytes") gives "1 byte", Count(0, ...) gives "0 bytes".
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string LeftOut(unsigned long damaged) {
    // The text brings its own leading blank and is empty for 0, so the callers append it without a
    // test: 2 gives " (2 damaged left out)", and a group without damaged programs leaves no stray
    // blank or brackets.
    return damaged > 0 ? " (" + std::to_string(damaged) + " damaged left out)" : std::string();
}

// A terminal too small for what, of neededWidth x neededHeight cells.
std::string TooSmallFor(long width, long height, int neededWidth, int neededHeight, const char* what) {
    // Nothing is compared here: the caller has already found the terminal too small and passes
    // both sizes. With 70, 20, 80, 25 and "the browser" it reads "Terminal 70x20: 80x25 needed to
    // show the browser whole".
    return "Terminal " + std::to_string(width) + "x" + std::to_string(height) + ": " + std::to_string(neededWidth) +
           "x" + std::to_string(neededHeight) + " needed to show " + what + " whole";
}

}  // namespace

// bytes is the size of the list that did not fit. The 16 KB is part of the sentence, here and in
// ProgramListTooBig, so both texts must follow if the size of the work area changes.
std::string GroupListTooBig(const std::string& source, unsigned long bytes) {
    return "The group list of " + source + " (" + std::to_string(bytes) +
           " bytes) does not fit the 16 KB work area; no groups can be shown.";
}

std::string NothingToExtract() { return "Nothing to extract: the user profile holds no program groups."; }

// For a source that the command itself has just made: it holds no groups either, but "nothing
// changed", as NothingToReloadNoGroups says, would be untrue because a new file now exists.
std::string NothingToReloadMadeEmpty(const std::string& source) {
    return "Nothing to reload: " + source + " did not exist, and was made empty.";
}

std::string NothingToReloadNoGroups(const std::string& source) {
    return "Nothing to reload, nothing changed: " + source + " holds no program groups.";
}

std::string NoGroupSelected() { return "No group selected: pick one in the list, then press Enter."; }

std::string NoGroupChosen() { return "No group chosen: select the group in the list again, then press Enter."; }

std::string ReloadFrom(const std::string& source) {
    return "Reload: the groups of " + source + "; the one chosen goes into the user profile";
}

std::string ProgramListTooBig(const std::string& group) {
    return "The program list of group \"" + group +
           "\" does not fit the 16 KB work area. 'talvero extract' and 'talvero reload' copy a group of any size.";
}

// Noun and verb must agree with the same number: 1 gives "1 program of the group "Main" is
// damaged", 3 gives "3 programs of the group "Main" are damaged". Meant for a count above 0; the
// sentence makes no sense for 0.
std::string DamagedPrograms(unsigned long damaged, const std::string& group) {
    return std::to_string(damaged) + " program" + Plural(damaged) + " of the group \"" + group + "\" " +
           (damaged == 1 ? "is" : "are") + " damaged: not listed, and cannot be copied.";
}

// Kept apart from NoPrograms: here the group does have programs, but none that can be copied, and
// calling it empty would mislead the user about what the profile holds.
std::string OnlyDamagedPrograms(const std::string& group) {
    return "Nothing to write: the group \"" + group + "\" holds only damaged programs.";
}

std::string NoPrograms(const std::string& group) {
    return "Nothing to write: the group \"" + group + "\" holds no programs.";
}

std::string NoProgramSelected() {
    return "No program selected: pick some in the list with Space (Ctrl+/ for all), then Tab to Enter.";
}

// programs counts those written and leaves the damaged ones to LeftOut: 4 written and 1 damaged
// give "Main: group and 4 programs written into the user profile (1 damaged left out)".
std::string WrittenIntoUserProfile(const std::string& group, std::size_t programs, unsigned long damaged) {
    return group + ": group and " + std::to_string(programs) + " program" + Plural(programs) +
           " written into the user profile" + LeftOut(damaged);
}

std::string WrittenTo(const std::string& group, std::size_t programs, const std::string& target,
                      unsigned long damaged) {
    return group + ": group and " + std::to_string(programs) + " program" + Plural(programs) + " written to " +
           target + LeftOut(damaged);
}

// The first operand has to be a std::string. A plain literal plus a char would be pointer
// arithmetic: "Drive " + letter compiles, but yields an address moved by the letter's code (68 for
// D), far past the end of the literal.
std::string DriveNotAvailable(char letter) { return std::string("Drive ") + letter + ": is not available."; }

std::string ParentUnreadable() { return "The parent directory cannot be read. It is not entered."; }

std::string DirectoryUnreadable(const std::string& dir) {
    return "The directory " + dir + " cannot be read. It is not entered.";
}

std::string NoDirectory(const std::string& dir) { return "There is no directory " + dir + ". Nothing was opened."; }

// length is that of the path that entering dir would produce, not of dir alone, and most is the
// limit it passed; both are computed by the caller.
std::string DirectoryPathTooLong(const std::string& dir, unsigned length, unsigned most) {
    return "Path too long: the directory " + dir + " would make a path of " + std::to_string(length) +
           " characters, but the directory line holds at most " + std::to_string(most) + ". It is not entered.";
}

// length has to include the four characters of ".INI", since the sentence says that they are
// counted; otherwise a user who shortens the name by the stated difference would be refused again.
std::string PathTooLong(std::size_t length, std::size_t most) {
    return "Path too long: the directory, the name and \".INI\" make " + std::to_string(length) +
           " characters, but a profile path holds at most " + std::to_string(most) +
           ". Choose a shorter directory or name.";
}

// why is placed between a colon and a full stop, so it must be a clause without a full stop of its
// own. The kFat... constants of screen.h are worded that way: "The name "MY FILE" cannot be used:
// a FAT volume holds no blank in a file name. Type another name."
std::string NameNotUsable(const std::string& typed, const std::string& why) {
    return "The name \"" + typed + "\" cannot be used: " + why + ". Type another name.";
}

std::string CreateAsEmpty(const std::string& path) {
    return path + " does not exist. Create it as an empty profile?";
}

std::string Opened(const std::string& file, bool created) {
    return "Opened " + file + (created ? " (created)" : "");
}

std::string BackupDirTooLong(const std::string& dir, unsigned most) {
    return "The directory " + dir + " has too long a name for the backup files. Choose one of at most " +
           std::to_string(most) + " characters.";
}

// This and LastWritten give clauses without a full stop, fit for the user and system arguments of
// ReplaceBackupFiles, which puts the punctuation around them.
std::string NotThereYet(const std::string& file) { return file + " is not there yet"; }

// when must read on after "written": a date does, and so does kTimeUnknown, which gives "was last
// written at a time unknown".
std::string LastWritten(const std::string& file, const std::string& when) { return file + " was last written " + when; }

// Each argument is a whole clause on one file, not a bare name. One of the two may say that its
// file is not there yet, as the question comes up when either file exists.
std::string ReplaceBackupFiles(const std::string& user, const std::string& system) {
    return "The backup files are there already: " + user + ", and " + system +
           ". Replace them with copies of the user and system profiles?";
}

std::string BackupRunning(unsigned long done, unsigned long all, const std::string& file) {
    return "Backup running: " + std::to_string(done) + " of " + std::to_string(all) + " applications to " + file;
}

// The count belongs to the target in whole; failed is put at the end unchanged, so it has to bring
// both the file's name and the reason.
std::string BackupHalfDone(unsigned long applications, const std::string& whole, const std::string& failed) {
    return "Backup: " + std::to_string(applications) + " applications to " + whole + "; failed: " + failed;
}

// The two profiles are counted separately, since each goes to its own file. early only exchanges
// the first words, so that a message arriving with no window left explains itself.
std::string BackupDone(bool early, unsigned long userApplications, const std::string& user,
                       unsigned long systemApplications, const std::string& system) {
    return std::string(early ? "Backup finished after its window closed" : "Backup") + ": " +
           std::to_string(userApplications) + " applications to " + user + ", " + std::to_string(systemApplications) +
           " to " + system;
}

// kind alone selects the sentence; the other fields of f are read only in the cases that use them:
// layer for layer and notSaved, disagreement and count for disagree. In the group cases app
// carries the group's name and key the program's. The texts state whether the change was made, so
// a new kind must be worded to match what the edit really leaves behind. Unused arguments are
// ignored, so an application's failure can come with an empty key.
std::string EditFailureText(const jobs::EditFailure& f, const std::string& file, const std::string& app,
                            const std::string& key) {
    switch (f.kind) {
    case jobs::EditFault::none:
        return "";
    case jobs::EditFault::layer:
        // The layer's own words are preferred, and they name the file from the failure itself.
        // When the layer recorded no failure, only the shown name is left to report.
        return f.layer ? ::FailureText(f.layer) : "Cannot change " + file;
    case jobs::EditFault::noApplication:
        return file + " holds no application " + app + " (any more): nothing was changed.";
    case jobs::EditFault::noKey:
        return "The application " + app + " of " + file + " holds no key " + key + " (any more): nothing was changed.";
    case jobs::EditFault::keyExists:
        return "The application " + app + " of " + file + " holds a key " + key +
               " already: choose it and change its value (F2).";
    case jobs::EditFault::badName:
        // This limit, the next one and the 4 GB are also spelled out in FailureText in words.cpp;
        // a change must reach both places, or one limit is reported in two ways.
        return "A name holds at most 65,534 bytes: nothing was changed.";
    case jobs::EditFault::valueTooLong:
        return "A value holds at most 65,535 bytes: nothing was changed.";
    case jobs::EditFault::tooLarge:
        return file + " would pass the 4 GB a profile can hold: nothing was changed.";
    case jobs::EditFault::sameFile:
        return "The copy's target is the profile browsed (" + file + "): nothing was copied.";
    case jobs::EditFault::noGroup:
        return file + " holds no group " + app + " (any more): nothing was changed.";
    case jobs::EditFault::noProgram:
        return "The group " + app + " of " + file + " holds no program " + key + " (any more): nothing was changed.";
    // Groups and programs are found by name here, so a removal has to stop when the name does not
    // lead to exactly one of them. With count 2, twoGroups reads "OS2.INI lists 2 groups Main:
    // which to remove cannot be told, nothing was changed."
    case jobs::EditFault::disagree:
        switch (f.disagreement) {
        case jobs::GroupDisagreement::twoGroups:
            return file + " lists " + std::to_string(f.count) + " groups " + app +
                   ": which to remove cannot be told, nothing was changed.";
        case jobs::GroupDisagreement::noHandle:
            return "The group " + app + " of " + file + " has no handle in the group list: nothing was changed.";
        case jobs::GroupDisagreement::desktopTitle:
            return "The group " + app + " of " + file +
                   " is named as one of the desktop's own applications: nothing was changed.";
        // This break leaves the inner switch only and goes on to the sentence about several
        // programs of one name. A new disagreement without a case of its own would end up there as
        // well, and be reported as programs that share a name.
        case jobs::GroupDisagreement::twoPrograms:
        case jobs::GroupDisagreement::none:
            break;
        }
        return "The group " + app + " of " + file + " holds " + std::to_string(f.count) + " programs " + key +
               ": which to remove cannot be told, nothing was changed.";
    case jobs::EditFault::noMemory:
        return "Not enough memory for the change of " + file + ": nothing was changed.";
    // Unlike the kinds above, the change has been made in memory and only the write to disk
    // failed. So neither answer may say that nothing was changed; they differ in whether a later
    // save can still succeed.
    case jobs::EditFault::notSaved:
        // Another program wrote or removed the file: its bytes are kept, so this
        // change is never written; the idle save would be refused again.
        if (f.layer.kind == platform::FailureKind::changedOutside ||
            f.layer.kind == platform::FailureKind::deletedOutside) {
            // FailureText ends these two kinds without a full stop, so it is added here. The
            // file's name comes from f.layer, not from the file argument.
            return ::FailureText(f.layer) + ". The change is shown here only; it is not saved.";
        }
        // Without a failure from the layer the colon and the reason drop out together: "Could not
        // save OS2.INI. The change stands, ..." remains a whole sentence.
        return "Could not save " + file + (f.layer ? ": " + ::FailureText(f.layer) : std::string()) +
               ". The change stands, and is saved again when the program goes idle.";
    }
    // Reached only by a value outside the listed kinds. The switch has no default on purpose of
    // use: a compiler that warns about unhandled enumerators can then point at a new EditFault
    // that has no sentence yet.
    return "";
}

std::string NotInCodePage850(char32_t character) {
    char code[16];
    // At least four hex digits, filled up with zeros: 0x416 gives "U+0416", 0x1F600 gives
    // "U+1F600". Even eight digits need only 11 of the 16 bytes, "U+" and the closing NUL
    // included.
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    return std::string("The character ") + code + " is not in code page 850: a profile cannot hold it, so it was not typed.";
}

std::string BrowserTitle(const std::string& file) { return "Profile: " + file; }

// bytes is the size of the stored value, not of its form on the screen, so it stays the same while
// F6 changes the form. A value of one byte reads "1 byte", an empty one "0 bytes".
std::string ValueLabel(const std::string& key, std::size_t bytes, const std::string& form, const std::string& next) {
    return "Value of " + key + ": " + Count(bytes, "byte", "bytes") + ", " + form + " (F6: " + next + ")";
}

std::string KeysLabel(const std::string& app, std::size_t keys) { return "Keys of " + app + ": " + std::to_string(keys); }

std::string ApplicationsLabel(std::size_t applications, std::size_t keys) {
    return "Applications: " + std::to_string(applications) + ", keys: " + std::to_string(keys);
}

std::string NotFound(const std::string& what, const std::string& file) { return "Not found: " + what + " in " + file; }

std::string FoundKey(const std::string& what, const std::string& key, const std::string& app) {
    return "Found " + what + ": key " + key + " of " + app;
}

std::string FoundApplication(const std::string& what, const std::string& app) {
    return "Found " + what + ": application " + app;
}

std::string TerminalTooSmall(long width, long height, int neededWidth, int neededHeight) {
    return TooSmallFor(width, height, neededWidth, neededHeight, "the browser");
}

std::string NewTextOf(const std::string& key, std::size_t characters) {
    return "New text of " + key + " (" + std::to_string(characters) + " characters):";
}

std::string BytesOf(const std::string& range, const std::string& key) {
    return "Bytes " + range + " of " + key + " in hex (more or fewer grow or shrink it):";
}

// An empty value has no first and last offset, so the range that BytesOf asks for cannot be formed
// and the prompt needs this wording.
std::string BytesOfEmptyValue(const std::string& key) { return "Bytes of the empty value " + key + " in hex:"; }

std::string HoldsThatValue(const std::string& key) { return "Nothing changed: " + key + " holds that value already."; }

// Lower case and no full stop, as in AddedKey, Deleted, CopiedInto and Removed: the phrase can
// then stand after a lead such as that of Undone, "Undone: changed Color of Desk in OS2.INI".
std::string ChangedKey(const std::string& key, const std::string& app, const std::string& where) {
    return "changed " + key + " of " + app + " in " + where;
}

std::string AddedKey(const std::string& key, const std::string& app, const std::string& where) {
    return "added " + key + " to " + app + " in " + where;
}

std::string NothingToDelete(const std::string& where) { return "Nothing to delete: " + where + " holds no applications."; }

// A noun phrase for DeleteQuestion and Deleted, not a sentence. It gives the number of keys so
// that the question shows how much goes with the application: "Delete the application Desk and its
// 12 keys from OS2.INI?"
std::string AppAndKeys(const std::string& app, std::size_t keys) {
    return "the application " + app + " and its " + std::to_string(keys) + (keys == 1 ? " key" : " keys");
}

std::string KeyOf(const std::string& key, const std::string& app) { return "the key " + key + " of " + app; }

std::string TheApplication(const std::string& app) { return "the application " + app; }

std::string DeleteQuestion(const std::string& what, const std::string& where) {
    return "Delete " + what + " from " + where + "?";
}

std::string Deleted(const std::string& what, const std::string& where) { return "deleted " + what + " from " + where; }

std::string CopyInto(const std::string& what) { return "Copy " + what + " into:"; }

std::string NothingToCopy(const std::string& where) { return "Nothing to copy: " + where + " holds no applications."; }

// key is tested first, and merged is then ignored: a single key has nothing to merge. For an
// application the ending tells whether the target's other keys of it were kept (merged) or not
// (replaced).
std::string CopiedInto(const std::string& what, const std::string& target, bool key, bool merged) {
    return "copied " + what + " into " + target + (key ? "" : merged ? " (merged)" : " (replaced)");
}

std::string NothingToCopyAsItIs(const std::string& target, const std::string& what) {
    return "nothing to copy: " + target + " holds " + what + " as it is";
}

std::string NoLongerOpen(const std::string& file) {
    return "The last change was made to " + file + ", which is no longer open: it cannot be taken back here.";
}

std::string Undone(const std::string& what) { return "Undone: " + what; }

std::string NothingToRemove(const std::string& where) {
    return "Nothing to remove: " + where + " holds no program groups.";
}

// 0 does not mean "no programs" but the group itself, so a caller with an empty selection must not
// pass it on unless the whole group is meant. 1 gives "1 program of the group Main", 3 gives "3
// programs of the group Main". The result is the what of RemoveQuestion and Removed.
std::string GroupOrPrograms(const std::string& group, std::size_t programs) {
    return programs == 0 ? "the group " + group + " with its programs"
                         : std::to_string(programs) + (programs == 1 ? " program" : " programs") + " of the group " +
                               group;
}

std::string RemoveQuestion(const std::string& what, const std::string& where) {
    return "Remove " + what + " from " + where + "?";
}

std::string Removed(const std::string& what, const std::string& where) { return "removed " + what + " from " + where; }

// Goes to standard error as part of a line, hence the small first letter and the missing full
// stop; why stands in brackets and should be a short clause.
std::string StarterOnlyInTerminal(const std::string& why) {
    return "the starter desktop is made only by a start in a terminal (" + why + ")";
}

std::string DialogsTooSmall(long width, long height, int neededWidth, int neededHeight) {
    return TooSmallFor(width, height, neededWidth, neededHeight, "the dialogs");
}

std::string NewDesktop(const std::string& dir) { return "New desktop created at " + dir; }

std::string NewProfile(bool user, const std::string& file) {
    // Starting from a std::string is needed here too: a literal and the chosen "user" or "system"
    // are both character pointers, which cannot be added.
    return std::string("New ") + (user ? "user" : "system") + " profile created at " + file;
}

}  // namespace texts
