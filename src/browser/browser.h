// The profile browser (dialog 105): the applications of a profile with
// their key counts, the keys of the chosen one with their sizes, and the
// chosen value as text, as a hex and character dump, or in the text form's
// notation; find in names and values; and the changes of single entries
// (dialogs 106-109).
#pragma once

#include "platform/os2def.h"

// Runs the browser on an open profile (the user or system profile, or the
// opened .INI file), owned by owner, until it is closed.
void RunBrowser(HWND owner, HINI hini);

// The dialog procedures.
MRESULT BROWSERMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT BRFINDMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// The screen that shows the browser whole.
void BrowserNeeds(int& width, int& height);
// The screen's size changed: while the browser has the focus, a screen too
// small for it says so on the status line.
void BrowserScreenChanged();
