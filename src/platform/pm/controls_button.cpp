// The push button class (WC_BUTTON): a bar across its rectangle with the text,
// without the '~' of a mnemonic, centred between angle brackets.  Space or Enter while
// it has the focus, or a click, presses it: the owner is posted WM_COMMAND
// with the button's id and CMDSRC_PUSHBUTTON.
#include <string>

#include "platform/pm.h"
#include "platform/pm/internal.h"

namespace platform::pm {
namespace {

std::string Label(const std::string& text) {
    std::string label;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '~') {
            label += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '~') {
            label += '~';  // "~~" shows one tilde
            ++i;
        }
    }
    return label;
}

// "<Enter>" when it fits, else the text alone.
std::string Face(const std::string& label, int width) {
    if (static_cast<int>(label.size()) + 2 <= width) return "<" + label + ">";
    return label;
}

void Press(const Window& w) {
    WinPostMsg(w.owner ? w.owner : w.parent, WM_COMMAND, MPFROM2SHORT(w.id, CMDSRC_PUSHBUTTON), 0);
}

void Paint(const Window& w) {
    Painter p = PainterFor(w.hwnd);
    Attr attr = Attr::Button;
    if (w.style & WS_DISABLED) {
        attr = Attr::Disabled;
    } else if (HasFocus(w.hwnd)) {
        attr = Attr::ButtonFocus;
    } else if (w.style & BS_DEFAULT) {
        attr = Attr::ButtonDefault;
    }
    // The dialog's background around the bar, the bar in the button's look.
    p.Fill(0, 0, w.rect.w, w.rect.h, Attr::Window);
    const std::string face = Face(Label(w.text), w.rect.w);
    const int len = static_cast<int>(face.size());
    const int x = std::max(0, (w.rect.w - len) / 2);
    const int y = std::max(0, (w.rect.h - 1) / 2);
    p.Fill(0, y, w.rect.w, 1, attr);
    p.Text(x, y, face, attr, w.rect.w);
    SetCaret(w.hwnd, -1, -1);
}

}  // namespace

MRESULT ButtonProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    Window* w = Find(hwnd);
    if (!w) return 0;
    switch (msg) {
    case WM_PAINT:
        Paint(*w);
        return 0;
    case WM_SETFOCUS:
    case WM_TEXTCHANGED:
    case WM_ENABLE:
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_CHAR: {
        const USHORT flags = CharFlags(mp1);
        const VKey key = (flags & KC_VIRTUALKEY) ? CharVKey(mp2) : VKey::None;
        const bool plain = !(flags & (KC_ALT | KC_CTRL));
        const bool space = key == VKey::None && (flags & KC_CHAR) && CharCode(mp2) == ' ';
        if (plain && (key == VKey::Enter || space) && !(w->style & WS_DISABLED)) {
            Press(*w);
            return TRUE;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    case WM_BUTTON1DOWN:
        if (w->style & WS_DISABLED) return TRUE;
        WinSetFocus(HWND_DESKTOP, hwnd);
        if (Window* still = Find(hwnd)) Press(*still);
        return TRUE;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform::pm
