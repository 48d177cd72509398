#include "common/status.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "common/appstate.h"
#include "platform/pm.h"
#include "platform/prf.h"

const char kKeyHints[] = "F1 Help  F10 Menu  Alt+F File  Alt+F4 Exit";

namespace {

constexpr std::size_t kSayLength = 240;
constexpr int kGap = 2;              // the window system's blanks between the two sides
const char kSeparator[] = " \xB3 ";  // " │ " between two files
const char kShortened[] = "...";     // where a path was shortened from the left

bool started = false;
int dialogsWidth = 0;
int dialogsHeight = 0;
char said[kSayLength] = {};  // the outcome of the last action; empty: none

bool TooSmall() {
    return WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) < dialogsWidth ||
           WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) < dialogsHeight;
}

// What the left side shows now.
std::string LeftText() {
    if (said[0] != '\0') {
        return said;
    }
    const LONG width = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const LONG height = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    if (TooSmall()) {
        char notice[120];
        std::snprintf(notice, sizeof notice, "Terminal %ldx%ld: %dx%d needed to show the dialogs whole",
                      static_cast<long>(width), static_cast<long>(height), dialogsWidth, dialogsHeight);
        return notice;
    }
    return kKeyHints;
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
        while (total > room) {
            const auto longest = static_cast<std::size_t>(
                std::max_element(widths.begin(), widths.end()) - widths.begin());
            if (widths[longest] <= kNarrowest) break;
            --widths[longest];
            --total;
        }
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
    started = true;
    dialogsWidth = needWidth;
    dialogsHeight = needHeight;
    said[0] = '\0';
    StatusRefresh();
}

void StatusEnd() { started = false; }

void StatusRefresh() {
    if (!started) {
        return;
    }
    const std::string left = LeftText();
    WinSetStatusText(SLP_LEFT, left.c_str());
    const LONG width = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
    const long room = static_cast<long>(width) - 2 - static_cast<long>(left.size()) - kGap;
    WinSetStatusText(SLP_RIGHT, FilesText(room > 0 ? static_cast<std::size_t>(room) : 0).c_str());
}

void StatusSay(const char* format, ...) {
    if (!started) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vsnprintf(said, sizeof said, format, args);
    va_end(args);
    // One row: a text of several lines shows its first.
    for (char* c = said; *c != '\0'; ++c) {
        if (*c == '\n') {
            *c = '\0';
            break;
        }
    }
    StatusRefresh();
}

void StatusScreenChanged() {
    if (started && TooSmall()) {
        said[0] = '\0';  // the notice matters more than the last outcome now
    }
    StatusRefresh();
}

void StatusNewCommand() {
    said[0] = '\0';
    StatusRefresh();
}
