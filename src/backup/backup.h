// The backup: dialog 103 (choose the directory), dialog 104 (running), and
// the worker that copies both profiles.
#pragma once

#include "platform/os2def.h"

MRESULT BKSYSINIMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT BKUPRUNMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// The worker thread's routine.
void BackupThread();
// Copies every application and key of source into target through the work area.
void CopyWholeProfile(HINI source, HINI target);
