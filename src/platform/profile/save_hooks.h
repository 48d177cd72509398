// A seam for tests in the safe save: SaveFile calls SaveHook before each of
// its steps.  The program links save_hooks.cpp, whose hook does nothing.  A
// test executable that defines platform::profile::SaveHook itself (the
// harness does, tests/support/save_hook.h) is linked with that definition,
// and the library's save_hooks.o is then not taken from the archive, so the
// shipped binary holds no test code.  save_hooks.cpp must hold this function
// only: anything else in it would pull it in beside the test's definition.
#pragma once

namespace platform::profile {

enum class SaveStep {
    create,         // the temporary file is about to be created
    write,          // the profile's bytes are about to be written into it
    fsync,          // it is about to be flushed
    compare,        // the file on disk is about to be compared with the one read or last written
    rename,         // it is about to be renamed over the profile
    keep,           // the file it replaced is about to be given the kept name (a restore)
    syncDirectory,  // the directory is about to be flushed
};

// Called before the step of a save of the profile at the host path `path`,
// with the profile layer's lock held.  0 lets the step run; an errno value
// makes the step fail with that error.  A test may block here to hold a save
// half done (and send the process a signal meanwhile).
int SaveHook(SaveStep step, const char* path);

}  // namespace platform::profile
