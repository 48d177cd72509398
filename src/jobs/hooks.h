// A seam for tests in the backup, kept out of the program by the linker: the
// program links hooks.cpp, whose hooks do nothing.  A test executable that
// defines both functions itself (tests/backup/test_hooks.cpp) is linked with its
// own, and the library's hooks.o is then not taken from the archive, so the
// shipped binary holds no test code.  hooks.cpp must hold these two
// functions only: anything else in it would pull it in beside the test's.
#pragma once

#include "platform/os2def.h"

// The steps of a backup run, each on the thread named.
enum class BackupEvent {
    WorkerStarted,         // worker, before it reads the directory text
    WorkerEnded,           // worker, after its notice, just before it ends
    NoticePosted,          // the thread that posted command 999
    RunDialogStarting,     // main thread, worker started, dialog 104 not yet shown
    RunDialogInitialised,  // main thread, dialog 104 has published its handle
    RunDialogEnded,        // main thread, dialog 104 has ended, worker not yet waited for
    WorkerJoined,          // main thread, the worker has ended
    ProgressPosted,        // worker, after it posted its progress to dialog 104
};

// Called at each step of a run.
void BackupEventHook(BackupEvent event);
// The profile that the backup copies in place of `profile`
// (HINI_USERPROFILE or HINI_SYSTEMPROFILE); the program's gives `profile`.
HINI BackupSourceHook(HINI profile);
