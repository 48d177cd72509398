// The program's entry routine: start-up, the message loop and teardown.
#pragma once

// Returns the process exit status: 0 after a normal end, 1 when start-up failed.
int TalveroMain();
