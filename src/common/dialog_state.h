// The state a dialog keeps while it is up, held with its window (QWL_USER)
// rather than in the file of its procedure: made at the first call of
// DialogState (WM_INITDLG, or any message before it), given back by
// DropDialogState at WM_DESTROY.  One type of state per dialog procedure.
#pragma once

#include <memory>

#include "platform/pm.h"

template <class State>
State& DialogState(HWND dlg) {
    if (auto* state = static_cast<State*>(WinQueryWindowPtr(dlg, QWL_USER))) return *state;
    auto fresh = std::make_unique<State>();
    if (WinSetWindowPtr(dlg, QWL_USER, fresh.get())) return *fresh.release();
    static State none;  // no window to keep it with (a call after the end): nothing is kept
    none = State{};
    return none;
}

template <class State>
void DropDialogState(HWND dlg) {
    delete static_cast<State*>(WinQueryWindowPtr(dlg, QWL_USER));
    WinSetWindowPtr(dlg, QWL_USER, nullptr);
}
