// The save hook of build/tests/talvero_hooked, the real program with a save
// that a test run from outside (tmux, a child process) can hold or make fail:
//
//   TALVERO_TEST_HOLD=rename[:SUFFIX]  the first save of a file whose host
//       path ends in SUFFIX waits before that step: it writes its process id
//       and the path, a line each, into $TALVERO_TEST_HOLD_DIR/held and waits until something opens the FIFO
//       $TALVERO_TEST_HOLD_DIR/release for writing (`: >release`; it reads nothing).
//   TALVERO_TEST_FAIL=fsync:28[:SUFFIX]  every such step fails with errno 28.
//   TALVERO_TEST_FAIL_ONCE=compare:5[:SUFFIX]  the first such step alone fails
//       (a passing fault: a later save finds the disk well again).
//
// Steps: create, write, fsync, compare, rename, keep, syncdir.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/profile/save_hooks.h"

namespace {

using platform::profile::SaveStep;

const char* StepName(SaveStep step) {
    switch (step) {
    case SaveStep::create: return "create";
    case SaveStep::write: return "write";
    case SaveStep::fsync: return "fsync";
    case SaveStep::compare: return "compare";
    case SaveStep::rename: return "rename";
    case SaveStep::keep: return "keep";
    case SaveStep::syncDirectory: return "syncdir";
    }
    return "";
}

// "step[:a[:b]]" split at the colons.
bool Matches(const char* rule, SaveStep step, const char* path, std::string* middle) {
    if (!rule || !*rule) return false;
    std::string s = rule;
    std::string parts[3];
    int n = 0;
    for (std::size_t at = 0; n < 3; ++n) {
        const std::size_t colon = s.find(':', at);
        parts[n] = s.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        if (colon == std::string::npos) {
            ++n;
            break;
        }
        at = colon + 1;
    }
    if (parts[0] != StepName(step)) return false;
    const std::string suffix = middle ? parts[2] : parts[1];
    const std::string p = path;
    if (p.size() < suffix.size() || p.compare(p.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    if (middle) *middle = parts[1];
    return true;
}

void Hold(const char* path) {
    const char* dir = std::getenv("TALVERO_TEST_HOLD_DIR");
    if (!dir) return;
    const std::string held = std::string(dir) + "/held.tmp";
    const int fd = ::open(held.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const std::string what = std::to_string(::getpid()) + "\n" + path + "\n";
        (void)!::write(fd, what.data(), what.size());
        ::close(fd);
        ::rename(held.c_str(), (std::string(dir) + "/held").c_str());
    }
    // Blocks until a writer comes; a signal that interrupts the wait is held
    // by the program, so the wait goes on.
    const std::string release = std::string(dir) + "/release";
    int r;
    do {
        r = ::open(release.c_str(), O_RDONLY | O_CLOEXEC);
    } while (r < 0 && errno == EINTR);
    if (r >= 0) ::close(r);
}

}  // namespace

namespace platform::profile {

int SaveHook(SaveStep step, const char* path) {
    static bool held = false;
    if (!held && Matches(std::getenv("TALVERO_TEST_HOLD"), step, path, nullptr)) {
        held = true;
        Hold(path);
    }
    std::string error;
    if (Matches(std::getenv("TALVERO_TEST_FAIL"), step, path, &error)) return std::atoi(error.c_str());
    static bool failedOnce = false;
    if (!failedOnce && Matches(std::getenv("TALVERO_TEST_FAIL_ONCE"), step, path, &error)) {
        failedOnce = true;
        return std::atoi(error.c_str());
    }
    return 0;
}

}  // namespace platform::profile
