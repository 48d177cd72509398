#include "transfer/transfer.h"

#include "platform/pm.h"

// Placeholder procedures until the transfer dialogs are written: they cancel.
MRESULT DSPLGRPSMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
        return 0;
    }
    if (msg == WM_COMMAND) {
        WinDismissDlg(hwnd, 0);
        return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT SAVEPGMSMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    return DSPLGRPSMSGPROC(hwnd, msg, mp1, mp2);
}
