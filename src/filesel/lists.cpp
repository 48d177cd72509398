// The drive, directory and file lists of dialogs 102 and 103, and the two
// actions that move to the chosen drive or directory.  They work on the
// process's current drive and directory and keep nothing of their own.
#include "filesel/lists.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/messages.h"
#include "platform/cp850.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "words/screen.h"

namespace {

constexpr USHORT kLineSize = 80;       // a directory or file line, terminator included
constexpr USHORT kPathArea = 76;       // the path part of the current-directory text
// A current directory too deep for that part shows as C:«\its\end\, at
// most 60 characters, which both dialogs' path lines show whole.
constexpr BYTE kCutPathMark = 0xAE;  // '«'
constexpr std::size_t kCutPathTail = 60 - 3;  // after C:«
constexpr USHORT kDirMask = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY;
constexpr USHORT kFileMask = FILE_READONLY | FILE_HIDDEN | FILE_SYSTEM;
// The last line that an item-text request can name: its index travels in the
// low word, whose two top values are LIT_ codes.
constexpr LONG kLastReadableLine = 0xFFFD;
// A search hands out up to kFindCount entries a call, into kFindBuffers
// buffers' room (names are short: many fit where one long one would).
constexpr USHORT kFindCount = 1024;
constexpr std::size_t kFindBuffers = 64;

// "[name]" before "[other]" when name sorts before other as the lists sort
// their lines (letters folded to upper case, the bytes breaking ties, a name
// before the longer ones it begins); "[..]", the way up, first of all.
bool BracketedNameBefore(const char* a, const char* b) {
    const std::string_view x(a + 1, std::strlen(a) - 2);
    const std::string_view y(b + 1, std::strlen(b) - 2);
    if ((x == "..") != (y == "..")) return x == "..";
    int tie = 0;
    for (std::size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
        const auto cx = static_cast<std::uint8_t>(x[i]);
        const auto cy = static_cast<std::uint8_t>(y[i]);
        if (cx == cy) continue;
        const std::uint8_t fx = platform::Cp850Upper(cx);
        const std::uint8_t fy = platform::Cp850Upper(cy);
        if (fx != fy) return fx < fy;
        if (tie == 0) tie = cx < cy ? -1 : 1;
    }
    if (x.size() != y.size()) return x.size() < y.size();
    return tie < 0;
}

// Lists every entry of a search whose line can be formed; lines that would
// not fit the line buffer are left out.  False when the search cannot start.
// The lists need only names and the directory bit: a search of names, which
// the directory and file lists of one fill share.  The lines go to the list
// in one request, which sorts them once.
bool ListSearch(HWND dlg, USHORT list, const char* pattern, USHORT mask, bool bracketed, bool dirsOnly) {
    HDIR dir = HDIR_SYSTEM;
    // Many entries a call: each comes packed after the one before it.
    USHORT count = kFindCount;
    FILEFINDBUF found[kFindBuffers];
    if (platform::FindFirstNames(pattern, &dir, mask, found, sizeof found, &count) != 0) return false;
    std::vector<char> texts;  // the lines one after another, each ended by its NUL
    ULONG lineCount = 0;
    while (count != 0) {
        const BYTE* at = reinterpret_cast<const BYTE*>(found);
        for (USHORT i = 0; i < count; ++i) {
            const auto* entry = reinterpret_cast<const FILEFINDBUF*>(at);
            at += offsetof(FILEFINDBUF, achName) + entry->cchName + 1;
            const bool isDir = (entry->attrFile & FILE_DIRECTORY) != 0;
            const bool isDot = entry->achName[0] == '.' && entry->achName[1] == '\0';
            const std::size_t length = entry->cchName + (bracketed ? 2u : 0u);
            if ((dirsOnly && (!isDir || isDot)) || length >= kLineSize) continue;
            ++lineCount;
            if (bracketed) texts.push_back('[');
            texts.insert(texts.end(), entry->achName, entry->achName + entry->cchName);
            if (bracketed) texts.push_back(']');
            texts.push_back('\0');
        }
        count = kFindCount;
        DosFindNext(dir, found, sizeof found, &count);
    }
    DosFindClose(dir);
    std::vector<const char*> lines;
    lines.reserve(lineCount);
    for (const char* line = texts.data(); lines.size() < lineCount; line += std::strlen(line) + 1)
        lines.push_back(line);
    SHORT where = LIT_SORTASCENDING;
    if (bracketed) {
        // By the names between the brackets: "[build]" before "[build-asan]",
        // which a sort of the whole lines would turn round ("]" after "-").
        std::stable_sort(lines.begin(), lines.end(), BracketedNameBefore);
        where = LIT_END;
    }
    LBOXINFO info{where, lineCount, 0, 0};
    WinSendDlgItemMsg(dlg, list, LM_INSERTMULTITEMS, MPFROMP(&info), MPFROMP(lines.data()));
    return true;
}

// Changes to the subdirectory name of the current directory.  A name whose
// second character is ":" (a host directory may be called C:x) would read as
// a drive and a path on it: it goes as .\name, within the current directory.
USHORT EnterSubdirectory(const char* name) {
    if (name[0] != '\0' && name[1] == ':') {
        char relative[kLineSize + 2];
        std::snprintf(relative, sizeof relative, ".\\%s", name);
        return DosChDir(relative, 0);
    }
    return DosChDir(name, 0);
}

// Enters the directory: a subdirectory name of the current directory, or a
// path typed into a name field (typed).  It is not entered when its path
// would not fit the path part of the current-directory text: the text would
// then keep showing the directory left, and a file named there would be made
// in that one.  Such a directory is left at once and the user is told why.
// A current directory that did not fit to begin with (the program started
// there) is no reason to refuse: moving on from it cannot make the text
// wrong.  A directory that cannot be read is not entered either, nor a typed
// one that is not there, and the user is told so.  True when it was entered.
bool EnterDirectory(HWND dlg, const char* name, bool typed) {
    char before[kPathArea];
    USHORT size = kPathArea;
    const bool fitted = DosQCurDir(0, reinterpret_cast<BYTE*>(before), &size) == 0;
    const USHORT rc = typed ? DosChDir(name, 0) : EnterSubdirectory(name);
    if (rc == ERROR_ACCESS_DENIED) {
        // Its lists would be empty, without even the way back up.
        const std::string text = std::strcmp(name, "..") == 0 ? texts::ParentUnreadable()
                                                               : texts::DirectoryUnreadable(name).substr(0, kLineSize + 79);
        ShowMessage(dlg, text.c_str());
        return false;
    }
    if (rc != 0) {
        if (typed) {
            ShowMessage(dlg, texts::NoDirectory(name).substr(0, kLineSize + 79).c_str());
        }
        return false;
    }
    if (!fitted) return true;
    char after[kPathArea];
    size = kPathArea;
    if (DosQCurDir(0, reinterpret_cast<BYTE*>(after), &size) != ERROR_BUFFER_OVERFLOW) return true;
    char back[kPathArea + 1];
    std::snprintf(back, sizeof back, "\\%s", before);
    DosChDir(back, 0);
    const std::string text =
        texts::DirectoryPathTooLong(name, static_cast<unsigned>(size - 1), static_cast<unsigned>(kPathArea - 1));
    ShowMessage(dlg, text.substr(0, kLineSize + 159).c_str());
    return false;
}

}  // namespace

void ShowDriveNotAvailable(HWND dlg, char letter) {
    ShowMessage(dlg, texts::DriveNotAvailable(letter).c_str());
}

bool ReadSelectedLine(HWND dlg, USHORT list, USHORT limit, char* lineText, USHORT& index) {
    const auto selected = static_cast<LONG>(WinSendDlgItemMsg(dlg, list, LM_QUERYSELECTION, 0, 0));
    if (selected < 0 || selected > kLastReadableLine || !lineText || limit == 0) return false;
    index = static_cast<USHORT>(selected);
    lineText[0] = '\0';
    WinSendDlgItemMsg(dlg, list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, limit), MPFROMP(lineText));
    return true;
}

SHORT FillCurrentDir(HWND dlg, USHORT id) {
    char text[kLineSize];
    USHORT drive = 0;
    ULONG driveMap = 0;
    if (DosQCurDisk(&drive, &driveMap) != 0) return -1;
    text[0] = static_cast<char>(drive + 64);
    text[1] = ':';
    text[2] = '\\';
    USHORT areaSize = kPathArea;
    const USHORT rc = DosQCurDir(0, reinterpret_cast<BYTE*>(text + 3), &areaSize);
    if (rc == ERROR_BUFFER_OVERFLOW) {
        // Too deep for the text (the program started there): its end is
        // shown, cut from the left, where a name begins when that loses
        // little.
        std::vector<char> whole(areaSize + 2u, '\0');
        if (DosQCurDir(0, reinterpret_cast<BYTE*>(whole.data() + 1), &areaSize) != 0) return -1;
        whole[0] = '\\';
        std::string_view path(whole.data());
        std::string tail(path.substr(path.size() - std::min(path.size(), kCutPathTail - 1)));
        tail += '\\';
        const std::size_t name = tail.find('\\');
        if (name != 0 && name < kCutPathTail / 3 && name + 1 < tail.size()) tail.erase(0, name);
        std::snprintf(text + 2, sizeof text - 2, "%c%s", static_cast<char>(kCutPathMark), tail.c_str());
        WinSetDlgItemText(dlg, id, text);
        return 0;
    }
    if (rc != 0) return -1;
    const std::size_t length = std::strlen(text);
    if (text[length - 1] != '\\') {
        text[length] = '\\';
        text[length + 1] = '\0';
    }
    WinSetDlgItemText(dlg, id, text);
    return 0;
}

USHORT QueryCurrentDirText(HWND dlg, USHORT id, SHORT size, char* text) {
    if (size <= 0) return 0;
    char shown[kLineSize] = {};
    WinQueryDlgItemText(dlg, id, sizeof shown, shown);
    if (static_cast<BYTE>(shown[2]) == kCutPathMark) {
        text[0] = '\0';
        return 0;
    }
    return WinQueryDlgItemText(dlg, id, size, text);
}

SHORT FillDriveList(HWND dlg, USHORT list) {
    USHORT drive = 0;
    ULONG driveMap = 0;
    if (DosQCurDisk(&drive, &driveMap) != 0) return -1;
    WinSendDlgItemMsg(dlg, list, LM_DELETEALL, 0, 0);
    char line[] = "  :";
    for (int i = 0; i < 26; ++i) {
        if ((driveMap >> i) & 1) {
            line[1] = static_cast<char>('A' + i);
            WinSendDlgItemMsg(dlg, list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(line));
        }
    }
    return 0;
}

SHORT FillDirList(HWND dlg, USHORT list) {
    WinSendDlgItemMsg(dlg, list, LM_DELETEALL, 0, 0);
    return ListSearch(dlg, list, "*.*", kDirMask, true, true) ? 0 : -1;
}

SHORT FillFileList(HWND dlg, USHORT list, const char* pattern) {
    WinSendDlgItemMsg(dlg, list, LM_DELETEALL, 0, 0);
    return ListSearch(dlg, list, pattern, kFileMask, false, false) ? 0 : -1;
}

void ApplyDriveChoice(HWND dlg, USHORT list, USHORT notification, USHORT limit, char* lineText) {
    USHORT index = 0;
    if (!ReadSelectedLine(dlg, list, limit, lineText, index)) return;
    if (notification != LN_ENTER) return;
    USHORT saved = 0;
    ULONG driveMap = 0;
    DosQCurDisk(&saved, &driveMap);
    const auto letter = static_cast<unsigned char>(lineText[0] != '\0' ? lineText[1] : '\0');
    if (DosSelectDisk(static_cast<USHORT>(letter - 64)) != 0) {
        DosSelectDisk(saved);
        ShowDriveNotAvailable(dlg, static_cast<char>(letter));
    }
    WinPostMsg(dlg, WM_INITDLG, 0, 0);
}

void ApplyDirectoryChoice(HWND dlg, USHORT list, USHORT notification, USHORT limit, char* lineText) {
    USHORT index = 0;
    if (!ReadSelectedLine(dlg, list, limit, lineText, index)) return;
    if (notification != LN_ENTER) return;
    // Take the brackets off in place: [name] becomes name.
    std::size_t i = 1;
    bool closed = false;
    while (i <= std::strlen(lineText)) {
        if (lineText[i] == ']') {
            closed = true;
            break;
        }
        lineText[i - 1] = lineText[i];
        ++i;
    }
    lineText[i - 1] = '\0';
    if (closed && lineText[i + 1] == '\0') {
        EnterDirectory(dlg, lineText, false);
    } else {
        // The limit cut the line before its "]", or the name holds a "]" of
        // its own: the text is only the start of the name, which may be
        // another directory.  Read the line whole (every line fits the line
        // buffer) and change to the one chosen, the name between the brackets.
        char whole[kLineSize] = {};
        WinSendDlgItemMsg(dlg, list, LM_QUERYITEMTEXT, MPFROM2SHORT(index, kLineSize), MPFROMP(whole));
        const std::size_t n = std::strlen(whole);
        if (n >= 2 && whole[0] == '[' && whole[n - 1] == ']') {
            whole[n - 1] = '\0';
            EnterDirectory(dlg, whole + 1, false);
        }
    }
    WinPostMsg(dlg, WM_INITDLG, 0, 0);
}

bool EnterTypedDirectory(HWND dlg, const char* path) { return EnterDirectory(dlg, path, true); }
