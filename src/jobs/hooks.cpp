// The program's backup hooks: nothing happens.  Alone in its file, see hooks.h.
#include "jobs/hooks.h"

void BackupEventHook(BackupEvent) {}

HINI BackupSourceHook(HINI profile) { return profile; }
