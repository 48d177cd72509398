// talvero backup DIR: the user and system profiles backed up into DIR, by
// the backup's own job.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <nlohmann/json.hpp>

#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"
#include "jobs/backup.h"
#include "platform/cp850.h"

namespace talvero::cli {
namespace {

// The directory as the host names it, whole ("/DIR/SUB/"), of any length
// the host allows.
bool HostDirectory(const std::string& dir, std::string& host) {
    if (dir.empty()) {
        Say(texts::kNoDirectory);
        return false;
    }
    struct stat st {};
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(dir.c_str(), nullptr), &std::free);
    if (!resolved || ::stat(resolved.get(), &st) != 0) {
        Say(texts::CannotUse(dir, std::strerror(errno)));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        Say(texts::NotADirectory(dir));
        return false;
    }
    host = resolved.get();
    if (host.back() != '/') host += '/';
    return true;
}


// backup --dry-run: what each backup file would become (the profile's
// copy), as diff shows a change; nothing is written, an absent file not
// made.  Refused as the backup refuses: a target that is a live profile's
// own file, a link, or a file that is not a profile.
int PreviewBackup(const std::string& hostDir, bool json) {
    const std::string targetDir = platform::Utf8ToCp850Shown(hostDir);
    SelfBackup self;
    if (FindSelfBackupOnHost(hostDir, self)) {
        Say(SelfBackupWords(self, targetDir, hostDir));
        return kFailed;
    }
    const HINI profiles[2] = {HINI_USERPROFILE, HINI_SYSTEMPROFILE};
    nlohmann::json changes = nlohmann::json::array();
    for (int i = 0; i < 2; ++i) {
        const std::string path = hostDir + kBackupFileNames[i];
        struct stat st {};
        Profile before, after;
        if (::lstat(path.c_str(), &st) == 0) {
            if (S_ISLNK(st.st_mode)) {
                platform::Failure link;
                link.kind = platform::FailureKind::isLink;
                link.file = path;
                Say(texts::NothingWritten(Words(link)));
                return kFailed;
            }
            OpenFile target;
            if (!target.Open(path, platform::HostOpen::readOnly) ||
                !ReadContent(target.Handle(), [&](const Profile& content) { before = content; }))
                return kFailed;
        }
        if (!ReadContent(profiles[i], [&](const Profile& content) { after = content; })) return kFailed;
        if (!json) {
            if (!ShowChange(path, before, after)) return kFailed;
            continue;
        }
        // One array for both files: each change names its file.
        for (nlohmann::json change : nlohmann::json::parse(DifferenceJson(before, after))) {
            PutName(change, "file", path);
            changes.push_back(std::move(change));
        }
    }
    return !json || Emit(JsonText(changes)) ? kDone : kFailed;
}

}  // namespace

int Backup(const Options& options, const std::string& dir, bool dryRun, bool json) {
    std::string hostDir;
    if (!HostDirectory(dir, hostDir)) return kFailed;
    Session session;
    std::string user, system;  // their counts, as they were before the backup
    std::size_t counts[2][2] = {};
    const auto count = [&](std::string& words, std::size_t* numbers) {
        return [&words, numbers](const Profile& p) {
            words = Counts(p);
            numbers[0] = p.AppCount();
            numbers[1] = p.TotalKeys();
        };
    };
    if (!session.Start(options, Needs::readBoth) || !ReadContent(HINI_USERPROFILE, count(user, counts[0])) ||
        !ReadContent(HINI_SYSTEMPROFILE, count(system, counts[1])))
        return kFailed;
    if (dryRun) {
        const int status = PreviewBackup(hostDir, json);
        return session.Finish() && status == kDone ? kDone : kFailed;
    }
    // It replaces without asking (it runs from cron), and says so.
    bool existed[2];
    for (int i = 0; i < 2; ++i) existed[i] = Exists(hostDir + kBackupFileNames[i]);
    const BackupOutcome outcome = BackUpBothProfilesToHost(hostDir);
    // The outcome names the files as the profile layer does (code page 850).
    const std::string targetDir = platform::Utf8ToCp850Shown(hostDir);
    if (outcome.refused) {
        Say(SelfBackupWords(outcome.refusal, targetDir, hostDir));  // nothing was written
        return kFailed;
    }
    bool whole[2] = {true, true};
    for (int i = 0; i < 2; ++i) {
        const std::string text = BackupTargetWords(outcome.targets[i], targetDir, hostDir);
        if (!text.empty()) {
            Say(text);
            Said(outcome.targets[i].failure);
            whole[i] = false;
        }
    }
    const bool ok = whole[0] && whole[1];
    // A target written whole is told also when the other failed, since it changed.
    std::string summary;
    if (whole[0] || whole[1])
        summary = texts::BackedUp(whole, existed, user, system, ShownName(hostDir)) + "\n";
    if (json) {
        // An object for each profile backed up whole.
        nlohmann::json list = nlohmann::json::array();
        const HINI profiles[2] = {HINI_USERPROFILE, HINI_SYSTEMPROFILE};
        const char* const names[2] = {"user", "system"};
        for (int i = 0; i < 2; ++i) {
            if (!whole[i]) continue;
            nlohmann::json target = {{"profile", names[i]}};
            PutName(target, "from", platform::PrfShownPath(profiles[i]));
            PutName(target, "to", hostDir + kBackupFileNames[i]);
            target.update({{"applications", counts[i][0]}, {"keys", counts[i][1]}, {"replaced", existed[i]}});
            list.push_back(std::move(target));
        }
        summary = JsonText(list);
    }
    const bool said = Emit(summary);
    return session.Finish() && said && ok ? kDone : kFailed;
}

}  // namespace talvero::cli
