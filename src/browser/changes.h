// The browser's changes of single entries: change a value, add a key,
// delete a key or an application, copy an application or a key into
// another profile, and take the last changes back.  Each runs the edit jobs
// that the command line runs, through this one file.
#pragma once

#include "platform/os2def.h"
#include "platform/screen.h"

// A key that changes something (F2, Ins, Del, F8, F5, Alt+Backspace); false
// when the key is not one of them.
bool BrowserEditKey(HWND browser, platform::VKey key, bool alt, bool shift, bool ctrl);
// A change button of the browser was pressed.
void BrowserEditCommand(HWND browser, USHORT command);
