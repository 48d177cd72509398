// The help window: F1 opens it from anywhere, over the main window, a
// dialog or a message box, as a modal window of its own.  It shows the text
// that the application set, broken into rows to fit the screen, and scrolls.
//
//    ╔═════════════════ Help ═════════════════╗
//    ║ text ...                               ║
//    ╚═ Up/Down PgUp/PgDn: scroll  Esc: close ╝
#include <algorithm>
#include <cstdint>

#include "platform/pm.h"
#include "platform/pm/system.h"

namespace platform::pm {

namespace {

constexpr int kMaxWidth = 78;
const char kFooter[] = " Up/Down PgUp/PgDn: scroll  Esc: close ";

struct HelpData : ControlData {
    int top = 0;  // the first text row shown
};

struct HelpLayout {
    CellRect outer;
    std::vector<std::string> rows;
    int textRows = 0;  // rows of text the window shows at once
};

HelpLayout LayoutHelp() {
    HelpLayout l;
    const int W = ScreenWidth(), H = ScreenHeight();
    const int width = std::min(W, kMaxWidth);
    l.rows = WrapText(Sys().desk.helpText, width - 4);
    const int height = std::min(H, static_cast<int>(l.rows.size()) + 2);
    l.outer = CellRect{(W - width) / 2, (H - height) / 2, width, height};
    l.textRows = std::max(0, height - 2);
    return l;
}

HelpData* DataOf(HWND hwnd) {
    Window* w = Find(hwnd);
    return w ? dynamic_cast<HelpData*>(w->data.get()) : nullptr;
}

void ScrollTo(HWND hwnd, int top) {
    HelpData* d = DataOf(hwnd);
    if (!d) return;
    const HelpLayout l = LayoutHelp();
    d->top = std::clamp(top, 0, std::max(0, static_cast<int>(l.rows.size()) - l.textRows));
    MarkDirty();
}

void Paint(HWND hwnd) {
    Window* w = Find(hwnd);
    HelpData* d = DataOf(hwnd);
    if (!w || !d) return;
    const HelpLayout l = LayoutHelp();
    w->rect = l.outer;  // follows the screen's size
    Grid& grid = Sys().grid;
    const CellRect& r = l.outer;
    FillCells(grid, r, Attr::MessageBox);
    DrawBox(grid, r, Attr::Border, true);
    const std::string title = " " + w->text + " ";
    PutText(grid, r.x + (r.w - static_cast<int>(title.size())) / 2, r.y, title, Attr::TitleActive, r.w - 2);
    d->top = std::clamp(d->top, 0, std::max(0, static_cast<int>(l.rows.size()) - l.textRows));
    for (int row = 0; row < l.textRows && d->top + row < static_cast<int>(l.rows.size()); ++row) {
        PutText(grid, r.x + 2, r.y + 1 + row, l.rows[static_cast<std::size_t>(d->top + row)], Attr::MessageBox,
                r.w - 4);
    }
    if (r.h >= 2 && static_cast<int>(sizeof kFooter) - 1 <= r.w - 4) {
        PutText(grid, r.x + r.w - 2 - static_cast<int>(sizeof kFooter - 1), r.y + r.h - 1, kFooter, Attr::Border);
    }
}

MRESULT HelpProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    HelpData* d = DataOf(hwnd);
    if (!d) return 0;
    switch (msg) {
    case WM_PAINT:
        Paint(hwnd);
        return 0;
    case WM_CHAR: {
        const USHORT flags = CharFlags(mp1);
        const VKey key = flags & KC_VIRTUALKEY ? CharVKey(mp2) : VKey::None;
        const int page = std::max(1, LayoutHelp().textRows - 1);
        switch (key) {
        case VKey::Esc:
        case VKey::Enter:
        case VKey::F1: WinDismissDlg(hwnd, 0); return TRUE;
        case VKey::Up: ScrollTo(hwnd, d->top - 1); return TRUE;
        case VKey::Down: ScrollTo(hwnd, d->top + 1); return TRUE;
        case VKey::PageUp: ScrollTo(hwnd, d->top - page); return TRUE;
        case VKey::PageDown: ScrollTo(hwnd, d->top + page); return TRUE;
        case VKey::Home: ScrollTo(hwnd, 0); return TRUE;
        case VKey::End: ScrollTo(hwnd, 1 << 20); return TRUE;
        default: break;
        }
        if ((flags & KC_CHAR) && CharCode(mp2) == ' ') {
            ScrollTo(hwnd, d->top + page);
            return TRUE;
        }
        return TRUE;  // every other key stays here while the help is up
    }
    case WM_MOUSEWHEEL:
        ScrollTo(hwnd, d->top + 3 * static_cast<std::int32_t>(LONGFROMMP(mp2)));
        return TRUE;
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK:
        return TRUE;
    case WM_CLOSE:
        WinDismissDlg(hwnd, 0);
        return 0;
    default:
        return 0;
    }
}

}  // namespace

bool ShowHelp() {
    System& s = Sys();
    if (!s.initialised || s.desk.helpText.empty() || Find(s.desk.help)) return false;
    // The help belongs to what runs now: the innermost dialog, else the main window.
    HWND owner = s.modals.empty() ? s.activeFrame : s.modals.back()->hwnd;
    if (FrameData* f = FrameOf(owner); f && f->client && s.modals.empty()) owner = f->client;
    const HWND help =
        CreateWindowRecord(HWND_DESKTOP, "#HELP", 0, kHelpWindowId, s.desk.helpTitle, owner, LayoutHelp().outer);
    Window* w = Find(help);
    w->proc = HelpProc;
    w->data = std::make_unique<HelpData>();
    s.desk.help = help;
    RunModal(help, owner);
    s.desk.help = 0;
    return true;
}

}  // namespace platform::pm

using namespace platform::pm;

BOOL WinSetHelpText(const char* title, const char* text) {
    System& s = Sys();
    if (!s.initialised) return FALSE;
    s.desk.helpTitle = title ? title : "";
    s.desk.helpText = text ? text : "";
    return TRUE;
}
