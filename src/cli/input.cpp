// Reading what a command is given: files, and standard input for "-".
#include "cli/input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cli/internal.h"
#include "cli/texts.h"
#include "platform/profile/profile_format.h"
#include "platform/signals.h"

namespace talvero::cli {

bool IsStandardInput(const std::string& path) { return path == "-"; }

bool ReadInput(const std::string& path, const std::function<bool(const char* data, std::size_t n)>& take) {
    const bool standardInput = IsStandardInput(path);
    const std::string named = standardInput ? std::string(texts::kStandardInput) : path;
    int fd = 0;
    if (!standardInput) {
        if (path.empty()) {
            Say(texts::kNoTextFile);
            return false;
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            Say(texts::IsADirectory(path));
            return false;
        }
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        } while (fd < 0 && errno == EINTR && platform::TerminationSignal() == 0);
        if (fd < 0) {
            Say(texts::CannotRead(path, std::strerror(errno)));
            return false;
        }
    }
    struct Closer {
        int fd;
        ~Closer() {
            if (fd > 0) ::close(fd);
        }
    } closer{fd};
    // main holds Ctrl+C, SIGTERM and SIGHUP over a command (they end it once
    // its saves are done), so the read looks out for them between pieces,
    // and between waits instead of blocking on a terminal or a pipe: an
    // endless input (/dev/zero, a FIFO that never closes) ends as any
    // command does.
    char buffer[65536];
    for (;;) {
        if (platform::TerminationSignal() != 0) {
            Say(texts::NotReadToItsEnd(named));
            return false;
        }
        pollfd in{fd, POLLIN, 0};
        const int ready = ::poll(&in, 1, 100);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) break;
        if (!take(buffer, static_cast<std::size_t>(n))) return true;
    }
    Say(texts::CannotRead(named, std::strerror(errno)));
    return false;
}

KeptInput::~KeptInput() {
    if (!path_.empty()) ::unlink(path_.c_str());
}

bool KeptInput::Keep() {
    static bool read = false;
    if (read) {
        Say(texts::StandardInputOnce());
        return false;
    }
    read = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp ? tmp : "/tmp") + "/talvero-stdin-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        Say(texts::CannotKeepStandardInput(name, std::strerror(errno)));
        return false;
    }
    path_ = name;
    int error = 0;
    // What arrives is kept only while it can still be a profile: the first
    // four bytes its signature, and no more bytes than its header gives as
    // its size (which bounds it by 4 GB).  Input that starts otherwise is
    // kept to the length the profile layer looks at to tell why, and then
    // left for the layer to refuse, in the words it has for such a file.
    namespace profile = platform::profile;
    unsigned char head[profile::header::kReserved1] = {};
    std::uint64_t arrived = 0, declared = 0;
    bool past = false;
    const bool whole = ReadInput("-", [&](const char* data, std::size_t n) {
        for (std::size_t i = 0; arrived + i < sizeof head && i < n; ++i)
            head[arrived + i] = static_cast<unsigned char>(data[i]);
        arrived += n;
        const auto field = [&](std::size_t at) {
            return static_cast<std::uint32_t>(head[at]) | static_cast<std::uint32_t>(head[at + 1]) << 8 |
                   static_cast<std::uint32_t>(head[at + 2]) << 16 | static_cast<std::uint32_t>(head[at + 3]) << 24;
        };
        const bool startsAsOne = arrived < 4 || field(profile::header::kSignature) == profile::kSignature;
        if (startsAsOne && arrived >= sizeof head) {
            declared = field(profile::header::kFileSize);
            if (arrived > declared) {
                past = true;
                return false;
            }
        }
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
        return error == 0 && (startsAsOne || arrived < profile::kTextTestBytes);
    });
    if (::close(fd) != 0 && error == 0) error = errno;
    if (whole && error != 0) Say(texts::CannotKeepStandardInput(path_, std::strerror(error)));
    if (whole && error == 0 && past) Say(texts::StandardInputPastItsSize(declared));
    return whole && error == 0 && !past;
}

}  // namespace talvero::cli
