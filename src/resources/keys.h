// The program's keys and mouse actions, one row each: where it works, the
// key as the user presses it, what it does there and the word the status
// line shows for it.  The F1 help, the status line's hints and the checks of
// docs/keys.md and the manual page are all made from this one table; a new
// key, or a new place with keys of its own, is a row (and perhaps a place)
// here and nowhere else.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

enum class KeyPlace : std::uint8_t {
    Anywhere,     // over every window, dialog and message box
    MainWindow,   // the main window with no dialog open
    Menu,         // an open pulldown or system menu
    Dialog,       // any dialog, whatever control has the focus
    Button,       // a push button with the focus
    List,         // a list of single selection (groups, drives, directories, files)
    ProgramList,  // a list of multiple selection (the programs of dialog 101)
    FileDialog,   // the file dialog (102), whatever control has the focus
    EntryField,   // a text field
    MessageBox,   // a message box
    Question,     // a message box that asks Yes or No (its own keys first)
    Help,         // the F1 help window
    Browser,      // the profile browser
    Mouse,        // the mouse, wherever the terminal reports it
};

struct KeyRow {
    KeyPlace place;
    const char* keys;  // "Ctrl+/", "Tab, Shift+Tab", "double click on a list line"
    const char* what;  // what it does there, one sentence without its full stop
    const char* hint;  // the status line's word for it; null: not among the hints
};

// Every row, grouped by place in the order of the enum.
std::span<const KeyRow> KeyRows();

// The heading of a place in the help ("In a dialog").
const char* KeyPlaceTitle(KeyPlace place);

// The keys part of the F1 help: each place under its heading, a line a row
// ("Ctrl+/ - selects every line"), code page 850.
std::string KeyHelpText();

// The status line's hints where the focus is: F1 first, then the hinted rows
// of each place, the innermost first ({ProgramList, List, Dialog} for the
// program list), leaving out a key that an earlier row named already (the
// program list's own Enter hides the list's and the dialog's).
// {MainWindow} gives "F1 Help  F10 Menu  Alt+F File  Alt+F4 Exit".
std::string KeyHints(std::initializer_list<KeyPlace> places);
