// The messages that the main window and every dialog show the user.
#pragma once

#include <string>
#include <vector>

#include "platform/os2def.h"

// Shows text (code page 850) in an OK box with an exclamation mark, owned by
// owner; the status line repeats it, shortening the paths it names (see
// StatusSayPaths) where it is too long.
void ShowMessage(HWND owner, const char* text, const std::vector<std::string>& paths = {});

// Why a profile call on path failed: the words of the profile layer's
// failure, which name its file as a rule; where they do not, what + path first.
std::string ProfileFailureText(const char* what, const char* path);
// Tells the user so in a message box.
void ShowProfileFailure(HWND owner, const char* what, const char* path);

// Closes the profile file opened through dialog 102, if any, and sets
// hiniOpened to 0.  When its pending changes cannot be saved the user is told.
void CloseOpenedProfile(HWND owner);
