#include "common/workarea.h"

#include "common/appstate.h"

ULONG WorkRoom() {
    if (app.workBase == nullptr || app.workFree < app.workBase ||
        app.workFree > app.workBase + kWorkAreaSize) {
        return 0;
    }
    const ULONG left = static_cast<ULONG>(app.workBase + kWorkAreaSize - app.workFree);
    return app.workRemaining < left ? app.workRemaining : left;
}

bool WorkReserve(ULONG n) {
    if (n > WorkRoom()) {
        return false;
    }
    app.workFree += n;
    app.workRemaining -= n;
    return true;
}

void WorkReset() {
    if (app.workBase == nullptr) {
        app.workFree = nullptr;
        app.workRemaining = 0;
        return;
    }
    app.workFree = app.workBase;
    app.workRemaining = kWorkAreaSize;
}
