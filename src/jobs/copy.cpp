// The backup's copy: every application and key of a profile into a target,
// and the two targets of a backup.  No window is involved, so the worker and
// the command line's backup both run it.
#include <cstdio>
#include <string>

#include "common/appstate.h"
#include "jobs/backup.h"
#include "jobs/hooks.h"
#include "platform/cp850.h"
#include "platform/dos.h"
#include "platform/prf.h"

// Every key of the source goes into the target in the source's order, through the profile
// layer's own copy: it keeps every name (a name list would end at an empty
// one), makes every check of a write and takes the layer's lock as the
// writes would, without a query and a write for each key.
CopyShortfall CopyWholeProfile(HINI source, HINI target, const platform::PrfCopyProgress& progress) {
    CopyShortfall report;
    if (target == 0) {
        return report;  // no target: nothing may be written anywhere
    }
    platform::PrfCopyShortfall shortfall;
    const bool copied = platform::PrfCopyProfile(source, target, shortfall, progress) != FALSE;
    report.applications = shortfall.applications;
    if (!copied) {
        report.missed = 1;
        report.unread = true;
        report.failure = platform::PrfLastFailure();
        return report;
    }
    report.missed = shortfall.missed;
    report.app = shortfall.app;
    report.key = shortfall.key;
    report.failure = shortfall.failure;
    return report;
}

namespace {

// Opens one target, copies source into it and closes it: how it went.  The
// target is targetDir + fileName: a path of drive C: (the dialog's directory
// text, whose target names hold 61 characters), or, with host, one of the
// host (a command line's directory, of any length the host allows).
BackupTargetOutcome BackUpProfile(const char* targetDir, bool host, const char* fileName, HINI source,
                                  const platform::PrfCopyProgress& progress) {
    BackupTargetOutcome outcome;
    const std::string whole = std::string(targetDir) + fileName;
    char targetFile[62];
    const int length = std::snprintf(targetFile, sizeof targetFile, "%s", whole.c_str());
    // The messages name the target by its whole path, also where targetDir
    // is empty: a directory too deep for the dialog's path text.
    outcome.file = host ? platform::Utf8ToCp850Shown(whole) : platform::ShownPlatformPath(targetFile);
    source = BackupSourceHook(source);
    if (!host && (length < 0 || static_cast<std::size_t>(length) >= sizeof targetFile)) {
        outcome.failure.kind = platform::FailureKind::pathTooLong;
        outcome.failure.file = outcome.file;
        return outcome;
    }
    // The target reaches the disk whole at its close, or not at all.
    const HINI targetProfile = host ? platform::PrfOpenHostProfile(whole, platform::HostOpen::backupTarget)
                                    : platform::PrfOpenCopyTarget(app.hab, targetFile);
    if (targetProfile == 0) {
        outcome.failure = platform::PrfLastFailure();
        return outcome;
    }
    outcome.opened = true;
    outcome.copy = CopyWholeProfile(source, targetProfile, progress);
    outcome.saved = PrfCloseProfile(targetProfile) != FALSE;
    if (!outcome.saved) {
        outcome.failure = platform::PrfLastFailure();
    }
    return outcome;
}

// FindSelfBackup of a directory of drive C:, or with host one of the host.
bool FindSelf(const char* targetDir, bool host, SelfBackup& found) {
    for (const char* fileName : kBackupFileNames) {
        const std::string targetFile = std::string(targetDir) + fileName;
        std::string hostPath = targetFile;
        if (!host && !platform::HostPathFromPlatform(targetFile.c_str(), hostPath)) {
            continue;  // no file of the host: the open tells why
        }
        for (const HINI profile : {HINI_USERPROFILE, HINI_SYSTEMPROFILE}) {
            if (platform::PrfIsFileOf(profile, hostPath)) {
                found.file = host ? platform::Utf8ToCp850Shown(targetFile)
                                  : platform::ShownPlatformPath(targetFile.c_str());
                found.system = profile == HINI_SYSTEMPROFILE;
                return true;
            }
        }
    }
    return false;
}

BackupOutcome BackUpBoth(const char* targetDir, bool host, const BackupProgress& progress) {
    BackupOutcome outcome;
    // Looked at before either target is opened: nothing of a profile may be
    // written into the other, nor a profile over itself reported as a backup.
    if (FindSelf(targetDir, host, outcome.refusal)) {
        outcome.refused = true;
        return outcome;
    }
    const HINI sources[2] = {HINI_USERPROFILE, HINI_SYSTEMPROFILE};
    for (int target = 0; target < 2; ++target) {
        platform::PrfCopyProgress told;
        if (progress) {
            told = [&progress, target](ULONG done, ULONG all) { progress(target, done, all); };
        }
        outcome.targets[target] = BackUpProfile(targetDir, host, kBackupFileNames[target], sources[target], told);
    }
    return outcome;
}

}  // namespace

bool FindSelfBackup(const char* targetDir, SelfBackup& found) { return FindSelf(targetDir, false, found); }

bool FindSelfBackupOnHost(const std::string& hostDir, SelfBackup& found) {
    return FindSelf(hostDir.c_str(), true, found);
}

BackupOutcome BackUpBothProfiles(const char* targetDir, const BackupProgress& progress) {
    return BackUpBoth(targetDir, false, progress);
}

BackupOutcome BackUpBothProfilesToHost(const std::string& hostDir, const BackupProgress& progress) {
    return BackUpBoth(hostDir.c_str(), true, progress);
}
