// The list box class (WC_LISTBOX): lines of text with a cursor and single or
// multiple selection, kept in ListItems so that every request and keystroke
// costs the same with a hundred lines or a hundred thousand.
//
// Index parameters: a line index travels in the low word of mp1, read as
// unsigned, with 0xFFFF (-1) and 0xFFFE (-2) keeping their special meanings;
// where mp1 carries nothing but the index, its high word extends it, so lines
// past 65,533 can be named with a 32-bit index.  Results are 32-bit values, so
// that SHORT1FROMMR reads LIT_NONE and every index below 32,768 as before.
#include <algorithm>
#include <span>

#include "platform/pm.h"
#include "platform/pm/internal.h"
#include "platform/pm/listitems.h"

namespace platform::pm {
namespace {

constexpr int kWheelLines = 3;
// Columns that Left, Right and a sideways wheel step move the lines by.
constexpr int kSideStep = 8;
// The scroll indicator: a full block on a line, which stay apart also where a
// console without UTF-8 shows every block and shade as '#'.
constexpr BYTE kTrack = glyph::kVertical;
constexpr BYTE kThumb = 0xDB;  // full block

struct ListData : ControlData {
    ListItems items;
    int top = 0;
    int cursor = -1;  // in a single-selection list, the selected line
    int left = 0;     // the first column of the lines shown: the list scrolls sideways
};

ListData& Data(Window& w) {
    if (auto* d = dynamic_cast<ListData*>(w.data.get())) return *d;
    auto fresh = std::make_unique<ListData>();
    ListData& d = *fresh;
    w.data = std::move(fresh);
    return d;
}

bool Multiple(const Window& w) { return (w.style & LS_MULTIPLESEL) != 0; }

// Where the lines go inside the window's rectangle.  A box is drawn round the
// lines when that leaves at least kBoxMinLines of them; a lower list gets only
// the two side rails, so that the templates' lists of five rows show five lines.
constexpr int kBoxMinLines = 4;

struct Layout {
    bool box = false;
    bool rails = false;
    int x = 0;      // first column of the lines
    int y = 0;      // first row of the lines
    int width = 0;  // columns of line text
    int rows = 0;   // visible lines
    bool bar = false;
    int barX = 0;   // column of the scroll indicator
};

Layout LayoutOf(const Window& w, int count) {
    Layout l;
    l.box = w.rect.w >= 3 && w.rect.h - 2 >= kBoxMinLines;
    l.rails = !l.box && w.rect.w >= 3;
    l.x = l.box || l.rails ? 1 : 0;
    l.y = l.box ? 1 : 0;
    l.width = std::max(0, w.rect.w - 2 * l.x);
    l.rows = std::max(0, w.rect.h - 2 * l.y);
    l.bar = count > l.rows && l.rows > 0;
    l.barX = w.rect.w - 1;  // on the right edge, or the last text column without one
    if (l.bar && l.x == 0) l.width = std::max(0, l.width - 1);
    return l;
}

int MaxTop(const Window& w, const ListData& d) {
    return std::max(0, d.items.Count() - std::max(1, LayoutOf(w, d.items.Count()).rows));
}

void Notify(const Window& w, USHORT code) {
    const HWND to = w.owner ? w.owner : w.parent;
    WinSendMsg(to, WM_CONTROL, MPFROM2SHORT(w.id, code), MPFROMLONG(w.hwnd));
}

void Redraw(HWND hwnd) { WinInvalidateRect(hwnd, nullptr, FALSE); }

// Sets the top line (clamped); tells the owner when it moved.
void SetTop(Window& w, int top) {
    ListData& d = Data(w);
    top = std::clamp(top, 0, MaxTop(w, d));
    if (top == d.top) return;
    d.top = top;
    Redraw(w.hwnd);
    Notify(w, LN_SCROLL);
}

void ShowLine(Window& w, int line) {
    ListData& d = Data(w);
    if (line < 0) return;
    const int rows = std::max(1, LayoutOf(w, d.items.Count()).rows);
    if (line < d.top) {
        SetTop(w, line);
    } else if (line >= d.top + rows) {
        SetTop(w, line - rows + 1);
    }
}

// Single selection: the only selected line, or -1.
int SelectedLine(const ListData& d) { return d.items.NextSelected(ListItems::kNone); }

// Makes line the selected one of a single-selection list; true when that changed.
bool SelectOnly(ListData& d, int line) {
    const int old = SelectedLine(d);
    if (old == line) return false;
    if (old >= 0) d.items.Select(old, false);
    if (line >= 0) d.items.Select(line, true);
    return true;
}

// Moves the cursor (clamped) by the user's doing; a single-selection list
// selects the line.
void MoveCursor(Window& w, int line) {
    ListData& d = Data(w);
    const int count = d.items.Count();
    if (count == 0) return;
    line = std::clamp(line, 0, count - 1);
    const bool moved = line != d.cursor;
    d.cursor = line;
    ShowLine(w, line);
    if (moved) Redraw(w.hwnd);
    if (!Multiple(w) && SelectOnly(d, line)) {
        Redraw(w.hwnd);
        Notify(w, LN_SELECT);
    }
}

// How far the list may scroll sideways: until the end of its longest line
// on the screen shows.  Only the shown lines count, so that this costs the
// same with any number of lines.
int MaxLeft(const Window& w, const ListData& d) {
    const Layout l = LayoutOf(w, d.items.Count());
    int longest = 0;
    for (int line = d.top; line < d.top + l.rows && line < d.items.Count(); ++line) {
        longest = std::max(longest, static_cast<int>(d.items.Text(line).size()));
    }
    return std::max(0, longest - l.width);
}

void ScrollSideways(Window& w, int columns) {
    ListData& d = Data(w);
    const int left = std::clamp(d.left + columns, 0, MaxLeft(w, d));
    if (left == d.left) return;
    d.left = left;
    Redraw(w.hwnd);
}

// Ctrl+/ and Ctrl+\ in a multiple-selection list: every line selected, or none.
void SelectEvery(Window& w, bool on) {
    ListData& d = Data(w);
    const int before = d.items.SelectedCount();
    if (on) {
        d.items.SelectAll();
    } else {
        d.items.DeselectAll();
    }
    if (d.items.SelectedCount() == before) return;
    Redraw(w.hwnd);
    Notify(w, LN_SELECT);
}

void Toggle(Window& w, int line) {
    ListData& d = Data(w);
    d.items.Select(line, !d.items.Selected(line));
    Redraw(w.hwnd);
    Notify(w, LN_SELECT);
}

long IndexParam(MPARAM mp, bool lowWordOnly) {
    const USHORT low = SHORT1FROMMP(mp);
    const USHORT high = SHORT2FROMMP(mp);
    if (low >= 0xFFFE && (lowWordOnly || high == 0 || high == 0xFFFF)) return static_cast<SHORT>(low);
    if (lowWordOnly) return low;
    return static_cast<long>(LONGFROMMP(mp));
}

MRESULT Result(long value) { return MRFROMLONG(static_cast<std::int32_t>(value)); }

const char* TextParam(MPARAM mp) {
    const char* text = static_cast<const char*>(PVOIDFROMMP(mp));
    return text ? text : "";
}

MRESULT Insert(Window& w, MPARAM mp1, MPARAM mp2) {
    ListData& d = Data(w);
    const long where = IndexParam(mp1, false);
    const char* text = TextParam(mp2);
    int at = 0;
    if (where == LIT_SORTASCENDING) {
        at = d.items.InsertSorted(text);
    } else if (where == LIT_END || where < 0 || where > d.items.Count()) {
        at = d.items.Append(text);
    } else {
        at = d.items.Insert(static_cast<int>(where), text);
    }
    if (d.cursor >= at) ++d.cursor;
    Redraw(w.hwnd);
    return Result(at);
}

// LM_INSERTMULTITEMS: the lines of a whole fill in one request; sorted ones
// are sorted once instead of searched for one by one.
MRESULT InsertMany(Window& w, MPARAM mp1, MPARAM mp2) {
    ListData& d = Data(w);
    const auto* info = static_cast<const LBOXINFO*>(PVOIDFROMMP(mp1));
    const auto* texts = static_cast<const char* const*>(PVOIDFROMMP(mp2));
    if (!info || !texts || info->ulItemCount == 0) return Result(0);
    const std::span<const char* const> lines(texts, info->ulItemCount);
    const long where = info->lItemIndex;
    if (where == LIT_SORTASCENDING) {
        d.items.InsertSorted(lines, &d.cursor);
    } else {
        int at = where == LIT_END || where < 0 || where > d.items.Count() ? d.items.Count() : static_cast<int>(where);
        for (const char* line : lines) {
            d.items.Insert(at, line ? line : "");  // a null text is an empty line, as sorted
            if (d.cursor >= at) ++d.cursor;
            ++at;
        }
    }
    Redraw(w.hwnd);
    return Result(static_cast<long>(lines.size()));
}

MRESULT Delete(Window& w, MPARAM mp1) {
    ListData& d = Data(w);
    const long line = IndexParam(mp1, false);
    if (line < 0 || line >= d.items.Count()) return Result(d.items.Count());
    d.items.Erase(static_cast<int>(line));
    const int count = d.items.Count();
    if (line < d.cursor) {
        --d.cursor;
    } else if (line == d.cursor) {
        // A single-selection list loses its selection with the line.
        d.cursor = Multiple(w) ? std::min(d.cursor, count - 1) : -1;
    }
    d.top = std::clamp(d.top, 0, MaxTop(w, d));
    Redraw(w.hwnd);
    return Result(count);
}

MRESULT SelectItem(Window& w, MPARAM mp1, MPARAM mp2) {
    ListData& d = Data(w);
    const long line = IndexParam(mp1, false);
    const bool on = LONGFROMMP(mp2) != 0;
    bool changed = false;
    if (line == LIT_NONE) {
        // LIT_NONE with FALSE clears the whole selection.
        if (on) return FALSE;
        changed = d.items.SelectedCount() > 0;
        d.items.DeselectAll();
        if (!Multiple(w)) d.cursor = -1;
    } else if (line < 0 || line >= d.items.Count()) {
        return FALSE;
    } else if (Multiple(w)) {
        changed = d.items.Select(static_cast<int>(line), on);
        if (on) d.cursor = static_cast<int>(line);
    } else if (on) {
        changed = SelectOnly(d, static_cast<int>(line));
        d.cursor = static_cast<int>(line);
        ShowLine(w, d.cursor);
    } else {
        changed = d.items.Select(static_cast<int>(line), false);
        if (changed) d.cursor = -1;
    }
    if (changed) {
        Redraw(w.hwnd);
        Notify(w, LN_SELECT);
    }
    return TRUE;
}

MRESULT QuerySelection(Window& w, MPARAM mp1) {
    const ListData& d = Data(w);
    if (!Multiple(w)) return Result(SelectedLine(d));
    const long after = IndexParam(mp1, false);
    if (after >= d.items.Count()) return Result(LIT_NONE);  // nothing after a line past the end
    return Result(d.items.NextSelected(after < 0 ? ListItems::kNone : static_cast<int>(after)));
}

MRESULT QueryItemText(Window& w, MPARAM mp1, MPARAM mp2) {
    const ListData& d = Data(w);
    const long line = IndexParam(mp1, true);
    const USHORT max = SHORT2FROMMP(mp1);
    char* buffer = static_cast<char*>(PVOIDFROMMP(mp2));
    if (!buffer || max == 0) return 0;
    // The text is empty when the line is out of range.
    return Result(static_cast<long>(CopyText(d.items.Text(static_cast<int>(line)), buffer, max)));
}

// ---- Input ----

MRESULT Char(Window& w, USHORT msg, MPARAM mp1, MPARAM mp2) {
    ListData& d = Data(w);
    const USHORT flags = CharFlags(mp1);
    const int count = d.items.Count();
    const int page = std::max(1, LayoutOf(w, count).rows);
    const bool none = d.cursor < 0;
    const VKey key = (flags & KC_VIRTUALKEY) ? CharVKey(mp2) : VKey::None;
    if (key != VKey::None && !(flags & KC_ALT)) {
        switch (key) {
        case VKey::Up: MoveCursor(w, none ? 0 : d.cursor - 1); return TRUE;
        case VKey::Down: MoveCursor(w, d.cursor + 1); return TRUE;
        case VKey::PageUp: MoveCursor(w, none ? 0 : d.cursor - page); return TRUE;
        case VKey::PageDown: MoveCursor(w, none ? page - 1 : d.cursor + page); return TRUE;
        case VKey::Home: MoveCursor(w, 0); return TRUE;
        case VKey::End: MoveCursor(w, count - 1); return TRUE;
        case VKey::Left: ScrollSideways(w, -kSideStep); return TRUE;
        case VKey::Right: ScrollSideways(w, kSideStep); return TRUE;
        case VKey::Enter:
            Notify(w, LN_ENTER);
            return TRUE;
        default: break;
        }
    }
    if (key == VKey::None && (flags & KC_CHAR) && (flags & KC_CTRL) && !(flags & KC_ALT) && Multiple(w)) {
        const BYTE ch = CharCode(mp2);
        if (ch == '/' || ch == '\\') {
            SelectEvery(w, ch == '/');
            return TRUE;
        }
    }
    if (key == VKey::None && (flags & KC_CHAR) && !(flags & (KC_ALT | KC_CTRL))) {
        const BYTE ch = CharCode(mp2);
        if (ch == ' ' && Multiple(w)) {
            if (d.cursor < 0 && count > 0) d.cursor = 0;
            if (d.cursor >= 0) Toggle(w, d.cursor);
            return TRUE;
        }
        if (ch > ' ') {
            const int line = d.items.NextStartingWith(d.cursor, ch);
            if (line >= 0) MoveCursor(w, line);
            return TRUE;
        }
    }
    return WinDefWindowProc(w.hwnd, msg, mp1, mp2);
}

// The line under a point of the window, or -1.
int LineAt(const Window& w, const ListData& d, int x, int y) {
    const Layout l = LayoutOf(w, d.items.Count());
    if (x < l.x || x >= l.x + l.width || y < l.y || y >= l.y + l.rows) return -1;
    const int line = d.top + (y - l.y);
    return line < d.items.Count() ? line : -1;
}

MRESULT Click(Window& w, MPARAM mp1, bool dbl) {
    const HWND hwnd = w.hwnd;
    const int x = static_cast<SHORT>(SHORT1FROMMP(mp1));
    const int y = static_cast<SHORT>(SHORT2FROMMP(mp1));
    if (!HasFocus(hwnd)) WinSetFocus(HWND_DESKTOP, hwnd);
    Window* again = Find(hwnd);  // the owner may have acted on LN_SETFOCUS
    if (!again) return TRUE;
    ListData& d = Data(*again);
    const Layout l = LayoutOf(*again, d.items.Count());
    if (l.bar && x == l.barX && y >= l.y && y < l.y + l.rows) {
        // A click on the indicator pages towards it.
        const int rows = l.rows;
        SetTop(*again, y - l.y < rows / 2 ? d.top - rows : d.top + rows);
        return TRUE;
    }
    const int line = LineAt(*again, d, x, y);
    if (line < 0) return TRUE;
    if (!Multiple(*again)) {
        // A click selects the line even when it was selected already, and
        // says so, as every click on a line does.
        const bool was = d.items.Selected(line);
        MoveCursor(*again, line);
        if (was && !dbl) {
            if (Window* still = Find(hwnd)) Notify(*still, LN_SELECT);
        }
    } else if (!dbl || !d.items.Selected(line)) {
        d.cursor = line;
        Toggle(*again, line);
    }
    if (Window* still = dbl ? Find(hwnd) : nullptr) Notify(*still, LN_ENTER);
    return TRUE;
}

// ---- Painting ----

constexpr BYTE kCutEnd = 0xAF;    // '»' (ASCII '>'): the line goes on to the right
constexpr BYTE kCutStart = 0xAE;  // '«' (ASCII '<'): the list is scrolled past its start

// What a line shows from column left on, in width columns: a line that goes
// on past the right edge is cut there with a mark, and while the list is
// scrolled sideways the first column marks the part left of it.  Scrolling
// brings every part of a line, its end included, into view.
std::string Shown(std::string_view text, int width, int left) {
    if (width <= 0) return {};
    const auto from = std::min(text.size(), static_cast<std::size_t>(left));
    std::string shown(text.substr(from));
    if (static_cast<int>(shown.size()) > width) {
        shown.resize(static_cast<std::size_t>(width - 1));
        shown += static_cast<char>(kCutEnd);
    }
    if (left > 0 && !text.empty() && width >= 2) {
        if (shown.empty()) {
            shown.assign(1, static_cast<char>(kCutStart));
        } else {
            shown[0] = static_cast<char>(kCutStart);
        }
    }
    return shown;
}

constexpr char kLeftOut = '~';  // a stretch left out in the middle
constexpr int kApartMinWidth = 8;

// A cut line whose beginning alone would look like another line's: its
// beginning, a tilde, and the stretch around differ, the first position at
// which it differs from that line, so that the two look different.
std::string ShownApart(std::string_view text, int width, int left, std::size_t differ) {
    const std::size_t from = std::min(text.size(), static_cast<std::size_t>(left));
    const std::string_view view = text.substr(from);
    const auto w = static_cast<std::size_t>(width);
    const std::size_t d = differ > from ? differ - from : 0;
    const std::size_t head = w / 3;
    const std::size_t rest = w - head - 1;  // the cells after the tilde
    std::size_t q = d > rest / 2 ? d - rest / 2 : 0;
    q = std::min(q, view.size() > rest ? view.size() - rest : 0);
    q = std::max(q, head + 1);
    std::string shown(view.substr(0, head));
    shown += kLeftOut;
    shown += view.substr(std::min(q, view.size()), rest);
    if (q + rest < view.size()) shown.back() = static_cast<char>(kCutEnd);
    if (left > 0) shown[0] = static_cast<char>(kCutStart);
    return shown;
}

// What the visible lines show, from line top on: each line as Shown has it,
// and each cut line that would then look like another one apart from it.
std::vector<std::string> ShownLines(const ListData& d, int top, int rows, int width) {
    std::vector<std::string> shown;
    std::vector<std::size_t> differ;
    for (int line = top; line < top + rows && line < d.items.Count(); ++line) {
        shown.push_back(Shown(d.items.Text(line), width, d.left));
        differ.push_back(std::string_view::npos);
    }
    if (width < kApartMinWidth) return shown;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const std::string_view a = d.items.Text(top + static_cast<int>(i));
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const std::string_view b = d.items.Text(top + static_cast<int>(j));
            if (shown[i] != shown[j] || a == b) continue;
            std::size_t common = 0;
            while (common < a.size() && common < b.size() && a[common] == b[common]) ++common;
            differ[i] = std::min(differ[i], common);
            differ[j] = std::min(differ[j], common);
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (differ[i] != std::string_view::npos) {
            shown[i] = ShownApart(d.items.Text(top + static_cast<int>(i)), width, d.left, differ[i]);
        }
    }
    return shown;
}

void Paint(Window& w) {
    ListData& d = Data(w);
    Painter p = PainterFor(w.hwnd);
    const int count = d.items.Count();
    const Layout l = LayoutOf(w, count);
    const bool enabled = !(w.style & WS_DISABLED);
    const bool focused = HasFocus(w.hwnd);
    const Attr base = enabled ? Attr::List : Attr::Disabled;
    // The focused list wears its box or rails in the focus colour, so that the
    // focus shows also while no line is selected or the list is empty.
    const Attr frame = enabled && focused ? Attr::ButtonFocus : Attr::Border;
    p.Fill(0, 0, w.rect.w, w.rect.h, base);
    const int right = w.rect.w - 1;
    const int bottom = w.rect.h - 1;
    if (l.box) {
        for (int x = 1; x < right; ++x) {
            p.Put(x, 0, glyph::kHorizontal, frame);
            p.Put(x, bottom, glyph::kHorizontal, frame);
        }
        p.Put(0, 0, glyph::kTopLeft, frame);
        p.Put(right, 0, glyph::kTopRight, frame);
        p.Put(0, bottom, glyph::kBottomLeft, frame);
        p.Put(right, bottom, glyph::kBottomRight, frame);
    }
    if (l.box || l.rails) {
        for (int y = l.y; y < l.y + l.rows; ++y) {
            p.Put(0, y, glyph::kVertical, frame);
            p.Put(right, y, glyph::kVertical, frame);
        }
    }
    d.top = std::clamp(d.top, 0, MaxTop(w, d));
    d.left = std::clamp(d.left, 0, MaxLeft(w, d));
    const std::vector<std::string> shown = ShownLines(d, d.top, l.rows, l.width);
    for (int row = 0; row < l.rows; ++row) {
        const int line = d.top + row;
        if (line >= count) break;
        const bool selected = d.items.Selected(line);
        const bool cursor = focused && line == d.cursor;
        Attr attr = base;
        if (enabled) {
            if (cursor) {
                attr = selected ? Attr::ListSelectedCursor : Attr::ListCursor;
            } else if (selected) {
                attr = Attr::ListSelected;
            }
        }
        p.Fill(l.x, l.y + row, l.width, 1, attr);
        p.Text(l.x, l.y + row, shown[static_cast<std::size_t>(row)], attr, l.width);
    }
    if (l.bar) {
        const long long rows = l.rows;
        const long long thumb = std::max(1LL, rows * rows / count);
        const long long span = std::max(1, count - l.rows);
        const long long at = (rows - thumb) * d.top / span;
        for (int row = 0; row < l.rows; ++row) {
            const bool in = row >= at && row < at + thumb;
            p.Put(l.barX, l.y + row, in ? kThumb : kTrack, frame);
        }
    }
    SetCaret(w.hwnd, -1, -1);
}

}  // namespace

MRESULT ListBoxProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_CREATE:
        Data(*w);
        return 0;
    case WM_PAINT:
        Paint(*w);
        return 0;
    case WM_SETFOCUS: {
        // A multiple-selection list shows its cursor from the start: on the top line.
        ListData& d = Data(*w);
        if (SHORT1FROMMP(mp2) && Multiple(*w) && d.cursor < 0 && d.items.Count() > 0) d.cursor = d.top;
        Redraw(hwnd);
        Notify(*w, SHORT1FROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS);
        return 0;
    }
    case WM_CHAR:
        return Char(*w, msg, mp1, mp2);
    case WM_BUTTON1DOWN:
        return Click(*w, mp1, false);
    case WM_BUTTON1DBLCLK:
        return Click(*w, mp1, true);
    case WM_MOUSEWHEEL: {
        // mp2 counts the wheel's steps (positive: down).
        const int steps = static_cast<std::int32_t>(LONGFROMMP(mp2));
        SetTop(*w, Data(*w).top + steps * kWheelLines);
        return TRUE;
    }
    case WM_MOUSEHWHEEL: {
        const int steps = static_cast<std::int32_t>(LONGFROMMP(mp2));
        ScrollSideways(*w, steps * kSideStep);
        return TRUE;
    }
    case LM_QUERYITEMCOUNT:
        return Result(Data(*w).items.Count());
    case LM_INSERTITEM:
        return Insert(*w, mp1, mp2);
    case LM_INSERTMULTITEMS:
        return InsertMany(*w, mp1, mp2);
    case LM_DELETEITEM:
        return Delete(*w, mp1);
    case LM_DELETEALL: {
        ListData& d = Data(*w);
        d.items.Clear();
        d.top = 0;
        d.left = 0;
        d.cursor = -1;
        Redraw(hwnd);
        return TRUE;
    }
    case LM_SELECTITEM:
        return SelectItem(*w, mp1, mp2);
    case LM_QUERYSELECTION:
        return QuerySelection(*w, mp1);
    case LM_QUERYITEMTEXT:
        return QueryItemText(*w, mp1, mp2);
    case LM_QUERYITEMTEXTLENGTH: {
        const ListData& d = Data(*w);
        const long line = IndexParam(mp1, false);
        if (line < 0 || line >= d.items.Count()) return Result(LIT_NONE);
        return Result(static_cast<long>(d.items.Text(static_cast<int>(line)).size()));
    }
    case LM_SETITEMTEXT: {
        ListData& d = Data(*w);
        const long line = IndexParam(mp1, false);
        if (line < 0 || line >= d.items.Count()) return FALSE;
        d.items.SetText(static_cast<int>(line), TextParam(mp2));
        Redraw(hwnd);
        return TRUE;
    }
    case LM_SETTOPINDEX: {
        const long line = IndexParam(mp1, false);
        if (line < 0 || line >= Data(*w).items.Count()) return FALSE;
        SetTop(*w, static_cast<int>(line));
        return TRUE;
    }
    case LM_QUERYTOPINDEX: {
        const ListData& d = Data(*w);
        return Result(d.items.Count() == 0 ? LIT_NONE : d.top);
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::pm
