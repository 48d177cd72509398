#include "common/messages.h"

#include <string>

#include "common/appstate.h"
#include "common/status.h"
#include "platform/pm.h"
#include "platform/prf.h"
#include "words/screen.h"
#include "words/words.h"

void ShowMessage(HWND owner, const char* text, const std::vector<std::string>& paths) {
    StatusSayPaths(paths, "%s", text);  // the status line repeats it after the box has gone
    WinMessageBox(HWND_DESKTOP, owner, text, nullptr, 0, MB_OK | MB_ICONEXCLAMATION);
}

void CloseOpenedProfile(HWND owner) {
    if (app.hiniOpened == 0) {
        return;
    }
    const HINI hini = app.hiniOpened;
    app.hiniOpened = 0;
    // Named as the layer's reasons name it, by its whole path: iniPath may
    // be relative to a deep directory that is no longer the current one.
    const std::string path = platform::PrfShownPath(hini);
    const bool saved = PrfCloseProfile(hini) != FALSE;
    StatusRefresh();
    if (!saved) {
        ShowProfileFailure(owner, texts::kCouldNotSave, path.empty() ? app.iniPath : path.c_str());
    }
}

std::string ProfileFailureText(const char* what, const char* path) {
    const platform::Failure& failure = platform::PrfLastFailure();
    // Words that name a file are said as they are; others are said of path.
    const std::string words = FailureText(failure);
    return !failure.file.empty() ? words : std::string(what) + " " + path + ": " + words;
}

void ShowProfileFailure(HWND owner, const char* what, const char* path) {
    ShowMessage(owner, ProfileFailureText(what, path).c_str(), {path, platform::PrfLastFailure().file});
}
