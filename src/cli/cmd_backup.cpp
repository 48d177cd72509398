// talvero backup DIR: the user and system profiles backed up into DIR, by
// the backup's own job.
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "cli/internal.h"
#include "cli/names.h"
#include "jobs/backup.h"
#include "platform/cp850.h"

namespace talvero::cli {
namespace {

// The directory as the backup dialog shows it, "C:\\DIR\\SUB\\" in code page
// 850, and as the host names it, "/DIR/SUB/".
bool PlatformDirectory(const std::string& dir, std::string& text, std::string& host) {
    if (dir.empty()) {
        Say("No directory was named");
        return false;
    }
    char resolved[PATH_MAX];
    struct stat st {};
    if (::realpath(dir.c_str(), resolved) == nullptr || ::stat(resolved, &st) != 0) {
        Say("cannot use " + dir + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        Say(dir + " is not a directory");
        return false;
    }
    std::string cp;
    host = resolved;
    if (host.find('\\') != std::string::npos || !platform::Utf8ToCp850(host, cp)) {
        Say(dir + " has a name that drive C: cannot show (a backslash, or a character code page 850 lacks)");
        return false;
    }
    text = "C:";
    for (const char c : cp) text += c == '/' ? '\\' : c;
    if (text.back() != '\\') text += '\\';
    if (host.back() != '/') host += '/';
    return true;
}

}  // namespace

int Backup(const Options& options, const std::string& dir) {
    std::string targetDir, hostDir;
    if (!PlatformDirectory(dir, targetDir, hostDir)) return kFailed;
    if (targetDir.size() > kMaxBackupDirLength) {
        Say("the directory " + hostDir + " has too long a name for the backup files: as drive C: names it, " +
            FromCp850(targetDir) + " has " + std::to_string(targetDir.size()) + " characters; at most " +
            std::to_string(kMaxBackupDirLength) + " fit, as in the backup dialog");
        return kFailed;
    }
    Session session;
    std::string user, system;  // their counts, as they were before the backup
    if (!session.Start(options, Needs::readBoth) ||
        !ReadContent(HINI_USERPROFILE, [&](const Profile& p) { user = Counts(p); }) ||
        !ReadContent(HINI_SYSTEMPROFILE, [&](const Profile& p) { system = Counts(p); }))
        return kFailed;
    const BackupOutcome outcome = BackUpBothProfiles(targetDir.c_str());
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
    if (whole[0]) summary = "the user profile (" + user + ") to OS2SV.INI";
    if (whole[0] && whole[1]) summary += " and ";
    if (whole[1]) summary += "the system profile (" + system + ") to OS2SYSSV.INI";
    if (!summary.empty()) summary = "backed up " + summary + " in " + ShownName(hostDir) + "\n";
    const bool said = Emit(summary);
    return session.Finish() && said && ok ? kDone : kFailed;
}

}  // namespace talvero::cli
