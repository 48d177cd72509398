// The window system's own state and the helpers its parts share: the window
// table, the classes, the top-level stacking order, the modal chain, the menu
// being used and the posted-message queue.  Everything but the queue belongs
// to the thread that called WinInitialize.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/pm.h"
#include "platform/pm/internal.h"
#include "platform/resource.h"
#include "platform/screen.h"

namespace platform::pm {

// The id of a frame's client window.
constexpr USHORT FID_CLIENT = 0x8008;
// The id that message boxes carry (a test harness reports it as the active dialog's id).
constexpr USHORT kMessageBoxId = ID_MESSAGEBOX;
// The id of the help window.
constexpr USHORT kHelpWindowId = ID_HELPWINDOW;
// Source of a menu command (WM_COMMAND's mp2 low word).
constexpr USHORT CMDSRC_MENU = 2;

struct ClassInfo {
    PFNWP proc = nullptr;
    ULONG style = 0;
};

// One entry of an action bar or pulldown; text keeps the '~' before the mnemonic.
struct MenuEntry {
    USHORT id = 0;
    std::string text;
    std::vector<MenuEntry> items;
};

enum class FrameState : std::uint8_t { Normal, Minimized, Maximized };

struct FrameData : ControlData {
    ULONG flags = 0;             // FCF_ flags
    HWND client = 0;
    std::vector<MenuEntry> menu; // the action bar
    FrameState state = FrameState::Normal;
    bool shellPosition = true;   // placed by the window system, again after a resize
    int x = 0, y = 0, w = 0, h = 0;  // own place when not shell-positioned (y from the bottom)
};

// A modal dialog built from a template, or a message box.
struct DialogData : ControlData {
    const DlgTemplate* tmpl = nullptr;   // null for a message box
    // Message box only.
    std::string message;                 // code page 850
    USHORT mbStyle = 0;
    int button = 0;                      // the button with the focus
};

// A running modal loop.
struct ModalRecord {
    HWND hwnd = 0;
    bool dismissed = false;
    USHORT result = 0;
};

enum class MenuMode : std::uint8_t { None, Bar, Pulldown, System };

struct MenuState {
    MenuMode mode = MenuMode::None;
    HWND frame = 0;
    int bar = 0;   // action-bar item
    int item = 0;  // line of the pulldown or system menu
};

// The status line and the help that F1 shows (status.cpp, help.cpp).
struct DeskState {
    bool statusLine = false;  // shown once the application set a text
    std::string statusLeft;   // code page 850
    std::string statusRight;
    std::string helpTitle;
    std::string helpText;     // empty: F1 does nothing
    HWND help = 0;            // the help window while it is open
};

struct System {
    bool initialised = false;
    std::unique_ptr<Backend> backend;
    Grid grid;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::map<std::string, ClassInfo> classes;
    std::vector<HWND> zorder;            // top-level windows, bottom first
    std::vector<ModalRecord*> modals;    // innermost last
    HWND focus = 0;
    HWND activeFrame = 0;
    HWND caretWindow = 0;
    int caretX = -1;
    int caretY = -1;
    bool dirty = true;
    MenuState menu;
    HSWITCH nextSwitch = 1;
    DeskState desk;
};

System& Sys();

// The posted-message queue; WinPostMsg takes the lock from any thread.
struct PostQueue {
    std::mutex mutex;
    std::deque<QMSG> messages;
    bool open = false;                   // between WinInitialize and WinTerminate
    Backend* backend = nullptr;          // woken on every post
};
PostQueue& Queue();

// core.cpp
Window* Find(HWND hwnd);
HWND CreateWindowRecord(HWND parent, const std::string& className, ULONG style, USHORT id,
                        const std::string& text, HWND owner, CellRect rect);
bool IsVisible(HWND hwnd);           // the window and all its ancestors are visible
bool IsEnabledTree(HWND hwnd);       // neither the window nor an ancestor is disabled
bool IsInside(HWND hwnd, HWND ancestor);  // hwnd is ancestor or below it
HWND TopLevelOf(HWND hwnd);
void MarkDirty();
void SetFocusTo(HWND hwnd);
FrameData* FrameOf(HWND hwnd);       // the frame data when hwnd is a frame
DialogData* DialogOf(HWND hwnd);     // the dialog data when hwnd is a dialog or message box
int ScreenWidth();
int ScreenHeight();

// render.cpp
void Render();
CellRect Intersect(const CellRect& a, const CellRect& b);

// frame.cpp
struct FrameParts {
    CellRect outer;
    int titleRow = -1;    // screen rows, -1 when absent
    int menuRow = -1;
    int border = 0;       // 1 with a size border
    int sysX = -1;        // screen columns of the title-bar symbols, -1 when absent
    int minX = -1;
    int maxX = -1;
    CellRect client;
};
FrameParts PartsOf(const Window& w, const FrameData& f);
void LayoutFrame(HWND frame);
void PaintFrame(HWND frame, Grid& grid);
bool FrameMouse(HWND frame, const InputEvent& event);    // title bar and action bar clicks

// menu.cpp
std::vector<CellRect> BarItems(const Window& w, const FrameData& f);  // action-bar items on the screen
void OpenBarItem(HWND frame, int index);
void PaintMenuLabel(Grid& grid, int x, int y, const std::string& text, Attr attr, Attr mnemonicAttr);
void PaintMenus(Grid& grid);
bool MenuKey(const InputEvent& event);                   // true when the open menu took the key
bool MenuMouse(const InputEvent& event);                 // true when the open menu took the click
bool OpenMenuByMnemonic(HWND frame, BYTE ch);
void OpenActionBar(HWND frame);
void OpenSystemMenu(HWND frame);
void CloseMenu();

// dialog.cpp
void LayoutDialog(HWND dlg);
// A character typed that code page 850 lacks: the program's hook says so.
void TellLackingChar(char32_t character);
void PaintDialog(HWND dlg, Grid& grid);
USHORT RunModal(HWND dlg, HWND owner, void* createParams = nullptr);

// msgbox.cpp
CellRect MessageBoxRect(const Window& w, const DialogData& d);
void PaintMessageBox(HWND hwnd, Grid& grid);

// status.cpp
void PaintStatusLine(Grid& grid);

// help.cpp
// Opens the help window over whatever runs (F1) and returns when it is
// closed; false when there is no help or it is open already.
bool ShowHelp();

// input.cpp
void HandleInput(const InputEvent& event);
void Relayout();

// The program's resources (platform::InstallResources); null when it has none.
const DlgTemplate* FindDialogTemplate(USHORT id);
const MenuTemplate* FindMenuTemplate(USHORT id);
const char* FindStringResource(USHORT id);

// Draws a box outline into the grid (clipped).
void DrawBox(Grid& grid, CellRect r, Attr attr, bool doubleLine);
// Fills the rectangle with blanks in attr (clipped).
void FillCells(Grid& grid, CellRect r, Attr attr);
// Puts text into the grid at (x, y), clipped to the grid, at most maxWidth cells.
void PutText(Grid& grid, int x, int y, const std::string& text, Attr attr, int maxWidth = -1);
// A menu text without its '~', and the mnemonic's position in it (-1: none).
std::string MenuLabel(const std::string& text, int* mnemonicAt);
BYTE MenuMnemonic(const std::string& text);   // upper-cased; 0 when none

}  // namespace platform::pm
