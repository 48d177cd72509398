// The save hook of the test programs; see save_hook.h.
#include "support/save_hook.h"

#include <chrono>

namespace {

// Built on first use, so that a hook set during another file's static initialization finds the
// mutex ready.
std::mutex& HookMutex() {
    static std::mutex mutex;
    return mutex;
}

talvero_test::SaveHookFunction& Hook() {
    static talvero_test::SaveHookFunction hook;
    return hook;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

namespace platform::profile {

// Replaces the program's own (save_hooks.cpp) in every test program.
int SaveHook(SaveStep step, const char* path) {
    // The hook is copied under the lock and called without it: SaveGate's hook blocks until
    // Release, and holding the lock that long would block SetSaveHook and the steps of other
    // saves.
    talvero_test::SaveHookFunction hook;
    {
        std::lock_guard lock(HookMutex());
        hook = Hook();
    }
    return hook ? hook(step, path) : 0;
}

}  // namespace platform::profile

namespace talvero_test {

SaveHookFunction SetSaveHook(SaveHookFunction hook) {
    std::lock_guard lock(HookMutex());
    SaveHookFunction previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

// hook_ is the last member, so the mutex, the condition and the flags exist before the hook that
// uses them is installed. An empty suffix matches every path.
SaveGate::SaveGate(SaveStep step, std::string suffix)
    : hook_([this, step, suffix = std::move(suffix)](SaveStep at, const std::string& path) {
          if (at != step || !EndsWith(path, suffix)) return 0;
          std::unique_lock lock(mutex_);
          if (reached_) return 0;  // only the first save is held
          reached_ = true;
          path_ = path;
          changed_.notify_all();
          // The wait gives up mutex_, which WaitReached, Path and Release need while the save is
          // held.
          changed_.wait(lock, [this] { return released_; });
          return 0;
      }) {}

SaveGate::~SaveGate() { Release(); }

bool SaveGate::WaitReached(int timeoutMs) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return reached_; });
}

// released_ stays true, so a save that arrives after Release passes without waiting.
void SaveGate::Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

std::string SaveGate::Path() {
    std::lock_guard lock(mutex_);
    return path_;
}

}  // namespace talvero_test
