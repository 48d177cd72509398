// The command line's own sentences (texts.h).
#include "cli/texts.h"

#include "cli/internal.h"

namespace talvero::cli::texts {

std::string CannotWriteOutput(const std::string& why) { return "cannot write the output: " + why; }

std::string NotInCodePage(const std::string& what, const std::string& utf8) {
    return what + " \"" + utf8 + "\" cannot be written in code page 850, so no profile holds it";
}

std::string ProfileNotToDash() { return "a profile is not written to -, which stands for standard input"; }

std::string CannotWriteToDash(const std::string& command, const std::string& what) {
    return command + " cannot write " + what +
           " to -, which stands for standard input where a command reads; name "
           "./- for a file called -; see 'talvero " +
           command + " --help'";
}

std::string RealProfilesAdvice() {
    return "name the real profiles with USER_INI and SYSTEM_INI, or with --user and --system";
}

std::string ValidProfile(const std::string& file, const std::string& counts) {
    return file + ": a valid profile (" + counts + ")";
}

std::string NoApplication(const std::string& file, const std::string& app) {
    return file + " has no application \"" + app + "\"";
}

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

std::string NoProgram(std::size_t picked, const std::string& title, const std::string& source,
                      const std::string& program, std::size_t damaged) {
    const std::string unread = damaged == 0 ? std::string()
                                            : std::string(picked == 1 ? " (it holds " : " (they hold ") +
                                                  std::to_string(damaged) +
                                                  (damaged == 1 ? " damaged program, whose title cannot be read)"
                                                                : " damaged programs, whose titles cannot be read)");
    return (picked == 1 ? "the group \"" + title + "\" of " + source : source + ": no group named") +
           " has no program \"" + program + "\"" + unread;
}

std::string CopiedGroup(const std::string& verb, const std::string& title, std::size_t programs,
                        const std::string& where, std::size_t leftOut) {
    return verb + " group \"" + title + "\" with " + std::to_string(programs) +
           (programs == 1 ? " program " : " programs ") + where +
           (leftOut > 0 ? " (" + std::to_string(leftOut) + " damaged left out)" : "");
}

std::string ForeignApplication(const std::string& target, const std::string& app) {
    return target + " holds an application \"" + app + "\" that is none of its groups: the group \"" + app +
           "\" would write its settings over that application's keys; nothing was written";
}

std::string To(const std::string& file) { return "to " + file; }

std::string NoScratchDirectory(const std::string& why) {
    return "cannot make a scratch directory for the dry run: " + why;
}

std::string TheApplication(const std::string& app) { return "the application \"" + app + "\""; }

std::string TheKeyOf(const std::string& key, const std::string& app) {
    return "the key \"" + key + "\" of \"" + app + "\"";
}

std::string NothingDeleted(const std::string& file, const std::string& what) {
    return "nothing deleted: " + file + " has no " + what.substr(4);
}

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
