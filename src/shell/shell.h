// The program's entry routine, the main window class and the main client
// window's procedure.
#pragma once

#include <string>

#include "platform/os2def.h"

// Returns the process exit status: 0 after a normal end, 1 when start-up failed,
// 2 when the end could not save everything, 128 + the signal after SIGTERM,
// SIGHUP or SIGINT.
int TalveroMain();

// How the program starts: the main window alone (TalveroMain), or with the
// profile browser open on the user profile, or on a profile file named by
// its host path, which becomes the opened .INI file (talvero browse [FILE]).
// A file that cannot be opened, or does not exist, ends the start with 1 and
// its reason on standard error, before the terminal is taken.
struct StartRequest {
    bool browse = false;
    std::string browseFile;
};
int TalveroStart(const StartRequest& start);

// What the program does each time its message queue runs dry (the window
// system's idle hook): the changed profiles go to disk, and the directory
// read that the lists of the last fill shared is dropped.
void IdleWork();

// Registers the main window class "TALVERO"; 1 when done, 0 otherwise.
BOOL RegisterMainClass();

// Creates the standard frame with its client, then shows and positions it.
// Returns the frame, or 0 after telling the user why in a message box.
HWND CreateMainWindow(HWND parent, ULONG createFlags, const char* clientClass, const char* title,
                      USHORT resourceId, SHORT x, SHORT y, SHORT cx, SHORT cy, HWND* client,
                      ULONG frameStyle, USHORT extraFlags);

// The main client window's procedure.
MRESULT WNDPROC(HWND hwnd, USHORT msg, MPARAM mp1, MPARAM mp2);
