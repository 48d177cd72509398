// Rendering the window tree into the screen grid, and the painting calls.
//
// When anything changed since the last showing, the whole grid is drawn again
// from the bottom of the stacking order up: the desktop, the frames, the
// dialogs, the open menu.  Each window paints only what it shows (a list draws
// its visible lines), so a redraw costs the size of the screen, not of the data.
#include <algorithm>

#include "platform/cp850.h"
#include "platform/pm.h"
#include "platform/pm/system.h"

namespace platform {

// Turns grid cells into UTF-8 text, offers the drawing primitives and brings the finished grid to
// the backend. Painter takes window-relative cells and clips to its window, while FillCells,
// PutText and DrawBox take screen cells and clip to the grid. Render repaints when s.dirty is set,
// reaching windows through PaintTree and WM_PAINT, and then presents the grid with the caret. The
// paint calls use the window handle itself as the presentation space, so an HPS can be looked up
// with Find.
std::string Grid::RowText(int y) const {
    std::string out;
    if (y < 0 || y >= height_) return out;
    for (int x = 0; x < width_; ++x) out += GlyphUtf8(At(x, y).ch);
    return out;
}

std::string Grid::Text() const {
    std::string out;
    for (int y = 0; y < height_; ++y) {
        out += RowText(y);
        out += '\n';
    }
    return out;
}

}  // namespace platform

namespace platform::pm {

// Clips twice: to the window, then to the grid, because a window may reach past the edge of the
// screen.
void Painter::Put(int x, int y, BYTE ch, Attr attr) {
    if (x < 0 || y < 0 || x >= clip_.w || y >= clip_.h) return;
    int gx = clip_.x + x;
    int gy = clip_.y + y;
    if (!grid_.Contains(gx, gy)) return;
    grid_.At(gx, gy) = Cell{ch, attr};
}

// A negative maxWidth means no limit. One byte of text fills one cell.
void Painter::Text(int x, int y, const std::string& text, Attr attr, int maxWidth) {
    int n = static_cast<int>(text.size());
    if (maxWidth >= 0) n = std::min(n, maxWidth);
    for (int i = 0; i < n; ++i) Put(x + i, y, static_cast<BYTE>(text[static_cast<std::size_t>(i)]), attr);
}

// Trims the area to the window before looping: x -2 with width 5 fills columns 0 to 2.
void Painter::Fill(int x, int y, int w, int h, Attr attr, BYTE ch) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(clip_.w, x + w), y1 = std::min(clip_.h, y + h);
    for (int row = y0; row < y1; ++row) {
        for (int col = x0; col < x1; ++col) Put(col, row, ch, attr);
    }
}

Painter PainterFor(HWND hwnd) {
    Window* w = Find(hwnd);
    // A window that no longer exists gets an empty clip, so Put drops whatever is drawn.
    return Painter(Sys().grid, w ? w->rect : CellRect{});
}

CellRect Intersect(const CellRect& a, const CellRect& b) {
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that merely touch do not overlap: columns 0 to 9 against a start at 10 give an
    // empty result, never a negative size.
    if (x1 <= x0 || y1 <= y0) return CellRect{x0, y0, 0, 0};
    return CellRect{x0, y0, x1 - x0, y1 - y0};
}

// Breaks at blanks and keeps the line breaks of the text: "to be or not" at width 5 gives "to be",
// "or", "not". A width of zero or less gives no rows.
std::vector<std::string> WrapText(const std::string& text, int width) {
    std::vector<std::string> rows;
    if (width <= 0) return rows;
    const auto w = static_cast<std::size_t>(width);
    std::size_t pos = 0;
    // The test includes the end position, so an empty text gives one empty row and a final '\n'
    // adds an empty row after it.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string row;
        std::size_t i = pos;
        while (i < end) {
            std::size_t wordEnd = text.find(' ', i);
            // The next blank may lie beyond the line break; the word must end at the break.
            if (wordEnd == std::string::npos || wordEnd > end) wordEnd = end;
            std::string word = text.substr(i, wordEnd - i);
            i = wordEnd + 1;
            // A word longer than a row is cut into full rows, and the remainder goes on as an
            // ordinary word: "abcdefgh" at width 3 gives "abc", "def", "gh". The row begun before
            // it is stored first to keep the order.
            while (word.size() > w) {
                if (!row.empty()) rows.push_back(std::move(row));
                row.clear();
                rows.push_back(word.substr(0, w));
                word.erase(0, w);
            }
            // Leading and repeated blanks produce empty words; skipping them reduces each run to a
            // single blank between words.
            if (word.empty()) continue;
            if (row.empty()) {
                row = std::move(word);
            } else if (row.size() + 1 + word.size() <= w) {
                row += ' ';
                row += word;
            } else {
                rows.push_back(std::move(row));
                row = std::move(word);
            }
        }
        rows.push_back(std::move(row));
        pos = end + 1;
    }
    return rows;
}

void FillCells(Grid& grid, CellRect r, Attr attr) {
    const CellRect c = Intersect(r, CellRect{0, 0, grid.Width(), grid.Height()});
    for (int y = c.y; y < c.y + c.h; ++y) {
        for (int x = c.x; x < c.x + c.w; ++x) grid.At(x, y) = Cell{' ', attr};
    }
}

// Checks each cell, so a text that starts left of the grid still shows its remaining part.
void PutText(Grid& grid, int x, int y, const std::string& text, Attr attr, int maxWidth) {
    int n = static_cast<int>(text.size());
    if (maxWidth >= 0) n = std::min(n, maxWidth);
    for (int i = 0; i < n; ++i) {
        if (grid.Contains(x + i, y)) grid.At(x + i, y) = Cell{static_cast<BYTE>(text[static_cast<std::size_t>(i)]), attr};
    }
}

// Draws the outline and leaves the inside alone, so callers fill the area first. Below 2 by 2
// there is no room for four corners and nothing is drawn.
void DrawBox(Grid& grid, CellRect r, Attr attr, bool doubleLine) {
    if (r.w < 2 || r.h < 2) return;
    auto put = [&](int x, int y, BYTE ch) {
        if (grid.Contains(x, y)) grid.At(x, y) = Cell{ch, attr};
    };
    using namespace glyph;
    BYTE h = doubleLine ? kDHorizontal : kHorizontal, v = doubleLine ? kDVertical : kVertical;
    for (int x = r.x + 1; x < r.x + r.w - 1; ++x) {
        put(x, r.y, h);
        put(x, r.y + r.h - 1, h);
    }
    for (int y = r.y + 1; y < r.y + r.h - 1; ++y) {
        put(r.x, y, v);
        put(r.x + r.w - 1, y, v);
    }
    put(r.x, r.y, doubleLine ? kDTopLeft : kTopLeft);
    put(r.x + r.w - 1, r.y, doubleLine ? kDTopRight : kTopRight);
    put(r.x, r.y + r.h - 1, doubleLine ? kDBottomLeft : kBottomLeft);
    put(r.x + r.w - 1, r.y + r.h - 1, doubleLine ? kDBottomRight : kBottomRight);
}

namespace {

void PaintTree(HWND hwnd) {
    Window* w = Find(hwnd);
    if (!w || !(w->style & WS_VISIBLE)) return;
    WinSendMsg(hwnd, WM_PAINT, 0, 0);
    // The paint handler can run arbitrary window code, so the pointer is looked up again before
    // its children are read.
    w = Find(hwnd);
    if (!w) return;
    // Works on a copy, because painting a child may change the list.
    std::vector<HWND> children = w->children;
    for (HWND child : children) PaintTree(child);
}

}  // namespace

void Render() {
    System& s = Sys();
    if (!s.backend) return;
    Grid& grid = s.grid;
    if (s.dirty) {
        FillCells(grid, CellRect{0, 0, grid.Width(), grid.Height()}, Attr::Desktop);
        // Copied for the same reason: painting sends messages that may alter the stacking order.
        std::vector<HWND> tops = s.zorder;
        for (HWND top : tops) {
            if (!IsVisible(top)) continue;
            if (FrameOf(top)) {
                PaintFrame(top, grid);
                FrameData* f = FrameOf(top);
                // A minimized frame is painted without its client.
                if (f && f->client && f->state != FrameState::Minimized) PaintTree(f->client);
            } else if (DialogOf(top)) {
                PaintDialog(top, grid);
                Window* d = Find(top);
                std::vector<HWND> children = d ? d->children : std::vector<HWND>{};
                for (HWND child : children) PaintTree(child);
            } else {
                PaintTree(top);
            }
        }
        PaintStatusLine(grid);
        PaintMenus(grid);
        s.dirty = false;
    }
    // A position of -1, -1 means that no caret is shown, which is the case while a menu is open or
    // the caret's window lacks the focus.
    int cx = -1, cy = -1;
    if (s.menu.mode == MenuMode::None && s.caretWindow && s.caretWindow == s.focus && IsVisible(s.focus)) {
        Window* w = Find(s.focus);
        // The caret must lie inside both its window and the grid, or it would show over something
        // else.
        if (s.caretX < w->rect.w && s.caretY < w->rect.h && grid.Contains(w->rect.x + s.caretX, w->rect.y + s.caretY)) {
            cx = w->rect.x + s.caretX;
            cy = w->rect.y + s.caretY;
        }
    }
    // Presented even when nothing was redrawn, since the caret may have moved on its own.
    s.backend->Present(grid, cx, cy);
}

}  // namespace platform::pm

using namespace platform::pm;

HPS WinBeginPaint(HWND hwnd, HPS, RECTL* rect) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    // The update area is reported as the whole window, whatever part had changed.
    if (rect) *rect = RECTL{0, 0, w->rect.w, w->rect.h};
    return hwnd;
}

BOOL WinQueryWindowRect(HWND hwnd, RECTL* rect) {
    Window* w = Find(hwnd);
    if (!w || !rect) return FALSE;
    *rect = RECTL{0, 0, w->rect.w, w->rect.h};
    return TRUE;
}

// The rectangle counts rows from the bottom edge: in a window 10 high, yBottom 0 and yTop 3 fill
// rows 7 to 9. The colour argument is ignored and the window attribute used.
BOOL WinFillRect(HPS hps, const RECTL* rect, LONG) {
    Window* w = Find(hps);
    if (!w || !rect) return FALSE;
    // Window-relative, y upwards: rows from the top are height - yTop .. height - yBottom.
    int top = w->rect.h - rect->yTop;
    int bottom = w->rect.h - rect->yBottom;
    PainterFor(hps).Fill(rect->xLeft, top, rect->xRight - rect->xLeft, bottom - top, platform::Attr::Window);
    return TRUE;
}

BOOL WinEndPaint(HPS hps) { return Find(hps) ? TRUE : FALSE; }
