/*
 * Hands out the block from its start upward: reserving advances the free position, giving back
 * rewinds it, and the remaining count moves in step.
 */
#include "common/workarea.h"

#include "common/appstate.h"

ULONG WorkRoom() {
    // A free position past the block's end would make the subtraction below wrap to a huge count.
    if (app.workBase == nullptr || app.workFree < app.workBase ||
        app.workFree > app.workBase + kWorkAreaSize) {
        return 0;
    }
    const ULONG left = static_cast<ULONG>(app.workBase + kWorkAreaSize - app.workFree);
    return app.workRemaining < left ? app.workRemaining : left;
}

SHORT WorkTextRoom() {
    const ULONG room = WorkRoom();
    return static_cast<SHORT>(room < 0x7FFF ? room : 0x7FFF);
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

void WorkGiveBackFrom(BYTE* pos) {
    if (app.workBase == nullptr || pos < app.workBase || pos > app.workBase + kWorkAreaSize) {
        return;
    }
    app.workFree = pos;
    // With pos at workBase + 0x100, 0x3F00 bytes remain; with pos at the block's end, which is
    // accepted, 0.
    app.workRemaining = kWorkAreaSize - static_cast<ULONG>(pos - app.workBase);
}

void WorkAttach(BYTE* base) {
    app.workBase = base;
    app.workFree = base;
    app.workRemaining = base != nullptr ? kWorkAreaSize : 0;
}

void WorkDetach() { WorkAttach(nullptr); }
