// The window and dialog services: windows and classes with procedures, one
// message queue, modal dialogs from templates, the standard controls, message
// boxes, painting and the window list.  Everything runs on the thread that
// called WinInitialize, except WinPostMsg, which any thread may call.
#pragma once

#include <memory>
#include <string>

#include "platform/os2def.h"
#include "platform/resource.h"

namespace platform {

class Backend;

// What the program gives the window system before WinInitialize: the backend
// that shows the screen (required; tests install the headless one), the
// program's resources, and what to do each time the message queue runs dry,
// before the screen is drawn and input awaited (the program saves its
// changed profiles there).  Each stays in force until replaced.
void InstallBackend(std::unique_ptr<Backend> backend);
void InstallResources(const ResourceProvider& resources);
void InstallIdleHook(void (*idle)());
// What to do when a character is typed that code page 850 lacks: no window
// takes it, so the program says so (on its status line).
void InstallLackingCharHook(void (*lacking)(char32_t character));

// Why the last WinInitialize failed, for the one line on standard error.
const std::string& LastStartupError();
// Why WinInitialize would fail now, found without taking the screen (no
// terminal, an unknown terminal type); empty when it may be tried.  The
// program asks before it reads, and at a first start creates, its profiles.
std::string BackendUnusable();

}  // namespace platform

// Start and end.
HAB WinInitialize(ULONG options);  // 0 when the backend cannot be opened (see platform::LastStartupError)
HMQ WinCreateMsgQueue(HAB hab, LONG queueSize);
BOOL WinDestroyMsgQueue(HMQ hmq);
BOOL WinTerminate(HAB hab);

// Classes and windows.
BOOL WinRegisterClass(HAB hab, const char* className, PFNWP proc, ULONG classStyle, USHORT dataBytes);
HWND WinCreateStdWindow(HWND parent, ULONG frameStyle, ULONG* createFlags, const char* clientClass,
                        const char* title, ULONG clientStyle, HMODULE module, USHORT resourceId,
                        HWND* client);
BOOL WinDestroyWindow(HWND hwnd);
BOOL WinIsWindow(HAB hab, HWND hwnd);
BOOL WinSetWindowPos(HWND hwnd, HWND behind, SHORT x, SHORT y, SHORT cx, SHORT cy, USHORT flags);
BOOL WinQueryWindowProcess(HWND hwnd, PID* pid, TID* tid);
HWND WinWindowFromID(HWND parent, USHORT id);
HWND WinQueryWindow(HWND hwnd, LONG code);  // QW_PARENT, QW_OWNER
USHORT WinQueryWindowUShort(HWND hwnd, LONG index);  // QWS_ID
ULONG WinQueryWindowULong(HWND hwnd, LONG index);    // QWL_STYLE
// The class name ("#7" for a list box) into buffer, cut to fit; its length.
LONG WinQueryClassName(HWND hwnd, LONG bufferSize, char* buffer);
BOOL WinSetWindowText(HWND hwnd, const char* text);
LONG WinQueryWindowText(HWND hwnd, LONG bufferSize, char* buffer);
BOOL WinEnableWindow(HWND hwnd, BOOL enable);
BOOL WinIsWindowEnabled(HWND hwnd);
BOOL WinSetFocus(HWND desktop, HWND hwnd);
HWND WinQueryFocus(HWND desktop);
BOOL WinInvalidateRect(HWND hwnd, const RECTL* rect, BOOL includeChildren);
// Draws what changed and shows it now, not only when the loop goes idle
// (before the main thread waits for something).
BOOL WinUpdateWindow(HWND hwnd);

// A window's own pointer (QWL_USER), for the program to keep the state of
// a window or dialog with it: null until set, gone with the window.
constexpr LONG QWL_USER = 0;
BOOL WinSetWindowPtr(HWND hwnd, LONG index, void* pointer);
void* WinQueryWindowPtr(HWND hwnd, LONG index);

constexpr LONG QW_PARENT = 5;
constexpr LONG QW_OWNER = 6;
constexpr LONG QWS_ID = -1;
constexpr LONG QWL_STYLE = -2;
// The ids (QWS_ID) of a message box and of the help window that F1 opens.
constexpr USHORT ID_MESSAGEBOX = 0xFFFE;
constexpr USHORT ID_HELPWINDOW = 0xFFFD;

// Messages.
BOOL WinGetMsg(HAB hab, QMSG* msg, HWND filter, USHORT first, USHORT last);
MRESULT WinDispatchMsg(HAB hab, const QMSG* msg);
BOOL WinPostMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);  // any thread
MRESULT WinSendMsg(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefWindowProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT WinDefDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// Dialogs.  createParams reaches the dialog procedure as WM_INITDLG's mp2.
USHORT WinDlgBox(HWND parent, HWND owner, PFNWP dlgProc, HMODULE module, USHORT dlgId, void* createParams);
BOOL WinDismissDlg(HWND dlg, USHORT result);
// The cells a dialog of the template takes on the desktop, its border and
// shadow included, counted from the desktop's left edge (right) and from its
// bottom row (top): a desktop that wide and that high shows it whole.
BOOL WinQueryDlgExtent(const DlgTemplate* dlg, LONG* right, LONG* top);
MRESULT WinSendDlgItemMsg(HWND dlg, USHORT id, USHORT msg, MPARAM mp1, MPARAM mp2);
BOOL WinSetDlgItemText(HWND dlg, USHORT id, const char* text);
USHORT WinQueryDlgItemText(HWND dlg, USHORT id, SHORT bufferSize, char* buffer);

// Resources and message boxes.
SHORT WinLoadString(HAB hab, HMODULE module, USHORT id, SHORT bufferSize, char* buffer);
USHORT WinMessageBox(HWND parent, HWND owner, const char* text, const char* caption, USHORT id, USHORT style);

// Painting.
HPS WinBeginPaint(HWND hwnd, HPS hps, RECTL* rect);
BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect);
BOOL WinFillRect(HPS hps, const RECTL* rect, LONG color);
BOOL WinEndPaint(HPS hps);

// The status line: the screen's bottom row, below the desktop that windows
// are placed on (which is one row shorter once a text is set).  part
// SLP_LEFT is shown from the left edge, SLP_RIGHT ends at the right edge;
// with two blanks at least between them, the left text keeps its room and
// the right one gives way, cut at its start (left out when fewer than eight
// cells are left for it).  Texts in code page 850.
constexpr ULONG SLP_LEFT = 0;
constexpr ULONG SLP_RIGHT = 1;
BOOL WinSetStatusText(ULONG part, const char* text);

// The help that F1 shows from anywhere, over any dialog: a window with the
// title and the text (code page 850, broken into rows at spaces; a line feed
// starts a new row), scrolled with the arrows and the wheel, closed with
// Esc, Enter or F1.  An empty text turns F1 off.
BOOL WinSetHelpText(const char* title, const char* text);

// The screen's size in cells.
constexpr LONG SV_CXSCREEN = 20;
constexpr LONG SV_CYSCREEN = 21;
// 1 while the action bar, a pulldown or a system menu has the keys, else 0.
constexpr LONG SV_MENUACTIVE = 0x1000;
LONG WinQuerySysValue(HWND desktop, LONG index);

// The window list, stood in for by the terminal's title.
HSWITCH WinAddSwitchEntry(const SWCNTRL* entry);
