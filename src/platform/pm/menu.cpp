// The menus of frame windows: the action bar's items and pulldowns and the
// system menu, opened by key or mouse, and the commands they post.
#include <algorithm>
#include <cctype>

#include "platform/pm.h"
#include "platform/pm/system.h"

namespace platform::pm {

namespace {

// Keeps one shared menu state, Sys().menu, and turns keys and mouse presses into changes of it or
// into posted commands. MenuKey and MenuMouse take the input while a menu is open; OpenActionBar,
// OpenSystemMenu, OpenMenuByMnemonic and OpenBarItem set the state, and CloseMenu resets it.
// OpenEntries and OpenBox derive the list and its rectangle from that state for both PaintMenus
// and MenuMouse, so a press is matched against the rows as drawn. System menu lists are built once
// for each mix of the minimize and maximize flags and kept, so pointers to them stay valid.
const std::vector<MenuEntry>& SystemMenuEntries(const FrameData& f) {
    static std::vector<MenuEntry> entries[4];
    int index = (f.flags & FCF_MINBUTTON ? 1 : 0) | (f.flags & FCF_MAXBUTTON ? 2 : 0);
    std::vector<MenuEntry>& e = entries[index];
    if (e.empty()) {
        e.push_back(MenuEntry{SC_RESTORE, "~Restore", {}});
        if (f.flags & FCF_MINBUTTON) e.push_back(MenuEntry{SC_MINIMIZE, "Mi~nimize", {}});
        if (f.flags & FCF_MAXBUTTON) e.push_back(MenuEntry{SC_MAXIMIZE, "Ma~ximize", {}});
        e.push_back(MenuEntry{SC_CLOSE, "~Close", {}});
    }
    return e;
}

// The entries of the open pulldown or system menu; null when none is open.
const std::vector<MenuEntry>* OpenEntries() {
    MenuState& m = Sys().menu;
    FrameData* f = FrameOf(m.frame);
    if (!f) return nullptr;
    if (m.mode == MenuMode::System) return &SystemMenuEntries(*f);
    if (m.mode == MenuMode::Pulldown && m.bar >= 0 && m.bar < static_cast<int>(f->menu.size())) {
        return &f->menu[static_cast<std::size_t>(m.bar)].items;
    }
    return nullptr;
}

// Screen rectangle of the open list, border included; an empty one when nothing is open. It hangs
// under its action-bar item, or one row below the frame's top for the system menu.
CellRect OpenBox() {
    MenuState& m = Sys().menu;
    const std::vector<MenuEntry>* entries = OpenEntries();
    Window* w = Find(m.frame);
    if (!entries || !w) return CellRect{};
    int width = 0;
    for (const MenuEntry& e : *entries) width = std::max(width, static_cast<int>(MenuLabel(e.text, nullptr).size()));
    // A border cell and a blank on each side: a longest label of 8 gives a box 12 wide.
    width += 4;
    int height = static_cast<int>(entries->size()) + 2;
    int x = w->rect.x, y = w->rect.y + 1;
    if (m.mode == MenuMode::Pulldown) {
        std::vector<CellRect> items = BarItems(*w, *FrameOf(m.frame));
        if (m.bar < static_cast<int>(items.size())) {
            x = items[static_cast<std::size_t>(m.bar)].x;
            y = items[static_cast<std::size_t>(m.bar)].y + 1;
        }
    }
    // Shifts the box back onto the screen: 20 wide at x 70 on an 80-column screen moves to 60. The
    // outer max makes the left and top edges win when the box is larger than the screen.
    x = std::max(0, std::min(x, ScreenWidth() - width));
    y = std::max(0, std::min(y, ScreenHeight() - height));
    return CellRect{x, y, width, height};
}

void PostCommand(HWND frame, USHORT id) {
    FrameData* f = FrameOf(frame);
    if (!f) return;
    // The client gets the command when the frame has one; otherwise the frame itself does.
    HWND target = f->client ? f->client : frame;
    WinPostMsg(target, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

void Choose(const MenuEntry& entry) {
    // A copy, not a reference: CloseMenu resets the shared state, and the mode and frame are still
    // needed afterwards to address the message.
    MenuState m = Sys().menu;
    CloseMenu();
    if (m.mode == MenuMode::System) {
        WinPostMsg(m.frame, WM_SYSCOMMAND, MPFROMSHORT(entry.id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    } else {
        PostCommand(m.frame, entry.id);
    }
}

// Index of the first entry whose mnemonic matches ch in either case, or -1. With duplicate
// mnemonics the earlier entry wins.
int FindMnemonic(const std::vector<MenuEntry>& entries, BYTE ch) {
    BYTE upper = static_cast<BYTE>(std::toupper(ch));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (MenuMnemonic(entries[i].text) == upper) return static_cast<int>(i);
    }
    return -1;
}

// A key while the action bar is selected and no pulldown is open.
void BarKey(const InputEvent& e, const FrameData& f) {
    MenuState& m = Sys().menu;
    int barCount = static_cast<int>(f.menu.size());
    if (e.type == InputEvent::Type::Key && barCount > 0) {
        switch (e.key) {
        // Adding barCount before the step keeps the remainder from going negative: from item 0 of
        // 3, (0 + 3 - 1) % 3 is 2. The barCount test above also rules out a division by zero.
        case VKey::Left: m.bar = (m.bar + barCount - 1) % barCount; break;
        case VKey::Right: m.bar = (m.bar + 1) % barCount; break;
        case VKey::Enter:
        case VKey::Down: OpenBarItem(m.frame, m.bar); break;
        case VKey::Esc: CloseMenu(); break;
        default: break;
        }
    } else if (e.type == InputEvent::Type::Char) {
        int index = FindMnemonic(f.menu, e.ch);
        if (index >= 0) OpenBarItem(m.frame, index);
    }
}

// A key while a pulldown or the system menu is open.
void OpenMenuKey(const InputEvent& e, const FrameData& f) {
    MenuState& m = Sys().menu;
    const std::vector<MenuEntry>* entries = OpenEntries();
    // An empty list closes the menu here, because the wrap-around below divides by count.
    if (!entries || entries->empty()) {
        CloseMenu();
        return;
    }
    int barCount = static_cast<int>(f.menu.size());
    int count = static_cast<int>(entries->size());
    if (e.type == InputEvent::Type::Key) {
        switch (e.key) {
        case VKey::Up: m.item = (m.item + count - 1) % count; break;
        case VKey::Down: m.item = (m.item + 1) % count; break;
        case VKey::Home: m.item = 0; break;
        case VKey::End: m.item = count - 1; break;
        case VKey::Enter: Choose((*entries)[static_cast<std::size_t>(m.item)]); break;
        case VKey::Esc:
            if (m.mode == MenuMode::Pulldown) {
                // Esc steps back one level: the bar stays selected on the same item, and a second
                // Esc closes it through BarKey.
                m.mode = MenuMode::Bar;
            } else {
                CloseMenu();
            }
            break;
        case VKey::Left:
        case VKey::Right:
            if (m.mode == MenuMode::Pulldown && barCount > 0) {
                int next = (m.bar + (e.key == VKey::Left ? barCount - 1 : 1)) % barCount;
                // An item without a pulldown is only selected. OpenBarItem would post its command,
                // which an arrow key must not do.
                if (f.menu[static_cast<std::size_t>(next)].items.empty()) {
                    m.mode = MenuMode::Bar;
                    m.bar = next;
                } else {
                    OpenBarItem(m.frame, next);
                }
            }
            break;
        default: break;
        }
    } else if (e.type == InputEvent::Type::Char) {
        // With Alt, the letter is looked up in the action bar, not in the open list. The return
        // holds even without a match, so an Alt letter never chooses a pulldown entry.
        if (e.alt && m.mode == MenuMode::Pulldown) {
            int index = FindMnemonic(f.menu, e.ch);
            if (index >= 0) OpenBarItem(m.frame, index);
            return;
        }
        int index = FindMnemonic(*entries, e.ch);
        if (index >= 0) Choose((*entries)[static_cast<std::size_t>(index)]);
    }
}

}  // namespace

// Action-bar items on the screen.
std::vector<CellRect> BarItems(const Window& w, const FrameData& f) {
    std::vector<CellRect> items;
    FrameParts p = PartsOf(w, f);
    // A negative menuRow means that the frame shows no action bar, so there is nothing to place or
    // hit.
    if (p.menuRow < 0) return items;
    int x = w.rect.x + p.border;
    for (const MenuEntry& e : f.menu) {
        // One blank on each side of the label: "~File" shows 4 characters and takes 6 cells, so
        // the next item starts 6 columns further on.
        int width = static_cast<int>(MenuLabel(e.text, nullptr).size()) + 2;
        items.push_back(CellRect{x, p.menuRow, width, 1});
        x += width;
    }
    return items;
}

// Opens the pulldown of action-bar item index, or gives its command when it has none.
void OpenBarItem(HWND frame, int index) {
    FrameData* f = FrameOf(frame);
    if (!f || index < 0 || index >= static_cast<int>(f->menu.size())) return;
    const MenuEntry& e = f->menu[static_cast<std::size_t>(index)];
    MenuState& m = Sys().menu;
    m.frame = frame;
    m.bar = index;
    // Each newly opened pulldown starts on its first entry.
    m.item = 0;
    if (e.items.empty()) {
        USHORT id = e.id;
        // This also wipes the frame and index stored above, so the command is sent with the frame
        // parameter, not with m.frame.
        CloseMenu();
        PostCommand(frame, id);
        return;
    }
    m.mode = MenuMode::Pulldown;
    MarkDirty();
}

// Draws the label in one attribute, then recolours the mnemonic's cell. PutText clips by itself,
// but the direct cell access needs its own check.
void PaintMenuLabel(Grid& grid, int x, int y, const std::string& text, Attr attr, Attr mnemonicAttr) {
    int at = -1;
    std::string label = MenuLabel(text, &at);
    PutText(grid, x, y, label, attr);
    if (at >= 0 && grid.Contains(x + at, y)) grid.At(x + at, y).attr = mnemonicAttr;
}


// Drops the '~' marks and reports where the first marked character lands in the result, or -1:
// "Mi~nimize" gives "Minimize" and 2. A '~' at the very end marks nothing and is kept as text.
// mnemonicAt may be null when just the label is wanted.
std::string MenuLabel(const std::string& text, int* mnemonicAt) {
    std::string label;
    if (mnemonicAt) *mnemonicAt = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '~' && i + 1 < text.size()) {
            if (mnemonicAt && *mnemonicAt < 0) *mnemonicAt = static_cast<int>(label.size());
            continue;
        }
        label += text[i];
    }
    return label;
}

// The upper-case character after the first '~', or 0 when there is no mark or nothing follows it;
// "Mi~nimize" gives 'N'.
BYTE MenuMnemonic(const std::string& text) {
    std::size_t at = text.find('~');
    if (at == std::string::npos || at + 1 >= text.size()) return 0;
    return static_cast<BYTE>(std::toupper(static_cast<unsigned char>(text[at + 1])));
}

// Draws the open list. While just the action bar is selected, OpenEntries returns null and nothing
// is drawn here.
void PaintMenus(Grid& grid) {
    const std::vector<MenuEntry>* entries = OpenEntries();
    if (!entries) return;
    CellRect box = OpenBox();
    FillCells(grid, box, Attr::MenuItem);
    DrawBox(grid, box, Attr::MenuItem, false);
    int selected = Sys().menu.item;
    for (std::size_t i = 0; i < entries->size(); ++i) {
        int y = box.y + 1 + static_cast<int>(i);
        bool sel = static_cast<int>(i) == selected;
        Attr attr = sel ? Attr::MenuSelected : Attr::MenuItem;
        // The bar of the selected entry spans the inside of the box and leaves both border columns
        // alone.
        FillCells(grid, CellRect{box.x + 1, y, box.w - 2, 1}, attr);
        PaintMenuLabel(grid, box.x + 2, y, (*entries)[i].text, attr,
                   sel ? Attr::MenuSelectedMnemonic : Attr::MenuMnemonic);
    }
}

// Resets the whole state, frame included, so a caller that still needs part of it must copy that
// first.
void CloseMenu() {
    Sys().menu = MenuState{};
    MarkDirty();
}

// Selects the first action-bar item without opening its pulldown; does nothing for a frame that
// shows no action bar.
void OpenActionBar(HWND frame) {
    Window* w = Find(frame);
    FrameData* f = FrameOf(frame);
    if (!w || !f || PartsOf(*w, *f).menuRow < 0) return;
    Sys().menu = MenuState{MenuMode::Bar, frame, 0, 0};
    MarkDirty();
}

void OpenSystemMenu(HWND frame) {
    FrameData* f = FrameOf(frame);
    // Without a system menu the current state stays as it is, so a menu that is already open
    // remains open.
    if (!f || !(f->flags & FCF_SYSMENU)) return;
    Sys().menu = MenuState{MenuMode::System, frame, 0, 0};
    MarkDirty();
}

// True when ch belongs to an action-bar item, also when that item has no pulldown and its command
// was posted instead.
bool OpenMenuByMnemonic(HWND frame, BYTE ch) {
    Window* w = Find(frame);
    FrameData* f = FrameOf(frame);
    if (!w || !f || PartsOf(*w, *f).menuRow < 0) return false;
    int index = FindMnemonic(f->menu, ch);
    if (index < 0) return false;
    OpenBarItem(frame, index);
    return true;
}

// True when the open menu has used up the event; false lets the caller go on handling it.
bool MenuKey(const InputEvent& e) {
    MenuState& m = Sys().menu;
    if (m.mode == MenuMode::None) return false;
    FrameData* f = FrameOf(m.frame);
    // The frame may have gone away while its menu was open; the stale state is dropped and the key
    // passed on.
    if (!f) {
        CloseMenu();
        return false;
    }
    bool isKey = e.type == InputEvent::Type::Key;
    bool isChar = e.type == InputEvent::Type::Char;
    if (isKey && e.key == VKey::F4 && e.alt) {  // Alt+F4 still closes the window
        CloseMenu();
        return false;
    }
    if (isKey && e.key == VKey::F10) {
        CloseMenu();
        return true;
    }
    if (isChar && e.alt && e.ch == ' ') {
        OpenSystemMenu(m.frame);
        return true;
    }
    // Marked here once, because the handlers below change m.bar, m.item and m.mode directly
    // without asking for a redraw.
    MarkDirty();
    if (m.mode == MenuMode::Bar) {
        BarKey(e, *f);
    } else {
        OpenMenuKey(e, *f);
    }
    return true;
}

bool MenuMouse(const InputEvent& e) {
    MenuState& m = Sys().menu;
    if (m.mode == MenuMode::None) return false;
    // While a menu is open, moves and releases are swallowed so that they do not reach the windows
    // beneath.
    if (e.mouse != MouseKind::Press && e.mouse != MouseKind::DoubleClick) return true;
    HWND frame = m.frame;
    Window* w = Find(frame);
    FrameData* f = FrameOf(frame);
    if (!w || !f) {
        CloseMenu();
        return true;
    }
    // The open box is tested before the action bar, since it is drawn on top and may cover it.
    if (const std::vector<MenuEntry>* entries = OpenEntries()) {
        CellRect box = OpenBox();
        if (box.Contains(e.x, e.y)) {
            int line = e.y - box.y - 1;
            if (line >= 0 && line < static_cast<int>(entries->size())) Choose((*entries)[static_cast<std::size_t>(line)]);
            return true;
        }
    }
    std::vector<CellRect> items = BarItems(*w, *f);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i].Contains(e.x, e.y)) continue;
        // A press on the item whose pulldown is already open closes it again.
        if (m.mode == MenuMode::Pulldown && m.bar == static_cast<int>(i)) {
            CloseMenu();
        } else {
            OpenBarItem(frame, static_cast<int>(i));
        }
        return true;
    }
    // A press outside both the list and the bar closes the menu and is not passed on.
    CloseMenu();
    return true;
}

}  // namespace platform::pm
