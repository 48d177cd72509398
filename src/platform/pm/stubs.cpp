// Temporary stand-ins so that the tree links while the window system is built.
#include <unistd.h>

#include "platform/pm.h"
#include "platform/pm/internal.h"
#include "platform/screen.h"

// Answers the window, message, dialog and painting calls with fixed results and touches no state.
// Most report failure or nothing found through 0, FALSE or null, while the two teardown calls
// report success. A program can hold just one definition of each such function, so a stub and a
// working body of the same name cannot be linked together.
HAB WinInitialize(ULONG) { return 0; }
HMQ WinCreateMsgQueue(HAB, LONG) { return 0; }
// TRUE here and in WinTerminate lets a shutdown sequence that checks its results run through.
BOOL WinDestroyMsgQueue(HMQ) { return TRUE; }
BOOL WinTerminate(HAB) { return TRUE; }
BOOL WinRegisterClass(HAB, const char*, PFNWP, ULONG, USHORT) { return FALSE; }
HWND WinCreateStdWindow(HWND, ULONG, ULONG*, const char*, const char*, ULONG, HMODULE, USHORT, HWND*) {
    return 0;
}
BOOL WinDestroyWindow(HWND) { return FALSE; }
BOOL WinIsWindow(HAB, HWND) { return FALSE; }
BOOL WinSetWindowPos(HWND, HWND, SHORT, SHORT, SHORT, SHORT, USHORT) { return FALSE; }
BOOL WinQueryWindowProcess(HWND, PID*, TID*) { return FALSE; }
HWND WinWindowFromID(HWND, USHORT) { return 0; }
HWND WinQueryWindow(HWND, LONG) { return 0; }
USHORT WinQueryWindowUShort(HWND, LONG) { return 0; }
BOOL WinSetWindowText(HWND, const char*) { return FALSE; }
LONG WinQueryWindowText(HWND, LONG, char*) { return 0; }
BOOL WinEnableWindow(HWND, BOOL) { return FALSE; }
BOOL WinIsWindowEnabled(HWND) { return FALSE; }
BOOL WinSetFocus(HWND, HWND) { return FALSE; }
HWND WinQueryFocus(HWND) { return 0; }
BOOL WinInvalidateRect(HWND, const RECTL*, BOOL) { return FALSE; }
// FALSE is the answer for the quit message, so the usual loop on WinGetMsg ends at once instead of
// spinning.
BOOL WinGetMsg(HAB, QMSG*, HWND, USHORT, USHORT) { return FALSE; }
MRESULT WinDispatchMsg(HAB, const QMSG*) { return 0; }
BOOL WinPostMsg(HWND, USHORT, MPARAM, MPARAM) { return FALSE; }
MRESULT WinSendMsg(HWND, USHORT, MPARAM, MPARAM) { return 0; }
MRESULT WinDefWindowProc(HWND, USHORT, MPARAM, MPARAM) { return 0; }
MRESULT WinDefDlgProc(HWND, USHORT, MPARAM, MPARAM) { return 0; }
USHORT WinDlgBox(HWND, HWND, PFNWP, HMODULE, USHORT, void*) { return 0; }
BOOL WinDismissDlg(HWND, USHORT) { return FALSE; }
MRESULT WinSendDlgItemMsg(HWND, USHORT, USHORT, MPARAM, MPARAM) { return 0; }
BOOL WinSetDlgItemText(HWND, USHORT, const char*) { return FALSE; }
USHORT WinQueryDlgItemText(HWND, USHORT, SHORT, char*) { return 0; }
SHORT WinLoadString(HAB, HMODULE, USHORT, SHORT, char*) { return 0; }
USHORT WinMessageBox(HWND, HWND, const char*, const char*, USHORT, USHORT) { return 0; }
HPS WinBeginPaint(HWND, HPS, RECTL*) { return 0; }
BOOL WinQueryWindowRect(HWND, RECTL*) { return FALSE; }
BOOL WinFillRect(HPS, const RECTL*, LONG) { return FALSE; }
BOOL WinEndPaint(HPS) { return FALSE; }
HSWITCH WinAddSwitchEntry(const SWCNTRL*) { return 0; }

namespace platform {
std::string Grid::RowText(int) const { return {}; }
std::string Grid::Text() const { return {}; }
// The backend is passed by value, so its ownership comes here and it is destroyed when the call
// ends.
void InstallBackend(std::unique_ptr<Backend>) {}
const std::string& LastStartupError() {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string none;
    return none;
}
}  // namespace platform

namespace platform::pm {
// Null is the answer for an unknown window, which callers have to expect anyway.
Window* Find(HWND) { return nullptr; }
void Painter::Put(int, int, BYTE, Attr) {}
void Painter::Text(int, int, const std::string&, Attr, int) {}
void Painter::Fill(int, int, int, int, Attr, BYTE) {}
Painter PainterFor(HWND) {
    // Static so that the grid outlives the returned Painter; nothing reaches it, since the drawing
    // methods above are empty.
    static Grid grid;
    return Painter(grid, CellRect{});
}
void SetCaret(HWND, int, int) {}
bool HasFocus(HWND) { return false; }
}  // namespace platform::pm
