// The entry field class (WC_ENTRYFIELD): one line of editable text, kept in
// Window::text so that WinQueryWindowText reads it.  Typed characters stop at
// the text limit (32 unless EM_SETTEXTLIMIT says otherwise); a text set by
// WinSetWindowText is kept whole even when longer.  ES_RIGHT aligns a text
// that fits to the right; ES_MARGIN keeps a one-cell margin inside the field.
// A text wider than the field scrolls with the cursor.
#include <algorithm>
#include <string>

#include "platform/pm.h"
#include "platform/pm/internal.h"

namespace platform::pm {
namespace {

constexpr int kDefaultLimit = 32;

struct EntryData : ControlData {
    int limit = kDefaultLimit;
    int cursor = 0;      // byte position of the caret in the text
    int scroll = 0;      // first text position shown when the text does not fit
    bool overwrite = false;
    bool changed = false;
    std::string known;   // the text as this field last saw it
};

EntryData& Data(Window& w) {
    if (auto* d = dynamic_cast<EntryData*>(w.data.get())) return *d;
    auto fresh = std::make_unique<EntryData>();
    fresh->known = w.text;
    fresh->cursor = static_cast<int>(w.text.size());
    EntryData& d = *fresh;
    w.data = std::move(fresh);
    return d;
}

// Where the text goes: the cells it may use, and where its first shown
// character stands.
struct Layout {
    int margin = 0;
    int width = 0;   // cells for text
    int caretMax = 0;  // the caret's furthest offset from the first text cell
    int x = 0;       // column of the first shown character
    int first = 0;   // text position of the first shown character
};

Layout LayoutOf(const Window& w, EntryData& d) {
    Layout l;
    l.margin = (w.style & ES_MARGIN) && w.rect.w >= 3 ? 1 : 0;
    l.width = std::max(0, w.rect.w - 2 * l.margin);
    // The caret may stand in the right margin; without one it needs a text cell.
    l.caretMax = l.margin > 0 ? l.width : std::max(0, l.width - 1);
    const int len = static_cast<int>(w.text.size());
    d.cursor = std::clamp(d.cursor, 0, len);
    if (len <= l.caretMax) {
        d.scroll = 0;
        l.first = 0;
        const int room = l.caretMax - len;
        if (w.style & ES_RIGHT) {
            l.x = l.margin + room;
        } else if (w.style & ES_CENTER) {
            l.x = l.margin + room / 2;
        } else {
            l.x = l.margin;
        }
        return l;
    }
    d.scroll = std::clamp(d.scroll, d.cursor - l.caretMax, d.cursor);
    d.scroll = std::clamp(d.scroll, 0, std::max(0, len - l.caretMax));
    l.first = d.scroll;
    l.x = l.margin;
    return l;
}

void Update(Window& w) {
    EntryData& d = Data(w);
    d.known = w.text;
    LayoutOf(w, d);
    WinInvalidateRect(w.hwnd, nullptr, FALSE);
}

void PlaceCaret(Window& w) {
    EntryData& d = Data(w);
    if (!HasFocus(w.hwnd)) return;
    const Layout l = LayoutOf(w, d);
    SetCaret(w.hwnd, l.x + d.cursor - l.first, 0);
}

// A new text from WinSetWindowText (WM_TEXTCHANGED): caret to its end.
void Resync(Window& w) {
    EntryData& d = Data(w);
    if (d.known == w.text) return;
    d.cursor = static_cast<int>(w.text.size());
    d.scroll = 0;
    d.changed = true;
    Update(w);
}

bool TypeChar(Window& w, BYTE ch) {
    EntryData& d = Data(w);
    std::string& text = w.text;
    const auto at = static_cast<std::size_t>(d.cursor);
    if (d.overwrite && at < text.size()) {
        text[at] = static_cast<char>(ch);
    } else {
        if (static_cast<int>(text.size()) >= d.limit) return false;
        text.insert(at, 1, static_cast<char>(ch));
    }
    ++d.cursor;
    d.changed = true;
    return true;
}

MRESULT Char(Window& w, USHORT msg, MPARAM mp1, MPARAM mp2) {
    EntryData& d = Data(w);
    const USHORT flags = CharFlags(mp1);
    const VKey key = (flags & KC_VIRTUALKEY) ? CharVKey(mp2) : VKey::None;
    const int len = static_cast<int>(w.text.size());
    bool used = true;
    if (flags & (KC_ALT | KC_CTRL)) {
        used = false;
    } else if (key != VKey::None) {
        switch (key) {
        case VKey::Left: d.cursor = std::max(0, d.cursor - 1); break;
        case VKey::Right: d.cursor = std::min(len, d.cursor + 1); break;
        case VKey::Home: d.cursor = 0; break;
        case VKey::End: d.cursor = len; break;
        case VKey::Insert: d.overwrite = !d.overwrite; break;
        case VKey::Backspace:
            if (d.cursor > 0) {
                w.text.erase(static_cast<std::size_t>(--d.cursor), 1);
                d.changed = true;
            }
            break;
        case VKey::Delete:
            if (d.cursor < len) {
                w.text.erase(static_cast<std::size_t>(d.cursor), 1);
                d.changed = true;
            }
            break;
        default: used = false; break;
        }
    } else if ((flags & KC_CHAR) && CharCode(mp2) >= 0x20 && CharCode(mp2) != 0x7F) {
        TypeChar(w, CharCode(mp2));  // beyond the limit the character is refused, quietly
    } else {
        used = false;
    }
    if (!used) return WinDefWindowProc(w.hwnd, msg, mp1, mp2);
    Update(w);
    PlaceCaret(w);
    return TRUE;
}

void Paint(Window& w) {
    EntryData& d = Data(w);
    const Layout l = LayoutOf(w, d);
    Painter p = PainterFor(w.hwnd);
    const bool focused = HasFocus(w.hwnd);
    Attr attr = focused ? Attr::EntryFocus : Attr::Entry;
    if (w.style & WS_DISABLED) attr = Attr::Disabled;
    p.Fill(0, 0, w.rect.w, w.rect.h, attr);
    if (l.margin > 0) {
        // The margins bracket the field, so that it shows as a field also
        // without the focus, without colours and empty.
        const Attr edge = (w.style & WS_DISABLED) ? Attr::Disabled : Attr::Border;
        p.Put(0, 0, '[', edge);
        p.Put(w.rect.w - 1, 0, ']', edge);
    }
    if (static_cast<std::size_t>(l.first) < w.text.size())
        p.Text(l.x, 0, w.text.substr(static_cast<std::size_t>(l.first)), attr, l.margin + l.width - l.x);
    if (focused) {
        SetCaret(w.hwnd, l.x + d.cursor - l.first, 0);
    } else {
        SetCaret(w.hwnd, -1, -1);
    }
}

}  // namespace

MRESULT EntryFieldProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_CREATE:
        Data(*w);
        return 0;
    case WM_PAINT:
        Paint(*w);
        return 0;
    case WM_TEXTCHANGED:
        Resync(*w);
        Update(*w);
        return 0;
    case WM_ENABLE:
        Update(*w);
        return 0;
    case WM_SETFOCUS:
        if (SHORT1FROMMP(mp2)) {
            PlaceCaret(*w);
        } else {
            SetCaret(hwnd, -1, -1);
        }
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_CHAR:
        return Char(*w, msg, mp1, mp2);
    case WM_BUTTON1DOWN: {
        if (!HasFocus(hwnd)) WinSetFocus(HWND_DESKTOP, hwnd);
        Window* still = Find(hwnd);
        if (!still) return TRUE;
        EntryData& d = Data(*still);
        const Layout l = LayoutOf(*still, d);
        const int x = static_cast<SHORT>(SHORT1FROMMP(mp1));
        d.cursor = std::clamp(l.first + x - l.x, 0, static_cast<int>(still->text.size()));
        Update(*still);
        PlaceCaret(*still);
        return TRUE;
    }
    case EM_SETTEXTLIMIT:
        Data(*w).limit = std::max(0, static_cast<int>(SHORT1FROMMP(mp1)));
        return TRUE;
    case EM_QUERYCHANGED: {
        EntryData& d = Data(*w);
        const bool changed = d.changed;
        d.changed = false;
        return changed ? TRUE : FALSE;
    }
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::pm
