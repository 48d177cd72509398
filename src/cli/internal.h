// What the commands of the command line share: their output, the start of
// the profile layer, the profile files they open and the groups they read.
// Private to src/cli: one file a command (cmd_*.cpp), the parser in cli.cpp,
// its usage errors in usage.cpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli.h"
#include "cli/input.h"
#include "jobs/backup.h"
#include "jobs/edit.h"
#include "jobs/write.h"
#include "platform/os2def.h"
#include "platform/prf.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"

namespace CLI {
class App;
class ParseError;
}  // namespace CLI

namespace talvero::cli {

using platform::profile::Profile;

// ---------------------------------------------------------------- output (output.cpp)

// Says a reason on standard error.  Reasons and notes are shown as
// ShownName shows a name, so that a file name in them, whatever its bytes,
// cannot steer the terminal.
void Say(const std::string& utf8);
// A note that is said each time, however like an earlier one it reads: two
// groups of one title can each hold damaged programs.
void Note(const std::string& utf8);

// A text of the profile layer or of the application (code page 850) for the terminal.
std::string FromCp850(std::string_view text);

// ---------------------------------------------------------------- words (words.cpp)

// The words of a failure for the terminal (UTF-8).
std::string Words(const platform::Failure& failure);
// Why it failed, without the file's name (check --json's "reason").
std::string ReasonWords(const platform::Failure& failure);
// Says the failure on standard error, once: a save that failed in a
// transfer is tried again, and fails alike, when its profile is closed and
// when the command ends.
void SayFailure(const platform::Failure& failure);
// The last failure of the profile layer, said once.
void SayLayerFailure();
// Notes a failure as said (inside another message), so that it is not said again.
void Said(const platform::Failure& failure);
// A transfer's report that did not write everything, on one line.
std::string TransferWords(const TransferReport& report, const char* title, const char* targetName);
// The words of a backup, with the files in targetDir (drive C:'s words,
// code page 850) named by their host paths in hostDir (UTF-8): the refusal
// of a backup onto a live profile, and what a target that failed is told
// ("" when it was backed up whole).
std::string SelfBackupWords(SelfBackup refusal, const std::string& targetDir, const std::string& hostDir);
std::string BackupTargetWords(BackupTargetOutcome target, const std::string& targetDir, const std::string& hostDir);
// The words of an edit job's failure, the file named as file (a host path).
std::string EditWords(const jobs::EditFailure& failure, const std::string& file);
// Says them on standard error, with "; nothing was changed" where nothing was.
void SayEdit(const jobs::EditFailure& failure, const std::string& file);

// A name from a profile as a line of output shows it: UTF-8, with control
// characters as the glyphs the program's screen shows for them, so that no
// name can send the terminal a control sequence.
std::string Shown(std::string_view cp850);

// Standard output, written a piece at a time as a command makes it, so that
// an output as large as a profile is never built whole first.  The first
// failure (a full disk) is said once; whatever follows it is dropped.
class Output {
public:
    bool Write(std::string_view text);
    // Flushes what is written; false when any of it could not be written.
    bool Finish();

private:
    bool Failed();
    bool failed_ = false;
};

// Writes the whole text to standard output; false (after saying so) when it
// could not be written, e.g. to a full disk.
bool Emit(std::string_view text);

// A command-line text (UTF-8) as the profile's code page 850; false after
// saying so when the code page cannot hold it.
bool ToCp850(const std::string& utf8, const char* what, std::string& cp);

// "1 key", "1,200 keys".
std::string Count(std::size_t n, const char* one, const char* many);
// "N applications, M keys", as Count says them.
std::string Counts(const Profile& p);

// ---------------------------------------------------------------- the layer (session.cpp)

struct Options {
    std::string user;
    std::string system;
};

// What a command does with the user and system profiles.  A profile that is
// only read is read without its lock, so a command works while an
// interactive Talvero holds it; one that is written is locked as always.
enum class Needs {
    readUser,   // groups, extract: the user profile, read
    writeUser,  // reload: the user profile, written
    readBoth,   // backup, verify: both, read (backup's targets are locked as every target)
    replaceBoth,  // restore: both, held to be replaced whole, not read
};

// Starts the profile layer with the user (and the system) profile, from
// USER_INI and SYSTEM_INI, the default location or the options.  Nothing is
// made at the default location: the starter desktop is the interactive
// program's, for its first start, and a command that found it absent would
// work on a made-up desktop.  A closing Finish saves what is still pending
// and ends the layer.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    bool Start(const Options& options, Needs needs);
    // Saves every changed profile; false (after saying why) when one failed.
    bool Finish();

private:
    bool started_ = false;
};

// Whether the file at path (links followed) is the system profile's, where
// the start-up finds it: the same device and inode.
bool IsSystemProfileFile(const std::string& path);

// A handle onto a profile file named by a host path, closed (and saved) at
// the end of its scope unless closed before.  "-" is standard input for a
// profile that is only read (HostOpen::readOnly): every command that reads a
// profile takes it through here.  Where a profile is written "-" is refused:
// the parser tells it as a usage error before (RefuseDash).
class OpenFile {
public:
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() { Close(); }

    // False after saying why.
    bool Open(const std::string& path, platform::HostOpen how);
    // The same without a word from the profile layer: LastFailure says why
    // when Reached (standard input that could not be read is said).
    bool Try(const std::string& path, platform::HostOpen how);
    bool Reached() const { return reached_; }
    // The profile layer's last failure, standard input named as such.
    platform::Failure LastFailure() const;
    // False (after saying why) when the pending changes could not be saved.
    bool Close();
    HINI Handle() const { return hini_; }

private:
    HINI hini_ = 0;
    bool reached_ = false;  // the profile layer was asked to open it
    bool dash_ = false;     // it is standard input
    KeptInput input_;
};

// Where a command writes a profile, or the backup its files, "-" does not
// stand for standard input, nor for a file called - (a slip): true, after
// saying so for `command` (its help is named), when value is "-".
bool RefuseDash(const std::string& value, const std::string& command, const char* what);

// Reads an opened profile where the layer holds it, every entry in its
// order, rather than a copy of it (a profile's records and bytes are most
// of what a command holds); false after saying why.
bool ReadContent(HINI hini, const std::function<void(const Profile&)>& read);

// ---------------------------------------------------------------- changes (changes.cpp)

// Shows what a change would make of file, as the diff shows two profiles:
// "--- FILE", "+++ FILE (changed)" and the lines; nothing when nothing would
// change; with json the changes as diff --json gives them.  False when the
// output could not be written.
bool ShowChange(const std::string& file, const Profile& before, const Profile& after, bool json = false);
// A name or value of a profile in quotes, as a line of output shows it.
std::string Quoted(std::string_view cp850);
// Bytes given in hexadecimal, blanks between the digits allowed; false when
// the text holds anything else or half a byte.
bool HexBytes(const std::string& text, std::string& bytes);
// Whether something is at path (a link counts, where it leads or not).
bool Exists(const std::string& path);
// Makes the batch of a change from the profile's content as it is; false
// with the failure when it cannot (a group or a key that is not there).
using BatchFrom = std::function<bool(const Profile& content, std::vector<jobs::Change>& batch,
                                     jobs::EditFailure& failure)>;
// Opens file (when absent and create, made only once the change is
// written: a change that fails or changes nothing leaves no file), makes the batch and applies it
// as one save; then the summary of what it did on standard output (nothing
// when it gives ""). dryRun: shows the change as diff does and writes
// nothing, an absent file not made.  The exit status.
// With json the changes made (or, dryRun, that would be) as diff --json
// gives them, instead of the summary.
int ApplyBatch(const std::string& file, const BatchFrom& make, bool dryRun, bool create,
               const std::function<std::string(const jobs::Undo&)>& summary, bool json = false);
// The same on a profile open already (the user profile), named as name.
int ApplyBatchTo(HINI hini, const std::string& name, const BatchFrom& make, bool dryRun,
                 const std::function<std::string(const jobs::Undo&)>& summary, bool json = false);
// The changes from before to after as diff --json writes them.
std::string DifferenceJson(const Profile& before, const Profile& after);
// ApplyBatchTo for a caller that prints the summary itself (said) once the
// change is saved: with json (and not dryRun) said is the changes made, as
// diff --json gives them, without its last newline.
int ApplyBatchWithJson(HINI hini, const std::string& name, const BatchFrom& make, bool dryRun, bool json,
                       const std::function<std::string(const jobs::Undo&)>& summary, std::string& said);

// ---------------------------------------------------------------- groups (cmd_groups.cpp)

struct GroupView {
    HPROGRAM handle = 0;
    std::string title;  // code page 850, cut at 60 characters as dialog 100 shows it
    std::vector<platform::profile::ProgramEntry> programs;
    std::size_t damaged = 0;  // programs left out: their stored definitions cannot be read
};

std::vector<GroupView> ReadGroups(const Profile& profile);

// "N program(s) of the group "G" of SOURCE is (are) damaged", as dialog 101
// tells it of the group it opens.
std::string Damaged(const GroupView& g, const std::string& sourceName);

// ---------------------------------------------------------------- extract and reload (transfer.cpp)

// One group to transfer and the programs chosen of it.
struct Choice {
    const GroupView* group = nullptr;
    std::vector<TransferProgram> programs;
    bool all = false;  // every program of the group was asked for (none by name)
};

// Picks the groups and programs named (all groups when none is; all programs
// of each when none is).  False, after naming what is missing, when a group
// or a program is not in the source.
bool Choose(const std::vector<GroupView>& groups, const std::vector<std::string>& groupNames,
            const std::vector<std::string>& programNames, const std::string& sourceName,
            std::vector<Choice>& out);

// Runs the transfer's writing procedure for each choice, from source into
// target.  The summary names the groups written whole, and the damaged
// programs that the copy of a whole group had to leave out (the notes, a
// line each); the caller prints them once their saves are done.  copied
// gets the choices written whole.
bool TransferChoices(HINI source, HINI target, const std::vector<Choice>& choices, const char* targetName,
                     const std::string& verb, const std::string& where, const std::string& sourceName,
                     std::string& summary, std::vector<std::string>& notes, std::vector<const Choice*>& copied);

// The groups copied whole as extract --json and reload --json give them: a
// JSON array, an object for each group (group, programs, damaged, from, to).
std::string CopiedJson(const std::vector<const Choice*>& copied, const std::string& from, const std::string& to);

// True, after saying why, when a group to copy is titled as an application
// of the target that is none of the target's groups: the group's settings
// would be written over that application's keys (a target that cannot be
// read is left to the copy to tell).
bool RefuseForeignApplications(HINI target, const std::vector<Choice>& choices, const std::string& targetName);

// A dry run of a transfer into the target whose content current holds (0:
// an absent file): the transfer's own procedure into a scratch copy, shown
// as diff shows a change of name; the target is not touched.  The status.
int PreviewTransfer(HINI source, HINI current, const std::string& name, const std::vector<Choice>& choices,
                    const std::string& sourceName);

// The summary of a transfer on standard output, then its notes on standard
// error; false when the summary could not be written.
bool Report(const std::string& summary, const std::vector<std::string>& notes);

// ---------------------------------------------------------------- the commands (cmd_*.cpp)

int Groups(const Options& options, const std::string& file, bool json);
int Extract(const Options& options, const std::string& group, const std::vector<std::string>& programs, bool dryRun,
            const std::string& to, bool json);
int Reload(const Options& options, const std::string& from, const std::vector<std::string>& groupNames, bool dryRun,
           const std::vector<std::string>& programs, bool json);
int Backup(const Options& options, const std::string& dir, bool dryRun, bool json);
int Check(const std::vector<std::string>& files, bool json);
int Dump(const std::string& file, const std::vector<std::string>& apps);
int Load(const std::string& textPath, const std::string& file, bool force, bool merge, bool dryRun, bool json);
int Diff(const std::string& first, const std::string& second, bool json);
// The difference of two profiles on standard output as diff writes it: the
// text form's lines after a header naming both (shownA, shownB), nothing
// when they hold the same; with json a JSON array of the changes.  False
// when the output could not be written (said); differ: whether anything differs.
bool WriteDifference(const std::string& shownA, const std::string& shownB, const Profile& a, const Profile& b,
                     bool json, bool& differ);
int Restore(const Options& options, const std::string& dir, bool undo, bool dryRun, bool json);
int Verify(const Options& options, const std::string& dir, bool lines, bool json);
int List(const std::string& file, const std::vector<std::string>& app, bool json);
int Get(const std::string& file, const std::string& app, const std::string& key, bool raw, bool json);
// How set is given its value: VALUE (as text, or --bytes, --hex), --file or --number.
struct SetValue {
    std::optional<std::string> value, file, number;
    bool bytes = false;
    bool hex = false;
};
int Set(const std::string& file, const std::string& app, const std::string& key, const SetValue& how, bool existing,
        bool fresh, bool dryRun, bool json);
int Delete(const std::string& file, const std::string& app, const std::vector<std::string>& key, bool existing,
           bool dryRun, bool json);
int Copy(const std::string& source, const std::string& target, const std::vector<std::string>& names, bool replace,
         bool dryRun, bool json);
struct FindOptions {
    bool ignoreCase = false;
    bool hex = false;
    bool namesOnly = false;
    bool valuesOnly = false;
    bool json = false;
};
int Find(const std::string& what, const std::vector<std::string>& files, const FindOptions& how);
int Remove(const Options& options, const std::string& group, const std::vector<std::string>& programs,
           const std::string& file, bool dryRun, bool json);

// ---------------------------------------------------------------- usage (usage.cpp)

extern const char kDescription[];
extern const char kFooter[];
// The help of a command that works on the user and system profiles names the
// options that stand for them, which go before or after the command.
extern const char kGlobalOptions[];
// The name of the hidden last argument of each command (see Run), which the
// usage line leaves out as the list of arguments does.
inline constexpr char kRest[] = "REST";

// The words of a usage error for arguments that nothing takes.
std::string NotExpected(const std::vector<std::string>& extras, const std::string& see = "'talvero --help'");
// Makes the parser's formatter the program's: its usage line leaves out kRest.
void UseFormatter(CLI::App& cli);
// Tells the usage error that parsing argv met; the exit status.
int UsageError(CLI::App& cli, const CLI::ParseError& error, int argc, char** argv);

}  // namespace talvero::cli
