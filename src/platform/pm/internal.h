// What the window system shares with its built-in control classes: the
// window record, cell geometry, painting into the screen grid, the caret,
// and the encoding of the input messages.  Not for the application.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os2def.h"
#include "platform/screen.h"

namespace platform::pm {

// WM_CHAR's key flags (KC_) are in os2def.h.
inline USHORT CharFlags(MPARAM mp1) { return SHORT1FROMMP(mp1); }
inline BYTE CharCode(MPARAM mp2) { return static_cast<BYTE>(SHORT1FROMMP(mp2)); }
inline VKey CharVKey(MPARAM mp2) { return static_cast<VKey>(SHORT2FROMMP(mp2)); }

// Mouse messages (WM_BUTTON1DOWN, WM_BUTTON1DBLCLK, WM_MOUSEWHEEL): mp1 holds
// the cell column (low word) and row (high word) relative to the window's
// top-left cell.  WM_MOUSEWHEEL's mp2 is the signed number of lines (positive:
// down).  WM_CHAR and mouse messages return TRUE when the window used them;
// the default procedure passes an unused WM_CHAR to the parent.
constexpr USHORT WM_MOUSEWHEEL = 0x0F01;
// The wheel turned with Shift held: mp2 is the signed number of steps
// (positive: to the right).  A list scrolls sideways.
constexpr USHORT WM_MOUSEHWHEEL = 0x0F03;

// Sent (no parameters) after WinSetWindowText replaced Window::text, so that a
// control can bring its own state (an entry field's caret) in line.
constexpr USHORT WM_TEXTCHANGED = 0x0F02;

// A push button tells its owner with WM_COMMAND, mp1 = (id, CMDSRC_PUSHBUTTON).
constexpr USHORT CMDSRC_PUSHBUTTON = 1;

// Cell rectangle in screen coordinates (column, row from the top-left).
struct CellRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// Per-control state that a class keeps with its window.
struct ControlData {
    virtual ~ControlData() = default;
};

struct Window {
    HWND hwnd = 0;
    std::string className;
    PFNWP proc = nullptr;
    ULONG style = 0;
    USHORT id = 0;
    HWND parent = 0;
    HWND owner = 0;
    CellRect rect;               // on the screen
    std::string text;            // code page 850
    std::vector<HWND> children;  // in creation (template, tab) order
    std::unique_ptr<ControlData> data;
    void* user = nullptr;        // QWL_USER: the program's own
};

// The window behind a handle; null when none.
Window* Find(HWND hwnd);

// Painting.  A window's painter draws into the screen grid, clipped to the
// window's rectangle; coordinates are relative to the window's top-left cell.
class Painter {
public:
    Painter(Grid& grid, CellRect clip) : grid_(grid), clip_(clip) {}
    int Width() const { return clip_.w; }
    int Height() const { return clip_.h; }
    void Put(int x, int y, BYTE ch, Attr attr);
    // Writes text (code page 850) from (x, y), at most maxWidth cells (-1: to the edge).
    void Text(int x, int y, const std::string& text, Attr attr, int maxWidth = -1);
    void Fill(int x, int y, int w, int h, Attr attr, BYTE ch = ' ');

private:
    Grid& grid_;
    CellRect clip_;
};
// The painter for a window during its WM_PAINT.
Painter PainterFor(HWND hwnd);

// The text cursor: shown at (x, y) relative to the window while it has the
// focus; x < 0 hides it.
void SetCaret(HWND hwnd, int x, int y);

// The rows of a word-broken text at the given width: breaks at spaces and at
// line feeds (a text ending in one ends in an empty row); a word longer than a
// row is cut into pieces.  No rows when width is not positive.
std::vector<std::string> WrapText(const std::string& text, int width);

// Copies text into a caller's buffer of size bytes, cut to fit and ended by a
// NUL; returns the bytes copied (0, buffer untouched, without a buffer).
std::size_t CopyText(std::string_view text, char* buffer, std::size_t size);

// True when the window is the focus window.
bool HasFocus(HWND hwnd);

// Box-drawing characters of code page 850.
namespace glyph {
constexpr BYTE kHorizontal = 0xC4, kVertical = 0xB3, kTopLeft = 0xDA, kTopRight = 0xBF;
constexpr BYTE kBottomLeft = 0xC0, kBottomRight = 0xD9;
constexpr BYTE kDHorizontal = 0xCD, kDVertical = 0xBA, kDTopLeft = 0xC9, kDTopRight = 0xBB;
constexpr BYTE kDBottomLeft = 0xC8, kDBottomRight = 0xBC;
constexpr BYTE kSystemMenu = 0xFE;   // small square
constexpr BYTE kMinimize = 0x1F;     // down triangle
constexpr BYTE kMaximize = 0x1E;     // up triangle
constexpr BYTE kRestore = 0x12;      // up-down arrow
}  // namespace glyph

// Registers the built-in classes (frames, buttons, static texts, entry
// fields, list boxes); called by WinInitialize.
void RegisterBuiltInClasses();

}  // namespace platform::pm
