// The backup's copy: every application and key of a profile into a target,
// and the two targets of a backup.  No window is
// involved, so the worker and the command line's backup both run it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "jobs/backup.h"
#include "jobs/hooks.h"
#include "common/appstate.h"
#include "platform/dos.h"
#include "platform/prf.h"

namespace {

CopyShortfall lastCopy;
BackupOutcome lastOutcome;

void CopyText(char* to, std::size_t room, const char* from) {
    std::snprintf(to, room, "%s", from);
}

// Notes what could not be copied: how many things, and the first with its
// reason.  The names are quoted, so that an empty one shows as "".
void Missed(ULONG count, const char* what, const char* app, const char* key, const std::string& why) {
    if (count == 0) {
        return;
    }
    lastCopy.missed = count;
    std::snprintf(lastCopy.reason, sizeof lastCopy.reason, "%s%s%s%s%s%s%s%s%s", what, app ? " \"" : "",
                  app ? app : "", app ? "\"" : "", key ? " / \"" : "", key ? key : "", key ? "\"" : "",
                  why.empty() ? "." : ": ", why.c_str());
}

// The part of a reason that is not already said: "Could not create FILE: why"
// gives "why" (verb "Could not create ", then ": "), so that the box names
// the file once; null when the reason is not of that form.
const char* WhyAfter(const char* reason, const char* verb, const char* file, const char* then = ": ") {
    const std::size_t verbLength = std::strlen(verb);
    const std::size_t fileLength = std::strlen(file);
    const std::size_t thenLength = std::strlen(then);
    if (std::strncmp(reason, verb, verbLength) == 0 &&
        std::strncmp(reason + verbLength, file, fileLength) == 0 &&
        std::strncmp(reason + verbLength + fileLength, then, thenLength) == 0) {
        return reason + verbLength + fileLength + thenLength;
    }
    return nullptr;
}

}  // namespace

const CopyShortfall& LastCopyShortfall() { return lastCopy; }
const BackupOutcome& LastBackupOutcome() { return lastOutcome; }

// Every key of the source goes into the target in the source's order, through the profile
// layer's own copy: it keeps every name (a name list would end at an empty
// one), makes every check of a write and takes the layer's lock as the
// writes would, without a query and a write for each key.  An application
// without keys writes nothing.
void CopyWholeProfile(HINI source, HINI target, const platform::PrfCopyProgress& progress) {
    lastCopy = CopyShortfall{};
    if (target == 0) {
        return;  // no target: nothing may be written anywhere
    }
    platform::PrfCopyShortfall shortfall;
    const bool copied = platform::PrfCopyProfile(source, target, shortfall, progress) != FALSE;
    lastCopy.applications = shortfall.applications;
    if (!copied) {
        Missed(1, "Could not read the list of applications", nullptr, nullptr, platform::PrfLastError());
        return;
    }
    Missed(shortfall.missed, "Could not write", shortfall.app.c_str(), shortfall.key.c_str(), shortfall.reason);
}

namespace {

// Opens one target, copies source into it and closes it, noting how it went.
void BackUpProfile(const char* targetDir, const char* fileName, HINI source, BackupTargetOutcome& outcome,
                   const platform::PrfCopyProgress& progress) {
    char targetFile[62];
    const int length = std::snprintf(targetFile, sizeof targetFile, "%s%s", targetDir, fileName);
    // The messages name the target by its whole path, also where targetDir
    // is empty: a directory too deep for the dialog's path text.
    CopyText(outcome.file, sizeof outcome.file, platform::ShownPlatformPath(targetFile).c_str());
    source = BackupSourceHook(source);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof targetFile) {
        CopyText(outcome.reason, sizeof outcome.reason, "The directory's name is too long.");
        return;
    }
    // The target reaches the disk whole at its close, or not at all.
    const HINI targetProfile = platform::PrfOpenCopyTarget(app.hab, targetFile);
    if (targetProfile == 0) {
        CopyText(outcome.reason, sizeof outcome.reason, platform::PrfLastError().c_str());
        return;
    }
    outcome.opened = true;
    CopyWholeProfile(source, targetProfile, progress);
    outcome.copy = lastCopy;
    outcome.saved = PrfCloseProfile(targetProfile) != FALSE;
    if (!outcome.saved) {
        CopyText(outcome.reason, sizeof outcome.reason, platform::PrfLastError().c_str());
    }
}

}  // namespace

bool DescribeSelfBackup(const char* targetDir, char* text, std::size_t room) {
    static const struct {
        HINI profile;
        const char* name;
    } kProfiles[] = {{HINI_USERPROFILE, "user"}, {HINI_SYSTEMPROFILE, "system"}};
    for (const char* fileName : kBackupFileNames) {
        const std::string targetFile = std::string(targetDir) + fileName;
        std::string host;
        if (!platform::HostPathFromPlatform(targetFile.c_str(), host)) {
            continue;  // no file of the host: the open tells why
        }
        for (const auto& source : kProfiles) {
            if (platform::PrfIsFileOf(source.profile, host)) {
                const std::string whole = platform::ShownPlatformPath(targetFile.c_str());
                std::snprintf(text, room,
                              "%s is the %s profile itself; a backup cannot go over the profiles it backs up. "
                              "Nothing was written.",
                              whole.c_str(), source.name);
                return true;
            }
        }
    }
    return false;
}

void BackUpBothProfiles(const char* targetDir, const BackupProgress& progress) {
    lastOutcome = BackupOutcome{};
    // Looked at before either target is opened: nothing of a profile may be
    // written into the other, nor a profile over itself reported as a backup.
    if (DescribeSelfBackup(targetDir, lastOutcome.refusal, sizeof lastOutcome.refusal)) {
        return;
    }
    const HINI sources[2] = {HINI_USERPROFILE, HINI_SYSTEMPROFILE};
    for (int target = 0; target < 2; ++target) {
        platform::PrfCopyProgress told;
        if (progress) {
            told = [&progress, target](ULONG done, ULONG all) { progress(target, done, all); };
        }
        BackUpProfile(targetDir, kBackupFileNames[target], sources[target], lastOutcome.targets[target], told);
    }
}

bool DescribeBackupFailure(const BackupTargetOutcome& target, char* text, std::size_t room) {
    // A file of the target's name that is not a profile was never written:
    // the open refused it.
    if (const char* why = target.opened ? nullptr : WhyAfter(target.reason, "", target.file, " is not a profile: ")) {
        std::snprintf(text, room, "%s exists and is not a profile (%s): the backup left it as it is.", target.file,
                      why);
        return true;
    }
    if (!target.opened || !target.saved) {
        // The reason names the file, as a rule: the box says it once, with
        // what the backup could not do to it ("Could not read FILE: why" of
        // a target that is there is not a failure to create it).
        static const char* const kForms[][2] = {
            {"Could not create ", "create"}, {"Could not save ", "save"}, {"Could not read ", "read"}};
        for (const auto& form : kForms) {
            if (const char* why = WhyAfter(target.reason, form[0], target.file)) {
                std::snprintf(text, room, "The backup could not %s %s: %s.", form[1], target.file, why);
                return true;
            }
        }
        if (const char* rest = WhyAfter(target.reason, "", target.file, " ")) {  // "FILE is in use by ..."
            std::snprintf(text, room, "The backup could not write %s: it %s.", target.file, rest);
            return true;
        }
        std::snprintf(text, room, "The backup could not %s %s. %s", target.opened ? "save" : "create", target.file,
                      target.reason);
        return true;
    }
    if (target.copy.missed != 0) {
        std::snprintf(text, room, "The backup in %s is incomplete: %lu item(s) could not be copied. %.159s",
                      target.file, static_cast<unsigned long>(target.copy.missed), target.copy.reason);
        return true;
    }
    return false;
}
