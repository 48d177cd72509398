// The tests' side of the save seam (src/platform/profile/save_hooks.h): every
// test program that links the harness gets this SaveHook instead of the
// program's, and a test decides what it does.  Without a hook set every step
// runs, as in the program.
//
//   talvero_test::ScopedSaveHook fail([](SaveStep step, const std::string&) {
//       return step == SaveStep::rename ? EXDEV : 0;       // every rename fails
//   });
//
//   talvero_test::SaveGate gate(SaveStep::rename);         // the next save waits there
//   ... start something that saves ...
//   ASSERT_TRUE(gate.WaitReached());
//   ... the save is half done: look at the files, send a signal ...
//   gate.Release();
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

#include "platform/profile/save_hooks.h"
#include "support/patience.h"

namespace talvero_test {

using platform::profile::SaveStep;

// Called before each step with the profile's host path: 0 to run the step,
// an errno value to make it fail.  It runs on the thread that saves.
using SaveHookFunction = std::function<int(SaveStep step, const std::string& path)>;

// Sets the hook (empty: none) and gives back the one set before.
SaveHookFunction SetSaveHook(SaveHookFunction hook);

class ScopedSaveHook {
public:
    explicit ScopedSaveHook(SaveHookFunction hook) : previous_(SetSaveHook(std::move(hook))) {}
    ~ScopedSaveHook() { SetSaveHook(std::move(previous_)); }
    ScopedSaveHook(const ScopedSaveHook&) = delete;
    ScopedSaveHook& operator=(const ScopedSaveHook&) = delete;

private:
    SaveHookFunction previous_;
};

// Holds the first save that reaches the step (of a file whose path ends in
// `suffix`, when one is given) until Release, or the gate's end.
class SaveGate {
public:
    explicit SaveGate(SaveStep step, std::string suffix = "");
    ~SaveGate();
    SaveGate(const SaveGate&) = delete;
    SaveGate& operator=(const SaveGate&) = delete;

    // True once a save waits at the step; false after timeoutMs.
    bool WaitReached(int timeoutMs = kPatienceMs);
    void Release();
    // The host path of the profile being saved there.
    std::string Path();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool released_ = false;
    std::string path_;
    ScopedSaveHook hook_;
};

}  // namespace talvero_test
