// The one record of process-wide state that the main window, every dialog and
// the backup worker share, and the 16 KB work area inside it.
#pragma once

#include <memory>

#include "platform/os2def.h"

constexpr ULONG kWorkAreaSize = 0x4000;

struct AppState {
    HAB hab = 0;
    HMQ hmq = 0;
    char className[20] = {};
    HWND hwndFrame = 0;
    HWND hwndClient = 0;
    SWCNTRL switchEntry = {};
    HSWITCH hswitch = 0;

    HINI hiniOpened = 0;
    char iniPath[62] = {};
    HINI hiniSource = 0;
    HINI hiniTarget = 0;

    // The work area: positions are pointers into the block; all null before
    // the main window exists.  (workFree - workBase) + workRemaining == 0x4000.
    SEL workSelector = 0;
    BYTE* workBase = nullptr;
    BYTE* workFree = nullptr;
    ULONG workRemaining = 0;

    BYTE* groupList = nullptr;
    ULONG groupListBytes = 0;
    BYTE* groupListEnd = nullptr;
    BYTE* currentGroup = nullptr;

    BYTE* titleCursor = nullptr;
    ULONG titleBytes = 0;
    BYTE* titleEnd = nullptr;

    // The profile browser's changes that can be taken back, kept until the
    // program ends (src/browser/changes.cpp).
    std::shared_ptr<struct BrowserJournal> browserJournal;

    HWND hwndBackupRun = 0;  // dialog 104 while it runs; set and read under the backup's lock
};

extern AppState app;
