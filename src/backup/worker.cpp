// The backup worker: copies every application and key of the user profile
// into OS2SV.INI and of the system profile into OS2SYSSV.INI, in the directory
// that dialog 103 left at workFree, then tells dialog 104.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "backup/backup.h"
#include "backup/run.h"
#include "common/appstate.h"
#include "common/workarea.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "resources/ids.h"

BackupTestHooks backupTestHooks;

namespace {

CopyShortfall lastCopy;
BackupOutcome lastOutcome;

// The hand-over of the notice between the worker and dialog 104.
std::mutex runLock;
HWND runDialog = 0;       // dialog 104 once it has initialised; 0 before and after it
bool workerDone = false;  // the worker has closed both targets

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

}  // namespace

const CopyShortfall& LastCopyShortfall() { return lastCopy; }
const BackupOutcome& LastBackupOutcome() { return lastOutcome; }

// The work area is reset, as the backup always did, and every key of the
// source goes into the target in the source's order, through the profile
// layer's own copy: it keeps every name (a name list would end at an empty
// one), makes every check of a write and takes the layer's lock as the
// writes would, without a query and a write for each key.  An application
// without keys writes nothing.
void CopyWholeProfile(HINI source, HINI target) {
    lastCopy = CopyShortfall{};
    WorkReset();
    if (target == 0) {
        return;  // no target: nothing may be written anywhere
    }
    platform::PrfCopyShortfall shortfall;
    if (!platform::PrfCopyProfile(source, target, shortfall)) {
        Missed(1, "Could not read the list of applications", nullptr, nullptr, platform::PrfLastError());
        return;
    }
    Missed(shortfall.missed, "Could not write", shortfall.app.c_str(), shortfall.key.c_str(), shortfall.reason);
}

namespace {

// Opens one target, copies source into it and closes it, noting how it went.
void BackUpProfile(const char* targetDir, const char* fileName, HINI source, BackupTargetOutcome& outcome) {
    char targetFile[62];
    const int length = std::snprintf(targetFile, sizeof targetFile, "%s%s", targetDir, fileName);
    CopyText(outcome.file, sizeof outcome.file, targetFile);
    if (backupTestHooks.source != nullptr) {
        source = backupTestHooks.source(source);
    }
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof targetFile) {
        CopyText(outcome.reason, sizeof outcome.reason, "The directory's name is too long.");
        WorkReset();
        return;
    }
    // The target reaches the disk whole at its close, or not at all.
    const HINI targetProfile = platform::PrfOpenCopyTarget(app.hab, targetFile);
    if (targetProfile == 0) {
        CopyText(outcome.reason, sizeof outcome.reason, platform::PrfLastError().c_str());
        WorkReset();
        return;
    }
    outcome.opened = true;
    CopyWholeProfile(source, targetProfile);
    outcome.copy = lastCopy;
    outcome.saved = PrfCloseProfile(targetProfile) != FALSE;
    if (!outcome.saved) {
        CopyText(outcome.reason, sizeof outcome.reason, platform::PrfLastError().c_str());
    }
}

void CopyBothProfiles() {
    // The directory text comes first: the copy overwrites the work area where it stands.
    char targetDir[62] = {};
    const ULONG room = WorkRoom();
    if (room != 0) {
        std::memcpy(targetDir, app.workFree, room < sizeof targetDir - 1 ? room : sizeof targetDir - 1);
    }
    lastOutcome = BackupOutcome{};
    BackUpProfile(targetDir, "OS2SV.INI", HINI_USERPROFILE, lastOutcome.targets[0]);
    BackUpProfile(targetDir, "OS2SYSSV.INI", HINI_SYSTEMPROFILE, lastOutcome.targets[1]);
}

}  // namespace

void PostBackupDone(HWND dialog) {
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(IDC_BACKUPDONE), 0);
    BackupHook(BackupEvent::NoticePosted);
}

void BackupRunBegins() {
    std::lock_guard<std::mutex> lock(runLock);
    runDialog = 0;
    workerDone = false;
}

bool BackupRunDialogShown(HWND dialog) {
    std::lock_guard<std::mutex> lock(runLock);
    runDialog = dialog;
    return workerDone;
}

void BackupRunDialogGone() {
    std::lock_guard<std::mutex> lock(runLock);
    runDialog = 0;
}

void BackupWorkerFinished() {
    HWND dialog = 0;
    {
        std::lock_guard<std::mutex> lock(runLock);
        workerDone = true;
        dialog = runDialog;
    }
    if (dialog != 0) {
        PostBackupDone(dialog);
    }
}

void BackupThread() {
    BackupHook(BackupEvent::WorkerStarted);
    CopyBothProfiles();
    BackupWorkerFinished();
    BackupHook(BackupEvent::WorkerEnded);
    DosExit(EXIT_THREAD, 0);
}
