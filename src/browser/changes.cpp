// The browser's changes, each one batch of the edit jobs (src/jobs/edit.h),
// which the command line runs as well: the job applies it whole or not at
// all and saves the profile at once (a safe save, with the lock and the
// check for a file changed outside).  What each replaced is kept in the
// journal in AppState, so that Undo takes the changes back one at a time,
// the last first, until the program ends.  Dialogs 107 (a new value), 108
// (a new key) and 109 (where a copy goes) are here too.
#include "browser/changes.h"

#include <cstdio>
#include <string>
#include <vector>

#include "browser/state.h"
#include "browser/view.h"
#include "common/appstate.h"
#include "common/messages.h"
#include "common/status.h"
#include "filesel/openini.h"
#include "jobs/edit.h"
#include "platform/profile/program_list.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "resources/ids.h"
#include "words/screen.h"
#include "words/words.h"

// One change that can be taken back: the profile it changed (its handle,
// and its file as it was named then, so that a handle closed and opened on
// another file meanwhile is not mistaken for it), what the job replaced and
// what the status line called the change.
struct BrowserChange {
    HINI hini = 0;
    // Holds what PrfShownPath gave for the handle at the time of the change; TakeBack asks again
    // and compares the two before it undoes anything.
    std::string file;
    jobs::Undo undo;
    std::string what;
};
// Used as a stack: Done adds at the end and TakeBack takes from the end. Changes to different
// profiles share the one stack, so an undo may concern a profile other than the one being browsed.
struct BrowserJournal {
    std::vector<BrowserChange> changes;
};

namespace {

// The limit travels in a message parameter made from a 16-bit number, and this is the largest such
// number.
constexpr USHORT kValueLimit = 0xFFFF;

// Made on first use and held by the application state rather than by the Browser, so a browser
// closed and opened again can still undo earlier changes.
BrowserJournal& Journal() {
    if (!app.browserJournal) app.browserJournal = std::make_shared<BrowserJournal>();
    return *app.browserJournal;
}

// ---------------------------------------------------------------------------
// Words

std::string FailureText(const jobs::EditFailure& f, HINI hini) {
    // A failure that names no file is taken to concern the profile the caller worked on.
    const std::string file = f.file.empty() ? BrowserFileName(hini) : f.file;
    const std::string app = BrowserNamed(f.app);
    const std::string key = BrowserNamed(f.key);
    return texts::EditFailureText(f, file, app, key);
}

std::string Capitalised(std::string text) {
    // Only a first letter from a to z is changed, so an empty text or one that begins with a quote
    // passes as it is. The journal keeps the text uncapitalised, and TakeBack hands it to
    // texts::Undone in that form.
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// Keeps what a job replaced and tells the user how it went: the status line
// on success, a box on a failure (a change that stands but was not saved is
// kept for undo as well).
void Done(HWND browser, HINI hini, bool ok, jobs::Undo& undo, const jobs::EditFailure& failure,
          const std::string& what) {
    const bool stands = ok || failure.kind == jobs::EditFault::notSaved;
    // An empty undo means that nothing was replaced; recording it would cost the user an Undo that
    // does nothing. The contents are moved into the journal, so a caller that wants to look at its
    // undo must do so before it calls Done.
    if (stands && !undo.empty()) {
        Journal().changes.push_back({hini, platform::PrfShownPath(hini), std::move(undo), what});
    }
    if (!ok) {
        ShowMessage(browser, FailureText(failure, hini).c_str(),
                    {failure.file.empty() ? BrowserFileName(hini) : failure.file, failure.layer.file});
    } else if (stands) {
        StatusSay("%s", Capitalised(what).c_str());
    }
}

// ---------------------------------------------------------------------------
// Dialogs 107 and 108

// A field's text, whole: a field holds at most kValueLimit characters.
std::string FieldText(HWND hwnd, USHORT id) {
    // Room for 65535 characters and the closing NUL, with one byte to spare. The length returned
    // leaves out the NUL, so the resize cuts the string to just what was typed.
    std::string text(kValueLimit + 2, '\0');
    const LONG length = WinQueryWindowText(WinWindowFromID(hwnd, id), static_cast<LONG>(text.size()), text.data());
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Carries data both ways between ChangeValue and its dialog. bytes has a meaning only when hex is
// set and the dialog ended with DID_OK; otherwise the caller uses text.
struct ValueRequest {
    std::string prompt;
    std::string text;    // in: the field's text; out: as typed
    bool hex = false;    // the field holds hex bytes: OK takes only pairs of hex digits
    std::string bytes;   // out: those bytes
};

MRESULT ValueDialog(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    auto* request = static_cast<ValueRequest*>(WinQueryWindowPtr(hwnd, QWL_USER));
    switch (msg) {
    case WM_INITDLG:
        request = static_cast<ValueRequest*>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, request);
        WinSetDlgItemText(hwnd, IDT_CHANGEPROMPT, request->prompt.c_str());
        // Set before the text, so that a long value is held to this limit and not to whatever
        // limit the field starts with.
        WinSendDlgItemMsg(hwnd, IDC_CHANGETEXT, EM_SETTEXTLIMIT, MPFROMSHORT(kValueLimit), 0);
        WinSetDlgItemText(hwnd, IDC_CHANGETEXT, request->text.c_str());
        return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            request->text = FieldText(hwnd, IDC_CHANGETEXT);
            // Bytes refused: the box says why and the dialog stays with what was typed.
            if (request->hex && !browser::ParseHexBytes(request->text, request->bytes)) {
                ShowMessage(hwnd, texts::kHexPairs);
                WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDC_CHANGETEXT));
                return 0;
            }
            WinDismissDlg(hwnd, DID_OK);
        } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(hwnd, DID_CANCEL);
        }
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// app goes in as the proposed application and comes out as typed, so the new key can go to another
// application or to a new one.
struct AddRequest {
    std::string app, key;
    std::string value;  // out: the value typed, as its bytes
};

// A value as typed: "hex 0a ff" those bytes, anything else a text with its NUL.
bool TypedValue(HWND owner, const std::string& typed, std::string& value) {
    constexpr std::string_view kHex = "hex ";
    // Only a prefix at the very start counts, in lower case and with its space: "hex 0a ff" gives
    // two bytes, while "hexagon" and "HEX 0a" are stored as texts. A typed text that begins with
    // "hex " is therefore read as bytes in every case.
    if (typed.rfind(kHex, 0) == 0) {
        if (!browser::ParseHexBytes(std::string_view(typed).substr(kHex.size()), value)) {
            ShowMessage(owner, texts::kHexAfterHex);
            return false;
        }
        return true;
    }
    value = jobs::TextValue(typed);
    return true;
}

MRESULT AddDialog(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    auto* request = static_cast<AddRequest*>(WinQueryWindowPtr(hwnd, QWL_USER));
    switch (msg) {
    case WM_INITDLG:
        request = static_cast<AddRequest*>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, request);
        for (const USHORT id : {IDC_ADDAPP, IDC_ADDKEY, IDC_ADDVALUE}) {
            WinSendDlgItemMsg(hwnd, id, EM_SETTEXTLIMIT, MPFROMSHORT(kValueLimit), 0);
        }
        WinSetDlgItemText(hwnd, IDC_ADDAPP, request->app.c_str());
        // The focus goes to the first field still to be filled. Returning TRUE tells the dialog
        // manager that the focus has been set here; with 0 it would choose a control itself.
        WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, request->app.empty() ? IDC_ADDAPP : IDC_ADDKEY));
        return MRFROMLONG(TRUE);
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            // Both names are passed on as typed, with no check here even for an empty one; a
            // failure of the job is reported by Done after the dialog has closed.
            request->app = FieldText(hwnd, IDC_ADDAPP);
            request->key = FieldText(hwnd, IDC_ADDKEY);
            // A value refused: the box says why and the dialog stays with what was typed.
            if (!TypedValue(hwnd, FieldText(hwnd, IDC_ADDVALUE), request->value)) {
                WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDC_ADDVALUE));
                return 0;
            }
            WinDismissDlg(hwnd, DID_OK);
        } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(hwnd, DID_CANCEL);
        }
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// ---------------------------------------------------------------------------
// The changes

// The list last used: a button pressed acts on its line.
bool ValueFocused(const Browser& b) { return b.lastList == IDL_BRVALUE; }
bool AppsFocused(const Browser& b) { return b.lastList == IDL_BRAPPS; }

// Gives BrowserRefresh the line to fall back on when the application's name is no longer found. As
// an argument it is worked out before the refresh empties the list, so it is still the old
// selection.
std::size_t AppLine(HWND browser) {
    const LONG line = BrowserSelectedLine(browser, IDL_BRAPPS);
    return line < 0 ? 0 : static_cast<std::size_t>(line);
}

std::string Where(const Browser& b) { return BrowserFileName(b.hini); }

void ChangeValue(HWND browser, Browser& b) {
    if (!b.hasKey) {
        StatusSay("%s", texts::kNoKeyChosen);
        return;
    }
    ValueRequest request;
    std::string before, after;  // the bytes replaced, and the prefix and suffix kept
    std::size_t from = 0, count = b.value.size();
    // Text is edited as text only when it is also shown that way; a text value switched to hex
    // with F6 is edited as bytes.
    const bool text = b.form == browser::ValueForm::text && browser::IsTextValue(b.value);
    if (text) {
        request.prompt = texts::NewTextOf(BrowserNamed(b.key), b.value.size() - 1);
        // The last byte, the closing NUL, is not offered for editing: "abcd" is stored in 5 bytes
        // and offered as 4 characters. jobs::TextValue puts the NUL back below.
        request.text = b.value.substr(0, b.value.size() - 1);
    } else {
        // The bytes of the dump's line chosen (the first when none is).
        const LONG line = ValueFocused(b) && b.form == browser::ValueForm::hex
                              ? BrowserSelectedLine(browser, IDL_BRVALUE)
                              : 0;
        from = static_cast<std::size_t>(line < 0 ? 0 : line) * browser::kHexBytesPerLine;
        // A start past the end would make substr throw, so it falls back to the first line.
        if (from > b.value.size()) from = 0;
        count = std::min(browser::kHexBytesPerLine, b.value.size() - from);
        char range[64];
        // An empty value has a count of 0; the test keeps count - 1 from wrapping round to a huge
        // number.
        std::snprintf(range, sizeof range, "%04zX-%04zX", from, from + (count == 0 ? 0 : count - 1));
        request.prompt = count == 0 ? texts::BytesOfEmptyValue(BrowserNamed(b.key))
                                    : texts::BytesOf(range, BrowserNamed(b.key));
        request.text = browser::HexBytes(std::string_view(b.value).substr(from, count));
        request.hex = true;
    }
    if (WinDlgBox(HWND_DESKTOP, browser, ValueDialog, 0, IDD_BRCHANGE, &request) != DID_OK) return;
    std::string value;
    if (text) {
        value = jobs::TextValue(request.text);
    } else {
        // The bytes typed need not be as many as those replaced. With 8 bytes at offset 32 of a
        // 40-byte value replaced by 3, the result has 35; whatever follows the range moves along
        // with it.
        value = b.value.substr(0, from) + request.bytes + b.value.substr(from + count);
    }
    // An unchanged value ends here, so it causes no save and no entry in the journal.
    if (value == b.value) {
        StatusSay("%s", texts::HoldsThatValue(BrowserNamed(b.key)).c_str());
        return;
    }
    // Copies, because BrowserRefresh takes pointers to the names while it overwrites b.app and
    // b.key. Given &b.key, it could end up looking for the first key, which the selection of the
    // application has just put there.
    const std::string appName = b.app, key = b.key;
    jobs::Undo undo;
    jobs::EditFailure failure;
    const bool ok = jobs::ApplyChanges(b.hini, {jobs::SetKey(appName, key, value, jobs::Require::present)}, undo, failure);
    Done(browser, b.hini, ok, undo, failure,
         texts::ChangedKey(BrowserNamed(key), BrowserNamed(appName), Where(b)));
    // Refreshed after a failure as well, so that the lists show what the profile really holds. The
    // pointers let the same application and key be chosen again.
    BrowserRefresh(browser, &appName, &key, AppLine(browser));
}

void AddKey(HWND browser, Browser& b) {
    AddRequest request;
    if (b.hasApp) request.app = b.app;
    if (WinDlgBox(HWND_DESKTOP, browser, AddDialog, 0, IDD_BRADD, &request) != DID_OK) return;
    jobs::Undo undo;
    jobs::EditFailure failure;
    // Require::absent is what sets this apart from ChangeValue: the entry is asked for as a new
    // one, not as a replacement for a key already there.
    const bool ok = jobs::ApplyChanges(
        b.hini, {jobs::SetKey(request.app, request.key, request.value, jobs::Require::absent)}, undo, failure);
    Done(browser, b.hini, ok, undo, failure,
         texts::AddedKey(BrowserNamed(request.key), BrowserNamed(request.app), Where(b)));
    // The names typed are used and not those in the Browser, so the new key is the one shown, even
    // in another application. They live in request until this function ends.
    BrowserRefresh(browser, &request.app, &request.key, AppLine(browser));
}

bool Confirmed(HWND browser, const std::string& question) {
    // Only the OK button counts as consent; any other answer, Cancel included, leaves the profile
    // as it is.
    return WinMessageBox(HWND_DESKTOP, browser, question.c_str(), texts::kDeleteTitle, 0, MB_OKCANCEL | MB_ICONQUESTION) ==
           MBID_OK;
}

void Delete(HWND browser, Browser& b) {
    // Decides how much goes: the whole application when its list was the last one used or no key
    // is shown, otherwise only the key. With the value list last used, it is the key whose value
    // is shown.
    const bool wholeApp = AppsFocused(b) || !b.hasKey;
    if (!b.hasApp) {
        StatusSay("%s", texts::NothingToDelete(Where(b)).c_str());
        return;
    }
    const std::string appName = b.app, key = b.key;
    std::string what;
    jobs::Change change;
    if (wholeApp) {
        what = texts::AppAndKeys(BrowserNamed(appName), b.keys.size());
        change = jobs::DeleteApp(appName, jobs::Require::present);
    } else {
        what = texts::KeyOf(BrowserNamed(key), BrowserNamed(appName));
        change = jobs::DeleteKey(appName, key, jobs::Require::present);
    }
    // The change has only been described so far; nothing touches the profile before this question
    // is answered.
    if (!Confirmed(browser, texts::DeleteQuestion(what, Where(b)))) return;
    jobs::Undo undo;
    jobs::EditFailure failure;
    const bool ok = jobs::ApplyChanges(b.hini, {change}, undo, failure);
    Done(browser, b.hini, ok, undo, failure, texts::Deleted(what, Where(b)));
    BrowserRefresh(browser, wholeApp ? nullptr : &appName, nullptr, AppLine(browser));
}

// Dialog 109: the targets in a list, Merge (Enter) or Replace.
struct CopyRequest {
    std::string what;
    bool key = false;       // a key: Replace means nothing
    // Counts the lines of texts::kCopyTargets: 0 the user profile, 1 the system profile, 2 the
    // .INI file already opened, 3 one still to be opened. Copy depends on this order, as does the
    // line chosen at the start of the dialog.
    LONG target = -1;       // the line chosen
    jobs::CopyMode mode = jobs::CopyMode::merge;
};


MRESULT CopyDialog(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    auto* request = static_cast<CopyRequest*>(WinQueryWindowPtr(hwnd, QWL_USER));
    switch (msg) {
    case WM_INITDLG: {
        request = static_cast<CopyRequest*>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, request);
        WinSetDlgItemText(hwnd, IDT_COPYWHAT, texts::CopyInto(request->what).c_str());
        for (std::size_t i = 0; i < std::size(texts::kCopyTargets); ++i) {
            std::string line = texts::kCopyTargets[i];
            if (i == texts::kCopyTargetOpened && app.hiniOpened != 0) {
                line += " (" + platform::PrfDrivePath(app.hiniOpened) + ")";
            }
            WinSendDlgItemMsg(hwnd, IDL_COPYTARGETS, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(line.c_str()));
        }
        // Proposes the opened file when there is one, else the line that opens a file.
        WinSendDlgItemMsg(hwnd, IDL_COPYTARGETS, LM_SELECTITEM, MPFROMSHORT(app.hiniOpened != 0 ? 2 : 3),
                          MPFROMLONG(TRUE));
        if (request->key) {
            WinEnableWindow(WinWindowFromID(hwnd, IDB_COPYREPLACE), FALSE);
            WinSetDlgItemText(hwnd, DID_OK, texts::kCopyButton);
            WinSetDlgItemText(hwnd, IDT_COPYHINT, texts::kCopyKeyHint);
        }
        return 0;
    }
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == IDL_COPYTARGETS && SHORT2FROMMP(mp1) == LN_ENTER) {
            // Enter on a line does the same as the OK button, so it merges; Replace needs its own
            // button.
            WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
        }
        return 0;
    case WM_COMMAND: {
        const USHORT id = SHORT1FROMMP(mp1);
        // The button is disabled for a single key, and the command is refused here too, so that a
        // replace cannot be chosen for one.
        if (id == DID_OK || (id == IDB_COPYREPLACE && !request->key)) {
            request->target = BrowserSelectedLine(hwnd, IDL_COPYTARGETS);
            if (request->target < 0) {
                StatusSay("%s", texts::kNoTargetChosen);
                return 0;
            }
            request->mode = id == DID_OK ? jobs::CopyMode::merge : jobs::CopyMode::replace;
            WinDismissDlg(hwnd, DID_OK);
        } else if (id == DID_CANCEL) {
            WinDismissDlg(hwnd, DID_CANCEL);
        }
        return 0;
    }
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

void Copy(HWND browser, Browser& b) {
    if (!b.hasApp) {
        StatusSay("%s", texts::NothingToCopy(Where(b)).c_str());
        return;
    }
    CopyRequest request;
    // The same rule as in Delete: a key is copied only when one is shown and the applications list
    // was not the last one used.
    request.key = !AppsFocused(b) && b.hasKey;
    const std::string appName = b.app, key = b.key;
    request.what = request.key ? texts::KeyOf(BrowserNamed(key), BrowserNamed(appName))
                               : texts::TheApplication(BrowserNamed(appName));
    if (WinDlgBox(HWND_DESKTOP, browser, CopyDialog, 0, IDD_BRCOPY, &request) != DID_OK) return;
    HINI target = request.target == 0 ? HINI_USERPROFILE : request.target == 1 ? HINI_SYSTEMPROFILE : 0;
    if (request.target >= 2) {
        // Choosing the opened file when there is none also leads to the dialog that opens one.
        if (request.target == 3 || app.hiniOpened == 0) {
            // Dialog 102 closes the opened .INI file for the one it opens.
            if (b.hini == app.hiniOpened) {
                ShowMessage(browser, texts::kBrowsingOpenedFile);
                return;
            }
            if (WinDlgBox(HWND_DESKTOP, browser, OPENINIMSGPROC, 0, IDD_OPENINI, nullptr) == 0) return;
        }
        // Read only now, since dialog 102 may have replaced the handle.
        target = app.hiniOpened;
        if (target == 0) return;
    }
    // An empty list of keys stands for the whole application.
    const std::vector<std::string> keys = request.key ? std::vector<std::string>{key} : std::vector<std::string>{};
    jobs::Undo undo;
    jobs::EditFailure failure;
    const bool ok = jobs::CopyEntries(b.hini, target, {appName}, keys, request.mode, undo, failure);
    // Worked out before Done, which moves undo into the journal. A job that succeeded with nothing
    // to undo changed nothing, and the user is told so instead of being told of a copy.
    const std::string done =
        ok && undo.empty()
            ? texts::NothingToCopyAsItIs(BrowserFileName(target), request.what)
            : texts::CopiedInto(request.what, BrowserFileName(target), request.key,
                                request.mode == jobs::CopyMode::merge);
    // The target is the profile that changed, so its handle goes into the journal and not that of
    // the profile browsed.
    Done(browser, target, ok, undo, failure, done);
    if (target == b.hini) BrowserRefresh(browser, &appName, &key, AppLine(browser));
}

void TakeBack(HWND browser, Browser& b) {
    BrowserJournal& journal = Journal();
    if (journal.changes.empty()) {
        StatusSay("%s", texts::kNothingToUndo);
        return;
    }
    // A reference into the journal, dead after pop_back. That is why the handle and the text are
    // copied out further down before the entry is removed.
    BrowserChange& last = journal.changes.back();
    if (platform::PrfShownPath(last.hini) != last.file) {
        ShowMessage(browser, texts::NoLongerOpen(last.file).c_str(),
                    {last.file});
        // Dropped, since otherwise it would stay on top and bar the way to older changes; the next
        // Undo reaches the one before it.
        journal.changes.pop_back();
        return;
    }
    jobs::EditFailure failure;
    const bool ok = jobs::UndoChanges(last.hini, last.undo, failure);
    const HINI hini = last.hini;
    const std::string what = texts::Undone(last.what);
    // An undo that took effect but could not be saved has still been done, so its entry goes.
    // After any other failure the entry stays and can be tried again.
    if (ok || failure.kind == jobs::EditFault::notSaved) journal.changes.pop_back();
    if (!ok) {
        ShowMessage(browser, FailureText(failure, hini).c_str(),
                    {failure.file.empty() ? BrowserFileName(hini) : failure.file, failure.layer.file});
    } else {
        StatusSay("%s", what.c_str());
    }
    // The journal covers all profiles changed, so the lists are read again only when the undo
    // touched the one they show.
    if (hini == b.hini) {
        const std::string appName = b.app, key = b.key;
        BrowserRefresh(browser, &appName, &key, AppLine(browser));
    }
}

// Dialog 110: the groups of the profile browsed, the programs of the one
// chosen; Remove takes the programs picked, or the group when none is.
struct GroupsRequest {
    HINI hini = 0;
    std::vector<std::string> groups;
    std::string group;                  // out: the group chosen
    // First mirrors the programs list line by line; when OK is pressed it is replaced by the
    // titles picked. If it is empty then, the whole group is meant.
    std::vector<std::string> programs;  // of the group shown; out: those picked
};

// Runs on each selection in the groups list. The titles are collected first and shown afterwards,
// so line n of the list is request.programs[n], which the OK branch of GroupsDialog needs to turn
// lines into titles.
void ListPrograms(HWND hwnd, GroupsRequest& request) {
    request.programs.clear();
    const LONG line = BrowserSelectedLine(hwnd, IDL_RMGROUPS);
    if (line >= 0 && static_cast<std::size_t>(line) < request.groups.size()) {
        request.group = request.groups[static_cast<std::size_t>(line)];
        platform::PrfReadContent(request.hini, [&](const platform::profile::Profile& p) {
            for (const platform::profile::GroupInfo& g : platform::profile::Groups(p)) {
                // Groups are matched by title, so of two with the same title the first is the one
                // listed.
                if (g.title != request.group) continue;
                std::vector<platform::profile::ProgramEntry> entries;
                platform::profile::Programs(p, g.handle, entries);
                for (const platform::profile::ProgramEntry& e : entries) request.programs.push_back(e.title);
                break;
            }
        });
    }
    WinSendDlgItemMsg(hwnd, IDL_RMPROGRAMS, LM_DELETEALL, 0, 0);
    for (const std::string& title : request.programs) {
        WinSendDlgItemMsg(hwnd, IDL_RMPROGRAMS, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(title.c_str()));
    }
}

MRESULT GroupsDialog(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    auto* request = static_cast<GroupsRequest*>(WinQueryWindowPtr(hwnd, QWL_USER));
    switch (msg) {
    case WM_INITDLG:
        request = static_cast<GroupsRequest*>(PVOIDFROMMP(mp2));
        WinSetWindowPtr(hwnd, QWL_USER, request);
        for (const std::string& title : request->groups) {
            WinSendDlgItemMsg(hwnd, IDL_RMGROUPS, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(title.c_str()));
        }
        // This selection brings LN_SELECT, which fills the programs list through ListPrograms. The
        // request must therefore be stored in the window before it.
        WinSendDlgItemMsg(hwnd, IDL_RMGROUPS, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
        return 0;
    case WM_CONTROL:
        if (SHORT1FROMMP(mp1) == IDL_RMGROUPS && SHORT2FROMMP(mp1) == LN_SELECT) ListPrograms(hwnd, *request);
        if (SHORT1FROMMP(mp1) == IDL_RMGROUPS && SHORT2FROMMP(mp1) == LN_ENTER) {
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDL_RMPROGRAMS));
        }
        if (SHORT1FROMMP(mp1) == IDL_RMPROGRAMS && SHORT2FROMMP(mp1) == LN_ENTER) {
            WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
        }
        return 0;
    case WM_COMMAND:
        if (SHORT1FROMMP(mp1) == DID_OK) {
            if (BrowserSelectedLine(hwnd, IDL_RMGROUPS) < 0) return 0;
            std::vector<std::string> picked;
            for (LONG line = LIT_FIRST;;) {
                const LONG next = static_cast<LONG>(static_cast<std::int32_t>(
                    WinSendDlgItemMsg(hwnd, IDL_RMPROGRAMS, LM_QUERYSELECTION, MPFROMLONG(line), 0)));
                if (next < 0 || next <= line || static_cast<std::size_t>(next) >= request->programs.size()) break;
                picked.push_back(request->programs[static_cast<std::size_t>(next)]);
                line = next;
            }
            // Replaces the full list with the picks only at the end, because the loop still needs
            // the full list to look up titles.
            request->programs = std::move(picked);
            WinDismissDlg(hwnd, DID_OK);
        } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
            WinDismissDlg(hwnd, DID_CANCEL);
        }
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

void RemoveGroup(HWND browser, Browser& b) {
    GroupsRequest request;
    request.hini = b.hini;
    platform::PrfReadContent(b.hini, [&](const platform::profile::Profile& p) {
        for (const platform::profile::GroupInfo& g : platform::profile::Groups(p)) request.groups.push_back(g.title);
    });
    if (request.groups.empty()) {
        StatusSay("%s", texts::NothingToRemove(Where(b)).c_str());
        return;
    }
    if (WinDlgBox(HWND_DESKTOP, browser, GroupsDialog, 0, IDD_BRGROUPS, &request) != DID_OK) return;
    std::vector<jobs::Change> batch;
    jobs::EditFailure failure;
    failure.file = platform::PrfShownPath(b.hini);
    bool built = false;
    platform::PrfReadContent(b.hini, [&](const platform::profile::Profile& p) {
        // The batch is worked out from the profile while it is being read and applied only after
        // the user has agreed. A batch that cannot be built is thus reported without a question
        // being asked.
        built = jobs::RemoveGroupBatch(p, request.group, request.programs, batch, failure);
    });
    if (!built) {
        ShowMessage(browser, FailureText(failure, b.hini).c_str());
        return;
    }
    // Also sets the wording: with 0 programs picked, the question and the status line speak of the
    // group itself.
    const std::size_t n = request.programs.size();
    const std::string what = texts::GroupOrPrograms(BrowserNamed(request.group), n);
    if (WinMessageBox(HWND_DESKTOP, browser, texts::RemoveQuestion(what, Where(b)).c_str(), texts::kRemoveTitle, 0,
                      MB_OKCANCEL | MB_ICONQUESTION) != MBID_OK) {
        return;
    }
    jobs::Undo undo;
    const bool ok = jobs::ApplyChanges(b.hini, batch, undo, failure);
    Done(browser, b.hini, ok, undo, failure, texts::Removed(what, Where(b)));
    const std::string appName = b.app, key = b.key;
    // The removal may have taken away the application or key that was shown; the refresh then
    // falls back to the old line and to the first key.
    BrowserRefresh(browser, &appName, &key, AppLine(browser));
}

}  // namespace

bool BrowserEditKey(HWND browser, platform::VKey key, bool alt, bool shift, bool ctrl) {
    using platform::VKey;
    // None of these commands uses Ctrl or Shift. False tells Char that the key was not taken, and
    // Char gives it to the default dialog procedure.
    if (ctrl || shift) return false;
    USHORT command = 0;
    if (alt) {
        // With Alt held only Backspace has a meaning here; Alt with F2 or F5, for example, leaves
        // command at 0 and the key is not taken.
        if (key == VKey::Backspace) command = IDB_BRUNDO;
    } else if (key == VKey::F2) {
        command = IDB_BRCHANGE;
    } else if (key == VKey::Insert) {
        command = IDB_BRADD;
    } else if (key == VKey::Delete || key == VKey::F8) {
        command = IDB_BRDELETE;
    } else if (key == VKey::F5) {
        command = IDB_BRCOPY;
    } else if (key == VKey::F9) {
        // The id of the groups dialog serves as its command too; BrowserEditCommand tests for the
        // same id.
        command = IDD_BRGROUPS;
    }
    if (command == 0) return false;
    BrowserEditCommand(browser, command);
    // The key counts as taken even when the command found nothing to act on, as with F2 while no
    // key is shown.
    return true;
}

void BrowserEditCommand(HWND browser, USHORT command) {
    Browser* b = BrowserOf(browser);
    // The common entry for keys and buttons. A window without a Browser is ignored, as is an id
    // not listed below, since the browser's WM_COMMAND passes on each id it does not handle
    // itself.
    if (b == nullptr) return;
    switch (command) {
    case IDB_BRCHANGE:
        ChangeValue(browser, *b);
        break;
    case IDB_BRADD:
        AddKey(browser, *b);
        break;
    case IDB_BRDELETE:
        Delete(browser, *b);
        break;
    case IDB_BRCOPY:
        Copy(browser, *b);
        break;
    case IDB_BRUNDO:
        TakeBack(browser, *b);
        break;
    case IDD_BRGROUPS:
        RemoveGroup(browser, *b);
        break;
    default:
        break;
    }
}
