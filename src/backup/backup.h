// The backup on the screen: dialog 103 (choose the directory), dialog 104
// (running), and the worker thread that runs the backup's job
// (jobs/backup.h) for them.
#pragma once

#include "jobs/backup.h"
#include "platform/os2def.h"

MRESULT BKSYSINIMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT BKUPRUNMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// The worker thread's routine.
void BackupThread();

// The worker's progress, posted to dialog 104 once the copy has run longer
// than kProgressAfterMs, then at most every kProgressEveryMs: mp1 the
// applications copied, mp2 all of them; WM_BACKUPPROGRESS for OS2SV.INI,
// WM_BACKUPPROGRESS + 1 for OS2SYSSV.INI.
constexpr USHORT WM_BACKUPPROGRESS = 0x1010;
constexpr int kProgressAfterMs = 300;
constexpr int kProgressEveryMs = 100;
