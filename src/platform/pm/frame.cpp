// Frame windows: title bar with the system-menu, minimise and maximise
// symbols, the action bar with its pulldowns, the size border, placement,
// and the window-list stand-in.
//
// A frame on the screen (FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER
// | FCF_MINBUTTON | FCF_MAXBUTTON):
//
//    ■            OS2 INI File Management             ▼ ▲     title row
//   │ File                                              │    action bar
//   │                                                   │    client
//   └───────────────────────────────────────────────────┘
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/cp850.h"
#include "platform/pm.h"
#include "platform/pm/system.h"

namespace platform::pm {

namespace {

struct FrameParts {
    CellRect outer;
    int titleRow = -1;    // screen rows, -1 when absent
    int menuRow = -1;
    int border = 0;       // 1 with a size border
    int sysX = -1;        // screen columns of the title-bar symbols, -1 when absent
    int minX = -1;
    int maxX = -1;
    CellRect client;
};

CellRect Placement(const Window& w, const FrameData& f) {
    int W = ScreenWidth(), H = ScreenHeight();
    switch (f.state) {
    case FrameState::Maximized:
        return CellRect{0, 0, W, H};
    case FrameState::Minimized: {
        int width = std::min(W, std::max(16, static_cast<int>(w.text.size()) + 8));
        return CellRect{0, H - 1, width, 1};
    }
    case FrameState::Normal:
        break;
    }
    if (f.shellPosition) {
        int mx = std::max(1, W / 20), my = std::max(1, H / 12);
        return CellRect{mx, my, std::max(1, W - 2 * mx), std::max(1, H - 2 * my)};
    }
    return CellRect{f.x, H - f.y - f.h, std::max(1, f.w), std::max(1, f.h)};
}

FrameParts PartsOf(const Window& w, const FrameData& f) {
    FrameParts p;
    p.outer = w.rect;
    const CellRect& r = w.rect;
    bool minimized = f.state == FrameState::Minimized;
    int row = r.y;
    if (f.flags & FCF_TITLEBAR || minimized) p.titleRow = row++;
    if (f.flags & FCF_MENU && !f.menu.empty() && !minimized) p.menuRow = row++;
    p.border = (f.flags & FCF_SIZEBORDER) && !minimized ? 1 : 0;
    if (p.titleRow >= 0) {
        if (f.flags & FCF_SYSMENU) p.sysX = r.x + 1;
        if (minimized) {
            p.maxX = r.x + r.w - 2;
        } else {
            if (f.flags & FCF_MAXBUTTON) p.maxX = r.x + r.w - 2;
            if (f.flags & FCF_MINBUTTON) p.minX = r.x + r.w - (p.maxX >= 0 ? 4 : 2);
        }
    }
    if (minimized) {
        p.client = CellRect{r.x, r.y + 1, 0, 0};
    } else {
        int top = row - r.y;
        p.client = CellRect{r.x + p.border, row, std::max(0, r.w - 2 * p.border),
                            std::max(0, r.h - top - p.border)};
    }
    return p;
}

// Action-bar items on the screen.
std::vector<CellRect> BarItems(const Window& w, const FrameData& f) {
    std::vector<CellRect> items;
    FrameParts p = PartsOf(w, f);
    if (p.menuRow < 0) return items;
    int x = w.rect.x + p.border;
    for (const MenuEntry& e : f.menu) {
        int width = static_cast<int>(MenuLabel(e.text, nullptr).size()) + 2;
        items.push_back(CellRect{x, p.menuRow, width, 1});
        x += width;
    }
    return items;
}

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

CellRect OpenBox() {
    MenuState& m = Sys().menu;
    const std::vector<MenuEntry>* entries = OpenEntries();
    Window* w = Find(m.frame);
    if (!entries || !w) return CellRect{};
    int width = 0;
    for (const MenuEntry& e : *entries) width = std::max(width, static_cast<int>(MenuLabel(e.text, nullptr).size()));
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
    x = std::max(0, std::min(x, ScreenWidth() - width));
    y = std::max(0, std::min(y, ScreenHeight() - height));
    return CellRect{x, y, width, height};
}

void PostCommand(HWND frame, USHORT id) {
    FrameData* f = FrameOf(frame);
    if (!f) return;
    HWND target = f->client ? f->client : frame;
    WinPostMsg(target, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
}

void Choose(const MenuEntry& entry) {
    MenuState m = Sys().menu;
    CloseMenu();
    if (m.mode == MenuMode::System) {
        WinPostMsg(m.frame, WM_SYSCOMMAND, MPFROMSHORT(entry.id), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    } else {
        PostCommand(m.frame, entry.id);
    }
}

// Opens the pulldown of action-bar item index, or gives its command when it has none.
void OpenBarItem(HWND frame, int index) {
    FrameData* f = FrameOf(frame);
    if (!f || index < 0 || index >= static_cast<int>(f->menu.size())) return;
    const MenuEntry& e = f->menu[static_cast<std::size_t>(index)];
    MenuState& m = Sys().menu;
    m.frame = frame;
    m.bar = index;
    m.item = 0;
    if (e.items.empty()) {
        USHORT id = e.id;
        CloseMenu();
        PostCommand(frame, id);
        return;
    }
    m.mode = MenuMode::Pulldown;
    MarkDirty();
}

int FindMnemonic(const std::vector<MenuEntry>& entries, BYTE ch) {
    BYTE upper = static_cast<BYTE>(std::toupper(ch));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (MenuMnemonic(entries[i].text) == upper) return static_cast<int>(i);
    }
    return -1;
}

void PaintLabel(Grid& grid, int x, int y, const std::string& text, Attr attr, Attr mnemonicAttr) {
    int at = -1;
    std::string label = MenuLabel(text, &at);
    PutText(grid, x, y, label, attr);
    if (at >= 0 && grid.Contains(x + at, y)) grid.At(x + at, y).attr = mnemonicAttr;
}

MRESULT FrameProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    FrameData* f = FrameOf(hwnd);
    if (!f) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE:
            WinPostMsg(f->client ? f->client : hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            if (f->flags & FCF_MINBUTTON) f->state = FrameState::Minimized;
            break;
        case SC_MAXIMIZE:
            if (f->flags & FCF_MAXBUTTON) f->state = FrameState::Maximized;
            break;
        case SC_RESTORE:
            f->state = FrameState::Normal;
            break;
        default:
            return 0;
        }
        LayoutFrame(hwnd);
        MarkDirty();
        return 0;
    case WM_CLOSE:
        if (f->client) {
            WinPostMsg(f->client, WM_CLOSE, 0, 0);
            return 0;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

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

BYTE MenuMnemonic(const std::string& text) {
    std::size_t at = text.find('~');
    if (at == std::string::npos || at + 1 >= text.size()) return 0;
    return static_cast<BYTE>(std::toupper(static_cast<unsigned char>(text[at + 1])));
}

void RegisterFrameClass() { Sys().classes[WC_FRAME] = ClassInfo{FrameProc, 0}; }

void LayoutFrame(HWND frame) {
    Window* w = Find(frame);
    FrameData* f = FrameOf(frame);
    if (!w || !f) return;
    CellRect before = w->rect;
    w->rect = Placement(*w, *f);
    FrameParts p = PartsOf(*w, *f);
    if (before.w != w->rect.w || before.h != w->rect.h) {
        WinSendMsg(frame, WM_SIZE, MPFROM2SHORT(before.w, before.h), MPFROM2SHORT(w->rect.w, w->rect.h));
        w = Find(frame);
        f = FrameOf(frame);
        if (!w || !f) return;
    }
    Window* client = Find(f->client);
    if (!client) return;
    CellRect old = client->rect;
    client->rect = p.client;
    if (old.w != p.client.w || old.h != p.client.h) {
        WinSendMsg(f->client, WM_SIZE, MPFROM2SHORT(old.w, old.h), MPFROM2SHORT(p.client.w, p.client.h));
    }
    MarkDirty();
}

void PaintFrame(HWND frame, Grid& grid) {
    Window* w = Find(frame);
    FrameData* f = FrameOf(frame);
    if (!w || !f) return;
    System& s = Sys();
    FrameParts p = PartsOf(*w, *f);
    const CellRect& r = w->rect;
    FillCells(grid, r, Attr::Window);
    if (p.border) DrawBox(grid, r, Attr::Border, false);
    if (p.titleRow >= 0) {
        bool active = frame == s.activeFrame && s.modals.empty();
        Attr attr = active ? Attr::TitleActive : Attr::TitleInactive;
        FillCells(grid, CellRect{r.x, p.titleRow, r.w, 1}, attr);
        int room = r.w - 8;
        std::string title = w->text.substr(0, static_cast<std::size_t>(std::max(0, room)));
        PutText(grid, r.x + (r.w - static_cast<int>(title.size())) / 2, p.titleRow, title, attr);
        auto symbol = [&](int x, BYTE ch) {
            if (x >= 0 && grid.Contains(x, p.titleRow)) grid.At(x, p.titleRow) = Cell{ch, Attr::FrameButton};
        };
        symbol(p.sysX, glyph::kSystemMenu);
        symbol(p.minX, glyph::kMinimize);
        bool restore = f->state != FrameState::Normal;
        symbol(p.maxX, restore ? glyph::kRestore : glyph::kMaximize);
    }
    if (p.menuRow >= 0) {
        FillCells(grid, CellRect{r.x + p.border, p.menuRow, r.w - 2 * p.border, 1}, Attr::MenuBar);
        std::vector<CellRect> items = BarItems(*w, *f);
        for (std::size_t i = 0; i < items.size(); ++i) {
            bool selected = s.menu.frame == frame && s.menu.mode != MenuMode::None &&
                            s.menu.mode != MenuMode::System && s.menu.bar == static_cast<int>(i);
            Attr attr = selected ? Attr::MenuSelected : Attr::MenuBar;
            Attr mn = selected ? Attr::MenuSelectedMnemonic : Attr::MenuMnemonic;
            const int maxWidth = r.x + r.w - p.border - items[i].x;
            if (maxWidth <= 0) break;
            FillCells(grid, CellRect{items[i].x, p.menuRow, std::min(items[i].w, maxWidth), 1}, attr);
            PaintLabel(grid, items[i].x + 1, p.menuRow, f->menu[i].text, attr, mn);
        }
    }
}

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
        FillCells(grid, CellRect{box.x + 1, y, box.w - 2, 1}, attr);
        PaintLabel(grid, box.x + 2, y, (*entries)[i].text, attr,
                   sel ? Attr::MenuSelectedMnemonic : Attr::MenuMnemonic);
    }
}

void CloseMenu() {
    Sys().menu = MenuState{};
    MarkDirty();
}

void OpenActionBar(HWND frame) {
    Window* w = Find(frame);
    FrameData* f = FrameOf(frame);
    if (!w || !f || PartsOf(*w, *f).menuRow < 0) return;
    Sys().menu = MenuState{MenuMode::Bar, frame, 0, 0};
    MarkDirty();
}

void OpenSystemMenu(HWND frame) {
    FrameData* f = FrameOf(frame);
    if (!f || !(f->flags & FCF_SYSMENU)) return;
    Sys().menu = MenuState{MenuMode::System, frame, 0, 0};
    MarkDirty();
}

bool OpenMenuByMnemonic(HWND frame, BYTE ch) {
    Window* w = Find(frame);
    FrameData* f = FrameOf(frame);
    if (!w || !f || PartsOf(*w, *f).menuRow < 0) return false;
    int index = FindMnemonic(f->menu, ch);
    if (index < 0) return false;
    OpenBarItem(frame, index);
    return true;
}

bool MenuKey(const InputEvent& e) {
    MenuState& m = Sys().menu;
    if (m.mode == MenuMode::None) return false;
    FrameData* f = FrameOf(m.frame);
    if (!f) {
        CloseMenu();
        return false;
    }
    using platform::VKey;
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
    int barCount = static_cast<int>(f->menu.size());
    MarkDirty();
    if (m.mode == MenuMode::Bar) {
        if (isKey && barCount > 0) {
            switch (e.key) {
            case VKey::Left: m.bar = (m.bar + barCount - 1) % barCount; break;
            case VKey::Right: m.bar = (m.bar + 1) % barCount; break;
            case VKey::Enter:
            case VKey::Down: OpenBarItem(m.frame, m.bar); break;
            case VKey::Esc: CloseMenu(); break;
            default: break;
            }
        } else if (isChar) {
            int index = FindMnemonic(f->menu, e.ch);
            if (index >= 0) OpenBarItem(m.frame, index);
        }
        return true;
    }
    const std::vector<MenuEntry>* entries = OpenEntries();
    if (!entries || entries->empty()) {
        CloseMenu();
        return true;
    }
    int count = static_cast<int>(entries->size());
    if (isKey) {
        switch (e.key) {
        case VKey::Up: m.item = (m.item + count - 1) % count; break;
        case VKey::Down: m.item = (m.item + 1) % count; break;
        case VKey::Home: m.item = 0; break;
        case VKey::End: m.item = count - 1; break;
        case VKey::Enter: Choose((*entries)[static_cast<std::size_t>(m.item)]); break;
        case VKey::Esc:
            if (m.mode == MenuMode::Pulldown) {
                m.mode = MenuMode::Bar;
            } else {
                CloseMenu();
            }
            break;
        case VKey::Left:
        case VKey::Right:
            if (m.mode == MenuMode::Pulldown && barCount > 0) {
                int next = (m.bar + (e.key == VKey::Left ? barCount - 1 : 1)) % barCount;
                if (f->menu[static_cast<std::size_t>(next)].items.empty()) {
                    m.mode = MenuMode::Bar;
                    m.bar = next;
                } else {
                    OpenBarItem(m.frame, next);
                }
            }
            break;
        default: break;
        }
    } else if (isChar) {
        if (e.alt && m.mode == MenuMode::Pulldown) {
            int index = FindMnemonic(f->menu, e.ch);
            if (index >= 0) OpenBarItem(m.frame, index);
            return true;
        }
        int index = FindMnemonic(*entries, e.ch);
        if (index >= 0) Choose((*entries)[static_cast<std::size_t>(index)]);
    }
    return true;
}

bool MenuMouse(const InputEvent& e) {
    MenuState& m = Sys().menu;
    if (m.mode == MenuMode::None) return false;
    if (e.mouse != MouseKind::Press && e.mouse != MouseKind::DoubleClick) return true;
    HWND frame = m.frame;
    Window* w = Find(frame);
    FrameData* f = FrameOf(frame);
    if (!w || !f) {
        CloseMenu();
        return true;
    }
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
        if (m.mode == MenuMode::Pulldown && m.bar == static_cast<int>(i)) {
            CloseMenu();
        } else {
            OpenBarItem(frame, static_cast<int>(i));
        }
        return true;
    }
    CloseMenu();
    return true;
}

bool FrameMouse(HWND frame, const InputEvent& e) {
    Window* w = Find(frame);
    FrameData* f = FrameOf(frame);
    if (!w || !f) return false;
    FrameParts p = PartsOf(*w, *f);
    if (e.y == p.titleRow) {
        if (e.mouse != MouseKind::Press && e.mouse != MouseKind::DoubleClick) return true;
        if (e.x == p.sysX) {
            OpenSystemMenu(frame);
        } else if (e.x == p.minX) {
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        } else if (e.x == p.maxX || (e.mouse == MouseKind::DoubleClick && (f->flags & FCF_MAXBUTTON))) {
            // The maximise symbol, or a double click on the title: maximise or restore.
            USHORT cmd = f->state == FrameState::Normal ? SC_MAXIMIZE : SC_RESTORE;
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        }
        return true;
    }
    if (e.y == p.menuRow) {
        if (e.mouse != MouseKind::Press && e.mouse != MouseKind::DoubleClick) return true;
        std::vector<CellRect> items = BarItems(*w, *f);
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].Contains(e.x, e.y)) OpenBarItem(frame, static_cast<int>(i));
        }
        return true;
    }
    return !p.client.Contains(e.x, e.y);
}

}  // namespace platform::pm

using namespace platform::pm;

HWND WinCreateStdWindow(HWND, ULONG frameStyle, ULONG* createFlags, const char* clientClass, const char* title,
                        ULONG clientStyle, HMODULE, USHORT resourceId, HWND* client) {
    System& s = Sys();
    if (client) *client = 0;
    if (!s.initialised) return 0;
    ULONG flags = createFlags ? *createFlags : 0;
    bool hasClient = clientClass && *clientClass;
    if (hasClient && !s.classes.count(clientClass)) return 0;
    const MenuTemplate* menu = nullptr;
    if (flags & FCF_MENU) {
        menu = FindMenuTemplate(resourceId);
        if (!menu) return 0;
    }
    HWND frame = CreateWindowRecord(HWND_DESKTOP, WC_FRAME, frameStyle, 0, title ? title : "", 0, CellRect{});
    Window* w = Find(frame);
    auto data = std::make_unique<FrameData>();
    data->flags = flags;
    if (menu) {
        for (std::size_t i = 0; i < menu->itemCount; ++i) {
            const MenuItemTemplate& item = menu->items[i];
            if (item.level == 0 || data->menu.empty()) {
                data->menu.push_back(MenuEntry{item.id, item.text ? item.text : "", {}});
            } else {
                data->menu.back().items.push_back(MenuEntry{item.id, item.text ? item.text : "", {}});
            }
        }
    }
    w->data = std::move(data);
    LayoutFrame(frame);
    if (hasClient) {
        FrameParts p = PartsOf(*Find(frame), *FrameOf(frame));
        HWND c = CreateWindowRecord(frame, clientClass, clientStyle | WS_VISIBLE, FID_CLIENT, "", frame, p.client);
        FrameOf(frame)->client = c;
        if (client) *client = c;
        if (WinSendMsg(c, WM_CREATE, 0, 0) != 0) {
            WinDestroyWindow(frame);
            if (client) *client = 0;
            return 0;
        }
    }
    return frame;
}

BOOL WinSetWindowPos(HWND hwnd, HWND behind, SHORT x, SHORT y, SHORT cx, SHORT cy, USHORT flags) {
    System& s = Sys();
    Window* w = Find(hwnd);
    if (!w) return FALSE;
    FrameData* f = FrameOf(hwnd);
    if (f && (flags & (SWP_MOVE | SWP_SIZE))) {
        if (f->shellPosition) {
            f->x = w->rect.x;
            f->y = ScreenHeight() - w->rect.y - w->rect.h;
            f->w = w->rect.w;
            f->h = w->rect.h;
            f->shellPosition = false;
        }
        if (flags & SWP_MOVE) {
            f->x = x;
            f->y = y;
        }
        if (flags & SWP_SIZE) {
            f->w = cx;
            f->h = cy;
        }
    }
    if (flags & SWP_SHOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDE) w->style &= ~WS_VISIBLE;
    if ((flags & SWP_ZORDER) && !Find(w->parent)) {
        std::erase(s.zorder, hwnd);
        if (behind == HWND_BOTTOM) {
            s.zorder.insert(s.zorder.begin(), hwnd);
        } else {
            s.zorder.push_back(hwnd);
        }
    }
    if (f) {
        if ((flags & SWP_ACTIVATE) || (!s.activeFrame && (w->style & WS_VISIBLE))) {
            s.activeFrame = hwnd;
            if (s.modals.empty() && !IsInside(s.focus, hwnd)) SetFocusTo(f->client ? f->client : hwnd);
        }
        LayoutFrame(hwnd);
    }
    MarkDirty();
    return TRUE;
}

HSWITCH WinAddSwitchEntry(const SWCNTRL* entry) {
    System& s = Sys();
    if (!entry || !s.initialised) return 0;
    std::size_t n = strnlen(entry->szSwtitle, MAXNAMEL + 1);
    if (s.backend) s.backend->SetTitle(platform::Cp850ToUtf8(std::string_view(entry->szSwtitle, n)));
    return s.nextSwitch++;
}
