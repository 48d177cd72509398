/*
 * Both dialogs cancel themselves on opening and end with result 0; the worker and copy routines do
 * nothing.
 */
#include "backup/backup.h"

#include "platform/pm.h"

// Placeholder procedures until the backup is written: they cancel.
MRESULT BKSYSINIMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        // Posted, so WM_INITDLG returns before the dialog is dismissed.
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
        return 0;
    }
    // The command id is not checked: DID_OK also gives 0.
    if (msg == WM_COMMAND) {
        WinDismissDlg(hwnd, 0);
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT BKUPRUNMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    return BKSYSINIMSGPROC(hwnd, msg, mp1, mp2);
}

void BackupThread() {}
void CopyWholeProfile(HINI, HINI) {}
