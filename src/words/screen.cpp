// The screen's own sentences (screen.h).
#include "words/screen.h"

namespace texts {

namespace {

const char* Plural(unsigned long n) { return n == 1 ? "" : "s"; }

std::string LeftOut(unsigned long damaged) {
    return damaged > 0 ? " (" + std::to_string(damaged) + " damaged left out)" : std::string();
}

}  // namespace

std::string GroupListTooBig(const std::string& source, unsigned long bytes) {
    return "The group list of " + source + " (" + std::to_string(bytes) +
           " bytes) does not fit the 16 KB work area; no groups can be shown.";
}

std::string NothingToExtract() { return "Nothing to extract: the user profile holds no program groups."; }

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

std::string DamagedPrograms(unsigned long damaged, const std::string& group) {
    return std::to_string(damaged) + " program" + Plural(damaged) + " of the group \"" + group + "\" " +
           (damaged == 1 ? "is" : "are") + " damaged: not listed, and cannot be copied.";
}

std::string OnlyDamagedPrograms(const std::string& group) {
    return "Nothing to write: the group \"" + group + "\" holds only damaged programs.";
}

std::string NoPrograms(const std::string& group) {
    return "Nothing to write: the group \"" + group + "\" holds no programs.";
}

std::string NoProgramSelected() {
    return "No program selected: pick some in the list with Space (Ctrl+/ for all), then Tab to Enter.";
}

std::string WrittenIntoUserProfile(const std::string& group, std::size_t programs, unsigned long damaged) {
    return group + ": group and " + std::to_string(programs) + " program" + Plural(programs) +
           " written into the user profile" + LeftOut(damaged);
}

std::string WrittenTo(const std::string& group, std::size_t programs, const std::string& target,
                      unsigned long damaged) {
    return group + ": group and " + std::to_string(programs) + " program" + Plural(programs) + " written to " +
           target + LeftOut(damaged);
}

std::string DriveNotAvailable(char letter) { return std::string("Drive ") + letter + ": is not available."; }

std::string ParentUnreadable() { return "The parent directory cannot be read. It is not entered."; }

std::string DirectoryUnreadable(const std::string& dir) {
    return "The directory " + dir + " cannot be read. It is not entered.";
}

std::string NoDirectory(const std::string& dir) { return "There is no directory " + dir + ". Nothing was opened."; }

std::string DirectoryPathTooLong(const std::string& dir, unsigned length, unsigned most) {
    return "Path too long: the directory " + dir + " would make a path of " + std::to_string(length) +
           " characters, but the directory line holds at most " + std::to_string(most) + ". It is not entered.";
}

std::string PathTooLong(std::size_t length, std::size_t most) {
    return "Path too long: the directory, the name and \".INI\" make " + std::to_string(length) +
           " characters, but a profile path holds at most " + std::to_string(most) +
           ". Choose a shorter directory or name.";
}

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

std::string NotThereYet(const std::string& file) { return file + " is not there yet"; }

std::string LastWritten(const std::string& file, const std::string& when) { return file + " was last written " + when; }

std::string ReplaceBackupFiles(const std::string& user, const std::string& system) {
    return "The backup files are there already: " + user + ", and " + system +
           ". Replace them with copies of the user and system profiles?";
}

std::string BackupRunning(unsigned long done, unsigned long all, const std::string& file) {
    return "Backup running: " + std::to_string(done) + " of " + std::to_string(all) + " applications to " + file;
}

std::string BackupHalfDone(unsigned long applications, const std::string& whole, const std::string& failed) {
    return "Backup: " + std::to_string(applications) + " applications to " + whole + "; failed: " + failed;
}

std::string BackupDone(bool early, unsigned long userApplications, const std::string& user,
                       unsigned long systemApplications, const std::string& system) {
    return std::string(early ? "Backup finished after its window closed" : "Backup") + ": " +
           std::to_string(userApplications) + " applications to " + user + ", " + std::to_string(systemApplications) +
           " to " + system;
}

std::string NewDesktop(const std::string& dir) { return "New desktop created at " + dir; }

std::string NewProfile(bool user, const std::string& file) {
    return std::string("New ") + (user ? "user" : "system") + " profile created at " + file;
}

}  // namespace texts
