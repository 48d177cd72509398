// The command line's own sentences, each made here from its parameters: what
// a command says on standard error and the summaries it writes.  The words
// of failures and of the jobs' reports are in cli/words.cpp (made in
// words/words.cpp); usage errors in usage.cpp.  A command's wording is
// changed in texts.cpp.  The parameters are UTF-8, names shown already
// (ShownName, ShownFile, Shown) where they come from a user or a profile.
#pragma once

#include <cstddef>
#include <string>

namespace talvero::cli::texts {

// The two profiles of the desktop as the commands name them.
inline constexpr char kUserProfile[] = "the user profile";
inline constexpr char kSystemProfile[] = "the system profile";
// What a name given on the command line is, when code page 850 cannot hold it.
inline constexpr char kTheApplication[] = "The application";
inline constexpr char kTheKey[] = "The key";
inline constexpr char kTheGroup[] = "The group";
inline constexpr char kTheProgram[] = "The program";

// ---------------------------------------------------------------- output and session

std::string CannotWriteOutput(const std::string& why);
std::string NotInCodePage(const std::string& what, const std::string& utf8);
std::string ProfileNotToDash();
std::string CannotWriteToDash(const std::string& command, const std::string& what);
std::string RealProfilesAdvice();
inline constexpr char kStandardInput[] = "standard input";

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
