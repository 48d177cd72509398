// Dialog 100 (group selection) and dialog 101 (program selection and transfer).
#pragma once

#include "platform/os2def.h"

MRESULT DSPLGRPSMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
MRESULT SAVEPGMSMSGPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
