#include "browser/changes.h"

#include "platform/pm.h"
#include "resources/ids.h"

void BrowserEditOpened(HWND browser) {
    for (const USHORT id : {IDB_BRCHANGE, IDB_BRADD, IDB_BRDELETE, IDB_BRCOPY, IDB_BRUNDO}) {
        WinEnableWindow(WinWindowFromID(browser, id), FALSE);
    }
}

bool BrowserEditKey(HWND, platform::VKey, bool, bool, bool) { return false; }

void BrowserEditCommand(HWND, USHORT) {}
