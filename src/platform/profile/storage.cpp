#include "platform/profile/storage.h"

#include "platform/profile/save_hooks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform::profile {

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports the result (a deferred write error shows here).
    int Close() {
        const int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

// Reads up to n bytes; the count read, or -1 with errno.
ssize_t ReadFully(int fd, char* data, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::read(fd, data + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
    }
    return static_cast<ssize_t>(done);
}

bool WriteFully(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t r = ::write(fd, data, n);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

// A path's directory ("." when it names none) and last component.  The parts
// are built afresh rather than assigned into existing strings: gcc 12 warns
// falsely (-Wrestrict) about such assignments once they are inlined.
struct PathParts {
    std::string dir;
    std::string base;
};

PathParts SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(1, '.'), path};
    return {slash == 0 ? std::string(1, '/') : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

bool CanonicalPath(const std::string& hostPath, std::string& canonical, std::string& reason) {
    char buffer[PATH_MAX];
    if (::realpath(hostPath.c_str(), buffer)) {
        canonical = buffer;
        return true;
    }
    if (errno != ENOENT) {
        reason = ErrorText(errno);
        return false;
    }
    const PathParts parts = SplitPath(hostPath);
    if (parts.base.empty() || parts.base == "." || parts.base == "..") {
        reason = "not a file name";
        return false;
    }
    if (!::realpath(parts.dir.c_str(), buffer)) {
        reason = ErrorText(errno);
        return false;
    }
    canonical = buffer;
    if (canonical != "/") canonical += '/';
    canonical += parts.base;
    return true;
}

LoadStatus LoadFile(const std::string& hostPath, Profile& out, std::string& reason) {
    // O_NONBLOCK: a pipe named like a profile must not hang the open.
    Fd fd(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) return LoadStatus::absent;
        reason = ErrorText(errno);
        return LoadStatus::failed;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        reason = ErrorText(errno);
        return LoadStatus::failed;
    }
    if (S_ISDIR(st.st_mode)) {
        reason = "it is a directory";
        return LoadStatus::notProfile;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "it is not a regular file";
        return LoadStatus::notProfile;
    }
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    // The start first: a large file that is no profile is refused unread.  It
    // is as long as the text test looks (kTextTestBytes), so that a binary
    // file that merely begins with printable bytes is not taken for text.
    char start[kTextTestBytes];
    const ssize_t got = ReadFully(fd.get(), start, sizeof start);
    if (got < 0) {
        reason = ErrorText(errno);
        return LoadStatus::failed;
    }
    const auto head = static_cast<std::size_t>(got);
    if (!Profile::CheckHeader(start, head, fileSize, reason)) return LoadStatus::notProfile;

    // Then one buffer of the file's size (and a byte more, so that a file that
    // grew while it was read shows), never cleared: the read fills it, and it
    // becomes the profile's store as it is.  The header check bounds it by 4 GB.
    ByteBuffer bytes(std::max<std::size_t>(static_cast<std::size_t>(fileSize) + 1, head));
    std::memcpy(bytes.data(), start, head);
    const ssize_t rest = ReadFully(fd.get(), bytes.data() + head, bytes.size() - head);
    if (rest < 0) {
        reason = ErrorText(errno);
        return LoadStatus::failed;
    }
    bytes.Resize(head + static_cast<std::size_t>(rest));
    if (!Profile::Parse(std::move(bytes), out, reason)) return LoadStatus::notProfile;
    return LoadStatus::ok;
}

bool SaveFile(const std::string& hostPath, const Profile& profile, std::string& reason) {
    const std::uint64_t size = profile.SerialisedSize();
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        reason = "the profile is larger than 4 GB";
        return false;
    }
    // Laid out straight into one buffer that is never cleared first: every
    // byte of it is written.  The buffer stays for the thread's next save
    // (up to 8 MB): a fresh one would have every page of it faulted in anew.
    constexpr std::uint64_t kKeptBuffer = 8u << 20;
    static thread_local ByteBuffer kept;
    ByteBuffer once;
    ByteBuffer& bytes = size <= kKeptBuffer ? kept : once;
    bytes.Resize(static_cast<std::size_t>(size));
    profile.SerialiseInto(bytes.data());

    struct stat old {};
    const bool exists = ::stat(hostPath.c_str(), &old) == 0;
    if (exists && ::access(hostPath.c_str(), W_OK) != 0) {
        reason = ErrorText(errno);  // a read-only file is not replaced behind its owner's back
        return false;
    }

    static std::atomic<unsigned> counter{0};
    std::string temp;
    int raw = -1;
    for (int attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temp = hostPath + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        if (const int injected = SaveHook(SaveStep::create, hostPath.c_str())) {
            errno = injected;
            break;
        }
        // 0666 less the umask: the mode of a new file; an old file's mode follows below.
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (raw < 0 && errno != EEXIST) break;
    }
    if (raw < 0) {
        reason = ErrorText(errno);
        return false;
    }
    Fd fd(raw);
    auto fail = [&](int error) {
        reason = ErrorText(error);
        ::unlink(temp.c_str());
        return false;
    };
    if (exists) {
        // Owner first: a change of owner may clear mode bits that the chmod then sets.
        if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) {
            // Another owner cannot be kept by an ordinary user; the group may still be.
            (void)::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return fail(errno);
    }
    if (const int injected = SaveHook(SaveStep::write, hostPath.c_str())) return fail(injected);
    if (!WriteFully(fd.get(), bytes.data(), bytes.size())) return fail(errno);
    if (const int injected = SaveHook(SaveStep::fsync, hostPath.c_str())) return fail(injected);
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (fd.Close() != 0) return fail(errno);
    if (const int injected = SaveHook(SaveStep::rename, hostPath.c_str())) return fail(injected);
    if (::rename(temp.c_str(), hostPath.c_str()) != 0) return fail(errno);
    // The rename is durable once the directory is flushed; a failure there
    // leaves the new file in place, so it is not reported.
    if (SaveHook(SaveStep::syncDirectory, hostPath.c_str()) == 0) {
        Fd dirFd(::open(SplitPath(hostPath).dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dirFd.get() >= 0) (void)::fsync(dirFd.get());
    }
    return true;
}

}  // namespace platform::profile
