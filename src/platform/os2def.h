// Basic types, message parameters and constants of the window, profile and
// kernel services that Talvero's procedures are written against.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using UCHAR = std::uint8_t;
using CHAR = char;
using USHORT = std::uint16_t;
using SHORT = std::int16_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;

using HWND = std::uint32_t;
using HAB = std::uint32_t;
using HMQ = std::uint32_t;
using HPS = std::uint32_t;
using HMODULE = std::uint32_t;
using HSWITCH = std::uint32_t;
using HDIR = std::uint16_t;
using PID = std::uint16_t;
using TID = std::uint16_t;
using SEL = std::uint16_t;

// Profile handles: 0 none, -1 the user profile, -2 the system profile.
using HINI = std::int32_t;
using HPROGRAM = std::uint32_t;

// Message parameters are 32 bits wide in the procedures' contract, but a few
// requests carry a buffer address in mp2, so they are pointer-wide here.  The
// "low word" and "high word" of a parameter are those of its low 32 bits.
using MPARAM = std::uintptr_t;
using MRESULT = std::uintptr_t;
using PFNWP = MRESULT (*)(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

constexpr MPARAM MPVOID = 0;
constexpr MPARAM MPFROMSHORT(std::uint32_t s) { return static_cast<USHORT>(s); }
constexpr MPARAM MPFROM2SHORT(std::uint32_t lo, std::uint32_t hi) {
    return static_cast<MPARAM>((static_cast<ULONG>(static_cast<USHORT>(hi)) << 16) |
                               static_cast<USHORT>(lo));
}
constexpr MPARAM MPFROMLONG(std::uint32_t l) { return static_cast<MPARAM>(l); }
inline MPARAM MPFROMP(const void* p) { return reinterpret_cast<MPARAM>(p); }
constexpr USHORT SHORT1FROMMP(MPARAM mp) { return static_cast<USHORT>(mp & 0xFFFF); }
constexpr USHORT SHORT2FROMMP(MPARAM mp) { return static_cast<USHORT>((mp >> 16) & 0xFFFF); }
constexpr ULONG LONGFROMMP(MPARAM mp) { return static_cast<ULONG>(mp); }
inline void* PVOIDFROMMP(MPARAM mp) { return reinterpret_cast<void*>(mp); }
constexpr MRESULT MRFROMSHORT(std::int32_t s) { return static_cast<MRESULT>(static_cast<USHORT>(s)); }
constexpr MRESULT MRFROMLONG(std::int32_t l) { return static_cast<MRESULT>(static_cast<ULONG>(l)); }
// A result read back as a signed 16-bit value (LIT_NONE is -1).
constexpr SHORT SHORT1FROMMR(MRESULT mr) { return static_cast<SHORT>(mr & 0xFFFF); }

// Special window handles.
constexpr HWND HWND_DESKTOP = 1;
constexpr HWND HWND_TOP = 3;
constexpr HWND HWND_BOTTOM = 4;

// Messages.
constexpr USHORT WM_NULL = 0x0000;
constexpr USHORT WM_CREATE = 0x0001;
constexpr USHORT WM_DESTROY = 0x0002;
constexpr USHORT WM_ENABLE = 0x0004;
constexpr USHORT WM_SHOW = 0x0005;
constexpr USHORT WM_SIZE = 0x0007;
constexpr USHORT WM_ACTIVATE = 0x000D;
constexpr USHORT WM_SETFOCUS = 0x000F;
constexpr USHORT WM_COMMAND = 0x0020;
constexpr USHORT WM_SYSCOMMAND = 0x0021;
constexpr USHORT WM_PAINT = 0x0023;
constexpr USHORT WM_CLOSE = 0x0029;
constexpr USHORT WM_QUIT = 0x002A;
constexpr USHORT WM_CONTROL = 0x0030;
constexpr USHORT WM_INITDLG = 0x003B;
constexpr USHORT WM_MOUSEMOVE = 0x0070;
constexpr USHORT WM_BUTTON1DOWN = 0x0071;
constexpr USHORT WM_BUTTON1UP = 0x0072;
constexpr USHORT WM_BUTTON1DBLCLK = 0x0073;
constexpr USHORT WM_CHAR = 0x007A;
// WM_CHAR's key flags in mp1's low word; mp2 carries the character (low
// word, code page 850) and the virtual key (high word, a platform::VKey).
constexpr USHORT KC_CHAR = 0x0001;
constexpr USHORT KC_VIRTUALKEY = 0x0002;
constexpr USHORT KC_SHIFT = 0x0008;
constexpr USHORT KC_CTRL = 0x0010;
constexpr USHORT KC_ALT = 0x0020;

// System commands (WM_SYSCOMMAND, command in mp1's low word).
constexpr USHORT SC_SIZE = 0x8000;
constexpr USHORT SC_MOVE = 0x8001;
constexpr USHORT SC_MINIMIZE = 0x8002;
constexpr USHORT SC_MAXIMIZE = 0x8003;
constexpr USHORT SC_CLOSE = 0x8004;
constexpr USHORT SC_RESTORE = 0x8008;

// Dialog results and button ids.
constexpr USHORT DID_OK = 1;
constexpr USHORT DID_CANCEL = 2;

// List box requests.
constexpr USHORT LM_QUERYITEMCOUNT = 0x0160;
constexpr USHORT LM_INSERTITEM = 0x0161;
constexpr USHORT LM_SETTOPINDEX = 0x0162;
constexpr USHORT LM_DELETEITEM = 0x0163;
constexpr USHORT LM_SELECTITEM = 0x0164;
constexpr USHORT LM_QUERYSELECTION = 0x0165;
constexpr USHORT LM_SETITEMTEXT = 0x0166;
constexpr USHORT LM_QUERYITEMTEXTLENGTH = 0x0167;
constexpr USHORT LM_QUERYITEMTEXT = 0x0168;
constexpr USHORT LM_QUERYTOPINDEX = 0x016D;
constexpr USHORT LM_DELETEALL = 0x016E;
// Many lines in one request: mp1 points to an LBOXINFO, mp2 to an array of
// ulItemCount texts; they go in at lItemIndex, in turn (an index, LIT_END),
// or each in sorted order (LIT_SORTASCENDING).  The result is the number of
// lines inserted.
constexpr USHORT LM_INSERTMULTITEMS = 0x01B5;
struct LBOXINFO {
    LONG lItemIndex;
    ULONG ulItemCount;
    ULONG reserved;
    ULONG reserved2;
};

constexpr SHORT LIT_END = -1;
constexpr SHORT LIT_SORTASCENDING = -2;
constexpr SHORT LIT_FIRST = -1;
constexpr SHORT LIT_NONE = -1;

// List box notifications (WM_CONTROL, code in mp1's high word).
constexpr USHORT LN_SELECT = 1;
constexpr USHORT LN_SETFOCUS = 2;
constexpr USHORT LN_KILLFOCUS = 3;
constexpr USHORT LN_SCROLL = 4;
constexpr USHORT LN_ENTER = 5;

// Entry field requests.
constexpr USHORT EM_QUERYCHANGED = 0x0140;
constexpr USHORT EM_SETTEXTLIMIT = 0x0143;

// Window styles.
constexpr ULONG WS_VISIBLE = 0x80000000UL;
constexpr ULONG WS_DISABLED = 0x40000000UL;
constexpr ULONG WS_CLIPCHILDREN = 0x20000000UL;
constexpr ULONG WS_CLIPSIBLINGS = 0x10000000UL;
constexpr ULONG WS_PARENTCLIP = 0x08000000UL;
constexpr ULONG WS_SAVEBITS = 0x04000000UL;
constexpr ULONG WS_SYNCPAINT = 0x02000000UL;
constexpr ULONG WS_GROUP = 0x00010000UL;
constexpr ULONG WS_TABSTOP = 0x00020000UL;

// Frame styles.
constexpr ULONG FS_ICON = 0x0001;
constexpr ULONG FS_ACCELTABLE = 0x0002;
constexpr ULONG FS_SHELLPOSITION = 0x0004;
constexpr ULONG FS_TASKLIST = 0x0008;
constexpr ULONG FS_NOBYTEALIGN = 0x0010;
constexpr ULONG FS_NOMOVEWITHOWNER = 0x0020;
constexpr ULONG FS_SYSMODAL = 0x0040;
constexpr ULONG FS_DLGBORDER = 0x0080;
constexpr ULONG FS_BORDER = 0x0100;
constexpr ULONG FS_SIZEBORDER = 0x0800;

// Frame creation flags.
constexpr ULONG FCF_TITLEBAR = 0x0001;
constexpr ULONG FCF_SYSMENU = 0x0002;
constexpr ULONG FCF_MENU = 0x0004;
constexpr ULONG FCF_SIZEBORDER = 0x0008;
constexpr ULONG FCF_MINBUTTON = 0x0010;
constexpr ULONG FCF_MAXBUTTON = 0x0020;
constexpr ULONG FCF_SHELLPOSITION = 0x0400;

// Control styles.
constexpr ULONG BS_PUSHBUTTON = 0x0000;
constexpr ULONG BS_DEFAULT = 0x0400;
constexpr ULONG SS_TEXT = 0x0001;
constexpr ULONG DT_LEFT = 0x0000;
constexpr ULONG DT_CENTER = 0x0100;
constexpr ULONG DT_RIGHT = 0x0200;
constexpr ULONG DT_WORDBREAK = 0x4000;
constexpr ULONG ES_LEFT = 0x0000;
constexpr ULONG ES_CENTER = 0x0001;
constexpr ULONG ES_RIGHT = 0x0002;
constexpr ULONG ES_AUTOSCROLL = 0x0004;
constexpr ULONG ES_MARGIN = 0x0008;
constexpr ULONG LS_MULTIPLESEL = 0x0001;

// Class styles.
constexpr ULONG CS_SIZEREDRAW = 0x0004;

// Window positioning flags.
constexpr USHORT SWP_SIZE = 0x0001;
constexpr USHORT SWP_MOVE = 0x0002;
constexpr USHORT SWP_ZORDER = 0x0004;
constexpr USHORT SWP_SHOW = 0x0008;
constexpr USHORT SWP_HIDE = 0x0010;
constexpr USHORT SWP_ACTIVATE = 0x0080;

// Message box styles and results.
constexpr USHORT MB_OK = 0x0000;
constexpr USHORT MB_OKCANCEL = 0x0001;
constexpr USHORT MB_YESNO = 0x0004;
constexpr USHORT MB_ICONQUESTION = 0x0010;
constexpr USHORT MB_ICONEXCLAMATION = 0x0020;
constexpr USHORT MB_ICONASTERISK = 0x0030;
constexpr USHORT MB_ICONHAND = 0x0040;
constexpr USHORT MB_ERROR = MB_ICONHAND;
constexpr USHORT MBID_OK = 1;
constexpr USHORT MBID_CANCEL = 2;
constexpr USHORT MBID_YES = 6;
constexpr USHORT MBID_NO = 7;
constexpr USHORT MBID_ERROR = 0xFFFF;

// Colours.
constexpr LONG CLR_BACKGROUND = 0;

// Window classes of the standard controls.
#define WC_FRAME "#1"
#define WC_BUTTON "#3"
#define WC_MENU "#4"
#define WC_STATIC "#5"
#define WC_ENTRYFIELD "#6"
#define WC_LISTBOX "#7"
#define WC_TITLEBAR "#9"

struct POINTL {
    LONG x;
    LONG y;
};

struct RECTL {
    LONG xLeft;
    LONG yBottom;
    LONG xRight;
    LONG yTop;
};

struct QMSG {
    HWND hwnd;
    USHORT msg;
    MPARAM mp1;
    MPARAM mp2;
    ULONG time;
    POINTL ptl;
};

// Window-list entry.
constexpr UCHAR SWL_INVISIBLE = 0x01;
constexpr UCHAR SWL_GRAYED = 0x02;
constexpr UCHAR SWL_VISIBLE = 0x04;
constexpr UCHAR SWL_NOTJUMPABLE = 0x01;
constexpr UCHAR SWL_JUMPABLE = 0x02;
constexpr std::size_t MAXNAMEL = 60;

struct SWCNTRL {
    HWND hwnd;
    HWND hwndIcon;
    HPROGRAM hprog;
    PID idProcess;
    USHORT idSession;
    UCHAR uchVisibility;
    UCHAR fbJump;
    CHAR szSwtitle[MAXNAMEL + 1];
    BYTE fReserved;
};
