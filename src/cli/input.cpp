// Reading what a command is given: files, and standard input for "-".
#include "cli/input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "cli/internal.h"
#include "platform/signals.h"

namespace talvero::cli {

bool IsStandardInput(const std::string& path) { return path == "-"; }

bool ReadInput(const std::string& path, const std::function<void(const char* data, std::size_t n)>& take) {
    errno = 0;
    char buffer[65536];
    if (IsStandardInput(path)) {
        // main holds Ctrl+C and SIGTERM over a command (they end it once its
        // saves are done), so a read that waits for a terminal looks out for
        // them between waits instead of blocking on.
        for (;;) {
            if (platform::TerminationSignal() != 0) {
                Say("standard input was not read to its end; nothing was written");
                return false;
            }
            pollfd in{0, POLLIN, 0};
            const int ready = ::poll(&in, 1, 100);
            if (ready < 0 && errno != EINTR) break;
            if (ready <= 0) continue;
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n == 0) return true;
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            take(buffer, static_cast<std::size_t>(n));
        }
        Say(std::string("cannot read standard input: ") + std::strerror(errno));
        return false;
    }
    if (path.empty()) {
        Say("No text file was named");
        return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        Say(path + " is a directory");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Say("cannot read " + path + ": " + std::strerror(errno ? errno : ENOENT));
        return false;
    }
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) take(buffer, static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        Say("cannot read " + path);
        return false;
    }
    return true;
}

KeptInput::~KeptInput() {
    if (!path_.empty()) ::unlink(path_.c_str());
}

bool KeptInput::Keep() {
    static bool read = false;
    if (read) {
        Say("standard input is read once: - can stand for one profile of a command only");
        return false;
    }
    read = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/talvero-stdin-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        Say("cannot keep standard input in " + name + ": " + std::strerror(errno));
        return false;
    }
    path_ = name;
    int error = 0;
    const bool whole = ReadInput("-", [&](const char* data, std::size_t n) {
        while (error == 0 && n > 0) {
            const ssize_t w = ::write(fd, data, n);
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                error = errno;
                break;
            }
            data += w;
            n -= static_cast<std::size_t>(w);
        }
    });
    if (::close(fd) != 0 && error == 0) error = errno;
    if (whole && error != 0) Say("cannot keep standard input in " + path_ + ": " + std::strerror(error));
    return whole && error == 0;
}

}  // namespace talvero::cli
