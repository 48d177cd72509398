// Frame windows: title bar with the system-menu, minimise and maximise
// symbols, the action bar's row, the size border, placement, and the
// window-list stand-in.  The menus themselves are in menu.cpp.
//
// A frame on the screen (FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER
// | FCF_MINBUTTON | FCF_MAXBUTTON):
//
//    ■            OS2 INI File Management             ▼ ▲     title row
//   │ File                                              │    action bar
//   │                                                   │    client
//   └───────────────────────────────────────────────────┘
#include <algorithm>
#include <cstring>

#include "platform/cp850.h"
#include "platform/pm.h"
#include "platform/pm/system.h"

namespace platform::pm {

namespace {

// Places, draws and operates frame windows. FrameData holds what is wanted (state, flags, position
// counted from the bottom, menu); Placement turns it into the window's rectangle and PartsOf
// splits that into title, action bar, border and client. LayoutFrame applies both and reports
// changed sizes. Painting and mouse handling both ask PartsOf, so a click lands on what was drawn;
// the title's size symbols post WM_SYSCOMMAND to FrameProc, which changes the state and lays the
// frame out again.
CellRect Placement(const Window& w, const FrameData& f) {
    int W = ScreenWidth(), H = ScreenHeight();
    switch (f.state) {
    case FrameState::Maximized:
        return CellRect{0, 0, W, H};
    case FrameState::Minimized: {
        // Room for the text plus 8 cells, at least 16 and at most the screen: 20 characters give
        // 28 columns, 4 give 16.
        int width = std::min(W, std::max(16, static_cast<int>(w.text.size()) + 8));
        return CellRect{0, H - 1, width, 1};
    }
    case FrameState::Normal:
        break;
    }
    if (f.shellPosition) {
        // The margins are those of the whole screen, status line or not: the
        // bottom margin is a row at least, so the status line stays free.
        const int screenH = Sys().grid.Height();
        // On an 80 by 25 screen the margins are 4 and 2. With a status line H is 24, so the height
        // is min(22, 21) = 21 and the frame is 72 by 21 at column 4, row 2.
        int mx = std::max(1, W / 20), my = std::max(1, screenH / 12);
        return CellRect{mx, my, std::max(1, W - 2 * mx), std::max(1, std::min(H - my, screenH - 2 * my))};
    }
    // f.y is the distance of the lower edge from the desktop's bottom: with H 24, y 2 and height
    // 10, the top row is 12.
    return CellRect{f.x, H - f.y - f.h, std::max(1, f.w), std::max(1, f.h)};
}

}  // namespace

// Only calculates. Parts the frame lacks are left at their defaults, which users of the result
// tell by testing for a value of at least 0.
FrameParts PartsOf(const Window& w, const FrameData& f) {
    FrameParts p;
    p.outer = w.rect;
    const CellRect& r = w.rect;
    bool minimized = f.state == FrameState::Minimized;
    int row = r.y;
    // A minimised frame is nothing but its title row, so it gets one even without FCF_TITLEBAR.
    if (f.flags & FCF_TITLEBAR || minimized) p.titleRow = row++;
    if (f.flags & FCF_MENU && !f.menu.empty() && !minimized) p.menuRow = row++;
    p.border = (f.flags & FCF_SIZEBORDER) && !minimized ? 1 : 0;
    if (p.titleRow >= 0) {
        if (f.flags & FCF_SYSMENU) p.sysX = r.x + 1;
        if (minimized) {
            // Present whatever the flags say, because this is where a minimised frame is restored.
            p.maxX = r.x + r.w - 2;
        } else {
            if (f.flags & FCF_MAXBUTTON) p.maxX = r.x + r.w - 2;
            // Sits two cells left of the maximise symbol, or in its place when there is none: in a
            // frame 80 wide at column 0 that is 76 or 78. The line above must therefore run first.
            if (f.flags & FCF_MINBUTTON) p.minX = r.x + r.w - (p.maxX >= 0 ? 4 : 2);
        }
    }
    if (minimized) {
        p.client = CellRect{r.x, r.y + 1, 0, 0};
    } else {
        int top = row - r.y;
        // The border takes a column at each side and a row at the bottom; the title and menu rows
        // stand in for its top. A frame of 72 by 21 with both rows leaves a client of 70 by 18.
        p.client = CellRect{r.x + p.border, row, std::max(0, r.w - 2 * p.border),
                            std::max(0, r.h - top - p.border)};
    }
    return p;
}

// The frame class's procedure, registered with the other built-in classes
// (controls_register.cpp).
MRESULT FrameProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    FrameData* f = FrameOf(hwnd);
    if (!f) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    switch (msg) {
    case WM_SYSCOMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case SC_CLOSE:
            // The client decides about closing; without one the frame gets the message, and its
            // default handling posts WM_QUIT.
            WinPostMsg(f->client ? f->client : hwnd, WM_CLOSE, 0, 0);
            return 0;
        case SC_MINIMIZE:
            // Without the button's flag the state stays as it is; restoring has no such condition.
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


void LayoutFrame(HWND frame) {
    Window* w = Find(frame);
    FrameData* f = FrameOf(frame);
    if (!w || !f) return;
    CellRect before = w->rect;
    w->rect = Placement(*w, *f);
    FrameParts p = PartsOf(*w, *f);
    // WM_SIZE goes out only when the size changed, not for a mere move.
    if (before.w != w->rect.w || before.h != w->rect.h) {
        WinSendMsg(frame, WM_SIZE, MPFROM2SHORT(before.w, before.h), MPFROM2SHORT(w->rect.w, w->rect.h));
        // The procedure that handled WM_SIZE may have destroyed the frame.
        w = Find(frame);
        f = FrameOf(frame);
        if (!w || !f) return;
    }
    Window* client = Find(f->client);
    if (!client) return;
    CellRect old = client->rect;
    // Stored before the message, so the client's procedure already finds its new size.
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
    // Drawn first; the title and the menu row then paint over its upper part.
    if (p.border) DrawBox(grid, r, Attr::Border, false);
    if (p.titleRow >= 0) {
        // While any dialog is open no frame shows an active title.
        bool active = frame == s.activeFrame && s.modals.empty();
        Attr attr = active ? Attr::TitleActive : Attr::TitleInactive;
        FillCells(grid, CellRect{r.x, p.titleRow, r.w, 1}, attr);
        // Keeps four cells free at each end of the centred title, enough for the symbols at offset
        // 1 and at 4 and 2 from the right edge.
        int room = r.w - 8;
        std::string title = w->text.substr(0, static_cast<std::size_t>(std::max(0, room)));
        PutText(grid, r.x + (r.w - static_cast<int>(title.size())) / 2, p.titleRow, title, attr);
        auto symbol = [&](int x, BYTE ch) {
            // A negative column marks a symbol the frame does not have.
            if (x >= 0 && grid.Contains(x, p.titleRow)) grid.At(x, p.titleRow) = Cell{ch, Attr::FrameButton};
        };
        symbol(p.sysX, glyph::kSystemMenu);
        symbol(p.minX, glyph::kMinimize);
        // A minimised frame shows the restore symbol as well as a maximised one.
        bool restore = f->state != FrameState::Normal;
        symbol(p.maxX, restore ? glyph::kRestore : glyph::kMaximize);
    }
    if (p.menuRow >= 0) {
        FillCells(grid, CellRect{r.x + p.border, p.menuRow, r.w - 2 * p.border, 1}, Attr::MenuBar);
        std::vector<CellRect> items = BarItems(*w, *f);
        for (std::size_t i = 0; i < items.size(); ++i) {
            // An entry is highlighted only while this frame's own menu is open, and not when that
            // is the system menu.
            bool selected = s.menu.frame == frame && s.menu.mode != MenuMode::None &&
                            s.menu.mode != MenuMode::System && s.menu.bar == static_cast<int>(i);
            Attr attr = selected ? Attr::MenuSelected : Attr::MenuBar;
            Attr mn = selected ? Attr::MenuSelectedMnemonic : Attr::MenuMnemonic;
            // Cells left before the right border; an entry is cut there, and the first one that
            // starts beyond it ends the loop.
            const int maxWidth = r.x + r.w - p.border - items[i].x;
            if (maxWidth <= 0) break;
            FillCells(grid, CellRect{items[i].x, p.menuRow, std::min(items[i].w, maxWidth), 1}, attr);
            PaintMenuLabel(grid, items[i].x + 1, p.menuRow, f->menu[i].text, attr, mn);
        }
    }
}

// True means the frame has used the event; false means it fell in the client area and is left to
// the caller.
bool FrameMouse(HWND frame, const InputEvent& e) {
    Window* w = Find(frame);
    FrameData* f = FrameOf(frame);
    if (!w || !f) return false;
    FrameParts p = PartsOf(*w, *f);
    if (e.y == p.titleRow) {
        // Movement and releases on the title are used up without effect.
        if (e.mouse != MouseKind::Press && e.mouse != MouseKind::DoubleClick) return true;
        if (e.x == p.sysX) {
            OpenSystemMenu(frame);
        } else if (e.x == p.minX) {
            WinPostMsg(frame, WM_SYSCOMMAND, MPFROMSHORT(SC_MINIMIZE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
        } else if (e.x == p.maxX || (e.mouse == MouseKind::DoubleClick && (f->flags & FCF_MAXBUTTON))) {
            // The maximise symbol, or a double click on the title: maximise or restore.
            USHORT cmd = f->state == FrameState::Normal ? SC_MAXIMIZE : SC_RESTORE;
            // Posted, so the state changes in FrameProc after this event has been handled.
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
    // What remains outside the client, such as the border, belongs to the frame and does nothing.
    return !p.client.Contains(e.x, e.y);
}

}  // namespace platform::pm

using namespace platform::pm;

HWND WinCreateStdWindow(HWND, ULONG frameStyle, ULONG* createFlags, const char* clientClass, const char* title,
                        ULONG clientStyle, HMODULE, USHORT resourceId, HWND* client) {
    System& s = Sys();
    // Cleared first, so every early return leaves the caller with 0 rather than an old handle.
    if (client) *client = 0;
    if (!s.initialised) return 0;
    ULONG flags = createFlags ? *createFlags : 0;
    bool hasClient = clientClass && *clientClass;
    // The class and the menu are checked before any window exists, so these failures leave nothing
    // to undo.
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
            // Level 0 starts a bar entry, and any deeper item joins the latest one, whatever its
            // level. A deeper item that comes before all bar entries becomes one itself.
            if (item.level == 0 || data->menu.empty()) {
                data->menu.push_back(MenuEntry{item.id, item.text ? item.text : "", {}});
            } else {
                data->menu.back().items.push_back(MenuEntry{item.id, item.text ? item.text : "", {}});
            }
        }
    }
    // LayoutFrame does nothing without this data, so it is attached first.
    w->data = std::move(data);
    LayoutFrame(frame);
    if (hasClient) {
        // The frame is already laid out, so the client is created at its proper size.
        FrameParts p = PartsOf(*Find(frame), *FrameOf(frame));
        HWND c = CreateWindowRecord(frame, clientClass, clientStyle | WS_VISIBLE, FID_CLIENT, "", frame, p.client);
        // Set before WM_CREATE goes out, so the frame already knows its client while that message
        // is handled.
        FrameOf(frame)->client = c;
        if (client) *client = c;
        // Any nonzero answer refuses the creation; destroying the frame takes the client with it.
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
            // The first explicit move or resize freezes the shell's placement into numbers, so a
            // move alone keeps the size and a resize alone keeps the place. A top row of 2 and a
            // height of 21 on a desktop of 24 rows give y = 1.
            f->x = w->rect.x;
            f->y = ScreenHeight() - w->rect.y - w->rect.h;
            f->w = w->rect.w;
            f->h = w->rect.h;
            f->shellPosition = false;
        }
        // These are the values for the normal state; while the frame is maximised or minimised
        // Placement does not read them.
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
    // Only top-level windows are in the z-order. Anything other than HWND_BOTTOM puts the window
    // on top; it is not placed behind a particular window.
    if ((flags & SWP_ZORDER) && !Find(w->parent)) {
        std::erase(s.zorder, hwnd);
        if (behind == HWND_BOTTOM) {
            s.zorder.insert(s.zorder.begin(), hwnd);
        } else {
            s.zorder.push_back(hwnd);
        }
    }
    if (f) {
        // The first frame to become visible is made active even without SWP_ACTIVATE.
        if ((flags & SWP_ACTIVATE) || (!s.activeFrame && (w->style & WS_VISIBLE))) {
            s.activeFrame = hwnd;
            // An open dialog keeps the focus, and a focus already inside the frame is not
            // disturbed.
            if (s.modals.empty() && !IsInside(s.focus, hwnd)) SetFocusTo(f->client ? f->client : hwnd);
        }
        // Comes after the changes above, so it works from the final position and size.
        LayoutFrame(hwnd);
    }
    MarkDirty();
    return TRUE;
}

HSWITCH WinAddSwitchEntry(const SWCNTRL* entry) {
    System& s = Sys();
    if (!entry || !s.initialised) return 0;
    // Bounded by the field's size, so a title that fills it without a terminator is not read past
    // its end.
    std::size_t n = strnlen(entry->szSwtitle, MAXNAMEL + 1);
    // No list is kept: the entry's title is handed to the backend as UTF-8, and a later entry sets
    // it anew.
    if (s.backend) s.backend->SetTitle(platform::Cp850ToUtf8(std::string_view(entry->szSwtitle, n)));
    return s.nextSwitch++;
}
