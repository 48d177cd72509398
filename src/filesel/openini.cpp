#include "filesel/openini.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/appstate.h"
#include "common/messages.h"
#include "common/status.h"
#include "common/workarea.h"
#include "filesel/lists.h"
#include "platform/cp850.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "resources/ids.h"

namespace {

constexpr SHORT kNameLimit = 8;
constexpr USHORT kItemLimit = 80;
constexpr std::size_t kDirTextMax = 60;  // characters of 3060 that a path may take
constexpr std::size_t kPathMax = sizeof(app.iniPath) - 1;  // 61
const char kSuffix[] = ".INI";

// The last open created its file.
bool openedCreated = false;

// The line read from a list: drive and directory actions and the file list.
char itemText[kItemLimit];
// The file line whose name the file list last put into the name field; empty
// after each refill.  Enter opens that very file while the field still holds
// its name, so that it is not mistaken for one that differs from it in case.
char chosenFile[kItemLimit];

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (platform::Cp850Upper(static_cast<std::uint8_t>(a[i])) !=
            platform::Cp850Upper(static_cast<std::uint8_t>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The name of the file in the directory dirText ("C:\...\") that matches
// fileName without regard to case: fileName itself when that exists or no
// file matches, else the first match in name order.
// True when the platform path names a file that exists (before it is opened:
// an open creates a missing one).
bool FileExists(const std::string& path) {
    std::string host;
    std::error_code ec;
    return platform::HostPathFromPlatform(path.c_str(), host) && std::filesystem::exists(host, ec);
}

std::string MatchingFileName(const std::string& dirText, const std::string& fileName) {
    std::string hostDir;
    if (!platform::HostPathFromPlatform(dirText.c_str(), hostDir)) {
        return fileName;
    }
    std::error_code ec;
    std::string best;
    for (std::filesystem::directory_iterator it(hostDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name;
        if (!platform::Utf8ToCp850(it->path().filename().string(), name) || !SameIgnoringCase(name, fileName)) {
            continue;
        }
        std::error_code typeEc;
        if (it->is_directory(typeEc)) {
            continue;
        }
        if (name == fileName) {
            return fileName;
        }
        if (best.empty() || name < best) {
            best = name;
        }
    }
    return best.empty() ? fileName : best;
}

// The file list notified: its selected line's name, up to the first ".",
// goes into the name field; on LN_ENTER the dialog carries it out.
void TakeFileChoice(HWND hwnd, USHORT notification) {
    USHORT index = 0;
    if (!ReadSelectedLine(hwnd, IDC_FILES, kItemLimit, itemText, index)) {
        return;
    }
    itemText[kItemLimit - 1] = '\0';
    std::memcpy(chosenFile, itemText, sizeof chosenFile);
    // A hidden file (.name.ini) keeps its leading dot.
    char* dot = std::strchr(itemText[0] == '.' ? itemText + 1 : itemText, '.');
    if (dot == nullptr) {
        dot = std::strchr(itemText, '.');
    }
    if (dot != nullptr) {
        *dot = '\0';
    }
    // A long name from the list is kept whole; a short one brings the
    // field's limit of typed characters back.
    const std::size_t length = std::strlen(itemText);
    const std::size_t limit = length > static_cast<std::size_t>(kNameLimit) ? length : kNameLimit;
    WinSendDlgItemMsg(hwnd, IDC_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(static_cast<USHORT>(limit)), 0);
    WinSetDlgItemText(hwnd, IDC_NAME, itemText);
    if (notification == LN_ENTER) {
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
    }
}

void ShowPathTooLong(HWND hwnd, std::size_t length) {
    const std::string text = "Path too long: the directory, the name and \".INI\" make " + std::to_string(length) +
                             " characters, but a profile path holds at most " + std::to_string(kPathMax) +
                             ". Choose a shorter directory or name.";
    ShowMessage(hwnd, text.c_str());
}

// A typed name that no file of the platform may have is refused with a
// message (false): one on a drive other than C:, one holding a character that
// file names cannot hold, one of dots or blanks only.  On the host each would
// become a file of its own (*.INI, A:X.INI, ..INI).
bool TypedNameIsUsable(HWND hwnd, const std::string& typed) {
    const auto first = static_cast<unsigned char>(typed[0]);
    if (typed.size() >= 2 && typed[1] == ':' && std::isalpha(first) && std::toupper(first) != 'C') {
        ShowDriveNotAvailable(hwnd, static_cast<char>(std::toupper(first)));
        return false;
    }
    const char* why = nullptr;
    for (const char c : typed) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || std::strchr("*?:\\/<>|\"", c) != nullptr) {
            why = "a file name cannot hold * ? : \\ / < > | \" or control characters";
            break;
        }
    }
    if (why == nullptr && typed.find_first_not_of(". ") == std::string::npos) {
        why = "a file name cannot be only dots and blanks";
    }
    if (why == nullptr) {
        return true;
    }
    const std::string text = "The name \"" + typed + "\" cannot be used: " + why + ". Type another name.";
    ShowMessage(hwnd, text.c_str());
    return false;
}

// Enter: open the named profile in place of the one opened before.  The
// dialog stays open, the profile opened before open too, for an empty name,
// a typed name that no file may have, a path that does not fit and a file
// that cannot be opened.
void OpenNamedProfile(HWND hwnd) {
    // The name is read into the free part of the work area.
    const ULONG room = WorkRoom();
    if (room < 2) {
        return;
    }
    const SHORT size = WorkTextRoom();
    char* name = reinterpret_cast<char*>(app.workFree);
    const USHORT length = WinQueryDlgItemText(hwnd, IDC_NAME, size, name);
    if (length == 0) {
        ShowMessage(hwnd, "No name: type one, or pick a file from the File Name list.");
        return;
    }
    if (length >= static_cast<USHORT>(size - 1)) {
        // It filled the room and may have been cut: never open a shorter name
        // in its place.  A second read, into a buffer larger than any name
        // that fits a path, tells whether it was whole.
        char whole[kItemLimit + 1];
        if (WinQueryDlgItemText(hwnd, IDC_NAME, sizeof whole, whole) != length) {
            ShowMessage(hwnd, "The work area is full: the name cannot be read whole.");
            return;
        }
    }

    // A name picked from the list is a file that is there: only a typed one is looked at.
    const std::string typed(name, length);
    const std::string chosen(chosenFile);
    const bool picked = chosen.size() == typed.size() + (sizeof kSuffix - 1) && chosen.starts_with(typed) &&
                        SameIgnoringCase(chosen.substr(typed.size()), kSuffix);
    if (!picked && !TypedNameIsUsable(hwnd, typed)) {
        return;
    }

    char dirText[kItemLimit] = {};
    QueryCurrentDirText(hwnd, IDC_CURDIR, sizeof dirText, dirText);
    const std::string dir(dirText);
    const std::size_t pathLength = dir.size() + length + (sizeof kSuffix - 1);
    if (dir.size() > kDirTextMax || pathLength > kPathMax) {
        ShowPathTooLong(hwnd, pathLength);
        return;
    }
    const std::string fileName = picked ? chosen : MatchingFileName(dir, typed + kSuffix);
    const std::string path = dir + fileName;
    if (path.size() > kPathMax) {
        ShowPathTooLong(hwnd, path.size());
        return;
    }

    const bool existed = FileExists(path);
    CloseOpenedProfile(hwnd);
    std::memcpy(app.iniPath, path.c_str(), path.size() + 1);
    app.hiniOpened = PrfOpenProfile(app.hab, app.iniPath);
    if (app.hiniOpened == 0) {
        ShowProfileFailure(hwnd, "Cannot open", platform::ShownPlatformPath(app.iniPath).c_str());
        return;
    }
    openedCreated = !existed;
    StatusSay(existed ? "Opened %s" : "Opened %s (created)", platform::PrfDrivePath(app.hiniOpened).c_str());
    WinDismissDlg(hwnd, 1);
}

}  // namespace

bool OpenedFileWasCreated() { return openedCreated; }

MRESULT OPENINIMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        chosenFile[0] = '\0';
        WinSendDlgItemMsg(hwnd, IDC_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(kNameLimit), 0);
        WinSetDlgItemText(hwnd, IDC_NAME, "");
        FillCurrentDir(hwnd, IDC_CURDIR);
        FillDriveList(hwnd, IDC_DRIVES);
        FillDirList(hwnd, IDC_DIRS);
        FillFileList(hwnd, IDC_FILES, "*.ini");
        return 0;
    case WM_CONTROL:
        switch (SHORT1FROMMP(mp1)) {
        case IDC_DRIVES:
            ApplyDriveChoice(hwnd, IDC_DRIVES, SHORT2FROMMP(mp1), kItemLimit, itemText);
            break;
        case IDC_DIRS:
            ApplyDirectoryChoice(hwnd, IDC_DIRS, SHORT2FROMMP(mp1), kItemLimit, itemText);
            break;
        case IDC_FILES:
            TakeFileChoice(hwnd, SHORT2FROMMP(mp1));
            break;
        default:
            break;
        }
        return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            OpenNamedProfile(hwnd);
            break;
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
