// What dialog 105 keeps in its window (QWL_USER) while it runs, shared by
// its lists (browser.cpp) and its changes (changes.cpp).
#pragma once

#include <string>
#include <vector>

#include "browser/find.h"
#include "browser/view.h"
#include "platform/os2def.h"

struct Browser {
    HINI hini = 0;
    std::vector<std::string> apps;  // the names the applications list shows, line by line
    std::string app;                // the application whose keys are listed
    bool hasApp = false;
    std::vector<std::string> keys;  // its key names, line by line
    std::string key;                // the key whose value is shown
    bool hasKey = false;
    std::string value;              // its value
    browser::ValueForm form = browser::ValueForm::text;
    std::vector<std::string> valueLines;
    browser::FindPattern pattern;
    bool hasPattern = false;
    std::string findText;           // as typed, for the find dialog to show again
    USHORT lastList = 0;            // the list that last had the focus (IDL_BRAPPS...)
    bool toldTooSmall = false;      // the status line says that the terminal is too small for it
};

// The browser's state; null before its WM_INITDLG.
Browser* BrowserOf(HWND browser);

// The first selected line of a list of the dialog, LIT_NONE when none is.
LONG BrowserSelectedLine(HWND dlg, USHORT list);

// Reads the lists anew after a change and chooses the application named
// (and its key), else the application line `near` or the last before it.
void BrowserRefresh(HWND browser, const std::string* app, const std::string* key, std::size_t near);

// A name as the status line and the message boxes show it: between quotes,
// a long one cut, control characters as dots.
std::string BrowserNamed(std::string_view name);
// A profile as the messages name it: "the user profile", a file by its path.
std::string BrowserFileName(HINI hini);
