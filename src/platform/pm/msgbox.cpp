// Message boxes (WinMessageBox) and the string table (WinLoadString).
#include <algorithm>

#include "platform/pm.h"
#include "platform/pm/system.h"

namespace platform::pm {

namespace {

// Lays out, draws and runs modal message boxes, and copies string resources into caller buffers.
// WinMessageBox creates the window, stores message and style in its DialogData and hands it to
// RunModal; MessageBoxProc then turns keys, clicks and a close into a WinDismissDlg result. No
// geometry is kept: painting, hit testing and MessageBoxRect each call LayoutBox again, so they
// agree as long as the text, style and screen size are unchanged. The index of the focused button
// lives in DialogData and links key handling to painting.
struct BoxLayout {
    std::vector<std::string> lines;
    std::vector<std::string> buttons;
    std::string icon;
    CellRect outer;
    CellRect buttonRects[2];
};

BoxLayout LayoutBox(const Window& w, const DialogData& d) {
    BoxLayout b;
    USHORT icon = d.mbStyle & 0x00F0;
    if (icon == MB_ICONEXCLAMATION) b.icon = "(!)";
    if (icon == MB_ICONHAND) b.icon = "(X)";
    if (icon == MB_ICONQUESTION) b.icon = "(?)";
    if (icon == MB_ICONASTERISK) b.icon = "(i)";
    b.buttons = {"OK"};
    if ((d.mbStyle & 0x000F) == MB_OKCANCEL) b.buttons.push_back("Cancel");
    if ((d.mbStyle & 0x000F) == MB_YESNO) b.buttons = {"Yes", "No"};
    int W = ScreenWidth(), H = ScreenHeight();
    // An icon takes its three characters plus a blank, so 4 columns; with a 40-column screen the
    // text then wraps at min(56, 40 - 6 - 4) = 30.
    int iconWidth = b.icon.empty() ? 0 : static_cast<int>(b.icon.size()) + 1;
    int textWidth = std::max(10, std::min(56, W - 6 - iconWidth));
    b.lines = WrapText(d.message, textWidth);
    int longest = 0;
    for (const std::string& l : b.lines) longest = std::max(longest, static_cast<int>(l.size()));
    int buttonsWidth = 0;
    // Each button counts its label, four cells for the brackets and blanks, and one blank after
    // it: OK and Cancel give 7 + 11 = 18.
    for (const std::string& t : b.buttons) buttonsWidth += static_cast<int>(t.size()) + 5;
    int inside = std::max({longest + iconWidth + 2, buttonsWidth + 2, static_cast<int>(w.text.size()) + 4, 20});
    int width = std::min(W, inside + 2);
    int height = std::min(H, static_cast<int>(b.lines.size()) + 4);  // border, text, gap, buttons, border
    b.outer = CellRect{(W - width) / 2, (H - height) / 2, width, height};
    // The + 1 discounts the blank after the last button. A lone OK in a box 22 wide starts at (22
    // - 7 + 1) / 2 = 8, leaving 8 cells on either side of its 6.
    int x = b.outer.x + (width - buttonsWidth + 1) / 2;
    int y = b.outer.y + height - 2;
    for (std::size_t i = 0; i < b.buttons.size(); ++i) {
        int bw = static_cast<int>(b.buttons[i].size()) + 4;
        b.buttonRects[i] = CellRect{x, y, bw, 1};
        x += bw + 1;
    }
    return b;
}

// Button indexes follow the order in which LayoutBox adds the labels, so the two must change
// together. Any style other than yes/no or OK/Cancel yields MBID_OK.
USHORT BoxResult(const DialogData& d, int button) {
    if ((d.mbStyle & 0x000F) == MB_YESNO) return button == 0 ? MBID_YES : MBID_NO;
    if ((d.mbStyle & 0x000F) == MB_OKCANCEL && button == 1) return MBID_CANCEL;
    return MBID_OK;
}

MRESULT MessageBoxProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    DialogData* d = DialogOf(hwnd);
    if (!w || !d) return 0;
    const bool yesNo = (d->mbStyle & 0x000F) == MB_YESNO;
    int buttons = (d->mbStyle & 0x000F) == MB_OKCANCEL || yesNo ? 2 : 1;
    switch (msg) {
    case WM_CHAR: {
        USHORT flags = CharFlags(mp1);
        VKey key = flags & KC_VIRTUALKEY ? CharVKey(mp2) : VKey::None;
        BYTE ch = flags & KC_CHAR ? CharCode(mp2) : 0;
        switch (key) {
        case VKey::Enter: WinDismissDlg(hwnd, BoxResult(*d, d->button)); return TRUE;
        // Esc picks the last button: No, Cancel, or OK when it is the only one.
        case VKey::Esc: WinDismissDlg(hwnd, BoxResult(*d, buttons - 1)); return TRUE;
        case VKey::Tab:
        case VKey::BackTab:
        case VKey::Left:
        case VKey::Right:
            // With at most two buttons, forward and backward are the same step, so all four keys
            // share it; a lone button stays at 0.
            d->button = (d->button + 1) % buttons;
            MarkDirty();
            return TRUE;
        default: break;
        }
        if (ch == ' ') {
            WinDismissDlg(hwnd, BoxResult(*d, d->button));
            return TRUE;
        }
        // A box that asks: Y and N answer it.
        if (yesNo && !(flags & (KC_CTRL | KC_ALT)) && (ch == 'y' || ch == 'Y' || ch == 'n' || ch == 'N')) {
            WinDismissDlg(hwnd, ch == 'y' || ch == 'Y' ? MBID_YES : MBID_NO);
            return TRUE;
        }
        return FALSE;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON1DBLCLK: {
        BoxLayout b = LayoutBox(*w, *d);
        // The mouse position is relative to the window, while the button rectangles are in screen
        // cells.
        int x = w->rect.x + SHORT1FROMMP(mp1), y = w->rect.y + SHORT2FROMMP(mp1);
        for (int i = 0; i < buttons; ++i) {
            if (b.buttonRects[i].Contains(x, y)) {
                WinDismissDlg(hwnd, BoxResult(*d, i));
                return TRUE;
            }
        }
        return FALSE;
    }
    case WM_CLOSE:
        WinDismissDlg(hwnd, BoxResult(*d, buttons - 1));
        return 0;
    default:
        return 0;
    }
}

}  // namespace

void PaintMessageBox(HWND hwnd, Grid& grid) {
    Window* w = Find(hwnd);
    DialogData* d = DialogOf(hwnd);
    BoxLayout b = LayoutBox(*w, *d);
    const CellRect& r = w->rect;
    FillCells(grid, r, Attr::MessageBox);
    DrawBox(grid, r, Attr::Border, true);
    if (!w->text.empty()) {
        std::string title = " " + w->text + " ";
        PutText(grid, r.x + (r.w - static_cast<int>(title.size())) / 2, r.y, title, Attr::TitleActive, r.w - 2);
    }
    int textX = r.x + 2;
    if (!b.icon.empty()) {
        PutText(grid, textX, r.y + 1, b.icon, Attr::MessageBox);
        textX += static_cast<int>(b.icon.size()) + 1;
    }
    // Stops short of the blank row, the button row and the border, so a message too tall for the
    // screen loses its last lines rather than covering the buttons.
    for (std::size_t i = 0; i < b.lines.size() && r.y + 1 + static_cast<int>(i) < r.y + r.h - 3; ++i) {
        PutText(grid, textX, r.y + 1 + static_cast<int>(i), b.lines[i], Attr::MessageBox, r.x + r.w - 1 - textX);
    }
    for (std::size_t i = 0; i < b.buttons.size(); ++i) {
        Attr attr = static_cast<int>(i) == d->button ? Attr::ButtonFocus : Attr::Button;
        PutText(grid, b.buttonRects[i].x, b.buttonRects[i].y, "[ " + b.buttons[i] + " ]", attr);
    }
}


CellRect MessageBoxRect(const Window& w, const DialogData& d) { return LayoutBox(w, d).outer; }

}  // namespace platform::pm

using namespace platform::pm;

SHORT WinLoadString(HAB, HMODULE, USHORT id, SHORT bufferSize, char* buffer) {
    // Must precede the cast below, which would turn a negative size into a huge one.
    if (bufferSize <= 0) return 0;
    const char* text = FindStringResource(id);
    return static_cast<SHORT>(CopyText(text ? text : "", buffer, static_cast<std::size_t>(bufferSize)));
}

USHORT WinMessageBox(HWND, HWND owner, const char* text, const char* caption, USHORT, USHORT style) {
    System& s = Sys();
    if (!s.initialised) return MBID_ERROR;
    HWND box = CreateWindowRecord(HWND_DESKTOP, "#MB", style, kMessageBoxId, caption ? caption : "", owner, CellRect{});
    Window* w = Find(box);
    w->proc = MessageBoxProc;
    auto data = std::make_unique<DialogData>();
    data->message = text ? text : "";
    data->mbStyle = style;
    w->data = std::move(data);
    // Comes after the data is attached, because the box's size derives from its message and style;
    // the window was created with an empty rectangle.
    LayoutDialog(box);
    return RunModal(box, owner);
}
