// Turning the backend's input into messages: keys to the focus window (or the
// open menu, or the frame's global keys), mouse events to the window under the
// pointer, and resizes into a new layout.
//
// While a modal dialog or message box runs, only it and its controls receive
// input; its owners are disabled.
#include <cstdint>

#include "platform/pm.h"
#include "platform/pm/system.h"

namespace platform::pm {

namespace {

HWND TopModal() {
    System& s = Sys();
    return s.modals.empty() ? 0 : s.modals.back()->hwnd;
}

// Where keys go when the focus is nowhere useful.
HWND KeyTarget() {
    System& s = Sys();
    HWND modal = TopModal();
    if (modal) return IsInside(s.focus, modal) ? s.focus : modal;
    if (Find(s.focus) && IsEnabledTree(s.focus)) return s.focus;
    if (FrameData* f = FrameOf(s.activeFrame)) return f->client ? f->client : s.activeFrame;
    return 0;
}

void HandleKey(const InputEvent& e) {
    System& s = Sys();
    bool isKey = e.type == InputEvent::Type::Key;
    bool isChar = e.type == InputEvent::Type::Char;
    // F1 opens the help from anywhere, an open menu, a dialog or a message box included.
    if (isKey && e.key == VKey::F1 && !e.alt && !e.shift && !e.ctrl && ShowHelp()) return;
    if (MenuKey(e)) return;
    HWND modal = TopModal();
    if (isKey && e.key == VKey::F4 && e.alt) {
        if (modal) {
            WinPostMsg(modal, WM_CLOSE, 0, 0);
        } else if (s.activeFrame) {
            WinPostMsg(s.activeFrame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(0, FALSE));
        }
        return;
    }
    if (!modal && Find(s.activeFrame) && IsVisible(s.activeFrame)) {
        if (isKey && e.key == VKey::F10 && !e.alt && !e.shift && !e.ctrl) {
            OpenActionBar(s.activeFrame);
            return;
        }
        if (isChar && e.alt && e.ch == ' ') {
            OpenSystemMenu(s.activeFrame);
            return;
        }
        if (isChar && e.alt && OpenMenuByMnemonic(s.activeFrame, e.ch)) return;
    }
    HWND target = KeyTarget();
    if (!target) return;
    USHORT flags = isKey ? KC_VIRTUALKEY : KC_CHAR;
    if (e.alt) flags |= KC_ALT;
    if (e.shift) flags |= KC_SHIFT;
    if (e.ctrl) flags |= KC_CTRL;
    BYTE ch = isChar ? e.ch : 0;
    USHORT vkey = isKey ? static_cast<USHORT>(e.key) : 0;
    WinSendMsg(target, WM_CHAR, MPFROM2SHORT(flags, 1), MPFROM2SHORT(ch, vkey));
}

// The deepest visible window under (x, y) within root.
HWND WindowAt(HWND root, int x, int y) {
    Window* w = Find(root);
    if (!w || !(w->style & WS_VISIBLE) || !w->rect.Contains(x, y)) return 0;
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) {
        if (HWND hit = WindowAt(*it, x, y)) return hit;
    }
    return root;
}

void HandleMouse(const InputEvent& e) {
    System& s = Sys();
    if (MenuMouse(e)) return;
    HWND top = 0;
    for (auto it = s.zorder.rbegin(); it != s.zorder.rend(); ++it) {
        if (IsVisible(*it) && Find(*it)->rect.Contains(e.x, e.y)) {
            top = *it;
            break;
        }
    }
    if (!top) return;
    HWND modal = TopModal();
    if (modal && top != modal) return;  // the owners are disabled while a dialog runs
    if (FrameOf(top) && FrameMouse(top, e)) return;
    HWND hit = WindowAt(top, e.x, e.y);
    if (!hit || !IsEnabledTree(hit)) return;
    Window* w = Find(hit);
    MPARAM where = MPFROM2SHORT(e.x - w->rect.x, e.y - w->rect.y);
    switch (e.mouse) {
    case MouseKind::Press:
    case MouseKind::DoubleClick:
        if ((w->style & WS_TABSTOP) && s.focus != hit) SetFocusTo(hit);
        if (Find(hit)) WinSendMsg(hit, e.mouse == MouseKind::Press ? WM_BUTTON1DOWN : WM_BUTTON1DBLCLK, where, 0);
        break;
    case MouseKind::WheelUp:
    case MouseKind::WheelDown: {
        MPARAM lines = static_cast<MPARAM>(static_cast<std::intptr_t>(e.mouse == MouseKind::WheelUp ? -1 : 1));
        // With Shift the wheel turns sideways: up is to the left.
        WinSendMsg(hit, e.shift ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, where, lines);
        break;
    }
    }
}

}  // namespace

void Relayout() {
    System& s = Sys();
    if (!s.backend) return;
    s.grid.Resize(std::max(1, s.backend->Width()), std::max(1, s.backend->Height()));
    std::vector<HWND> tops = s.zorder;
    for (HWND top : tops) {
        if (FrameOf(top)) {
            LayoutFrame(top);
        } else if (DialogOf(top)) {
            LayoutDialog(top);
        }
    }
    // The whole screen is drawn again, every window repainted.
    MarkDirty();
}

void HandleInput(const InputEvent& e) {
    MarkDirty();
    switch (e.type) {
    case InputEvent::Type::Char:
    case InputEvent::Type::Key:
        HandleKey(e);
        break;
    case InputEvent::Type::Mouse:
        HandleMouse(e);
        break;
    case InputEvent::Type::Resize:
        if (Sys().menu.mode != MenuMode::None) CloseMenu();
        Relayout();
        break;
    case InputEvent::Type::Lacking:
        TellLackingChar(e.lacking);
        break;
    case InputEvent::Type::None:
        break;
    }
}

}  // namespace platform::pm
