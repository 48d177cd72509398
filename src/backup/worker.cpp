// The backup worker: copies every application and key of the user profile
// into OS2SV.INI and of the system profile into OS2SYSSV.INI, in the directory
// that dialog 103 left at workFree, then tells dialog 104.
#include <chrono>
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

// The hand-over of the notice between the worker and dialog 104: under this
// lock, app.hwndBackupRun is dialog 104 once it has initialised, 0 before
// and after it.
std::mutex runLock;
bool workerDone = false;  // the worker has closed both targets
// What the run did: written by the worker, read by the main thread only
// after the worker has ended.
BackupOutcome runOutcome;

// The progress for dialog 104.
using Clock = std::chrono::steady_clock;
Clock::time_point copyStarted;   // when the worker began
Clock::time_point lastProgress;  // when it last posted its progress

// Posts the progress to dialog 104 when the copy has taken longer than a
// moment, and not more often than the eye can follow.
void PostProgress(int target, ULONG done, ULONG all) {
    const Clock::time_point now = Clock::now();
    if (now - copyStarted < std::chrono::milliseconds(kProgressAfterMs) ||
        now - lastProgress < std::chrono::milliseconds(kProgressEveryMs)) {
        return;
    }
    HWND dialog = 0;
    {
        std::lock_guard<std::mutex> lock(runLock);
        dialog = app.hwndBackupRun;
    }
    if (dialog == 0) {
        return;
    }
    lastProgress = now;
    WinPostMsg(dialog, static_cast<USHORT>(WM_BACKUPPROGRESS + target), MPFROMLONG(done), MPFROMLONG(all));
    BackupHook(BackupEvent::ProgressPosted);
}

void CopyBothProfiles() {
    // The directory text is copied out; the worker writes nothing of the
    // work area (dialog 103 gives it back once the worker has ended).
    char targetDir[62] = {};
    const ULONG room = WorkRoom();
    if (room != 0) {
        std::memcpy(targetDir, app.workFree, room < sizeof targetDir - 1 ? room : sizeof targetDir - 1);
    }
    lastProgress = Clock::time_point{};
    runOutcome = BackUpBothProfiles(targetDir, PostProgress);
}

}  // namespace

const BackupOutcome& BackupRunOutcome() { return runOutcome; }

void PostBackupDone(HWND dialog) {
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(IDC_BACKUPDONE), 0);
    BackupHook(BackupEvent::NoticePosted);
}

void BackupRunBegins() {
    std::lock_guard<std::mutex> lock(runLock);
    app.hwndBackupRun = 0;
    workerDone = false;
}

bool BackupRunDialogShown(HWND dialog) {
    std::lock_guard<std::mutex> lock(runLock);
    app.hwndBackupRun = dialog;
    return workerDone;
}

bool BackupRunDialogGone() {
    std::lock_guard<std::mutex> lock(runLock);
    app.hwndBackupRun = 0;
    return workerDone;
}

void BackupWorkerFinished() {
    HWND dialog = 0;
    {
        std::lock_guard<std::mutex> lock(runLock);
        workerDone = true;
        dialog = app.hwndBackupRun;
    }
    if (dialog != 0) {
        PostBackupDone(dialog);
    }
}

void BackupThread() {
    copyStarted = Clock::now();
    BackupHook(BackupEvent::WorkerStarted);
    CopyBothProfiles();
    BackupWorkerFinished();
    BackupHook(BackupEvent::WorkerEnded);
    DosExit(EXIT_THREAD, 0);
}
