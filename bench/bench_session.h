// The headless session that the benchmarks run in: dialog 102 is open on the
// program thread, and every benchmark runs on that thread.
#pragma once

#include "platform/os2def.h"
#include "platform/screen.h"

namespace bench {

// The open dialog 102.
HWND BenchDialog();
// Delivers one key to the focus window as the terminal would, handles every
// message it causes, redraws the whole dialog and presents the screen.
void DeliverKeyAndRender(platform::VKey key);

}  // namespace bench
