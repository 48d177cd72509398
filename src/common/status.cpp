#include "common/status.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/appstate.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "resources/ids.h"
#include "resources/keys.h"
#include "words/screen.h"

namespace {

constexpr std::size_t kSayLength = 2048;  // room for two whole paths of a deep directory
constexpr int kGap = 2;              // the window system's blanks between the two sides
const char kSeparator[] = " \xB3 ";  // " │ " between two files
const char kShortened[] = "...";     // where a path was shortened

// The status line's own state, kept with the main window's client
// (QWL_USER) from StatusStart to StatusEnd; none: the calls do nothing.
struct StatusLineState {
    int dialogsWidth = 0;
    int dialogsHeight = 0;
    char said[kSayLength] = {};          // the outcome of the last action; empty: none
    std::vector<std::string> saidPaths;  // the paths it names
};

StatusLineState* Line() {
    return app.hwndClient != 0 ? static_cast<StatusLineState*>(WinQueryWindowPtr(app.hwndClient, QWL_USER))
                               : nullptr;
}

bool TooSmall(const StatusLineState& line) {
    return WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) < line.dialogsWidth ||
           WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) < line.dialogsHeight;
}

// A path in the text: where it stands, its head (the drive or the root,
// kept) and the narrowest it may be shortened to, the head, the mark and the
// file name.
struct PathSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::size_t head = 0;
    std::size_t least = 0;
};

// The places of the paths that the text was said with, in the order they
// stand, none overlapping another.
std::vector<PathSpan> PathSpans(const std::string& text, const std::vector<std::string>& paths) {
    std::vector<PathSpan> spans;
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        const bool drive = path.size() > 2 && path[1] == ':' && path[2] == '\\';
        const char separator = drive ? '\\' : '/';
        const std::size_t head = drive ? 3 : path[0] == '/' ? 1 : 0;
        // The file name: behind the last separator before the path's last
        // character that is not a separator.
        const std::size_t last = path.find_last_not_of(separator);
        const std::size_t slash = last == std::string::npos ? std::string::npos : path.rfind(separator, last);
        const std::size_t name = slash == std::string::npos ? 0 : slash;
        for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at + path.size())) {
            const bool overlaps = std::any_of(spans.begin(), spans.end(), [&](const PathSpan& s) {
                return at < s.end && s.begin < at + path.size();
            });
            if (overlaps) continue;
            // The span runs to the end of the word the path ends (a comma,
            // a full stop), as the line's words are shortened.
            std::size_t end = text.find(' ', at + path.size());
            if (end == std::string::npos) end = text.size();
            PathSpan span;
            span.begin = at;
            span.end = end;
            span.head = head;
            span.least = head + (sizeof kShortened - 1) + (end - at - std::max(name, head));
            spans.push_back(span);
        }
    }
    std::sort(spans.begin(), spans.end(), [](const PathSpan& a, const PathSpan& b) { return a.begin < b.begin; });
    return spans;
}

// Takes a cell at a time off the widest of widths that is above its least
// (the first of equals) until total fits room or none can narrow.
void NarrowWidest(std::vector<std::size_t>& widths, const std::vector<std::size_t>& least, std::size_t& total,
                  std::size_t room) {
    while (total > room) {
        std::size_t widest = widths.size();
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (widths[i] > least[i] && (widest == widths.size() || widths[i] > widths[widest])) widest = i;
        }
        if (widest == widths.size()) return;
        --widths[widest];
        --total;
    }
}

// A text in room cells: whole when it fits, else with its paths shortened in
// their middle, the longest first, one cell at a time, each keeping its
// drive and its file name, which tell what the text is about.  What still
// does not fit the status line cuts at its end.
std::string Fitted(const std::string& text, const std::vector<std::string>& paths, std::size_t room) {
    if (text.size() <= room) return text;
    const std::vector<PathSpan> spans = PathSpans(text, paths);
    std::vector<std::size_t> widths, least;
    for (const PathSpan& span : spans) {
        widths.push_back(span.end - span.begin);
        least.push_back(span.least);
    }
    std::size_t total = text.size();
    NarrowWidest(widths, least, total, room);
    std::string fitted = text;
    for (std::size_t i = spans.size(); i-- > 0;) {
        const PathSpan& span = spans[i];
        const std::size_t length = span.end - span.begin;
        if (widths[i] == length) continue;
        const std::size_t tail = widths[i] - span.head - (sizeof kShortened - 1);
        fitted.replace(span.begin, length,
                       text.substr(span.begin, span.head) + kShortened + text.substr(span.end - tail, tail));
    }
    return fitted;
}

// The keys of where the focus is: an open menu, the focused control and its
// dialog, a message box, the help, else the main window.
std::string FocusHints() {
    if (WinQuerySysValue(HWND_DESKTOP, SV_MENUACTIVE) != 0) return KeyHints({KeyPlace::Menu});
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    const USHORT id = WinQueryWindowUShort(focus, QWS_ID);
    if (focus != 0 && id == ID_MESSAGEBOX) {
        const bool asks = (WinQueryWindowULong(focus, QWL_STYLE) & 0x000F) == MB_YESNO;
        return asks ? KeyHints({KeyPlace::Question, KeyPlace::MessageBox}) : KeyHints({KeyPlace::MessageBox});
    }
    if (focus != 0 && id == ID_HELPWINDOW) return KeyHints({KeyPlace::Help});
    char className[8] = {};
    WinQueryClassName(focus, sizeof className, className);
    const std::string kind = className;
    const HWND parent = WinQueryWindow(focus, QW_PARENT);
    const bool fileDialog = WinQueryWindowUShort(parent, QWS_ID) == IDD_OPENINI;
    if (kind == WC_BUTTON) {
        return fileDialog ? KeyHints({KeyPlace::Button, KeyPlace::FileDialog, KeyPlace::Dialog})
                          : KeyHints({KeyPlace::Button, KeyPlace::Dialog});
    }
    if (kind == WC_ENTRYFIELD) {
        return fileDialog ? KeyHints({KeyPlace::EntryField, KeyPlace::FileDialog, KeyPlace::Dialog})
                          : KeyHints({KeyPlace::EntryField, KeyPlace::Dialog});
    }
    if (kind == WC_LISTBOX && WinQueryWindowUShort(parent, QWS_ID) == IDD_BROWSER) {
        return KeyHints({KeyPlace::Browser, KeyPlace::List, KeyPlace::Dialog});
    }
    if (kind == WC_LISTBOX) {
        return (WinQueryWindowULong(focus, QWL_STYLE) & LS_MULTIPLESEL) != 0
                   ? KeyHints({KeyPlace::ProgramList, KeyPlace::List, KeyPlace::Dialog})
                   : KeyHints({KeyPlace::List, KeyPlace::Dialog});
    }
    // A dialog without a control that takes the focus (the running backup).
    if (focus != 0 && id >= IDD_GROUPS && id <= IDD_BACKUPRUN) return KeyHints({KeyPlace::Dialog});
    return KeyHints({KeyPlace::MainWindow});
}

// What the left side shows now.
std::string LeftText(const StatusLineState& line) {
    const LONG width = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    if (line.said[0] != '\0') {
        // A blank at either edge.
        return Fitted(line.said, line.saidPaths, width > 2 ? static_cast<std::size_t>(width - 2) : 0);
    }
    const LONG height = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    if (TooSmall(line)) {
        return texts::DialogsTooSmall(static_cast<long>(width), static_cast<long>(height), line.dialogsWidth,
                                      line.dialogsHeight);
    }
    return FocusHints();
}

// A path in width cells at most: whole when it fits, else its end behind
// the mark.
std::string Shortened(const std::string& path, std::size_t width) {
    const std::size_t mark = sizeof kShortened - 1;
    if (path.size() <= width || width <= mark) return path;
    return kShortened + path.substr(path.size() - (width - mark));
}

// The files, the longest shortened from the left, one cell at a time, until
// they fit in room.  When even a short tail of each does not fit, the user
// profile's and then the system profile's are left out: the opened file,
// the one a command just wrote, stays longest.
std::string FilesText(std::size_t room) {
    std::vector<std::string> paths = {platform::PrfDrivePath(HINI_USERPROFILE),
                                      platform::PrfDrivePath(HINI_SYSTEMPROFILE)};
    if (app.hiniOpened != 0) paths.push_back(platform::PrfDrivePath(app.hiniOpened));
    constexpr std::size_t kNarrowest = sizeof kShortened - 1 + 8;
    for (;;) {
        std::vector<std::size_t> widths;
        std::size_t total = (paths.size() - 1) * (sizeof kSeparator - 1);
        for (const std::string& path : paths) {
            widths.push_back(path.size());
            total += path.size();
        }
        NarrowWidest(widths, std::vector<std::size_t>(widths.size(), kNarrowest), total, room);
        if (total > room && paths.size() > 1) {
            paths.erase(paths.begin());
            continue;
        }
        if (total > room) return {};
        std::string text;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            text += (i == 0 ? "" : kSeparator) + Shortened(paths[i], widths[i]);
        }
        return text;
    }
}

}  // namespace

void StatusStart(int needWidth, int needHeight) {
    StatusEnd();
    auto line = std::make_unique<StatusLineState>();
    line->dialogsWidth = needWidth;
    line->dialogsHeight = needHeight;
    if (app.hwndClient == 0 || !WinSetWindowPtr(app.hwndClient, QWL_USER, line.get())) return;
    line.release();
    StatusRefresh();
}

void StatusEnd() {
    delete Line();
    if (app.hwndClient != 0) WinSetWindowPtr(app.hwndClient, QWL_USER, nullptr);
}

void StatusRefresh() {
    const StatusLineState* line = Line();
    if (line == nullptr) {
        return;
    }
    const std::string left = LeftText(*line);
    WinSetStatusText(SLP_LEFT, left.c_str());
    const LONG width = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const long room = static_cast<long>(width) - 2 - static_cast<long>(left.size()) - kGap;
    WinSetStatusText(SLP_RIGHT, FilesText(room > 0 ? static_cast<std::size_t>(room) : 0).c_str());
}

namespace {

void Say(const std::vector<std::string>& paths, const char* format, va_list args) {
    StatusLineState* line = Line();
    if (line == nullptr) {
        return;
    }
    std::vsnprintf(line->said, sizeof line->said, format, args);
    line->saidPaths = paths;
    // One row: a text of several lines shows its first.
    for (char* c = line->said; *c != '\0'; ++c) {
        if (*c == '\n') {
            *c = '\0';
            break;
        }
    }
    StatusRefresh();
}

}  // namespace

void StatusSay(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Say({}, format, args);
    va_end(args);
}

void StatusSayPaths(const std::vector<std::string>& paths, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Say(paths, format, args);
    va_end(args);
}

void StatusScreenChanged() {
    if (StatusLineState* line = Line(); line != nullptr && TooSmall(*line)) {
        line->said[0] = '\0';  // the notice matters more than the last outcome now
    }
    StatusRefresh();
}

void StatusNewCommand() {
    if (StatusLineState* line = Line()) line->said[0] = '\0';
    StatusRefresh();
}
