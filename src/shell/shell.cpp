#include "shell/shell.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "backup/backup.h"
#include "words/screen.h"
#include "words/words.h"
#include "browser/browser.h"
#include "common/appstate.h"
#include "common/messages.h"
#include "common/status.h"
#include "common/workarea.h"
#include "filesel/openini.h"
#include "platform/cp850.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "platform/signals.h"
#include "resources/ids.h"
#include "resources/keys.h"
#include "resources/resources.h"
#include "transfer/transfer.h"

namespace {

constexpr ULONG kMainFrameFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINBUTTON |
                                  FCF_MAXBUTTON | FCF_SHELLPOSITION;  // 0x43F


// The screen that shows every dialog whole: the widest with its border and
// shadow; the tallest with its border and shadow, the status line below it
// and, above it, the main window's top margin, title and action bar.
void DialogsNeed(int& width, int& height) {
    width = 0;
    height = 0;
    std::size_t count = 0;
    const DlgTemplate* const* templates = AllDialogTemplates(&count);
    for (std::size_t i = 0; i < count; ++i) {
        LONG right = 0;
        LONG top = 0;
        if (!WinQueryDlgExtent(templates[i], &right, &top)) continue;
        width = std::max(width, static_cast<int>(right));
        height = std::max(height, static_cast<int>(top) + 1 + 3);
    }
}

// Shows a string of the string table in an OK box with an exclamation mark.
void ReportStartupFailure(HWND owner, USHORT stringId) {
    char text[80] = {};
    WinLoadString(app.hab, 0, stringId, sizeof text, text);
    ShowMessage(owner, text);
}

// WM_CREATE: obtain the work area.  Without a block the free region is empty,
// so that no user places anything anywhere.
void OpenWorkArea() {
    SEL selector = 0;
    BYTE* base = nullptr;
    if (DosAllocSeg(static_cast<USHORT>(kWorkAreaSize), &selector, SEG_NONSHARED) == 0) {
        base = static_cast<BYTE*>(SelectorToPointer(selector));
    }
    app.workSelector = base != nullptr ? selector : 0;
    WorkAttach(base);
    app.hiniOpened = 0;
    app.iniPath[0] = '\0';
}

// WM_CLOSE of the client: close the opened profile, then free the work area.
void CloseWorkArea(HWND client) {
    CloseOpenedProfile(client);
    if (app.workSelector != 0) {
        DosFreeSeg(app.workSelector);
    }
    app.workSelector = 0;
    WorkDetach();
}

int RunProgram(const StartRequest& start);

// What the end of the program could not save (code page 850, one line each):
// it makes the exit status 2 and goes to standard error.
std::string g_endFailures;

// The end of the program, by Exit or by a signal: the opened profile is closed
// and every pending change saved.  Each failure is noted for the exit status
// and, with boxes, shown.
void SaveAtEnd(HWND owner, bool boxes) {
    g_endFailures.clear();
    std::vector<platform::Failure> noted;
    auto note = [&](const std::string& text) {
        // The same file failing again, alike, is told once.
        const platform::Failure& failure = platform::PrfLastFailure();
        if (std::find(noted.begin(), noted.end(), failure) != noted.end()) return;
        noted.push_back(failure);
        if (!g_endFailures.empty()) g_endFailures += '\n';
        g_endFailures += text;
        if (boxes) ShowMessage(owner, text.c_str(), {failure.file});
    };
    if (app.hiniOpened != 0) {
        const HINI hini = app.hiniOpened;
        app.hiniOpened = 0;
        if (!PrfCloseProfile(hini)) note(ProfileFailureText(texts::kCouldNotSave, app.iniPath));
    }
    // A reload whose save failed left changes in the user profile, a closed
    // profile may still hold some: they are lost now unless this last save works.
    if (!platform::PrfSaveAll()) note(FailureText(platform::PrfLastFailure()));
}

void SetMainHelp() {
    const std::string help = texts::kMainHelpCommands + KeyHelpText() + texts::kMainHelpAfterKeys;
    WinSetHelpText(texts::kMainHelpTitle, help.c_str());
}

// The Browse menu: the browser on a profile; the opened .INI file is asked
// for by dialog 102 when none is open, or for another file.
void Browse(HWND hwnd, USHORT command) {
    HINI hini = HINI_USERPROFILE;
    if (command == IDM_BROWSESYSTEM) {
        hini = HINI_SYSTEMPROFILE;
    } else if (command == IDM_BROWSEOPENED || command == IDM_BROWSEOTHER) {
        if ((command == IDM_BROWSEOTHER || app.hiniOpened == 0) &&
            WinDlgBox(HWND_DESKTOP, hwnd, OPENINIMSGPROC, 0, IDD_OPENINI, nullptr) == 0) {
            return;
        }
        hini = app.hiniOpened;
        if (hini == 0) return;
    }
    RunBrowser(hwnd, hini);
    SetMainHelp();  // the browser had its own
}

void RunCommand(HWND hwnd, USHORT command) {
    switch (command) {
    case IDM_OPENINI:
    case IDM_EXTRACT:
    case IDM_RELOAD:
    case IDM_BACKUP:
    case IDM_BROWSEUSER:
    case IDM_BROWSESYSTEM:
    case IDM_BROWSEOPENED:
    case IDM_BROWSEOTHER:
        StatusNewCommand();
        break;
    default:
        break;
    }
    switch (command) {
    case IDM_OPENINI:
        WinDlgBox(HWND_DESKTOP, hwnd, OPENINIMSGPROC, 0, IDD_OPENINI, nullptr);
        break;
    case IDM_EXTRACT:
        app.hiniSource = HINI_USERPROFILE;
        app.hiniTarget = app.hiniOpened;
        WinDlgBox(HWND_DESKTOP, hwnd, DSPLGRPSMSGPROC, 0, IDD_GROUPS, nullptr);
        break;
    case IDM_RELOAD:
        app.hiniSource = app.hiniOpened;
        app.hiniTarget = HINI_USERPROFILE;
        WinDlgBox(HWND_DESKTOP, hwnd, DSPLGRPSMSGPROC, 0, IDD_GROUPS, nullptr);
        break;
    case IDM_BACKUP:
        WinDlgBox(HWND_DESKTOP, hwnd, BKSYSINIMSGPROC, 0, IDD_BACKUP, nullptr);
        break;
    case IDM_BROWSEUSER:
    case IDM_BROWSESYSTEM:
    case IDM_BROWSEOPENED:
    case IDM_BROWSEOTHER:
        Browse(hwnd, command);
        break;
    case IDM_EXIT:
        WinPostMsg(hwnd, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

}  // namespace

// Changes whose save failed stay pending and are saved again here, when the
// program goes idle.  Once that works (space was made, the directory can be
// written again), the status line says so: its last word was the failure.
namespace {
bool idleSaveFailed = false;  // the last idle save failed; reset at each start

// A character the profiles' code page lacks: the status line says why it was not typed.
void SayLackingChar(char32_t character) { StatusSay("%s", texts::NotInCodePage850(character).c_str()); }
}  // namespace

void IdleWork() {
    ULONG written = 0;
    const bool saved = platform::PrfSaveAll(&written) != FALSE;
    // Said only when changes were written: a profile whose file another
    // program changed is given up when it is opened again, unwritten.
    if (saved && idleSaveFailed && written > 0) {
        StatusSay("%s", texts::kSavedNow);
    }
    idleSaveFailed = !saved;
    platform::ForgetDirectoryReads();
    StatusRefresh();  // the hints follow the focus
}

BOOL RegisterMainClass() {
    std::strcpy(app.className, "TALVERO");
    return WinRegisterClass(app.hab, app.className, WNDPROC, CS_SIZEREDRAW, 0) ? 1 : 0;
}

HWND CreateMainWindow(HWND parent, ULONG createFlags, const char* clientClass, const char* title,
                      USHORT resourceId, SHORT x, SHORT y, SHORT cx, SHORT cy, HWND* client,
                      ULONG frameStyle, USHORT extraFlags) {
    const HWND frame =
        WinCreateStdWindow(parent, frameStyle, &createFlags, clientClass, title, 0, 0, resourceId, client);
    if (frame == 0) {
        ReportStartupFailure(parent, IDS_CREATEFAILED);
        return 0;
    }
    USHORT flags = extraFlags | SWP_ACTIVATE | SWP_ZORDER;
    if (x > 0 || y > 0) {
        flags |= SWP_MOVE;
    }
    if (cx > 0 || cy > 0) {
        flags |= SWP_SIZE;
    }
    if (!WinSetWindowPos(frame, HWND_TOP, x, y, cx, cy, flags)) {
        ReportStartupFailure(parent, IDS_POSITIONFAILED);
        return 0;
    }
    return frame;
}

MRESULT WNDPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        OpenWorkArea();
        return 0;
    case WM_SIZE:
        StatusScreenChanged();  // the notice, the room for the files
        BrowserScreenChanged();  // the browser's own need, while it is open
        return 0;
    case WM_COMMAND:
        RunCommand(hwnd, SHORT1FROMMP(mp1));
        return 0;
    case WM_PAINT: {
        const HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        RECTL rect = {};
        WinQueryWindowRect(hwnd, &rect);
        WinFillRect(hps, &rect, CLR_BACKGROUND);
        WinEndPaint(hps);
        return 0;
    }
    case WM_CLOSE:
        if (hwnd == app.hwndClient) {
            SaveAtEnd(hwnd, true);
            CloseWorkArea(hwnd);
            WinPostMsg(hwnd, WM_QUIT, 0, 0);
        }
        return 0;
    default:
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

int TalveroMain() { return TalveroStart(StartRequest{}); }

int TalveroStart(const StartRequest& start) {
    app = AppState{};  // every run starts from the zero state
    g_endFailures.clear();

    // Before the profiles are read: the start-up may create and save them.
    platform::InstallSignalHandlers();
    const int status = RunProgram(start);
    platform::RemoveSignalHandlers();
    return status;
}

namespace {

// The first start made the starter desktop: the status line says where,
// until the first command begins.
void SayNewDesktop() {
    const bool user = platform::PrfStartupCreated(HINI_USERPROFILE);
    const bool system = platform::PrfStartupCreated(HINI_SYSTEMPROFILE);
    if (user && system) {
        std::string dir = platform::PrfDrivePath(HINI_USERPROFILE);
        dir.erase(std::min(dir.size(), dir.find_last_of("\\/")));
        StatusSayPaths({dir}, "%s", texts::NewDesktop(dir).c_str());
    } else if (user || system) {
        const std::string file = platform::PrfDrivePath(user ? HINI_USERPROFILE : HINI_SYSTEMPROFILE);
        StatusSayPaths({file}, "%s", texts::NewProfile(user, file).c_str());
    }
}

// The program between the signal handlers' installation and removal.
int RunProgram(const StartRequest& start) {
    // The profiles are loaded before the terminal is taken, so that a profile
    // that cannot be read is reported on a plain standard error.  A start
    // that cannot take the terminal makes no starter desktop: it would stay
    // behind, and a later command (a cron job's backup) would take it for
    // the machine's.
    platform::PrfStartupOptions how;
    if (const std::string unusable = platform::BackendUnusable(); !unusable.empty()) {
        how.starter = false;
        how.advice = texts::StarterOnlyInTerminal(unusable);
    }
    platform::Failure failure;
    if (!platform::PrfStartup(failure, how)) {
        const std::string error = FailureText(failure);
        std::fprintf(stderr, "talvero: %s\n", error.empty() ? texts::kProfilesNotLoaded : error.c_str());
        return 1;
    }
    // The file to browse, opened before the terminal is taken, so that its
    // failure reads on a plain standard error.
    HINI browsed = 0;
    if (start.browse && !start.browseFile.empty()) {
        browsed = platform::PrfOpenHostProfile(start.browseFile, platform::HostOpen::existing);
        if (browsed == 0) {
            std::fprintf(stderr, "talvero: %s\n", platform::Cp850ToUtf8(FailureText(platform::PrfLastFailure())).c_str());
            platform::PrfShutdown();
            return 1;
        }
    }
    platform::InstallResources(ProgramResources());
    idleSaveFailed = false;
    platform::InstallIdleHook(IdleWork);
    platform::InstallLackingCharHook(SayLackingChar);
    app.hab = WinInitialize(0);
    if (app.hab == 0) {
        platform::PrfShutdown();
        std::fprintf(stderr, "talvero: %s\n", platform::LastStartupError().c_str());
        return 1;
    }
    app.hmq = WinCreateMsgQueue(app.hab, 0);
    if (app.hmq == 0) {
        return 1;
    }
    if (!RegisterMainClass()) {
        return 1;
    }
    app.hwndFrame = CreateMainWindow(HWND_DESKTOP, kMainFrameFlags, app.className, texts::kMainTitle, ID_MAINMENU, 0, 0,
                                     0, 0, &app.hwndClient, 0, SWP_SHOW);
    if (app.hwndFrame == 0) {
        return 1;
    }

    PID pid = 0;
    TID tid = 0;
    WinQueryWindowProcess(app.hwndFrame, &pid, &tid);
    app.switchEntry = SWCNTRL{};
    app.switchEntry.hwnd = app.hwndFrame;
    app.switchEntry.idProcess = pid;
    app.switchEntry.uchVisibility = SWL_VISIBLE;
    app.switchEntry.fbJump = SWL_JUMPABLE;
    std::strncpy(app.switchEntry.szSwtitle, texts::kMainTitle, MAXNAMEL);
    app.hswitch = WinAddSwitchEntry(&app.switchEntry);

    SetMainHelp();
    int needWidth = 0;
    int needHeight = 0;
    DialogsNeed(needWidth, needHeight);
    StatusStart(needWidth, needHeight);
    SayNewDesktop();
    if (browsed != 0) {
        // The file is the opened .INI file, as one that dialog 102 opened.
        app.hiniOpened = browsed;
        const std::string path = platform::PrfDrivePath(browsed);
        std::snprintf(app.iniPath, sizeof app.iniPath, "%s", path.c_str());
        StatusRefresh();
    }
    if (start.browse) {
        WinPostMsg(app.hwndClient, WM_COMMAND, MPFROMSHORT(browsed != 0 ? IDM_BROWSEOPENED : IDM_BROWSEUSER), 0);
    }

    QMSG qmsg = {};
    while (WinGetMsg(app.hab, &qmsg, 0, 0, 0)) {
        WinDispatchMsg(app.hab, &qmsg);
    }

    // A termination signal ended the loops: the end that Exit brings, without
    // message boxes (the terminal may have gone).
    const int signal = platform::TerminationSignal();
    if (signal != 0) SaveAtEnd(app.hwndClient, false);

    StatusEnd();
    WinDestroyWindow(app.hwndFrame);
    WinDestroyMsgQueue(app.hmq);
    const BOOL ended = WinTerminate(app.hab);
    platform::PrfShutdown();
    if (!g_endFailures.empty()) {
        // After the terminal was given back, so that the words stay on it.
        std::string lines = platform::Cp850ToUtf8(g_endFailures);
        for (std::size_t at = 0; (at = lines.find('\n', at)) != std::string::npos; at += 10)
            lines.replace(at, 1, "\ntalvero: ");
        std::fprintf(stderr, "talvero: %s\n", lines.c_str());
        return 2;
    }
    if (signal != 0) return 128 + signal;
    return ended ? 0 : 1;
}

}  // namespace
