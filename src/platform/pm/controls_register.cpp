// Registration of the built-in classes: the frame and the controls.
#include "platform/pm.h"
#include "platform/pm/internal.h"

namespace platform::pm {

// The class procedures, one file each (frame.cpp, controls_*.cpp).
MRESULT FrameProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT ButtonProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT StaticProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT EntryFieldProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT ListBoxProc(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

void RegisterBuiltInClasses() {
    WinRegisterClass(0, WC_FRAME, FrameProc, 0, 0);
    WinRegisterClass(0, WC_BUTTON, ButtonProc, 0, 0);
    WinRegisterClass(0, WC_STATIC, StaticProc, 0, 0);
    WinRegisterClass(0, WC_ENTRYFIELD, EntryFieldProc, 0, 0);
    WinRegisterClass(0, WC_LISTBOX, ListBoxProc, 0, 0);
}

}  // namespace platform::pm
