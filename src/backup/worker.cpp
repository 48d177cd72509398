// The backup worker: copies every application and key of the user profile
// into OS2SV.INI and of the system profile into OS2SYSSV.INI, in the directory
// that dialog 103 left at workFree, then tells dialog 104.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "backup/backup.h"
#include "backup/run.h"
#include "platform/dos.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "shell/appstate.h"
#include "shell/workarea.h"

BackupTestHooks backupTestHooks;

namespace {

CopyShortfall lastCopy;
BackupOutcome lastOutcome;

// The hand-over of the notice between the worker and dialog 104.
std::mutex runLock;
HWND runDialog = 0;       // dialog 104 once it has initialised; 0 before and after it
bool workerDone = false;  // the worker has closed both targets

void CopyText(char* to, std::size_t room, const char* from) {
    std::snprintf(to, room, "%s", from);
}

// Notes one thing that could not be copied; the first reason is kept.
void Missed(const char* what, const char* app, const char* key) {
    if (lastCopy.missed++ != 0) {
        return;
    }
    const std::string& why = platform::PrfLastError();
    std::snprintf(lastCopy.reason, sizeof lastCopy.reason, "%s%s%s%s%s%s%s", what, app ? " " : "",
                  app ? app : "", key ? " / " : "", key ? key : "", why.empty() ? "." : ": ", why.c_str());
}

// One query of a name list or value.  It goes into its room of the work area
// when the data fits there; otherwise (the query failed for want of room, or
// there is no room left at all) its size is asked and it is read into spill,
// a buffer of that size.  Returns where the data stands, null when it could
// not be read; *length is the number of bytes placed.
const BYTE* Query(HINI source, const char* appName, const char* keyName, BYTE* area, ULONG room,
                  std::vector<BYTE>& spill, ULONG* length) {
    *length = 0;
    if (room != 0) {
        ULONG placed = room;
        if (PrfQueryProfileData(source, appName, keyName, area, &placed)) {
            *length = placed;
            return area;
        }
    }
    ULONG needed = 0;
    if (!PrfQueryProfileSize(source, appName, keyName, &needed)) {
        return nullptr;  // gone, or not readable at all
    }
    if (needed == 0) {
        static const BYTE empty = 0;
        return &empty;  // nothing there: an empty list or value
    }
    if (room != 0 && needed <= room) {
        return nullptr;  // it would have fitted: the query failed for another reason
    }
    spill.assign(needed, 0);
    ULONG placed = static_cast<ULONG>(spill.size());
    if (!PrfQueryProfileData(source, appName, keyName, spill.data(), &placed)) {
        return nullptr;
    }
    *length = placed;
    return spill.data();
}

// The room that a query starting `offset` bytes into the free region may use,
// and where that is (any place when there is no room: nothing is put there).
ULONG RoomFrom(ULONG offset) {
    const ULONG room = WorkRoom();
    return offset < room ? room - offset : 0;
}
BYTE* AreaAt(ULONG offset) { return RoomFrom(offset) != 0 ? app.workFree + offset : app.workFree; }

// The length of the name at name, at most up to end; equal to end - name when
// the name runs to the end of its list without a zero byte.
std::size_t NameLength(const BYTE* name, const BYTE* end) {
    const void* zero = std::memchr(name, 0, static_cast<std::size_t>(end - name));
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const BYTE*>(zero) - name)
                           : static_cast<std::size_t>(end - name);
}

// Copies the keys of one application; keyArea and valueArea are offsets into
// the free region.
void CopyApplication(HINI source, HINI target, const char* appName, ULONG keyArea) {
    std::vector<BYTE> keySpill;
    ULONG keyListLen = 0;
    const BYTE* keys =
        Query(source, appName, nullptr, AreaAt(keyArea), RoomFrom(keyArea), keySpill, &keyListLen);
    if (keys == nullptr) {
        Missed("Could not read the keys of", appName, nullptr);
        return;
    }
    // The value area follows the key list when that stands in the work area.
    const ULONG valueArea = keys == keySpill.data() ? keyArea : keyArea + (keyListLen & 0xFFFF) + 1;
    std::vector<BYTE> valueSpill;
    const BYTE* keysEnd = keys + keyListLen;
    for (const BYTE* keyName = keys; keyName < keysEnd && *keyName != 0;) {
        const std::size_t nameLength = NameLength(keyName, keysEnd);
        if (keyName + nameLength == keysEnd) {
            break;  // a name without its zero byte ends the list
        }
        const char* key = reinterpret_cast<const char*>(keyName);
        ULONG valueLen = 0;
        const BYTE* value =
            Query(source, appName, key, AreaAt(valueArea), RoomFrom(valueArea), valueSpill, &valueLen);
        if (value == nullptr) {
            Missed("Could not read the value of", appName, key);
        } else if (!PrfWriteProfileData(target, appName, key, value, valueLen)) {
            Missed("Could not write", appName, key);
        }
        keyName += nameLength + 1;
    }
}

}  // namespace

const CopyShortfall& LastCopyShortfall() { return lastCopy; }
const BackupOutcome& LastBackupOutcome() { return lastOutcome; }

// The work area is carved afresh: the application list from its first byte,
// the current application's key list one byte past it, the current value one
// byte past that, each query given the room up to the block's end.  A list or
// value that does not fit its room goes through a buffer of its own size: the
// only memory the worker allocates, and only for such data.
void CopyWholeProfile(HINI source, HINI target) {
    lastCopy = CopyShortfall{};
    WorkReset();
    if (target == 0) {
        return;  // no target: nothing may be written anywhere
    }
    std::vector<BYTE> appSpill;
    ULONG appListLen = 0;
    const BYTE* apps = Query(source, nullptr, nullptr, AreaAt(0), RoomFrom(0), appSpill, &appListLen);
    if (apps == nullptr) {
        Missed("Could not read the list of applications", nullptr, nullptr);
        return;
    }
    const ULONG keyArea = apps == appSpill.data() ? 0 : (appListLen & 0xFFFF) + 1;
    const BYTE* appsEnd = apps + appListLen;
    for (const BYTE* appName = apps; appName < appsEnd && *appName != 0;) {
        const std::size_t nameLength = NameLength(appName, appsEnd);
        if (appName + nameLength == appsEnd) {
            break;
        }
        CopyApplication(source, target, reinterpret_cast<const char*>(appName), keyArea);
        appName += nameLength + 1;
    }
}

namespace {

// Opens one target, copies source into it and closes it, noting how it went.
void BackUpProfile(const char* targetDir, const char* fileName, HINI source, BackupTargetOutcome& outcome) {
    char targetFile[62];
    const int length = std::snprintf(targetFile, sizeof targetFile, "%s%s", targetDir, fileName);
    CopyText(outcome.file, sizeof outcome.file, targetFile);
    if (backupTestHooks.source != nullptr) {
        source = backupTestHooks.source(source);
    }
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof targetFile) {
        CopyText(outcome.reason, sizeof outcome.reason, "The directory's name is too long.");
        WorkReset();
        return;
    }
    const HINI targetProfile = PrfOpenProfile(app.hab, targetFile);
    if (targetProfile == 0) {
        CopyText(outcome.reason, sizeof outcome.reason, platform::PrfLastError().c_str());
        WorkReset();
        return;
    }
    outcome.opened = true;
    CopyWholeProfile(source, targetProfile);
    outcome.copy = lastCopy;
    outcome.saved = PrfCloseProfile(targetProfile) != FALSE;
    if (!outcome.saved) {
        CopyText(outcome.reason, sizeof outcome.reason, platform::PrfLastError().c_str());
    }
}

void CopyBothProfiles() {
    // The directory text comes first: the copy overwrites the work area where it stands.
    char targetDir[62] = {};
    const ULONG room = WorkRoom();
    if (room != 0) {
        std::memcpy(targetDir, app.workFree, room < sizeof targetDir - 1 ? room : sizeof targetDir - 1);
    }
    lastOutcome = BackupOutcome{};
    BackUpProfile(targetDir, "OS2SV.INI", HINI_USERPROFILE, lastOutcome.targets[0]);
    BackUpProfile(targetDir, "OS2SYSSV.INI", HINI_SYSTEMPROFILE, lastOutcome.targets[1]);
}

}  // namespace

void PostBackupDone(HWND dialog) {
    WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(IDC_BACKUPDONE), 0);
    BackupHook(BackupEvent::NoticePosted);
}

void BackupRunBegins() {
    std::lock_guard<std::mutex> lock(runLock);
    runDialog = 0;
    workerDone = false;
}

bool BackupRunDialogShown(HWND dialog) {
    std::lock_guard<std::mutex> lock(runLock);
    runDialog = dialog;
    return workerDone;
}

void BackupRunDialogGone() {
    std::lock_guard<std::mutex> lock(runLock);
    runDialog = 0;
}

void BackupWorkerFinished() {
    HWND dialog = 0;
    {
        std::lock_guard<std::mutex> lock(runLock);
        workerDone = true;
        dialog = runDialog;
    }
    if (dialog != 0) {
        PostBackupDone(dialog);
    }
}

void BackupThread() {
    BackupHook(BackupEvent::WorkerStarted);
    CopyBothProfiles();
    BackupWorkerFinished();
    BackupHook(BackupEvent::WorkerEnded);
    DosExit(EXIT_THREAD, 0);
}
