// What the backup worker and the backup dialogs share inside the backup:
// the hand-over of the completion notice and the record of the run.
#pragma once

#include "backup/backup.h"
#include "jobs/hooks.h"

// The notice reaches dialog 104 whichever comes first, the worker's end or the
// dialog's WM_INITDLG: both go through one lock, and the one that comes second
// posts command 999, so exactly one notice is posted per run.
void BackupRunBegins();                 // main thread, before the worker starts
bool BackupRunDialogShown(HWND dialog);  // dialog 104's init; true: the worker has finished
bool BackupRunDialogGone();             // main thread, dialog 104 has ended; true: the worker had finished
void BackupWorkerFinished();            // worker: posts 999 when dialog 104 is already up

inline void BackupHook(BackupEvent event) { BackupEventHook(event); }

void PostBackupDone(HWND dialog);  // posts command 999 to dialog 104

// What the last run's backup did; read on the main thread once the worker has ended.
const BackupOutcome& BackupRunOutcome();
