// Modal dialogs from templates and the default dialog procedure.  Message
// boxes and the string table are in msgbox.cpp.
#include <algorithm>

#include "platform/pm.h"
#include "platform/pm/dialog_layout.h"
#include "platform/pm/system.h"

namespace platform::pm {

// Runs modal dialogs built from templates and converts their units to cells. WinDlgBox creates the
// hidden dialog and its controls, then RunModal initialises and shows it and runs a message loop
// of its own until WinDismissDlg marks its record or the window is gone. Keys the controls leave
// unused climb to the dialog, where WinDefDlgProc moves the focus or posts WM_COMMAND, and a
// command that reaches it dismisses the dialog. Controls are created in template order, which
// LayoutDialog relies on to pair them with their items.
CellRect DialogInsideRect(const DlgTemplate& dlg, int screenHeight) {
    int left = ColumnEdge(dlg.x), right = ColumnEdge(dlg.x + dlg.cx);
    int bottom = RowEdge(dlg.y), top = RowEdge(dlg.y + dlg.cy);
    // Template rows count up from the bottom, cells down from the top. With 25 rows, y 16 and cy
    // 80, the edges are 2 and 12, so the inside starts at row 13, is 10 high and leaves two rows
    // below it.
    return CellRect{left, screenHeight - top, right - left, top - bottom};
}

CellRect DialogOuterRect(const DlgTemplate& dlg, int screenHeight) {
    CellRect r = DialogInsideRect(dlg, screenHeight);
    // One cell of border on every side: an inside of 40 by 10 gives 42 by 12.
    return CellRect{r.x - 1, r.y - 1, r.w + 2, r.h + 2};
}

// The shadow that PaintDialog draws: a column right of the dialog and a row below it.
constexpr int kShadowCells = 1;

CellRect DialogItemRect(const DlgTemplate& dlg, const DlgItemTemplate& item, int screenHeight) {
    int x = dlg.x + item.x, y = dlg.y + item.y;
    // Both edges are converted from absolute units, not the width by itself. With dlg.x 10, item.x
    // 5 and cx 30 the edges are 4 and 11, so 7 columns, where 30 units alone would round to 8.
    int left = ColumnEdge(x), right = ColumnEdge(x + item.cx);
    int bottom = RowEdge(y), top = RowEdge(y + item.cy);
    // An item too thin to reach the next edge still gets one cell: at y 0 with cy 3 both edges are
    // 0, and top becomes 1.
    if (top == bottom) ++top;
    if (right == left) ++right;
    return CellRect{left, screenHeight - top, right - left, top - bottom};
}

namespace {

constexpr USHORT DID_ERROR = 0xFFFF;

bool IsTabStop(HWND hwnd) {
    Window* w = Find(hwnd);
    return w && (w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

// The first tab stop of the dialog, or its first enabled control.
HWND FirstFocus(HWND dlg) {
    Window* d = Find(dlg);
    if (!d) return 0;
    for (HWND child : d->children) {
        if (IsTabStop(child)) return child;
    }
    // With no tab stop the dialog itself takes the focus, so keys still reach its procedure.
    return dlg;
}

void MoveTab(HWND dlg, bool backwards) {
    Window* d = Find(dlg);
    if (!d) return;
    std::vector<HWND> stops;
    for (HWND child : d->children) {
        if (IsTabStop(child)) stops.push_back(child);
    }
    if (stops.empty()) return;
    HWND focus = Sys().focus;
    // The focus may be in a window within a tab stop, so containment is tested rather than
    // equality.
    auto it = std::find_if(stops.begin(), stops.end(), [&](HWND h) { return IsInside(focus, h); });
    std::size_t n = stops.size();
    std::size_t next;
    if (it == stops.end()) {
        next = backwards ? n - 1 : 0;
    } else {
        std::size_t at = static_cast<std::size_t>(it - stops.begin());
        // Adding n - 1 instead of subtracting 1 keeps the unsigned index from wrapping below zero:
        // of 4 stops, back from 0 gives (0 + 4 - 1) % 4 = 3.
        next = backwards ? (at + n - 1) % n : (at + 1) % n;
    }
    SetFocusTo(stops[next]);
}

// A default button that is hidden or disabled is passed over; 0 leaves Enter unhandled.
HWND DefaultButton(HWND dlg) {
    Window* d = Find(dlg);
    if (!d) return 0;
    for (HWND child : d->children) {
        Window* c = Find(child);
        if (c->className == WC_BUTTON && (c->style & BS_DEFAULT) && !(c->style & WS_DISABLED) &&
            (c->style & WS_VISIBLE)) {
            return child;
        }
    }
    return 0;
}

}  // namespace

void LayoutDialog(HWND dlg) {
    Window* w = Find(dlg);
    DialogData* d = DialogOf(dlg);
    if (!w || !d) return;
    // No template means a message box, which is sized from its own data.
    if (!d->tmpl) {
        w->rect = MessageBoxRect(*w, *d);
        MarkDirty();
        return;
    }
    int H = ScreenHeight();
    w->rect = DialogOuterRect(*d->tmpl, H);
    // Child i belongs to template item i; the two bounds keep either list from being overrun.
    for (std::size_t i = 0; i < w->children.size() && i < d->tmpl->itemCount; ++i) {
        Window* c = Find(w->children[i]);
        CellRect old = c->rect;
        c->rect = DialogItemRect(*d->tmpl, d->tmpl->items[i], H);
        // A control that only moved is not told; WM_SIZE carries the old size and then the new.
        if (old.w != c->rect.w || old.h != c->rect.h) {
            WinSendMsg(c->hwnd, WM_SIZE, MPFROM2SHORT(old.w, old.h), MPFROM2SHORT(c->rect.w, c->rect.h));
        }
    }
    MarkDirty();
}

void PaintDialog(HWND dlg, Grid& grid) {
    Window* w = Find(dlg);
    DialogData* d = DialogOf(dlg);
    if (!w || !d) return;
    if (!d->tmpl) {
        PaintMessageBox(dlg, grid);
        return;
    }
    const CellRect& r = w->rect;
    // A shadow to the right and below.
    for (int y = r.y + 1; y <= r.y + r.h; ++y) {
        for (int x = r.x + 1; x <= r.x + r.w; ++x) {
            // Only the attribute changes, so the characters underneath stay visible in the shadow.
            if ((x == r.x + r.w || y == r.y + r.h) && grid.Contains(x, y)) grid.At(x, y).attr = Attr::Shadow;
        }
    }
    FillCells(grid, r, Attr::Window);
    DrawBox(grid, r, Attr::Border, true);
    if ((d->tmpl->frameFlags & FCF_TITLEBAR) && !w->text.empty()) {
        System& s = Sys();
        // Of nested dialogs only the innermost shows an active title.
        bool active = !s.modals.empty() && s.modals.back()->hwnd == dlg;
        std::string title = " " + w->text + " ";
        int room = r.w - 2;
        if (static_cast<int>(title.size()) > room) title = title.substr(0, static_cast<std::size_t>(std::max(0, room)));
        // Centred over the top border: a 7-character title in a width of 20 starts 6 cells in.
        PutText(grid, r.x + (r.w - static_cast<int>(title.size())) / 2, r.y, title,
                active ? Attr::TitleActive : Attr::TitleInactive);
    }
}

USHORT RunModal(HWND dlg, HWND owner, void* createParams) {
    System& s = Sys();
    ModalRecord record;
    record.hwnd = dlg;
    // The list holds a pointer to this local record, so it has to be erased before the function
    // returns.
    s.modals.push_back(&record);
    // Read before the owner is disabled and WM_INITDLG runs, as either may move the focus.
    HWND previousFocus = s.focus;
    bool disabled = false;
    // Remembers whether the owner was disabled here, so one that was already disabled stays so
    // afterwards.
    if (owner != HWND_DESKTOP && Find(owner) && WinIsWindowEnabled(owner)) {
        WinEnableWindow(owner, FALSE);
        disabled = true;
    }
    if (s.menu.mode != MenuMode::None) CloseMenu();

    DialogData* d = DialogOf(dlg);
    if (d && d->tmpl) {
        // Sent while the dialog is still hidden, so its procedure can fill the controls before
        // they are seen.
        MRESULT own = WinSendMsg(dlg, WM_INITDLG, FirstFocus(dlg), MPFROMP(createParams));
        // The procedure may have dismissed or destroyed the dialog already; it is then not shown.
        if (Find(dlg) && !record.dismissed) {
            Find(dlg)->style |= WS_VISIBLE;
            // A true answer means the procedure chose the focus itself, and is accepted only if
            // the focus really lies in the dialog. Otherwise the template's focus id decides, then
            // the first tab stop.
            if (!(own && IsInside(s.focus, dlg))) {
                HWND first = 0;
                if (d->tmpl->focusId) first = WinWindowFromID(dlg, d->tmpl->focusId);
                SetFocusTo(first ? first : FirstFocus(dlg));
            }
        }
    } else if (Find(dlg)) {
        Find(dlg)->style |= WS_VISIBLE;
        SetFocusTo(dlg);
    }
    MarkDirty();

    bool quit = false;
    // Tested before fetching, so a dialog dismissed during WM_INITDLG never waits for input.
    while (!record.dismissed && Find(dlg)) {
        QMSG msg;
        if (!WinGetMsg(0, &msg, 0, 0, 0)) {
            quit = true;
            break;
        }
        // Messages for other windows are delivered from this loop too.
        WinDispatchMsg(0, &msg);
    }
    std::erase(s.modals, &record);
    // Enabled again before the focus is handed back below.
    if (disabled && Find(owner)) WinEnableWindow(owner, TRUE);
    if (Find(dlg)) WinDestroyWindow(dlg);
    // If the window that had the focus is gone, the owner gets it.
    if (Find(previousFocus)) {
        SetFocusTo(previousFocus);
    } else if (Find(owner)) {
        SetFocusTo(owner);
    }
    MarkDirty();
    if (quit) {
        // The program is ending: the loops outside this one end as well.
        WinPostMsg(0, WM_QUIT, 0, 0);
        return 0;
    }
    return record.result;
}

}  // namespace platform::pm

using namespace platform::pm;

USHORT WinDlgBox(HWND, HWND owner, PFNWP dlgProc, HMODULE, USHORT dlgId, void* createParams) {
    System& s = Sys();
    const DlgTemplate* tmpl = FindDialogTemplate(dlgId);
    if (!s.initialised || !tmpl || !dlgProc) return DID_ERROR;
    int H = ScreenHeight();
    HWND dlg = CreateWindowRecord(HWND_DESKTOP, WC_FRAME, tmpl->style & ~WS_VISIBLE, tmpl->id,
                                  tmpl->title ? tmpl->title : "", owner, DialogOuterRect(*tmpl, H));
    Window* w = Find(dlg);
    // The record takes WC_FRAME's procedure at creation; it is replaced here before anything is
    // sent to the dialog.
    w->proc = dlgProc;
    auto data = std::make_unique<DialogData>();
    data->tmpl = tmpl;
    w->data = std::move(data);
    for (std::size_t i = 0; i < tmpl->itemCount; ++i) {
        const DlgItemTemplate& item = tmpl->items[i];
        HWND c = CreateWindowRecord(dlg, item.windowClass ? item.windowClass : "", item.style, item.id,
                                    item.text ? item.text : "", dlg, DialogItemRect(*tmpl, item, H));
        WinSendMsg(c, WM_CREATE, 0, 0);
    }
    return RunModal(dlg, owner, createParams);
}

// Only marks the record and hides the window. RunModal destroys it once its loop ends, so the
// calling procedure can still use the dialog; a second call before then overwrites the result.
BOOL WinDismissDlg(HWND dlg, USHORT result) {
    for (ModalRecord* r : Sys().modals) {
        if (r->hwnd == dlg) {
            r->dismissed = true;
            r->result = result;
            if (Window* w = Find(dlg)) w->style &= ~WS_VISIBLE;
            MarkDirty();
            // Wakes the modal loop, which may be waiting for input inside
            // WinGetMsg (a message box dismissed by a key or a click).
            WinPostMsg(dlg, WM_NULL, 0, 0);
            return TRUE;
        }
    }
    return FALSE;
}

MRESULT WinDefDlgProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CHAR: {
        USHORT flags = CharFlags(mp1);
        if (!(flags & KC_VIRTUALKEY) || (flags & KC_ALT)) return FALSE;
        switch (CharVKey(mp2)) {
        case platform::VKey::Tab:
            MoveTab(hwnd, flags & KC_SHIFT);
            return TRUE;
        case platform::VKey::BackTab:
            MoveTab(hwnd, true);
            return TRUE;
        case platform::VKey::Enter:
            if (HWND button = DefaultButton(hwnd)) {
                // Posted rather than sent, so the key is finished with before the command can end
                // the dialog.
                WinPostMsg(hwnd, WM_COMMAND, MPFROM2SHORT(Find(button)->id, CMDSRC_PUSHBUTTON), MPFROM2SHORT(0, FALSE));
                return TRUE;
            }
            return FALSE;
        case platform::VKey::Esc:
            // Esc cancels whether or not the dialog has a button with that id.
            WinPostMsg(hwnd, WM_COMMAND, MPFROM2SHORT(DID_CANCEL, CMDSRC_PUSHBUTTON), MPFROM2SHORT(0, FALSE));
            return TRUE;
        default:
            return FALSE;
        }
    }
    case WM_CLOSE:
        // Closing goes through the dialog's own procedure as a cancel command, which it may handle
        // itself.
        WinPostMsg(hwnd, WM_COMMAND, MPFROM2SHORT(DID_CANCEL, 0), 0);
        return 0;
    case WM_COMMAND:
        // A command the dialog's procedure left alone ends it with that id.
        WinDismissDlg(hwnd, SHORT1FROMMP(mp1));
        return 0;
    case WM_SYSCOMMAND:
        if (SHORT1FROMMP(mp1) == SC_CLOSE) WinPostMsg(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_INITDLG:
        return FALSE;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT WinSendDlgItemMsg(HWND dlg, USHORT id, USHORT msg, MPARAM mp1, MPARAM mp2) {
    HWND item = WinWindowFromID(dlg, id);
    return item ? WinSendMsg(item, msg, mp1, mp2) : 0;
}

// A missing item gives handle 0, which WinSetWindowText refuses with FALSE.
BOOL WinSetDlgItemText(HWND dlg, USHORT id, const char* text) {
    return WinSetWindowText(WinWindowFromID(dlg, id), text);
}

USHORT WinQueryDlgItemText(HWND dlg, USHORT id, SHORT bufferSize, char* buffer) {
    return static_cast<USHORT>(WinQueryWindowText(WinWindowFromID(dlg, id), bufferSize, buffer));
}

BOOL WinQueryDlgExtent(const DlgTemplate* dlg, LONG* right, LONG* top) {
    if (!dlg || !right || !top) return FALSE;
    constexpr int kTall = 1 << 20;  // any height: the rows are counted from the bottom
    // With x 0, cx 160, y 0 and cy 80 the outer right edge is 41, and the shadow makes it 42; the
    // top is 10 rows of inside plus the border, 11.
    const CellRect outer = DialogOuterRect(*dlg, kTall);
    *right = outer.x + outer.w + kShadowCells;
    *top = kTall - outer.y;
    return TRUE;
}
