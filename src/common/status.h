// The status line as the program fills it.  On the left, what the last
// action did (or why it failed), its paths shortened in their middle when it
// is too wide, so that the file names show; when there is nothing to say, the
// keys of the focused control and its dialog (resources/keys.h), or that the
// terminal is too small to show the dialogs whole.  On the right,
// the files at work: the user profile, the system profile and the opened
// .INI file, as drive C: paths shortened from the left to fit.
#pragma once

#include <string>
#include <vector>

#include "platform/os2def.h"

// Shows the hints and the files; needWidth x needHeight cells show every
// dialog whole.  Until this is called the other calls do nothing.  The
// status line keeps its state with the main window's client (app.hwndClient,
// QWL_USER), which must be there.
void StatusStart(int needWidth, int needHeight);

// The main window has gone: the other calls do nothing again.
void StatusEnd();

// The outcome of an action, or a failure (code page 850): its first line
// stays on the left until the next command begins.
[[gnu::format(printf, 1, 2)]] void StatusSay(const char* format, ...);
// The same for a text that names files: paths are the paths it holds (as
// drive C: or the host names them), which a line too narrow for the text
// shortens in their middle, so that their file names stay in view.
[[gnu::format(printf, 2, 3)]] void StatusSayPaths(const std::vector<std::string>& paths, const char* format, ...);

// A command begins: the outcome of the one before is no longer news.
void StatusNewCommand();

// The files at work or the focus changed: shows both sides again.
void StatusRefresh();

// The screen's size changed: as StatusRefresh, and a screen too small for
// the dialogs now says so in place of the last outcome.
void StatusScreenChanged();
