#include "filesel/openini.h"

#include "platform/pm.h"

MRESULT OPENINIMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
        return 0;
    case WM_COMMAND:
        WinDismissDlg(hwnd, 0);
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
