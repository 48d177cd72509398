#include "filesel/openini.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/appstate.h"
#include "common/dialog_state.h"
#include "common/messages.h"
#include "common/status.h"
#include "common/workarea.h"
#include "filesel/lists.h"
#include "platform/cp850.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "resources/ids.h"
#include "words/screen.h"

namespace {

// The name field takes a name or a path to one, as long as the directory
// line's path (75 characters); the name of a file made here has at most 8.
constexpr SHORT kTypedLimit = 75;
constexpr std::size_t kNameMax = 8;
constexpr USHORT kItemLimit = 80;
constexpr std::size_t kDirTextMax = 60;  // characters of 3060 that a path may take
constexpr std::size_t kPathMax = sizeof(app.iniPath) - 1;  // 61
const char kSuffix[] = ".INI";

// The last open created its file; read by the transfer after the dialog
// has gone (a reload from a file made empty says so).
bool openedCreated = false;

// What the dialog keeps while it is up, with its window (common/dialog_state.h).
struct FileDialogState {
    // The line read from a list: drive and directory actions and the file list.
    char itemText[kItemLimit] = {};
    // The file line whose name the file list last put into the name field;
    // empty after each refill.  Enter opens that very file while the field
    // still holds its name, so that it is not mistaken for one that differs
    // from it in case.
    char chosenFile[kItemLimit] = {};
};

FileDialogState& StateOf(HWND hwnd) { return DialogState<FileDialogState>(hwnd); }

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

// True when the platform path names a file that exists (before it is opened:
// an open creates a missing one).
bool FileExists(const std::string& path) {
    std::string host;
    std::error_code ec;
    return platform::HostPathFromPlatform(path.c_str(), host) && std::filesystem::exists(host, ec);
}

// True when the platform path names a directory.
bool IsDirectory(const std::string& path) {
    std::string host;
    std::error_code ec;
    return platform::HostPathFromPlatform(path.c_str(), host) && std::filesystem::is_directory(host, ec);
}

// The name of the file in the directory dirText ("C:\...\") that matches
// fileName without regard to case: fileName itself when that exists or no
// file matches, else the first match in name order.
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
    FileDialogState& state = StateOf(hwnd);
    char* itemText = state.itemText;
    USHORT index = 0;
    if (!ReadSelectedLine(hwnd, IDC_FILES, kItemLimit, itemText, index)) {
        return;
    }
    itemText[kItemLimit - 1] = '\0';
    std::memcpy(state.chosenFile, itemText, sizeof state.chosenFile);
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
    const std::size_t limit = length > static_cast<std::size_t>(kTypedLimit) ? length : kTypedLimit;
    WinSendDlgItemMsg(hwnd, IDC_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(static_cast<USHORT>(limit)), 0);
    WinSetDlgItemText(hwnd, IDC_NAME, itemText);
    if (notification == LN_ENTER) {
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), 0);
    }
}

void ShowPathTooLong(HWND hwnd, std::size_t length) {
    ShowMessage(hwnd, texts::PathTooLong(length, kPathMax).c_str());
}

// Why a FAT volume, where the profiles of the desktop live, could not hold
// base + ".INI" as a file name; null when it could.  On the host each of
// these would make a file that the desktop cannot use (A.B.INI, TOOLONGNAME.INI).
const char* FatNameFault(const std::string& base) {
    if (base.size() > kNameMax) return texts::kFatTooLong;
    for (const char c : base) {
        const auto u = static_cast<unsigned char>(c);
        if (u == ' ' || u == 0xFF) return texts::kFatBlank;
        if (u == '.') return texts::kFatDot;
        if (u < 0x20 || u == 0x7F || std::strchr("\"*+,/:;<=>?[\\]|", c) != nullptr) {
            return texts::kFatCharacter;
        }
    }
    // The names of the system's devices: CON.INI is the console itself.
    std::string upper;
    for (const char c : base) upper += static_cast<char>(platform::Cp850Upper(static_cast<std::uint8_t>(c)));
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CLOCK$", "KBD$", "SCREEN$", "MOUSE$", "POINTER$",
                               "COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2", "LPT3"}) {
        if (upper == device) return texts::kFatDevice;
    }
    return nullptr;
}

// A name typed for a file (base, from the text typed) is refused with a
// message (false) when no file of the desktop may have it: one that a FAT
// volume cannot hold.
bool TypedNameIsUsable(HWND hwnd, const std::string& typed, const std::string& base) {
    const char* why = base.empty() ? texts::kNoNameBeforeSuffix : FatNameFault(base);
    if (why == nullptr) {
        return true;
    }
    ShowMessage(hwnd, texts::NameNotUsable(typed, why).c_str());
    return false;
}

// A typed text as the directory it names and the file in it: "C:\OS2\OS2.INI"
// is C:\OS2\ and OS2.INI, "..\OTHER" is ..\ and OTHER, "GAMES" the current
// directory and GAMES; "..", "C:" and a text ending in "\" name a directory
// alone.  "/" counts as "\".
struct TypedPlace {
    std::string dir;
    std::string file;
};

TypedPlace SplitTyped(std::string typed) {
    std::replace(typed.begin(), typed.end(), '/', '\\');
    if (typed == "." || typed == ".." || typed.ends_with("\\.") || typed.ends_with("\\..")) return {typed, ""};
    std::size_t cut = typed.find_last_of('\\');
    if (cut == std::string::npos && typed.size() >= 2 && typed[1] == ':') cut = 1;
    if (cut == std::string::npos) return {"", typed};
    return {typed.substr(0, cut + 1), typed.substr(cut + 1)};
}

// The file's name without a ".INI" that was typed with it.
std::string WithoutSuffix(const std::string& file) {
    const std::size_t suffix = sizeof kSuffix - 1;
    if (file.size() >= suffix && SameIgnoringCase(file.substr(file.size() - suffix), kSuffix))
        return file.substr(0, file.size() - suffix);
    return file;
}

// Moves to the directory typed, and shows it as a pick of its line would:
// the lists of the new place, the name field empty.
void MoveToTyped(HWND hwnd, const std::string& dir) {
    if (EnterTypedDirectory(hwnd, dir.c_str())) WinPostMsg(hwnd, WM_INITDLG, 0, 0);
}

// A new file is made only when the user says so: a typing slip would leave
// a stray empty profile behind.
bool MayCreate(HWND hwnd, const std::string& path) {
    const std::string text = texts::CreateAsEmpty(platform::ShownPlatformPath(path.c_str()));
    return WinMessageBox(HWND_DESKTOP, hwnd, text.c_str(), texts::kNewFileTitle, 0, MB_YESNO | MB_ICONQUESTION) == MBID_YES;
}

// Enter: open the named profile in place of the one opened before.  A typed
// path moves the lists to its directory first; a directory alone only moves
// them.  The dialog stays open, the profile opened before open too, for an
// empty name, a name that no file of the desktop may have, a path that does
// not fit, a new file the user does not want and a file that cannot be
// opened.
void OpenNamedProfile(HWND hwnd) {
    FileDialogState& state = StateOf(hwnd);
    // The name is read into the free part of the work area.
    const ULONG room = WorkRoom();
    if (room < 2) {
        return;
    }
    const SHORT size = WorkTextRoom();
    char* name = reinterpret_cast<char*>(app.workFree);
    const USHORT length = WinQueryDlgItemText(hwnd, IDC_NAME, size, name);
    if (length == 0) {
        ShowMessage(hwnd, texts::kNoName);
        return;
    }
    if (length >= static_cast<USHORT>(size - 1)) {
        // It filled the room and may have been cut: never open a shorter name
        // in its place.  A second read, into a buffer larger than any name
        // that fits a path, tells whether it was whole.
        char whole[kItemLimit + 1];
        if (WinQueryDlgItemText(hwnd, IDC_NAME, sizeof whole, whole) != length) {
            ShowMessage(hwnd, texts::kNameNotWhole);
            return;
        }
    }

    // A name picked from the list is a file that is there: only a typed one is looked at.
    std::string typed(name, length);
    const std::string chosen(state.chosenFile);
    const bool picked = chosen.size() == typed.size() + (sizeof kSuffix - 1) && chosen.starts_with(typed) &&
                        SameIgnoringCase(chosen.substr(typed.size()), kSuffix);
    if (!picked) {
        const auto first = static_cast<unsigned char>(typed[0]);
        if (typed.size() >= 2 && typed[1] == ':' && std::isalpha(first) && std::toupper(first) != 'C') {
            ShowDriveNotAvailable(hwnd, static_cast<char>(std::toupper(first)));
            return;
        }
        const TypedPlace place = SplitTyped(typed);
        // A directory: the lists move there, as a pick of its line would move them.
        if (place.file.empty() || (place.dir.empty() && IsDirectory(place.file) && !FileExists(place.file + kSuffix)) ||
            (!place.dir.empty() && IsDirectory(place.dir + place.file))) {
            MoveToTyped(hwnd, place.dir + place.file);
            return;
        }
        const std::string base = WithoutSuffix(place.file);
        if (!TypedNameIsUsable(hwnd, typed, base)) {
            return;
        }
        if (!place.dir.empty()) {
            // The file's directory becomes the current one, its lists shown.
            if (!EnterTypedDirectory(hwnd, place.dir.c_str())) return;
            WinSetDlgItemText(hwnd, IDC_NAME, base.c_str());
            state.chosenFile[0] = '\0';
            FillCurrentDir(hwnd, IDC_CURDIR);
            FillDirList(hwnd, IDC_DIRS);
            FillFileList(hwnd, IDC_FILES, "*.ini");
        }
        typed = base;
    }

    char dirText[kItemLimit] = {};
    QueryCurrentDirText(hwnd, IDC_CURDIR, sizeof dirText, dirText);
    const std::string dir(dirText);
    const std::size_t pathLength = dir.size() + typed.size() + (sizeof kSuffix - 1);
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
    if (!existed && !MayCreate(hwnd, path)) {
        return;
    }
    CloseOpenedProfile(hwnd);
    std::memcpy(app.iniPath, path.c_str(), path.size() + 1);
    app.hiniOpened = PrfOpenProfile(app.hab, app.iniPath);
    if (app.hiniOpened == 0) {
        ShowProfileFailure(hwnd, texts::kCannotOpen, platform::ShownPlatformPath(app.iniPath).c_str());
        return;
    }
    openedCreated = !existed;
    const std::string opened = platform::PrfDrivePath(app.hiniOpened);
    StatusSayPaths({opened}, "%s", texts::Opened(opened, !existed).c_str());
    WinDismissDlg(hwnd, 1);
}

// A character typed while a button has the focus goes to the name field,
// with the focus: the dialog opens on its Enter button, and a name typed at
// once would otherwise be lost.
bool TypeIntoName(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    const auto ch = static_cast<unsigned char>(SHORT1FROMMP(mp2));
    if ((flags & KC_CHAR) == 0 || (flags & (KC_CTRL | KC_ALT | KC_VIRTUALKEY)) != 0 || ch < 0x20 || ch == 0x7F) {
        return false;
    }
    char className[8] = {};
    WinQueryClassName(WinQueryFocus(HWND_DESKTOP), sizeof className, className);
    if (std::strcmp(className, WC_BUTTON) != 0) return false;
    const HWND field = WinWindowFromID(hwnd, IDC_NAME);
    WinSetFocus(HWND_DESKTOP, field);
    WinSendMsg(field, WM_CHAR, mp1, mp2);
    return true;
}

}  // namespace

bool OpenedFileWasCreated() { return openedCreated; }

MRESULT OPENINIMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        StateOf(hwnd).chosenFile[0] = '\0';
        WinSendDlgItemMsg(hwnd, IDC_NAME, EM_SETTEXTLIMIT, MPFROMSHORT(kTypedLimit), 0);
        WinSetDlgItemText(hwnd, IDC_NAME, "");
        FillCurrentDir(hwnd, IDC_CURDIR);
        FillDriveList(hwnd, IDC_DRIVES);
        FillDirList(hwnd, IDC_DIRS);
        FillFileList(hwnd, IDC_FILES, "*.ini");
        return 0;
    case WM_CONTROL:
        switch (SHORT1FROMMP(mp1)) {
        case IDC_DRIVES:
            ApplyDriveChoice(hwnd, IDC_DRIVES, SHORT2FROMMP(mp1), kItemLimit, StateOf(hwnd).itemText);
            break;
        case IDC_DIRS:
            ApplyDirectoryChoice(hwnd, IDC_DIRS, SHORT2FROMMP(mp1), kItemLimit, StateOf(hwnd).itemText);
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
    case WM_CHAR:
        if (TypeIntoName(hwnd, mp1, mp2)) return TRUE;
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
        return 0;
    case WM_DESTROY:
        DropDialogState<FileDialogState>(hwnd);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
