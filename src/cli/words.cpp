// The command line's words for failures and the jobs' reports: the words of
// words/words.h in the terminal's UTF-8, on one line, with the backup's
// files named by their host paths.
#include <algorithm>
#include <vector>

#include "cli/internal.h"
#include "platform/cp850.h"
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

}  // namespace talvero::cli
