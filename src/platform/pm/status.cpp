// The status line: the screen's bottom row, below the desktop.  It holds two
// texts that the application sets, one from the left edge and one ending at
// the right edge, and is drawn over everything but the open menu, so that a
// dialog's shadow never hides it.
#include <algorithm>

#include "platform/pm.h"
#include "platform/pm/system.h"

namespace platform::pm {

namespace {

constexpr BYTE kCutEnd = 0xAF;    // '»': the text goes on
constexpr BYTE kCutStart = 0xAE;  // '«': the text began before
constexpr int kGap = 2;           // blanks at least between the two texts
constexpr int kMinRight = 8;      // less room than this for the right text shows none of it

}  // namespace

void PaintStatusLine(Grid& grid) {
    const DeskState& desk = Sys().desk;
    if (!desk.statusLine || grid.Height() < 2) return;
    const int y = grid.Height() - 1;
    const int width = grid.Width();
    FillCells(grid, CellRect{0, y, width, 1}, Attr::StatusLine);
    const int room = width - 2;  // a blank at either edge
    if (room <= 0) return;
    std::string left = desk.statusLeft;
    if (static_cast<int>(left.size()) > room) {
        left.resize(static_cast<std::size_t>(room - 1));
        left += static_cast<char>(kCutEnd);
    }
    PutText(grid, 1, y, left, Attr::StatusLine);
    const int used = left.empty() ? 0 : static_cast<int>(left.size()) + kGap;
    const int rightRoom = room - used;
    std::string right = desk.statusRight;
    if (right.empty() || rightRoom < kMinRight) return;
    if (static_cast<int>(right.size()) > rightRoom) {
        right.erase(0, right.size() - static_cast<std::size_t>(rightRoom - 1));
        right.insert(right.begin(), static_cast<char>(kCutStart));
    }
    PutText(grid, 1 + room - static_cast<int>(right.size()), y, right, Attr::StatusLine);
}

}  // namespace platform::pm

using namespace platform::pm;

BOOL WinSetStatusText(ULONG part, const char* text) {
    System& s = Sys();
    if (!s.initialised || part > SLP_RIGHT) return FALSE;
    std::string& slot = part == SLP_LEFT ? s.desk.statusLeft : s.desk.statusRight;
    const std::string fresh = text ? text : "";
    if (!s.desk.statusLine) {
        // The desktop loses its bottom row: everything is placed again.
        s.desk.statusLine = true;
        slot = fresh;
        Relayout();
        return TRUE;
    }
    if (slot != fresh) {
        slot = fresh;
        MarkDirty();
    }
    return TRUE;
}

LONG WinQuerySysValue(HWND, LONG index) {
    const platform::Grid& grid = Sys().grid;
    switch (index) {
    case SV_CXSCREEN: return grid.Width();
    case SV_CYSCREEN: return grid.Height();
    case SV_MENUACTIVE: return Sys().menu.mode != MenuMode::None ? 1 : 0;
    default: return 0;
    }
}
