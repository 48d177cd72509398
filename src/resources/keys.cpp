/*
 * Keeps one constant table of keys and what they do, and turns it into two texts: the full key
 * help under headings, and a short line of hints for the places a caller names. The help walks the
 * table once and starts a heading wherever the place changes, so the rows of a place must stand
 * together. The hints choose rows by place and take each key once, so there the caller's order of
 * places decides which row wins. Both texts are built anew at every call, and no state is kept
 * between calls.
 */
#include "resources/keys.h"

#include <iterator>
#include <string_view>
#include <vector>

namespace {

using P = KeyPlace;

// Grouped by place, in the order of KeyPlace; within a place, in the order
// the help lists them and the status line hints them.
const KeyRow kRows[] = {
    {P::Anywhere, "F1", "opens this help over whatever is open; Esc, Enter or F1 closes it", "F1 Help"},
    {P::Anywhere, "Ctrl+L", "draws the screen anew", nullptr},
    {P::Anywhere, "Ctrl+C", "ends the program as Exit does, without its message boxes", nullptr},

    {P::MainWindow, "F10", "moves into the action bar (Enter or Down then opens the File menu); F10 or Esc moves out",
     "F10 Menu"},
    {P::MainWindow, "Alt+F", "opens the File menu; then the underlined letter chooses a command", "Alt+F File"},
    {P::MainWindow, "Alt+B", "opens the Browse menu: the profile browser on the user, the system or another profile",
     nullptr},
    {P::MainWindow, "Alt+Space", "opens the window menu (Restore, Minimize, Maximize, Close)", nullptr},
    {P::MainWindow, "Alt+F4", "ends the program", "Alt+F4 Exit"},

    {P::Menu, "Up, Down", "move the highlight, wrapping at the ends", "Up/Down Move"},
    {P::Menu, "Home, End", "move the highlight to the first or the last command", nullptr},
    {P::Menu, "Left, Right", "move to the neighbouring action-bar item", nullptr},
    {P::Menu, "Enter", "chooses the highlighted command", "Enter Choose"},
    {P::Menu, "the underlined letter", "chooses that command at once (o, e, r, b, x; c for Close)", nullptr},
    {P::Menu, "Esc", "closes the pulldown; a second Esc leaves the action bar", "Esc Close"},

    {P::Dialog, "Tab, Shift+Tab", "move the focus to the next or the previous control, wrapping around",
     "Tab Next"},
    {P::Dialog, "Enter", "presses the dialog's Enter button (on a focused button: that button)", "Enter OK"},
    {P::Dialog, "Esc", "cancels the dialog, as its Cancel button does", "Esc Cancel"},
    {P::Dialog, "Alt+F4", "cancels the dialog", nullptr},

    {P::Button, "Enter, Space", "press the focused button", "Enter Press"},

    {P::List, "Up, Down", "move the cursor a line; in a list of single selection the cursor is the selection",
     nullptr},
    {P::List, "PgUp, PgDn", "move the cursor a page", nullptr},
    {P::List, "Home, End", "move the cursor to the first or the last line", nullptr},
    {P::List, "a letter or digit", "moves to the next line that begins with it (\"m\" finds \"[many]\")", nullptr},
    {P::List, "Left, Right", "scroll the list sideways, to read a line cut at its end", nullptr},
    {P::List, "Enter", "acts on the line: chooses a group or a file, enters a drive or a directory",
     "Enter Choose"},

    {P::ProgramList, "Space", "selects or deselects the program under the cursor", "Space Pick"},
    {P::ProgramList, "Ctrl+/", "selects every program", "Ctrl+/ All"},
    {P::ProgramList, "Ctrl+\\", "deselects every program", "Ctrl+\\ None"},
    {P::ProgramList, "Enter", "does nothing here: Tab moves to the Enter button, which copies the selected programs",
     nullptr},
    {P::ProgramList, "Tab", "moves to the Enter button", "Tab to Enter"},

    {P::FileDialog, "a character", "typed while a button has the focus, goes to the Name field", "Type a name"},
    {P::FileDialog, "Enter",
     "in the Name field opens the named file; a path (C:\\OS2\\OS2.INI, ..\\OTHER) or a directory alone moves the "
     "lists there",
     "Enter Open"},

    {P::EntryField, "a character", "is typed at the cursor, up to the field's limit", nullptr},
    {P::EntryField, "Left, Right, Home, End", "move the cursor", nullptr},
    {P::EntryField, "Backspace, Delete", "erase the character before or under the cursor", nullptr},
    {P::EntryField, "Insert", "switches between inserting and overwriting", nullptr},

    {P::MessageBox, "Enter, Space", "press the highlighted button", "Enter OK"},
    {P::MessageBox, "Tab, Left, Right", "move to the other button", nullptr},
    {P::MessageBox, "Y, N", "answer Yes or No where the box asks", nullptr},
    {P::MessageBox, "Esc", "closes the box as its last button (Cancel, No) does", "Esc Close"},

    {P::Question, "Y", "answers Yes", "Y Yes"},
    {P::Question, "Esc, N", "answer No", "N/Esc No"},
    {P::Question, "Enter, Space", "press the highlighted button (Yes until Tab moves it)", nullptr},

    {P::Help, "Up, Down, PgUp, PgDn, Home, End, Space", "scroll the help", "Up/Down Scroll"},
    {P::Help, "Esc, Enter, F1", "close the help and give the keys back to where they were", "Esc Close"},

    {P::Browser, "Enter", "on an application moves to its keys, on a key to its value", nullptr},
    {P::Browser, "Ctrl+F, F7", "finds a text in names and values, or bytes in values (hex 0a ff)", "Ctrl+F Find"},
    {P::Browser, "F3, Shift+F3", "find the next or the previous place, across applications", nullptr},
    {P::Browser, "F6", "shows the value as text, as a hex and character dump, or in the text form's notation",
     nullptr},
    {P::Browser, "F2", "changes the value: a text as text, in the dump the bytes of the line chosen", "F2 Change"},
    {P::Browser, "Insert", "adds a key: a text, or hex and its bytes (hex 0a ff)", nullptr},
    {P::Browser, "Delete, F8",
     "deletes the key, or from the applications list the application, once a box naming it is answered",
     nullptr},
    {P::Browser, "F5", "copies the application (merged or replaced) or the key into another profile", nullptr},
    {P::Browser, "F9",
     "removes a program group, or programs of it, from the profile: pick them with Space, Enter removes, once "
     "confirmed",
     nullptr},
    {P::Browser, "Alt+Backspace", "takes the last change back; again, the one before, until the program ends",
     nullptr},
    {P::Browser, "Esc", "closes the browser", "Esc Close"},

    {P::Mouse, "click", "on a menu item opens or chooses it; on a control gives it the focus; on a button presses it; "
                        "on a list line selects it (in the program list: selects or deselects it)",
     nullptr},
    {P::Mouse, "double click", "on a list line acts on it, as Enter does; on a title bar maximises or restores",
     nullptr},
    {P::Mouse, "wheel", "scrolls the list under the pointer, or the help, three lines a step", nullptr},
    {P::Mouse, "Shift+wheel", "scrolls the list under the pointer sideways (where the terminal reports it)",
     nullptr},
};

// Indexed by the value of KeyPlace, so the titles must stand in the order of its enumerators. Two
// titles swapped would still compile and put the wrong heading over a section.
const char* const kTitles[] = {
    "Everywhere",
    "In the main window",
    "In a pulldown or the system menu",
    "In a dialog",
    "On a push button",
    "In a list",
    "In the program list",
    "In the file dialog",
    "In an entry field",
    "In a message box",
    "In a box that asks Yes or No",
    "In the help",
    "In the profile browser",
    "Mouse",
};
// Stops the build when a place is added before Mouse without its title. It relies on Mouse being
// the last enumerator: a place added after it would pass this check and make KeyPlaceTitle read
// past the end of the array.
static_assert(std::size(kTitles) == static_cast<std::size_t>(KeyPlace::Mouse) + 1);

// The first key a row names: "Tab" of "Tab, Shift+Tab".
std::string_view FirstKey(const KeyRow& row) {
    const std::string_view keys = row.keys;
    // Without a comma find gives npos and substr then takes the whole text, so "F1" stays "F1".
    // The result is a view into the table's own text, which lasts as long as the program.
    return keys.substr(0, keys.find(", "));
}

}  // namespace

// The span refers to the table itself: nothing is copied, and it stays valid for the whole run.
std::span<const KeyRow> KeyRows() { return kRows; }

// The index is not checked; the place must be one of the enumerators up to Mouse.
const char* KeyPlaceTitle(KeyPlace place) { return kTitles[static_cast<std::size_t>(place)]; }

std::string KeyHelpText() {
    std::string text;
    bool first = true;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const KeyRow& row = kRows[i];
        // Only the row before is compared, so a place whose rows were split in two would get its
        // heading twice. The test for the first row comes first because it has no predecessor to
        // look at.
        if (i == 0 || kRows[i - 1].place != row.place) {
            // An empty line parts the sections, but none stands before the first.
            if (!first) text += '\n';
            first = false;
            text += KeyPlaceTitle(row.place);
            text += ":\n";
        }
        text += row.keys;
        text += " - ";
        text += row.what;
        text += '\n';
    }
    return text;
}

// Where several places define the same key, the first one passed wins, so the place that has the
// focus belongs before the one around it. For List, then Dialog, the result is "F1 Help  Enter
// Choose  Tab Next  Esc Cancel": the list has already named Enter, so the dialog's "Enter OK" is
// left out.
std::string KeyHints(std::initializer_list<KeyPlace> places) {
    std::string hints;
    std::vector<std::string_view> named;
    auto add = [&](const KeyRow& row) {
        // Rows are matched by their first key alone: "Enter, Space" counts as Enter, and its Space
        // does not hold back a later row for Space.
        const std::string_view key = FirstKey(row);
        for (const std::string_view seen : named)
            if (seen == key) return;
        // Recorded before the hint is looked at, so a row without a hint still silences the key in
        // later places. Enter does nothing in the program list, and its row there keeps the list's
        // "Enter Choose" from showing when ProgramList is passed before List.
        named.push_back(key);
        if (row.hint == nullptr) return;
        // Two spaces, since a hint has single spaces of its own.
        if (!hints.empty()) hints += "  ";
        hints += row.hint;
    };
    // These rows come first whatever the caller passes, so an empty list of places still gives "F1
    // Help".
    for (const KeyRow& row : kRows)
        if (row.place == KeyPlace::Anywhere) add(row);
    // The places form the outer loop so that their order, not the table's, settles which row gets
    // a key. A place passed twice adds nothing the second time, as its keys are already named.
    for (const KeyPlace p : places)
        for (const KeyRow& row : kRows)
            if (row.place == p) add(row);
    return hints;
}
