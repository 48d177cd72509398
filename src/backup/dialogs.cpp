// Dialog 103, where the user moves to the directory that receives the two
// copies, and dialog 104, shown while the worker copies.
#include <sys/stat.h>

#include <ctime>
#include <cstring>
#include <string>

#include "backup/backup.h"
#include "backup/run.h"
#include "common/appstate.h"
#include "common/dialog_state.h"
#include "common/messages.h"
#include "common/status.h"
#include "common/workarea.h"
#include "filesel/lists.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "resources/ids.h"
#include "words/screen.h"
#include "words/words.h"

namespace {

constexpr USHORT kLineLimit = 61;  // item-text limit of the two lists
constexpr USHORT kStackSize = 4096;

// What dialog 103 keeps while it is up, with its window (common/dialog_state.h):
// the targets of the running backup by their whole paths, as the progress
// that dialog 104, which 103 owns, shows names them (the path text of a
// directory too deep for it names none).
struct BackupDialogState {
    std::string files[2];
};

// After the worker has ended: one message box for each target that failed;
// false when there was none.  When the other target was written whole, the
// status line says so after the box, naming the one that failed: the box
// told only of the failure.
bool TellFailures(HWND owner) {
    const BackupOutcome& outcome = BackupRunOutcome();
    if (outcome.refused) {
        ShowMessage(owner, SelfBackupText(outcome.refusal).c_str(), {outcome.refusal.file});  // neither target was tried
        return true;
    }
    int failed = -1;
    int failures = 0;
    for (int i = 0; i < 2; ++i) {
        const std::string text = BackupFailureText(outcome.targets[i]);
        if (!text.empty()) {
            ShowMessage(owner, text.c_str(), {outcome.targets[i].file});
            failed = i;
            ++failures;
        }
    }
    if (failures == 1) {
        const BackupTargetOutcome& whole = outcome.targets[1 - failed];
        // A word between the two paths, so that the line shortens each of
        // them apart and both file names stay in view.
        StatusSayPaths({whole.file, outcome.targets[failed].file}, "%s",
                       texts::BackupHalfDone(static_cast<unsigned long>(whole.copy.applications), whole.file,
                                             outcome.targets[failed].file)
                           .c_str());
    }
    return failures > 0;
}

// After a backup without failures: what went where.  early: dialog 104 was
// ended before the notice, and the copy still ran to its end.
void TellDone(bool early) {
    const BackupOutcome& outcome = BackupRunOutcome();
    StatusSayPaths({outcome.targets[0].file, outcome.targets[1].file}, "%s",
                   texts::BackupDone(early, static_cast<unsigned long>(outcome.targets[0].copy.applications),
                                     outcome.targets[0].file,
                                     static_cast<unsigned long>(outcome.targets[1].copy.applications),
                                     outcome.targets[1].file)
                       .c_str());
}

// When either backup file is in the directory already: asks whether to
// replace them, naming both and when each was last written.  True when the
// backup may go on: neither is there, or the user said Yes.
bool MayReplace(HWND hwnd, const char* shown) {
    std::string said[2];
    bool any = false;
    for (int target = 0; target < 2; ++target) {
        const std::string file = std::string(shown) + kBackupFileNames[target];
        const std::string whole = platform::ShownPlatformPath(file.c_str());
        std::string host;
        struct stat st {};
        if (!platform::HostPathFromPlatform(file.c_str(), host) || ::lstat(host.c_str(), &st) != 0) {
            said[target] = texts::NotThereYet(whole);
            continue;
        }
        any = true;
        std::string when = texts::kTimeUnknown;
        std::tm local{};
        char stamp[32];
        if (::localtime_r(&st.st_mtime, &local) != nullptr &&
            std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &local) != 0)
            when = stamp;
        said[target] = texts::LastWritten(whole, when);
    }
    if (!any) return true;
    const std::string question = texts::ReplaceBackupFiles(said[0], said[1]);
    return WinMessageBox(HWND_DESKTOP, hwnd, question.c_str(), texts::kBackupTitle, 0, MB_YESNO | MB_ICONQUESTION) ==
           MBID_YES;
}

// Enter in dialog 103: hand the directory shown in 4010 to the worker, start
// it and show dialog 104 until it is done.
void StartBackup(HWND hwnd) {
    char shown[80] = {};
    QueryCurrentDirText(hwnd, IDT_PATH, sizeof shown, shown);
    const std::size_t length = std::strlen(shown);
    if (length > kMaxBackupDirLength) {
        const std::string text = texts::BackupDirTooLong(shown, kMaxBackupDirLength).substr(0, 199);
        ShowMessage(hwnd, text.c_str(), {shown});
        return;
    }
    // A target that is a live profile's own file: refused before anything
    // starts, as the name above, and the user may choose another directory.
    SelfBackup refusal;
    if (FindSelfBackup(shown, refusal)) {
        ShowMessage(hwnd, SelfBackupText(refusal).c_str(), {refusal.file});
        return;
    }
    // An earlier backup is replaced only when the user says so; No leaves
    // it, and the dialog stays open for another directory.
    if (!MayReplace(hwnd, shown)) return;
    // The backup gives the whole work area back; when the free region cannot
    // take the text, it is given back now.
    if (WorkRoom() < length + 1) {
        WorkReset();
    }
    if (WorkRoom() < length + 1) {
        ShowMessage(hwnd, texts::kBackupNoWorkArea);
        return;
    }
    QueryCurrentDirText(hwnd, IDT_PATH, WorkTextRoom(), reinterpret_cast<char*>(app.workFree));
    for (int target = 0; target < 2; ++target) {
        const std::string file = std::string(shown) + kBackupFileNames[target];
        DialogState<BackupDialogState>(hwnd).files[target] = platform::ShownPlatformPath(file.c_str());
    }

    SEL stack = 0;
    TID tid = 0;
    BackupRunBegins();
    if (DosAllocSeg(kStackSize, &stack, SEG_NONSHARED) != 0) {
        ShowMessage(hwnd, texts::kBackupNotStarted);
        return;
    }
    BYTE* stackTop = static_cast<BYTE*>(SelectorToPointer(stack)) + (kStackSize - 1);
    if (DosCreateThread(BackupThread, &tid, stackTop) != 0) {
        DosFreeSeg(stack);
        ShowMessage(hwnd, texts::kBackupNotStarted);
        return;
    }
    BackupHook(BackupEvent::RunDialogStarting);
    WinDlgBox(HWND_DESKTOP, hwnd, BKUPRUNMSGPROC, 0, IDD_BACKUPRUN, nullptr);
    // Dialog 104 may have been ended before the notice: the worker still owns
    // the work area until it has ended.
    const bool early = !BackupRunDialogGone();
    if (early) {
        // The wait below shows nothing more: say why the screen stands still.
        StatusSay("%s", texts::kBackupGoesOn);
        WinUpdateWindow(HWND_DESKTOP);
    }
    BackupHook(BackupEvent::RunDialogEnded);
    DosWaitThread(tid);
    // The whole work area is free after a backup, whatever was reserved.
    WorkReset();
    BackupHook(BackupEvent::WorkerJoined);
    DosFreeSeg(stack);
    if (!TellFailures(hwnd)) {
        TellDone(early);
    }
    WinDismissDlg(hwnd, 1);
}

}  // namespace

MRESULT BKSYSINIMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_INITDLG:
        FillCurrentDir(hwnd, IDT_PATH);
        FillDriveList(hwnd, IDL_DRIVES);
        FillDirList(hwnd, IDL_DIRECTORIES);
        return 0;
    case WM_CONTROL: {
        char lineText[62];
        const USHORT control = SHORT1FROMMP(mp1);
        if (control == IDL_DRIVES) {
            ApplyDriveChoice(hwnd, IDL_DRIVES, SHORT2FROMMP(mp1), kLineLimit, lineText);
        } else if (control == IDL_DIRECTORIES) {
            ApplyDirectoryChoice(hwnd, IDL_DIRECTORIES, SHORT2FROMMP(mp1), kLineLimit, lineText);
        }
        return 0;
    }
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            StartBackup(hwnd);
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
    case WM_DESTROY:
        DropDialogState<BackupDialogState>(hwnd);
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT BKUPRUNMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_BACKUPPROGRESS:
    case WM_BACKUPPROGRESS + 1: {
        const BackupDialogState& targets = DialogState<BackupDialogState>(WinQueryWindow(hwnd, QW_OWNER));
        const std::string& file = targets.files[msg - WM_BACKUPPROGRESS];
        StatusSayPaths({file}, "%s",
                       texts::BackupRunning(static_cast<unsigned long>(LONGFROMMP(mp1)),
                                            static_cast<unsigned long>(LONGFROMMP(mp2)), file)
                           .c_str());
        return 0;
    }
    case WM_INITDLG:
        if (BackupRunDialogShown(hwnd)) {  // publishes hwnd in hwndBackupRun
            PostBackupDone(hwnd);  // the worker finished before this dialog was up
        }
        BackupHook(BackupEvent::RunDialogInitialised);
        return 0;
    case WM_COMMAND:
        switch (SHORT1FROMMP(mp1)) {
        case DID_OK:
            WinDismissDlg(hwnd, 1);
            break;
        case DID_CANCEL:
            WinDismissDlg(hwnd, 0);
            break;
        case IDC_BACKUPDONE:
            DosSleep(5);
            WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
            break;
        default:
            break;
        }
        return 0;
    case WM_CLOSE:
        WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), 0);
        return 0;
    case WM_CONTROL:
        return 0;
    default:
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
