// Dialog 102: names and opens the profile file at the other end of a transfer.
#pragma once

#include "platform/os2def.h"

MRESULT OPENINIMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);

// True when the profile file that dialog 102 last opened did not exist and
// was created by that open (an empty profile).
bool OpenedFileWasCreated();
