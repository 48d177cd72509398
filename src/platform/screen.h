// The character-cell screen that the window system renders into, the input
// events it reads, and the backend that shows one and delivers the other: the
// terminal (ncursesw) for users, an in-memory one for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What a cell shows, by role; the backend turns roles into colours or, on a
// monochrome terminal, into reverse video and bold.
enum class Attr : std::uint8_t {
    Desktop,
    Window,          // client area and dialog background
    Border,
    TitleActive,
    TitleInactive,
    FrameButton,     // system-menu, minimise and maximise symbols
    MenuBar,
    MenuItem,
    MenuSelected,
    MenuMnemonic,
    MenuSelectedMnemonic,
    Static,
    Button,
    ButtonDefault,
    ButtonFocus,
    Entry,
    EntryFocus,
    List,
    ListSelected,    // selected line of a list without the focus
    ListCursor,      // cursor line of the focused list
    ListSelectedCursor,
    Shadow,
    Disabled,
    MessageBox,
    StatusLine,      // the screen's bottom row
    Count
};

struct Cell {
    std::uint8_t ch = ' ';  // a code page 850 character
    Attr attr = Attr::Desktop;
    bool operator==(const Cell&) const = default;
};

class Grid {
public:
    Grid() = default;
    Grid(int width, int height) { Resize(width, height); }
    void Resize(int width, int height) {
        width_ = width;
        height_ = height;
        cells_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Cell{});
    }
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    Cell& At(int x, int y) { return cells_[static_cast<std::size_t>(y) * width_ + x]; }
    const Cell& At(int x, int y) const { return cells_[static_cast<std::size_t>(y) * width_ + x]; }
    // Row y as UTF-8 text (code page 850 decoded).
    std::string RowText(int y) const;
    // All rows, each ended by '\n'.
    std::string Text() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Cell> cells_;
};

enum class VKey : std::uint8_t {
    None, Enter, Esc, Tab, BackTab, Backspace, Delete, Insert,
    Up, Down, Left, Right, PageUp, PageDown, Home, End,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12
};

enum class MouseKind : std::uint8_t { Press, DoubleClick, WheelUp, WheelDown };

struct InputEvent {
    enum class Type : std::uint8_t { None, Char, Key, Mouse, Resize, Lacking } type = Type::None;
    std::uint8_t ch = 0;      // Char: a code page 850 character (' ' for Space)
    char32_t lacking = 0;     // Lacking: a character typed that code page 850 lacks (it cannot be typed)
    VKey key = VKey::None;    // Key
    bool alt = false;
    bool shift = false;
    bool ctrl = false;
    MouseKind mouse = MouseKind::Press;
    int x = 0;                // Mouse: cell column from the left
    int y = 0;                // Mouse: cell row from the top
};

class Backend {
public:
    virtual ~Backend() = default;
    // Takes the screen; false with a one-line reason when it cannot.
    virtual bool Open(std::string& error) = 0;
    // Why Open would fail now, found without taking the screen; empty when
    // it may be tried.
    virtual std::string Unusable() const { return {}; }
    virtual void Close() = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Shows the grid; the cursor goes to (cursorX, cursorY) or is hidden when either is negative.
    virtual void Present(const Grid& grid, int cursorX, int cursorY) = 0;
    // Waits for input up to timeoutMs (negative: no limit).  False on a
    // timeout or when Wake was called.
    virtual bool WaitInput(InputEvent& event, int timeoutMs) = 0;
    // Makes a waiting WaitInput return; safe from any thread.
    virtual void Wake() = 0;
    // The terminal's own title (UTF-8).
    virtual void SetTitle(const std::string& title) = 0;
};

// The terminal (ncursesw) backend, for platform::InstallBackend (pm.h).
std::unique_ptr<Backend> MakeTerminalBackend();

}  // namespace platform
