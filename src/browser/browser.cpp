// Dialog 105, the profile browser, and dialog 106, its find.  The browser
// keeps its state in its window (QWL_USER): the names its two lists show,
// the one value it shows, the last find.  It reads the profile where the
// layer holds it (PrfReadContent), one application's keys or one value at a
// time, so that a keystroke costs the same in a profile of ten keys or of
// half a million.
#include "browser/browser.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "browser/changes.h"
#include "browser/find.h"
#include "browser/state.h"
#include "browser/view.h"
#include "common/appstate.h"
#include "common/messages.h"
#include "common/status.h"
#include "filesel/openini.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "platform/screen.h"
#include "platform/profile/profile_format.h"
#include "resources/ids.h"
#include "resources/keys.h"
#include "resources/resources.h"
#include "words/screen.h"

namespace {

using platform::profile::Profile;

// The value list's width in characters: the dialog's 76 columns less the
// list's box.
constexpr std::size_t kValueWidth = 74;



// ---------------------------------------------------------------------------
// Words


// The help: what the browser shows, then its keys from the program's table.
std::string HelpText() {
    std::string text = texts::kBrowserHelpIntro;
    text += KeyPlaceTitle(KeyPlace::Browser);
    text += ":\n";
    for (const KeyRow& row : KeyRows()) {
        // Rows of the key table that belong to other places are passed over, so a key added to the
        // table for the browser turns up here without a change to this function.
        if (row.place == KeyPlace::Browser) text += std::string(row.keys) + " - " + row.what + "\n";
    }
    text += texts::kBrowserHelpEnd;
    return text;
}

// A name as the status line and the message boxes show it: between quotes,
// a long one cut, control characters as dots (a line feed would end the
// status line's text).
std::string NamedText(std::string_view name) {
    // The cut counts bytes of the name, not what is added around it: a name of 41 bytes gives 40
    // of them, three dots and two quotes, 45 characters in all.
    constexpr std::size_t kMost = 40;
    std::string out = "\"";
    for (std::size_t i = 0; i < name.size() && i < kMost; ++i) {
        // Taken as unsigned first: where char is signed, a byte from 0x80 up would be negative,
        // compare below 0x20 and come out as a dot.
        const auto c = static_cast<unsigned char>(name[i]);
        out += c < 0x20 || c == 0x7F ? '.' : static_cast<char>(c);
    }
    if (name.size() > kMost) out += "...";
    return out + "\"";
}

// The two standing profiles are named in words; another handle is shown by the drive path the
// layer gives for it.
std::string FileText(HINI hini) {
    if (hini == HINI_USERPROFILE) return texts::kTheUserProfile;
    if (hini == HINI_SYSTEMPROFILE) return texts::kTheSystemProfile;
    return platform::PrfDrivePath(hini);
}

// ---------------------------------------------------------------------------
// Lists

void Fill(HWND hwnd, USHORT id, const std::vector<std::string>& lines) {
    // The old lines go even when there is nothing to put in their place, so an empty vector leaves
    // an empty list.
    WinSendDlgItemMsg(hwnd, id, LM_DELETEALL, 0, 0);
    if (lines.empty()) return;
    std::vector<const char*> texts;
    texts.reserve(lines.size());
    // The array holds pointers into the strings of lines, so that vector must not change before
    // the insert message has been sent. Sending all lines in one message spares a message per line
    // in a large profile.
    for (const std::string& line : lines) texts.push_back(line.c_str());
    LBOXINFO info{LIT_END, static_cast<ULONG>(texts.size()), 0, 0};
    WinSendDlgItemMsg(hwnd, id, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(texts.data()));
}

// Selecting a line is more than a display change: the list reports it with LN_SELECT, and Control
// answers by calling ShowApp or ShowKey. Whoever calls this must have the names in the Browser
// ready for that.
void Select(HWND hwnd, USHORT id, std::size_t line) {
    WinSendDlgItemMsg(hwnd, id, LM_SELECTITEM, MPFROMLONG(static_cast<LONG>(line)), MPFROMLONG(TRUE));
}

// Draws from b.value and b.form alone, without reading the profile, which is why F6 can change the
// form and simply call this again. The label names the present form and the one F6 would bring
// next.
void ShowValue(HWND hwnd, Browser& b) {
    std::string label;
    if (!b.hasKey) {
        b.valueLines.clear();
        label = texts::kValueLabel;
    } else {
        b.valueLines = browser::ValueLines(b.value, b.form, kValueWidth);
        label = texts::ValueLabel(BrowserNamed(b.key), b.value.size(), browser::FormName(b.form),
                                  browser::FormName(browser::NextForm(b.value, b.form)));
    }
    WinSetDlgItemText(hwnd, IDT_BRVALUELABEL, label.c_str());
    Fill(hwnd, IDL_BRVALUE, b.valueLines);
}

// The key at line of the keys list becomes the one shown (a line past the
// end: none).
void ShowKey(HWND hwnd, Browser& b, LONG line) {
    // hasKey is set again only when both the application and the key are found. When it stays
    // false, b.key may still hold an earlier or vanished name, so callers must test hasKey before
    // they use the key or its value.
    b.hasKey = false;
    b.value.clear();
    if (b.hasApp && line >= 0 && static_cast<std::size_t>(line) < b.keys.size()) {
        b.key = b.keys[static_cast<std::size_t>(line)];
        platform::PrfReadContent(b.hini, [&](const Profile& p) {
            // Looked up by name and not by line number, since the profile may have changed after
            // the lists were filled and the same line may now be another entry.
            const std::int64_t a = p.FindApp(b.app);
            if (a < 0) return;
            const std::int64_t k = p.FindKey(static_cast<std::size_t>(a), b.key);
            if (k < 0) return;
            // The bytes are copied into the Browser, so that later display and editing do not
            // depend on the profile's own storage.
            b.value = std::string(p.Value(static_cast<std::size_t>(a), static_cast<std::size_t>(k)));
            b.hasKey = true;
        });
    }
    // The form starts afresh with each key shown: one chosen with F6 for the last value is not
    // carried over to the next.
    b.form = browser::NaturalForm(b.value);
    ShowValue(hwnd, b);
}

// The application at line of the applications list becomes the one whose
// keys are listed; the key named `key` (when given and there), else the
// first, is chosen.
void ShowApp(HWND hwnd, Browser& b, LONG line, const std::string* key = nullptr) {
    // Cleared first and set only when the application is found in the profile, so a line out of
    // range or a vanished name leaves no application and an empty keys list. An application found
    // with no keys still counts as chosen.
    b.hasApp = false;
    b.keys.clear();
    std::vector<std::string> lines;
    if (line >= 0 && static_cast<std::size_t>(line) < b.apps.size()) {
        b.app = b.apps[static_cast<std::size_t>(line)];
        platform::PrfReadContent(b.hini, [&](const Profile& p) {
            const std::int64_t a = p.FindApp(b.app);
            if (a < 0) return;
            const auto at = static_cast<std::size_t>(a);
            b.hasApp = true;
            b.keys.reserve(p.KeyCount(at));
            lines.reserve(p.KeyCount(at));
            for (std::size_t k = 0; k < p.KeyCount(at); ++k) {
                // b.keys and lines grow together, so line n of the list is b.keys[n]; ShowKey
                // relies on that when it turns a line into a name.
                b.keys.emplace_back(p.KeyName(at, k));
                lines.push_back(browser::KeyLine(p.KeyName(at, k), p.Value(at, k).size()));
            }
        });
    }
    const std::string label =
        b.hasApp ? texts::KeysLabel(BrowserNamed(b.app), b.keys.size()) : std::string(texts::kKeysLabel);
    WinSetDlgItemText(hwnd, IDT_BRKEYSLABEL, label.c_str());
    // The value still held belongs to the previous application. It must not count as shown while
    // the keys list is being refilled.
    b.hasKey = false;
    Fill(hwnd, IDL_BRKEYS, lines);
    // A key that is not given, or no longer there, leaves 0, the first line. With no keys at all,
    // 0 is not below the size 0, so nothing is selected and ShowKey with -1 empties the value
    // list.
    std::size_t chosen = 0;
    if (key != nullptr) {
        const auto it = std::find(b.keys.begin(), b.keys.end(), *key);
        if (it != b.keys.end()) chosen = static_cast<std::size_t>(it - b.keys.begin());
    }
    if (chosen < b.keys.size()) {
        Select(hwnd, IDL_BRKEYS, chosen);  // shows the value (LN_SELECT)
    } else {
        ShowKey(hwnd, b, -1);
    }
}

// Reads the applications anew and chooses the one named (and its key),
// else the line at `near` or the last one before it.
void FillApps(HWND hwnd, Browser& b, const std::string* app, const std::string* key, std::size_t near = 0) {
    // The names and the display lines are rebuilt in one pass over the profile, so that line n of
    // the list is again b.apps[n]. total adds up the key counts for the label.
    b.apps.clear();
    std::vector<std::string> lines;
    std::size_t total = 0;
    platform::PrfReadContent(b.hini, [&](const Profile& p) {
        b.apps.reserve(p.AppCount());
        lines.reserve(p.AppCount());
        for (std::size_t a = 0; a < p.AppCount(); ++a) {
            b.apps.emplace_back(p.AppName(a));
            lines.push_back(browser::ApplicationLine(p.AppName(a), p.KeyCount(a)));
            total += p.KeyCount(a);
        }
    });
    const std::string label = texts::ApplicationsLabel(b.apps.size(), total);
    WinSetDlgItemText(hwnd, IDT_BRAPPSLABEL, label.c_str());
    b.hasApp = false;
    Fill(hwnd, IDL_BRAPPS, lines);
    std::size_t chosen = std::min(near, b.apps.empty() ? 0 : b.apps.size() - 1);
    if (app != nullptr) {
        const auto it = std::find(b.apps.begin(), b.apps.end(), *app);
        if (it != b.apps.end()) chosen = static_cast<std::size_t>(it - b.apps.begin());
    }
    if (b.apps.empty()) {
        ShowApp(hwnd, b, -1);
        return;
    }
    // Chosen without its LN_SELECT, so that the key asked for is the one shown.
    b.hasApp = false;
    WinSendDlgItemMsg(hwnd, IDL_BRAPPS, LM_SELECTITEM, MPFROMLONG(static_cast<LONG>(chosen)), MPFROMLONG(TRUE));
    // This call has the last word. Whatever the selection itself brought up, the keys are read
    // again here and the key asked for is chosen, or the first one when key is null or gone.
    ShowApp(hwnd, b, static_cast<LONG>(chosen), key);
}

// ---------------------------------------------------------------------------
// Find

// The place of the browser's choice: the key shown, else the application.
browser::Place Here(HWND hwnd, const Browser& b) {
    browser::Place place;
    const LONG app = BrowserSelectedLine(hwnd, IDL_BRAPPS);
    // With no application chosen the place goes back as it was constructed, and the search starts
    // from there.
    if (app < 0) return place;
    place.app = static_cast<std::size_t>(app);
    const LONG key = BrowserSelectedLine(hwnd, IDL_BRKEYS);
    // On the applications list the search starts from the application's name.
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    if (key >= 0 && focus != WinWindowFromID(hwnd, IDL_BRAPPS)) place.key = key;
    (void)b;
    return place;
}

void FindNext(HWND hwnd, Browser& b, bool forward) {
    browser::Place hit;
    bool found = false;
    // Taken before the profile is read, because it depends on the selected lines and on the focus,
    // both of which the code below changes.
    const browser::Place from = Here(hwnd, b);
    std::string app, key;
    platform::PrfReadContent(b.hini, [&](const Profile& p) {
        found = browser::FindFrom(p, b.pattern, from, forward, hit);
        if (!found) return;
        // The indexes in hit count entries of the profile as it is read now. The names are copied
        // out as well, so that they can be checked against the lists and used in the messages
        // after the read.
        app = std::string(p.AppName(hit.app));
        if (hit.key >= 0) key = std::string(p.KeyName(hit.app, static_cast<std::size_t>(hit.key)));
    });
    const std::string what = BrowserNamed(b.findText);
    if (!found) {
        const std::string file = BrowserFileName(b.hini);
        StatusSayPaths({file}, "%s", texts::NotFound(what, file).c_str());
        return;
    }
    // The lists may be older than the profile. Only when line hit.app still carries the name found
    // can that line be used directly; if the hit is application 4 but b.apps[4] has another name,
    // the lists are filled anew and the hit is looked up by name.
    if (hit.app < b.apps.size() && b.apps[hit.app] == app) {
        b.hasApp = false;
        WinSendDlgItemMsg(hwnd, IDL_BRAPPS, LM_SELECTITEM, MPFROMLONG(static_cast<LONG>(hit.app)),
                          MPFROMLONG(TRUE));
        ShowApp(hwnd, b, static_cast<LONG>(hit.app), hit.key >= 0 ? &key : nullptr);
    } else {
        FillApps(hwnd, b, &app, hit.key >= 0 ? &key : nullptr);  // the profile changed under the lists
    }
    // The focus decides where the next search starts, not only what the user sees. After a hit in
    // an application's name, Here must find the focus on the applications list so as to go on from
    // that name; after a hit in a key it must not.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, hit.key >= 0 ? IDL_BRKEYS : IDL_BRAPPS));
    if (hit.key >= 0) {
        StatusSay("%s", texts::FoundKey(what, BrowserNamed(key), BrowserNamed(app)).c_str());
    } else {
        StatusSay("%s", texts::FoundApplication(what, BrowserNamed(app)).c_str());
    }
}

// Passed to dialog 106 as its creation parameter. It lives on the stack of AskFind, which is
// enough because WinDlgBox does not return before the dialog is dismissed.
struct FindRequest {
    Browser* browser = nullptr;
    bool forward = true;
};

// The dialog ends with DID_OK for both directions and leaves the direction in request.forward. A
// cancelled dialog leaves the Browser's pattern as it was, so F3 goes on with the earlier search.
void AskFind(HWND hwnd, Browser& b) {
    FindRequest request{&b, true};
    if (WinDlgBox(HWND_DESKTOP, hwnd, BRFINDMSGPROC, 0, IDD_BRFIND, &request) == DID_OK) {
        FindNext(hwnd, b, request.forward);
    }
}

void TakeBackTooSmall(Browser& b) {
    // Without this test, closing a browser that gave no such notice would clear the status line of
    // some other message, for instance the result of the last change.
    if (!b.toldTooSmall) return;
    b.toldTooSmall = false;
    StatusNewCommand();
}

// The browser does not fit the screen: the status line says what it needs.
// Once it fits again, or it closes, the notice goes: it no longer holds.
void SayWhenTooSmall(Browser& b) {
    int width = 0, height = 0;
    BrowserNeeds(width, height);
    const LONG screenWidth = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG screenHeight = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // One dimension that falls short is enough. The flag records that the notice is up, so that a
    // later resize or the closing of the browser knows there is something to take back.
    if (screenWidth < width || screenHeight < height) {
        StatusSay("%s", texts::TerminalTooSmall(static_cast<long>(screenWidth), static_cast<long>(screenHeight),
                                                 width, height)
                            .c_str());
        b.toldTooSmall = true;
    } else if (b.toldTooSmall) {
        TakeBackTooSmall(b);
    }
}

// ---------------------------------------------------------------------------
// Keys

MRESULT Char(HWND hwnd, Browser& b, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    const bool alt = (flags & KC_ALT) != 0;
    const bool shift = (flags & KC_SHIFT) != 0;
    const bool ctrl = (flags & KC_CTRL) != 0;
    const auto vkey = static_cast<platform::VKey>(SHORT2FROMMP(mp2));
    const auto ch = static_cast<char>(SHORT1FROMMP(mp2) & 0xFF);
    using platform::VKey;
    // A virtual key is tried here first and then by BrowserEditKey. A break for an unwanted Alt,
    // Ctrl or Shift goes on to that second step and, if it is not taken there either, to the
    // default procedure, so the combination is not swallowed.
    if ((flags & KC_VIRTUALKEY) != 0) {
        switch (vkey) {
        case VKey::F3:
            if (alt || ctrl) break;
            // Before the first search there is nothing to repeat, so F3 asks for a text; Shift
            // plays no part then, as the dialog's own button gives the direction.
            if (!b.hasPattern) {
                AskFind(hwnd, b);
            } else {
                FindNext(hwnd, b, !shift);
            }
            return MRFROMLONG(TRUE);
        case VKey::F7:
            if (alt || ctrl || shift) break;
            AskFind(hwnd, b);
            return MRFROMLONG(TRUE);
        case VKey::F6:
            if (alt || ctrl || shift || !b.hasKey) break;
            b.form = browser::NextForm(b.value, b.form);
            ShowValue(hwnd, b);
            return MRFROMLONG(TRUE);
        default:
            break;
        }
        if (BrowserEditKey(hwnd, vkey, alt, shift, ctrl)) return MRFROMLONG(TRUE);
    } else if ((flags & KC_CHAR) != 0 && ctrl && !alt && (ch == 'f' || ch == 'F')) {
        AskFind(hwnd, b);
        return MRFROMLONG(TRUE);
    }
    return WinDefDlgProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT Control(HWND hwnd, Browser& b, MPARAM mp1) {
    const USHORT id = SHORT1FROMMP(mp1);
    const USHORT code = SHORT2FROMMP(mp1);
    // Remembered because pressing a button takes the focus away from the list; the change commands
    // read lastList afterwards to know whether an application, a key or a part of the value is
    // meant.
    if (code == LN_SETFOCUS) b.lastList = id;
    // The selections run as a chain: a new application refills the keys list and selects a key in
    // it, whose own LN_SELECT comes back here and shows the value.
    if (id == IDL_BRAPPS && code == LN_SELECT) {
        ShowApp(hwnd, b, BrowserSelectedLine(hwnd, IDL_BRAPPS));
    } else if (id == IDL_BRKEYS && code == LN_SELECT) {
        ShowKey(hwnd, b, BrowserSelectedLine(hwnd, IDL_BRKEYS));
    } else if (id == IDL_BRAPPS && code == LN_ENTER) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDL_BRKEYS));
    } else if (id == IDL_BRKEYS && code == LN_ENTER) {
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDL_BRVALUE));
    }
    return 0;
}

}  // namespace

// Callers test for a negative result when nothing is selected. Narrowing to 32 signed bits first
// keeps a 32-bit -1 negative even where the message result is a wider type.
LONG BrowserSelectedLine(HWND dlg, USHORT list) {
    return static_cast<LONG>(
        static_cast<std::int32_t>(WinSendDlgItemMsg(dlg, list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)));
}

// ---------------------------------------------------------------------------

Browser* BrowserOf(HWND browser) { return static_cast<Browser*>(WinQueryWindowPtr(browser, QWL_USER)); }

void BrowserRefresh(HWND browser, const std::string* appName, const std::string* key, std::size_t near) {
    if (Browser* b = BrowserOf(browser)) FillApps(browser, *b, appName, key, near);
}

std::string BrowserNamed(std::string_view name) { return NamedText(name); }
std::string BrowserFileName(HINI hini) { return FileText(hini); }

void BrowserNeeds(int& width, int& height) {
    // With no template measured the need stays 0 by 0, which fits any screen, so no notice is
    // given.
    width = 0;
    height = 0;
    std::size_t count = 0;
    const DlgTemplate* const* templates = BrowserDialogTemplates(&count);
    for (std::size_t i = 0; i < count; ++i) {
        LONG right = 0;
        LONG top = 0;
        if (!WinQueryDlgExtent(templates[i], &right, &top)) continue;
        // Width and height are taken separately: extents of 70 by 20 and 76 by 18 ask for 76
        // columns and 23 rows, although neither dialog needs both.
        width = std::max(width, static_cast<int>(right));
        // Its border (in top), the status line below, the main window's title and action bar above.
        height = std::max(height, static_cast<int>(top) + 3);
    }
}

void BrowserScreenChanged() {
    // The focus usually lies on a control inside the browser, so the walk climbs the parents until
    // it meets the browser's id; if it runs out of windows, the browser does not have the focus
    // and nothing is said.
    for (HWND w = WinQueryFocus(HWND_DESKTOP); w != 0; w = WinQueryWindow(w, QW_PARENT)) {
        if (WinQueryWindowUShort(w, QWS_ID) == IDD_BROWSER) {
            if (Browser* b = BrowserOf(w)) SayWhenTooSmall(*b);
            return;
        }
    }
}

void RunBrowser(HWND owner, HINI hini) {
    // The window keeps only a pointer to this local. It stays valid because WinDlgBox runs the
    // dialog to its end before this function returns.
    Browser b;
    b.hini = hini;
    WinDlgBox(HWND_DESKTOP, owner, BROWSERMSGPROC, 0, IDD_BROWSER, &b);
}

MRESULT BROWSERMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    // Null until WM_INITDLG has stored the pointer. Messages can reach a dialog procedure before
    // that, hence the null checks below.
    Browser* b = BrowserOf(hwnd);
    switch (msg) {
    case WM_INITDLG: {
        b = static_cast<Browser*>(PVOIDFROMMP(mp2));
        // Stored before FillApps, whose selections send WM_CONTROL back into this procedure while
        // WM_INITDLG is still running; the nested calls find the Browser through this pointer.
        WinSetWindowPtr(hwnd, QWL_USER, b);
        b->lastList = IDL_BRAPPS;
        WinSetWindowText(hwnd, texts::BrowserTitle(BrowserFileName(b->hini)).c_str());
        WinSetHelpText(texts::kBrowserHelpTitle, HelpText().c_str());
        FillApps(hwnd, *b, nullptr, nullptr);
        SayWhenTooSmall(*b);
        return 0;
    }
    case WM_CHAR:
        return b != nullptr ? Char(hwnd, *b, mp1, mp2) : WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_CONTROL:
        return b != nullptr ? Control(hwnd, *b, mp1) : 0;
    case WM_COMMAND:
        if (b == nullptr) return 0;
        switch (SHORT1FROMMP(mp1)) {
        case IDB_BRFIND:
            AskFind(hwnd, *b);
            return 0;
        case DID_CANCEL:
            TakeBackTooSmall(*b);
            WinDismissDlg(hwnd, 0);
            return 0;
        default:
            BrowserEditCommand(hwnd, SHORT1FROMMP(mp1));
            return 0;
        }
    case WM_CLOSE:
        // Closing goes the way of Cancel, so that the notice about the screen is taken back in one
        // place.
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT BRFINDMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    auto* request = static_cast<FindRequest*>(WinQueryWindowPtr(hwnd, QWL_USER));
    switch (msg) {
    case WM_INITDLG:
        request = static_cast<FindRequest*>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, request);
        // The buffer of 1100 bytes that reads the field back holds these 1024 characters and the
        // closing NUL.
        WinSendDlgItemMsg(hwnd, IDC_FINDTEXT, EM_SETTEXTLIMIT, MPFROMSHORT(1024), 0);
        WinSetDlgItemText(hwnd, IDC_FINDTEXT, request->browser->findText.c_str());
        return 0;
    case WM_COMMAND: {
        const USHORT id = SHORT1FROMMP(mp1);
        if (id == DID_CANCEL) {
            WinDismissDlg(hwnd, DID_CANCEL);
            return 0;
        }
        if (id != DID_OK && id != IDB_FINDPREVIOUS) return 0;
        char text[1100] = {};
        const USHORT length = WinQueryDlgItemText(hwnd, IDC_FINDTEXT, sizeof text, text);
        Browser& b = *request->browser;
        browser::FindPattern pattern;
        // Parsed into a local pattern: a refused text leaves the dialog open and the Browser's
        // last good pattern untouched.
        switch (browser::ParsePattern(std::string_view(text, length), pattern)) {
        case browser::PatternFault::empty:
            ShowMessage(hwnd, texts::kNothingToFind);
            return 0;
        case browser::PatternFault::badHex:
            ShowMessage(hwnd, texts::kHexAfterHex);
            return 0;
        case browser::PatternFault::none:
            break;
        }
        // These three belong together: FindNext searches with the pattern, while findText serves
        // its messages and fills the field the next time the dialog opens.
        b.pattern = pattern;
        b.hasPattern = true;
        b.findText.assign(text, length);
        request->forward = id == DID_OK;
        WinDismissDlg(hwnd, DID_OK);
        return 0;
    }
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
