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

namespace {

// The hand-over of the notice between the worker and dialog 104.
std::mutex runLock;
HWND runDialog = 0;       // dialog 104 once it has initialised; 0 before and after it
bool workerDone = false;  // the worker has closed both targets

void CopyBothProfiles() {
    // The directory text comes first: the copy overwrites the work area where it stands.
    char targetDir[62] = {};
    const ULONG room = WorkRoom();
    if (room != 0) {
        std::memcpy(targetDir, app.workFree, room < sizeof targetDir - 1 ? room : sizeof targetDir - 1);
    }
    BackUpBothProfiles(targetDir);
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
