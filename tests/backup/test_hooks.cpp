// test_backup's definitions of the backup hooks; see test_hooks.h and src/jobs/hooks.h.
#include "test_hooks.h"

namespace backup_test {
Hooks hooks;
}  // namespace backup_test

void BackupEventHook(BackupEvent event) {
    if (backup_test::hooks.event != nullptr) backup_test::hooks.event(event);
}

HINI BackupSourceHook(HINI profile) {
    return backup_test::hooks.source != nullptr ? backup_test::hooks.source(profile) : profile;
}
