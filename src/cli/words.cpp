// The command line's words for failures and the jobs' reports: the words of
// words/words.h in the terminal's UTF-8, on one line, with the backup's
// files named by their host paths; and the words of an edit job's failure.
#include <algorithm>
#include <vector>

#include "cli/internal.h"
#include "cli/names.h"
#include "platform/cp850.h"
#include "textform/text_form.h"
#include "words/words.h"

namespace talvero::cli {

namespace {

// The failures said so far: one is said once.
std::vector<platform::Failure>& SaidFailures() {
    static std::vector<platform::Failure> said;
    return said;
}

// A file in targetDir (code page 850) as the host names it in hostDir.
void HostNamed(std::string& file, const std::string& targetDir, const std::string& hostDir) {
    std::string host;
    if (file.compare(0, targetDir.size(), targetDir) == 0 && platform::Utf8ToCp850(hostDir, host))
        file = host + file.substr(targetDir.size());
}

}  // namespace

std::string Words(const platform::Failure& failure) { return FromCp850(FailureText(failure)); }

std::string ReasonWords(const platform::Failure& failure) { return FromCp850(FailureReason(failure)); }

void Said(const platform::Failure& failure) {
    if (failure) SaidFailures().push_back(failure);
}

void SayFailure(const platform::Failure& failure) {
    std::vector<platform::Failure>& said = SaidFailures();
    if (std::find(said.begin(), said.end(), failure) != said.end()) return;
    Said(failure);
    Say(Words(failure));
}

void SayLayerFailure() { SayFailure(platform::PrfLastFailure()); }

std::string TransferWords(const TransferReport& report, const char* title, const char* targetName) {
    // The message box's text on one line: its lines joined by a blank after
    // a full stop or a colon, else by a semicolon.
    std::string text = FromCp850(TransferFailureText(report, title, targetName));
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at)) {
        const bool ended = at > 0 && (text[at - 1] == '.' || text[at - 1] == ':');
        text.replace(at, 1, ended ? " " : "; ");
    }
    return text;
}

std::string SelfBackupWords(SelfBackup refusal, const std::string& targetDir, const std::string& hostDir) {
    HostNamed(refusal.file, targetDir, hostDir);
    return FromCp850(SelfBackupText(refusal));
}

std::string BackupTargetWords(BackupTargetOutcome target, const std::string& targetDir, const std::string& hostDir) {
    HostNamed(target.file, targetDir, hostDir);
    HostNamed(target.failure.file, targetDir, hostDir);
    HostNamed(target.copy.failure.file, targetDir, hostDir);
    return FromCp850(BackupFailureText(target));
}

std::string EditWords(const jobs::EditFailure& f, const std::string& file) {
    using jobs::EditFault;
    using jobs::GroupDisagreement;
    const std::string named = ShownFile(file);
    switch (f.kind) {
    case EditFault::none: return {};
    case EditFault::layer:
    case EditFault::notSaved: return Words(f.layer);
    case EditFault::noApplication: return named + " has no application " + Quoted(f.app);
    case EditFault::noKey: return "the application " + Quoted(f.app) + " of " + named + " has no key " + Quoted(f.key);
    case EditFault::keyExists:
        return "the application " + Quoted(f.app) + " of " + named + " has a key " + Quoted(f.key) +
               " already (--new writes only a key that is not there)";
    case EditFault::badName: return "a name holds at most 65,534 bytes and no NUL";
    case EditFault::valueTooLong: return "a value holds at most 65,535 bytes";
    case EditFault::tooLarge: return named + " would grow past 4 GB";
    case EditFault::sameFile: return "the target is the source's own file (by its name, a link or a hard link)";
    case EditFault::noGroup: return named + " has no group " + Quoted(f.app);
    case EditFault::noProgram: return "the group " + Quoted(f.app) + " of " + named + " has no program " + Quoted(f.key);
    case EditFault::noMemory: return "not enough memory to change " + named;
    case EditFault::disagree:
        switch (f.disagreement) {
        case GroupDisagreement::twoGroups:
            return named + " holds " + text::Thousands(f.count) + " groups titled " + Quoted(f.app) +
                   ": which one is meant cannot be told";
        case GroupDisagreement::noHandle:
            return "the group list of " + named + " holds " + Quoted(f.app) + " without a handle";
        case GroupDisagreement::desktopTitle:
            return "the group title " + Quoted(f.app) + " names one of the desktop's own applications";
        case GroupDisagreement::twoPrograms:
            return "the group " + Quoted(f.app) + " of " + named + " holds " + text::Thousands(f.count) +
                   " programs titled " + Quoted(f.key) + ": which one is meant cannot be told";
        case GroupDisagreement::none: break;
        }
        return named + ": the group's records do not agree";
    }
    return {};
}

// The words of a failure, and whether anything was changed.
void SayEdit(const jobs::EditFailure& f, const std::string& file) {
    if (f.kind == jobs::EditFault::notSaved) {
        SayFailure(f.layer);
        return;
    }
    Say(EditWords(f, file) + "; nothing was changed");
}

}  // namespace talvero::cli
