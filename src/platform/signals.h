// The signals that end the process.  SIGTERM, SIGHUP and SIGINT ask the
// program to end the way Exit does: the handler only notes the signal and
// wakes the message loop, so a save under way runs to its end, and the loops
// end at their next turn (WinGetMsg gives WM_QUIT from then on).  Every other
// signal that would end the process removes the temporary file of a save
// under way, gives the terminal back and then ends the process as the signal
// does.  A signal that the program was started with ignored stays ignored.
#pragma once

namespace platform {

// Installed by the entry routine before the profiles are read, removed at
// its end; calls nest.  The first installation forgets a termination signal
// of an earlier run.
void InstallSignalHandlers();
void RemoveSignalHandlers();

// The termination signal that arrived (the first one), 0 while none has.
int TerminationSignal();
// Asks for the end as that signal would (the terminal backend, when the
// terminal has gone, even with hang-ups ignored).
void RequestTermination(int sig);

// What a signal that ends the process calls first: the profile layer's
// removal of a save's temporary file, then the terminal backend's return of
// the terminal (null: nothing).  Both must be safe in a signal handler.
void SetTempFileRemover(void (*remove)());
// What a bus error first asks: whether the address lies in a file mapped to
// be read, whose file another program has cut short, and the handler has
// put zeros in the place of the page lost (true: the read goes on).  Installs
// the handler of SIGBUS if it is not yet, and keeps it while one is set.
// Must be safe in a signal handler.
void SetMappedFaultHandler(bool (*handle)(void* address));
void SetTerminalRestore(void (*restore)());
// The descriptor a termination signal writes 'w' to, to wake a wait for
// input (-1: none).  Set by the terminal backend.
void SetSignalWakeFd(int fd);

}  // namespace platform
