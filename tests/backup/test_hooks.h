// The backup hooks of test_backup (test_hooks.cpp, in place of the program's
// src/jobs/hooks.cpp): what a test sets here is called at each step of a
// run and may replace the profile copied.  Set them before the backup starts
// and clear them after it has ended.
#pragma once

#include "jobs/hooks.h"

namespace backup_test {

struct Hooks {
    void (*event)(BackupEvent) = nullptr;
    HINI (*source)(HINI profile) = nullptr;
};
extern Hooks hooks;

}  // namespace backup_test
