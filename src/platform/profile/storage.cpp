#include "platform/profile/storage.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/profile/save_hooks.h"
#include "platform/signals.h"

namespace platform::profile {

namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    void Reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Gives the descriptor up to the caller.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// Reads up to n bytes at offset; the count read, or -1 with errno.  A read
// that comes short once `expected` bytes are in ends it there: the caller
// asked a byte more than the file held, to see it grow while it was read, and
// a short read of a regular file is its end (a growth after the read shows at
// the save, by the size).
ssize_t ReadFully(int fd, char* data, std::size_t n, off_t offset, std::size_t expected = std::numeric_limits<std::size_t>::max()) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd, data + done, n - done, offset + static_cast<off_t>(done));
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;
        done += static_cast<std::size_t>(r);
        if (done >= expected && done < n) break;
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

// A 64-bit hash of a file's bytes, four lanes of 16 bytes at a time so that
// it keeps up with reading them: each lane folds its two words by one
// 64 x 64 -> 128-bit multiplication, its state in one of the factors (half
// the time of a multiplication for every 8 bytes).  The bytes may come in
// pieces (a save writes the file a window at a time); the total is known at
// the start.
class ByteHasher {
public:
    explicit ByteHasher(std::uint64_t n) : lanes_{n, kMul, ~n, kMul >> 1} {}
    void Add(const char* data, std::size_t n) {
        if (held_ != 0) {
            const std::size_t take = std::min(n, sizeof block_ - held_);
            std::memcpy(block_ + held_, data, take);
            held_ += take;
            data += take;
            n -= take;
            if (held_ < sizeof block_) return;
            Block(block_);
            held_ = 0;
        }
        for (; n >= sizeof block_; data += sizeof block_, n -= sizeof block_) Block(data);
        std::memcpy(block_, data, n);
        held_ = n;
    }
    std::uint64_t Finish() const {
        std::uint64_t h = 0;
        for (const std::uint64_t lane : lanes_) h = (h ^ lane ^ (lane >> 29)) * kMul;
        for (std::size_t i = 0; i < held_; ++i) h = (h ^ static_cast<unsigned char>(block_[i])) * kMul;
        return h ^ (h >> 31);
    }

private:
    static constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ull;
    void Block(const char* data) {
        __extension__ using Wide = unsigned __int128;
        for (int l = 0; l < 4; ++l) {
            std::uint64_t w1, w2;
            std::memcpy(&w1, data + 16 * l, 8);
            std::memcpy(&w2, data + 16 * l + 8, 8);
            const Wide product = static_cast<Wide>(w1 ^ lanes_[l]) * (w2 ^ kMul);
            lanes_[l] ^= static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
        }
    }
    std::uint64_t lanes_[4];
    char block_[64] = {};
    std::size_t held_ = 0;
};

std::uint64_t HashBytes(const char* data, std::size_t n) {
    ByteHasher hasher(n);
    hasher.Add(data, n);
    return hasher.Finish();
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Times this close to the moment a file was seen may not show a change made
// in the same tick of the file system's clock (two seconds covers the
// coarsest of them).
bool Recent(const timespec& t, const timespec& now) { return t.tv_sec + 2 >= now.tv_sec; }

FileIdentity IdentityOf(const struct stat& st) {
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modified = st.st_mtim;
    id.changed = st.st_ctim;
    return id;
}

// Whether the times of a file just seen need its hash beside them.
bool NeedsHash(const FileIdentity& id) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Recent(id.modified, now) || Recent(id.changed, now);
}

// Takes the lock of a profile file on fd: exclusive where fd may write,
// shared otherwise.  False only when another open file description holds
// it; a file system that has no such locks (some network ones) leaves the
// file unlocked, as every program there must.
bool LockFile(int fd, bool writable) {
    struct flock lock {};
    lock.l_type = writable ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
    return errno != EAGAIN && errno != EACCES;
}

enum class Disk { same, changed, deleted, failed };

// Whether the link at path leads to no file.
bool LeadsToNothing(const std::string& path) {
    struct stat target {};
    return ::stat(path.c_str(), &target) != 0 && errno == ENOENT;
}

Disk SameBytes(ProfileFile& file, StorageFault& reason);

// Whether the file at path is still the one file->seen describes; *now gets
// what the name showed (a link at the name is no longer the file).  A host
// error while looking is told as that error: it says nothing of a change.
Disk CompareWithDisk(const std::string& path, ProfileFile& file, StorageFault& reason, struct stat& now) {
    if (const int injected = SaveHook(SaveStep::compare, path.c_str())) {
        reason.Host(injected);
        return Disk::failed;
    }
    if (::lstat(path.c_str(), &now) != 0) {
        if (errno == ENOENT) return file.seen.exists ? Disk::deleted : Disk::same;
        reason.Host(errno);
        return Disk::failed;
    }
    // A link to nothing stands for no file (the save puts the file in its place).
    if (S_ISLNK(now.st_mode) && LeadsToNothing(path)) return file.seen.exists ? Disk::deleted : Disk::same;
    const FileIdentity& seen = file.seen;
    if (!seen.exists || !S_ISREG(now.st_mode) || now.st_dev != seen.device || now.st_ino != seen.inode ||
        static_cast<std::uint64_t>(now.st_size) != seen.size)
        return Disk::changed;
    if (SameTime(now.st_mtim, seen.modified) && SameTime(now.st_ctim, seen.changed) && seen.timesTrusted)
        return Disk::same;
    // The times alone cannot tell: the bytes can, where their hash was kept.
    return SameBytes(file, reason);
}

// The hash of the first size bytes of the file on fd: shrank when it holds
// fewer, failed (reason says why) when they could not be read.
enum class Hashed { ok, shrank, failed };
Hashed HashOfFile(int fd, std::uint64_t size, std::uint64_t& hash, StorageFault& reason) {
    // Read a window at a time, which the thread keeps: a large profile is
    // not held a second time to be hashed.
    constexpr std::size_t kWindow = 1u << 20;
    static thread_local ByteBuffer window;
    try {
        if (window.size() < kWindow) window.Resize(kWindow);
    } catch (const std::bad_alloc&) {
        reason = "not enough memory";
        return Hashed::failed;
    }
    ByteHasher hasher(size);
    for (std::uint64_t at = 0; at < size;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, size - at));
        const ssize_t got = ReadFully(fd, window.data(), n, static_cast<off_t>(at));
        if (got < 0) {
            reason.Host(errno);
            return Hashed::failed;
        }
        if (got != static_cast<ssize_t>(n)) return Hashed::shrank;
        hasher.Add(window.data(), n);
        at += n;
    }
    hash = hasher.Finish();
    return Hashed::ok;
}

// Whether the file held open on file.fd still holds the bytes whose hash
// file.seen keeps.
Disk SameBytes(ProfileFile& file, StorageFault& reason) {
    const FileIdentity& seen = file.seen;
    if (!seen.hashed || file.fd < 0) return Disk::changed;
    std::uint64_t hash = 0;
    switch (HashOfFile(file.fd, seen.size, hash, reason)) {
    case Hashed::ok:
        return hash == seen.hash ? Disk::same : Disk::changed;
    case Hashed::shrank:
        return Disk::changed;  // it shrank meanwhile
    case Hashed::failed:
        break;
    }
    return Disk::failed;
}

// ok while the file at path is still the one file.seen describes; otherwise
// the status and reason of a save that must not write over it (and
// file.outside set).  *now: what the name showed.
SaveStatus OutsideChange(const std::string& path, ProfileFile& file, StorageFault& reason, struct stat& now) {
    SaveStatus status = SaveStatus::ok;
    switch (CompareWithDisk(path, file, reason, now)) {
    case Disk::same:
        break;
    case Disk::changed:
        reason = "was changed outside Talvero";
        status = SaveStatus::changedOutside;
        break;
    case Disk::deleted:
        reason = "was deleted outside Talvero";
        status = SaveStatus::deletedOutside;
        break;
    case Disk::failed:
        return SaveStatus::failed;
    }
    file.outside = status != SaveStatus::ok;
    return status;
}

// The temporary files of the saves under way, for a signal handler to remove:
// a slot is claimed, its path written, and only then marked ready.
constexpr std::size_t kTempSlots = 4;
std::array<std::atomic<bool>, kTempSlots> g_tempClaimed{};
std::array<std::atomic<bool>, kTempSlots> g_tempReady{};
std::array<char[PATH_MAX], kTempSlots> g_tempPaths{};

int ClaimTempSlot(const std::string& temp) {
    if (temp.size() >= PATH_MAX) return -1;
    for (std::size_t i = 0; i < kTempSlots; ++i) {
        bool expected = false;
        if (!g_tempClaimed[i].compare_exchange_strong(expected, true)) continue;
        std::memcpy(g_tempPaths[i], temp.c_str(), temp.size() + 1);
        g_tempReady[i] = true;
        return static_cast<int>(i);
    }
    return -1;
}

void FreeTempSlot(int slot) {
    if (slot < 0) return;
    g_tempReady[static_cast<std::size_t>(slot)] = false;
    g_tempClaimed[static_cast<std::size_t>(slot)] = false;
}

// Temporary files that a failed save could not remove (its directory had
// become read-only after the write): every later save tries again, so that
// none is left once the directory can be written.
std::mutex g_unremovedMutex;
std::vector<std::string> g_unremoved;

void RemoveTempFile(const std::string& temp) {
    if (::unlink(temp.c_str()) == 0 || errno == ENOENT) return;
    std::lock_guard lock(g_unremovedMutex);
    g_unremoved.push_back(temp);
}

void RemoveUnremovedTempFiles() {
    std::lock_guard lock(g_unremovedMutex);
    std::erase_if(g_unremoved, [](const std::string& temp) {
        return ::unlink(temp.c_str()) == 0 || errno == ENOENT;
    });
}

// The part of a profile's file name that its temporary files begin with: the
// whole name, or as much of it as leaves room for ".tmp-<pid>-<n>" within
// NAME_MAX, cut at a character's start.
constexpr std::size_t kTempSuffixRoom = 5 + 10 + 1 + 10;  // ".tmp-", a pid, "-", a counter

std::string TempStem(const std::string& base) {
    if (base.size() + kTempSuffixRoom <= NAME_MAX) return base;
    std::size_t cut = NAME_MAX - kTempSuffixRoom;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    return base.substr(0, cut);
}

bool AllDigits(const char* s, std::size_t n) {
    if (n == 0) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// The directories whose last look for a profile's leftover temporary files
// found none of its pattern, with the directory's identity and times as they
// were before that look.  Every name made in a directory, or renamed into it,
// changes its modification and change times, so while they stay the same no
// leftover can have appeared since.  Trusted only on local file systems (a
// network one may show this machine a cached view of the directory), and
// only for a look made when the times were older than a tick of the file
// system's clock (Recent): a name made in the tick of the look could have
// kept them.
class CleanDirectories {
public:
    static CleanDirectories& Instance() {
        static CleanDirectories instance;
        return instance;
    }
    bool StillClean(const std::string& hostPath, const struct stat& now) {
        std::lock_guard lock(mutex_);
        const auto it = seen_.find(hostPath);
        return it != seen_.end() && it->second.st_dev == now.st_dev && it->second.st_ino == now.st_ino &&
               SameTime(it->second.st_mtim, now.st_mtim) && SameTime(it->second.st_ctim, now.st_ctim);
    }
    void Record(const std::string& hostPath, const struct stat& before, bool clean) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const bool trusted = clean && !Recent(before.st_mtim, now) && !Recent(before.st_ctim, now) &&
                             OnLocalFileSystem(hostPath);
        std::lock_guard lock(mutex_);
        if (trusted) {
            seen_[hostPath] = before;
        } else {
            seen_.erase(hostPath);
        }
    }

private:
    static bool OnLocalFileSystem(const std::string& hostPath) {
        struct statfs fs {};
        if (::statfs(SplitPath(hostPath).dir.c_str(), &fs) != 0) return false;
        switch (static_cast<unsigned long>(fs.f_type)) {
        case 0xEF53:      // ext2, ext3, ext4
        case 0x58465342:  // XFS
        case 0x9123683E:  // Btrfs
        case 0x01021994:  // tmpfs
        case 0xF2F52010:  // F2FS
            return true;
        default:
            return false;
        }
    }
    std::mutex mutex_;
    std::unordered_map<std::string, struct stat> seen_;
};

enum class KernelCopy { done, failed, cannot };

// Copies size bytes from the start of from to to (at its start, empty)
// inside the kernel: cannot when this kernel or file system does not copy
// between these files (then nothing need be kept of what was copied),
// failed with errno when the copy failed (a full disk), or when from holds
// other than size bytes.
KernelCopy CopyInKernel(int from, int to, std::uint64_t size) {
    struct stat st {};
    if (::fstat(from, &st) != 0 || static_cast<std::uint64_t>(st.st_size) != size) {
        errno = EIO;
        return KernelCopy::failed;
    }
    loff_t in = 0;
    while (static_cast<std::uint64_t>(in) < size) {
        const std::uint64_t left = size - static_cast<std::uint64_t>(in);
        const ssize_t n = ::copy_file_range(from, &in, to, nullptr, static_cast<std::size_t>(std::min<std::uint64_t>(left, 1u << 30)), 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) {  // the file ended early
            errno = EIO;
            return KernelCopy::failed;
        }
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF ||
            errno == ETXTBSY || errno == EPERM)
            return KernelCopy::cannot;
        return KernelCopy::failed;
    }
    return KernelCopy::done;
}

}  // namespace

bool StillAsSeen(const std::string& hostPath, ProfileFile& file) {
    StorageFault reason;
    struct stat now {};
    return file.seen.exists && CompareWithDisk(hostPath, file, reason, now) == Disk::same;
}

bool HoldsBytesOf(const std::string& otherPath, const ProfileFile& file) {
    if (file.fd < 0) return false;
    struct stat mine {}, theirs {};
    const Fd other(::open(otherPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (other.get() < 0 || ::fstat(file.fd, &mine) != 0 || ::fstat(other.get(), &theirs) != 0 ||
        !S_ISREG(theirs.st_mode) || mine.st_size != theirs.st_size ||
        static_cast<std::uint64_t>(mine.st_size) != file.seen.size)
        return false;
    // A window of each at a time: neither file is held whole a second time.
    constexpr std::size_t kWindow = 1u << 20;
    std::vector<char> a(kWindow), b(kWindow);
    for (std::uint64_t at = 0; at < file.seen.size;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, file.seen.size - at));
        if (ReadFully(file.fd, a.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n) ||
            ReadFully(other.get(), b.data(), n, static_cast<off_t>(at)) != static_cast<ssize_t>(n) ||
            std::memcmp(a.data(), b.data(), n) != 0)
            return false;
        at += n;
    }
    // Nothing past the end either: a file that grew meanwhile is no copy.
    char more = 0;
    return ReadFully(other.get(), &more, 1, static_cast<off_t>(file.seen.size)) == 0;
}

ProfileFile::~ProfileFile() {
    if (fd >= 0) ::close(fd);
}

std::string TempFileName(const std::string& hostPath, unsigned long pid, unsigned n) {
    const std::size_t slash = hostPath.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return hostPath.substr(0, start) + TempStem(hostPath.substr(start)) + ".tmp-" + std::to_string(pid) + "-" + std::to_string(n);
}

void RemoveStaleTempFiles(const std::string& hostPath) {
    const PathParts parts = SplitPath(hostPath);
    // A directory looked through before, and unchanged since, holds no new
    // name: only a directory that has not changed since a look that left no
    // name of the pattern behind is passed over (see CleanDirectories).
    struct stat before {};
    const bool known = ::stat(parts.dir.c_str(), &before) == 0;
    if (known && CleanDirectories::Instance().StillClean(hostPath, before)) return;
    const std::string prefix = TempStem(parts.base) + ".tmp-";
    DIR* dir = ::opendir(parts.dir.c_str());
    if (!dir) return;
    const long self = static_cast<long>(::getpid());
    bool clean = true;  // no name of the pattern is left
    while (const dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        const std::size_t length = std::strlen(name);
        if (length <= prefix.size() || std::memcmp(name, prefix.data(), prefix.size()) != 0) continue;
        const char* rest = name + prefix.size();
        const char* dash = std::strchr(rest, '-');
        if (!dash || !AllDigits(rest, static_cast<std::size_t>(dash - rest)) ||
            !AllDigits(dash + 1, std::strlen(dash + 1)) || dash - rest > 10)
            continue;
        clean = false;
        const long pid = std::strtol(rest, nullptr, 10);
        // Only a process that is gone: a live one may be saving right now.
        if (pid <= 0 || pid == self || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const std::string path = parts.dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
    }
    ::closedir(dir);
    if (known) CleanDirectories::Instance().Record(hostPath, before, clean);
}

void RemoveTempFilesNow() {
    for (std::size_t i = 0; i < kTempSlots; ++i) {
        if (g_tempReady[i].load()) ::unlink(g_tempPaths[i]);
    }
}

namespace {

// Whether an absolute path is written the one way its file can be: no "."
// or ".." component, no doubled slash, no slash at its end.
bool PlainAbsolutePath(const std::string& path) {
    if (path.empty() || path[0] != '/' || (path.size() > 1 && path.back() == '/')) return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/') continue;
        const char* part = path.c_str() + i + 1;  // a component, ended by '/' or the end
        if (part[0] == '/') return false;
        if (part[0] == '.' && (part[1] == '/' || part[1] == '\0')) return false;
        if (part[0] == '.' && part[1] == '.' && (part[2] == '/' || part[2] == '\0')) return false;
    }
    return true;
}

// Whether the path leads to an existing file through no symbolic link, as one
// open that refuses links tells (realpath reads each component in turn);
// false also where that cannot be told (a kernel without openat2).
bool ExistsThroughNoLink(const std::string& path) {
    struct open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how);
    if (fd < 0) return false;
    ::close(static_cast<int>(fd));
    return true;
}

}  // namespace

bool CanonicalPath(const std::string& hostPath, std::string& canonical, StorageFault& reason) {
    // A plain absolute path that passes through no link is its own canonical form.
    if (PlainAbsolutePath(hostPath) && ExistsThroughNoLink(hostPath)) {
        canonical = hostPath;
        return true;
    }
    char buffer[PATH_MAX];
    if (::realpath(hostPath.c_str(), buffer)) {
        canonical = buffer;
        return true;
    }
    if (errno != ENOENT) {
        reason.Host(errno);
        return false;
    }
    return CanonicalDirectoryPath(hostPath, canonical, reason);
}

bool CanonicalDirectoryPath(const std::string& hostPath, std::string& canonical, StorageFault& reason) {
    const PathParts parts = SplitPath(hostPath);
    if (parts.base.empty() || parts.base == "." || parts.base == "..") {
        reason = "not a file name";
        return false;
    }
    char buffer[PATH_MAX];
    if (!::realpath(parts.dir.c_str(), buffer)) {
        reason.Host(errno);
        return false;
    }
    canonical = buffer;
    if (canonical != "/") canonical += '/';
    canonical += parts.base;
    return true;
}

namespace {

// ---------------------------------------------------------------- reading

// Files read in place: a private mapping of the file stands for the buffer
// read, which spares the copy and the fresh memory a read of a large file
// costs.  Each mapping is registered here, so that a bus error in it (the
// file cut short by another program meanwhile) gives zeros where the lost
// pages were instead of ending the process; the lost pages are counted.
// The file stays open beside its mapping, so that a change another program
// writes into it in place (which the mapping shows) can be told too: its
// size and modification time as mapped are kept, under g_mappedFiles.
struct MappedRange {
    std::atomic<bool> used{false};
    std::atomic<std::uintptr_t> begin{0}, end{0};
    int fd = -1;
    off_t size = 0;
    timespec modified{};
};
constexpr std::size_t kMappedRanges = 64;
MappedRange g_mapped[kMappedRanges];
std::atomic<unsigned long> g_pagesLost{0};
// g_pagesLost when reads in place were last switched on or off: a save
// refuses to write while more have been lost since (see SaveFile).
std::atomic<unsigned long> g_pagesLostAtSwitch{0};
std::mutex g_mappedFiles;
// Whether a file read in place was found changed by another program when it
// was let go, since reads in place were last switched on or off.
bool g_changedInPlace = false;
std::atomic<bool> g_readInPlace{false};
std::uintptr_t g_pageSize = 4096;
// Smaller files are read: for them the copy costs less than the mapping.
constexpr std::uint64_t kMapFrom = 1u << 20;

bool OnMappedFault(void* address) {
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (const MappedRange& range : g_mapped) {
        const std::uintptr_t begin = range.begin.load();
        if (begin == 0 || at < begin || at >= range.end.load()) continue;
        void* page = reinterpret_cast<void*>(at & ~(g_pageSize - 1));
        if (::mmap(page, g_pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
            MAP_FAILED)
            return false;
        g_pagesLost.fetch_add(1);
        return true;
    }
    return false;
}

// Whether the file of a range in use is as it was mapped, as far as its
// size and time tell.  Under g_mappedFiles.
bool AsMapped(const MappedRange& range) {
    struct stat now {};
    return ::fstat(range.fd, &now) == 0 && now.st_size == range.size && SameTime(now.st_mtim, range.modified);
}

void Unmap(char* data, std::size_t size, std::uintptr_t range) {
    {
        const std::lock_guard<std::mutex> lock(g_mappedFiles);
        MappedRange& r = g_mapped[range];
        if (!AsMapped(r)) g_changedInPlace = true;
        ::close(r.fd);
        r.fd = -1;
    }
    g_mapped[range].begin = 0;
    g_mapped[range].end = 0;
    ::munmap(data, size);
    g_mapped[range].used = false;
}


// The regular file on fd, of st's size (at least 1), mapped in place; false
// when it cannot be (no range free, a file system that maps nothing): the
// caller reads it instead.
bool MapInPlace(int fd, const struct stat& st, ByteBuffer& bytes) {
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::size_t range = 0;
    while (range < kMappedRanges && g_mapped[range].used.exchange(true)) ++range;
    if (range == kMappedRanges) return false;
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
        g_mapped[range].used = false;
        return false;
    }
    // Private: a store into the bytes stays in this process.  Mapped to be
    // read first, so that filling it takes the page cache's pages as they
    // are (mapped to be written, each would be copied).
    void* at = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (at == MAP_FAILED) {
        ::close(kept);
        g_mapped[range].used = false;
        return false;
    }
    if (::mprotect(at, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE) != 0) {
        ::munmap(at, static_cast<std::size_t>(size));
        ::close(kept);
        g_mapped[range].used = false;
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(g_mappedFiles);
        g_mapped[range].fd = kept;
        g_mapped[range].size = st.st_size;
        g_mapped[range].modified = st.st_mtim;
    }
    const auto begin = reinterpret_cast<std::uintptr_t>(at);
    g_mapped[range].end = (begin + static_cast<std::uintptr_t>(size) + g_pageSize - 1) & ~(g_pageSize - 1);
    g_mapped[range].begin = begin;
    bytes = ByteBuffer::Lent(static_cast<char*>(at), static_cast<std::size_t>(size), Unmap, range);
    return true;
}

// Opens the file (locked, when it is kept for the layer to write) into fd and
// st.  A file kept to be written is opened for writing where it may be, so
// that its lock can be exclusive, and never through a link at its name: its
// path is the canonical one, so a link there was put in its place since.
LoadStatus OpenAndLock(const std::string& hostPath, bool kept, int& fd, struct stat& st, StorageFault& reason) {
    // O_NONBLOCK: a pipe named like a profile must not hang the open.
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (kept ? O_NOFOLLOW : 0);
    for (int attempt = 0;; ++attempt) {
        int raw = -1;
        bool writable = false;
        if (kept) {
            raw = ::open(hostPath.c_str(), O_RDWR | flags);
            writable = raw >= 0;
        }
        if (raw < 0 && (!kept || (errno != ENOENT && errno != ELOOP))) raw = ::open(hostPath.c_str(), O_RDONLY | flags);
        if (raw < 0) {
            if (errno == ENOENT || (errno == ELOOP && LeadsToNothing(hostPath))) return LoadStatus::absent;
            if (errno == ELOOP)
                reason = "it is a symbolic link";
            else
                reason.Host(errno);
            return LoadStatus::failed;
        }
        if (::fstat(raw, &st) != 0) {
            reason.Host(errno);
            ::close(raw);
            return LoadStatus::failed;
        }
        if (!kept || !S_ISREG(st.st_mode)) {
            fd = raw;
            return LoadStatus::ok;
        }
        if (!LockFile(raw, writable)) {
            ::close(raw);
            reason = "it is in use by another program";
            return LoadStatus::inUse;
        }
        // The name may have been given to a new file between the open and the
        // lock (another program's save): then that one is opened.
        struct stat named {};
        if (::lstat(hostPath.c_str(), &named) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino) {
            fd = raw;
            return LoadStatus::ok;
        }
        ::close(raw);
        if (attempt == 10) {
            reason = "it keeps being replaced by another program";
            return LoadStatus::failed;
        }
    }
}

// Reads the regular file on fd, of st's size, into bytes.  The whole file
// and a byte more, so that a file that grew while it was read shows, go into
// one buffer, never cleared: the read fills it, and it becomes the profile's
// store as it is.  A file of up to kReadAtOnce bytes is read in one go and its
// header checked in the buffer; a larger one has its start read first, so
// that a large file that is no profile is refused unread.  The start is as
// long as the text test looks (kTextTestBytes), so that a binary file that
// merely begins with printable bytes is not taken for text.  Throws
// std::bad_alloc.
LoadStatus ReadProfileBytes(int fd, const struct stat& st, ByteBuffer& bytes, StorageFault& reason) {
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    constexpr std::uint64_t kReadAtOnce = 16u << 20;
    const bool inPlace = g_readInPlace.load() && fileSize >= kMapFrom;
    if (fileSize <= kReadAtOnce && !inPlace) {
        bytes.Resize(static_cast<std::size_t>(fileSize) + 1);
        const ssize_t got = ReadFully(fd, bytes.data(), bytes.size(), 0, static_cast<std::size_t>(fileSize));
        if (got < 0) {
            reason.Host(errno);
            return LoadStatus::failed;
        }
        if (!Profile::CheckHeader(bytes.data(), static_cast<std::size_t>(got), fileSize, reason.Words()))
            return LoadStatus::notProfile;
        bytes.Resize(static_cast<std::size_t>(got));
        return LoadStatus::ok;
    }
    char start[kTextTestBytes];
    const ssize_t got = ReadFully(fd, start, sizeof start, 0);
    if (got < 0) {
        reason.Host(errno);
        return LoadStatus::failed;
    }
    const auto head = static_cast<std::size_t>(got);
    if (!Profile::CheckHeader(start, head, fileSize, reason.Words())) return LoadStatus::notProfile;
    // A large file that is mostly holes (a sparse file) would take memory for
    // the size it declares, not for what it holds: it is refused unread.
    constexpr std::uint64_t kSparseCheckSize = 64u << 20;
    if (fileSize > kSparseCheckSize) {
        const std::uint64_t held = static_cast<std::uint64_t>(st.st_blocks) * 512;
        if (held * 2 < fileSize) {
            reason = "it declares " + std::to_string(fileSize) + " bytes but holds data in only " +
                     std::to_string(held) + " of them";
            return LoadStatus::notProfile;
        }
    }
    if (inPlace && MapInPlace(fd, st, bytes)) return LoadStatus::ok;
    // The header check bounds the size by 4 GB; the start is far shorter.
    bytes.Resize(static_cast<std::size_t>(fileSize) + 1);
    std::memcpy(bytes.data(), start, head);
    const ssize_t rest = ReadFully(fd, bytes.data() + head, bytes.size() - head, static_cast<off_t>(head),
                                   static_cast<std::size_t>(fileSize) - head);
    if (rest < 0) {
        reason.Host(errno);
        return LoadStatus::failed;
    }
    bytes.Resize(head + static_cast<std::size_t>(rest));
    return LoadStatus::ok;
}

// What the file read is, for the save that must find it unchanged: its
// identity, and its bytes' hash where its times cannot tell.
FileIdentity Identify(const struct stat& st, const ByteBuffer& bytes) {
    FileIdentity seen = IdentityOf(st);
    seen.size = bytes.size();
    seen.timesTrusted = !NeedsHash(seen);
    if (!seen.timesTrusted) {
        seen.hashed = true;
        seen.hash = HashBytes(bytes.data(), bytes.size());
    }
    return seen;
}

}  // namespace

namespace {

// The file on fd, of st, held to be replaced whole: its header checked (a
// file that is no profile at all is refused), what it is noted in *file,
// its content not read.
LoadStatus HoldToReplace(int fd, const struct stat& st, StorageFault& reason, ProfileFile* file) {
    char start[kTextTestBytes];
    const ssize_t got = ReadFully(fd, start, sizeof start, 0);
    if (got < 0) {
        reason.Host(errno);
        return LoadStatus::failed;
    }
    // A profile damaged within, cut short or grown (its size field wrong),
    // or left empty, as a crash or a full disk leaves one, is what a restore
    // is for: only a file that is no profile at all (without the profile's
    // signature: a text file, say) is refused.
    const bool empty = st.st_size == 0 && got == 0;
    const bool signature = got >= 4 && std::memcmp(start, "\xff\xff\xff\xff", 4) == 0;
    if (!empty && !signature) {
        Profile::CheckHeader(start, static_cast<std::size_t>(got), static_cast<std::uint64_t>(st.st_size),
                             reason.Words());
        return LoadStatus::notProfile;
    }
    if (!file) return LoadStatus::ok;
    file->seen = IdentityOf(st);
    file->seen.timesTrusted = !NeedsHash(file->seen);
    if (!file->seen.timesTrusted) {
        switch (HashOfFile(fd, file->seen.size, file->seen.hash, reason)) {
        case Hashed::ok:
            file->seen.hashed = true;
            break;
        case Hashed::shrank:
            reason = "it keeps being changed by another program";
            return LoadStatus::failed;
        case Hashed::failed:
            return LoadStatus::failed;
        }
    }
    return LoadStatus::ok;
}

}  // namespace

LoadStatus LoadFile(const std::string& hostPath, Profile& out, StorageFault& reason, ProfileFile* file, LoadWhat what) {
    int raw = -1;
    struct stat st {};
    const bool locked = file && !file->unlocked;
    if (const LoadStatus opened = OpenAndLock(hostPath, locked, raw, st, reason); opened != LoadStatus::ok)
        return opened;
    Fd fd(raw);
    if (S_ISDIR(st.st_mode)) {
        reason = "it is a directory";
        return LoadStatus::notProfile;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "it is not a regular file";
        return LoadStatus::notProfile;
    }
    if (what == LoadWhat::toReplace) {
        out = Profile();
        if (const LoadStatus held = HoldToReplace(fd.get(), st, reason, file); held != LoadStatus::ok) return held;
    } else {
        try {
            ByteBuffer bytes;
            const unsigned long lostBefore = g_pagesLost.load();
            if (const LoadStatus read = ReadProfileBytes(fd.get(), st, bytes, reason); read != LoadStatus::ok) return read;
            if (file) file->seen = Identify(st, bytes);
            const bool parsed = Profile::Parse(std::move(bytes), out, reason.Words());
            if (g_pagesLost.load() != lostBefore) {
                // Read in place while another program cut it short: what was
                // read is not the file.
                out = Profile();
                reason = "another program cut it short while it was read";
                return LoadStatus::failed;
            }
            if (!parsed) return LoadStatus::notProfile;
        } catch (const std::bad_alloc&) {
            out = Profile();
            reason = "not enough memory";
            return LoadStatus::noMemory;
        }
    }
    if (file) {
        if (file->fd >= 0) ::close(file->fd);
        file->fd = fd.Release();
    }
    return LoadStatus::ok;
}

void ReadFilesInPlace(bool inPlace) {
    if (inPlace) {
        static const bool guarded = [] {
            if (const long page = ::sysconf(_SC_PAGESIZE); page > 0) g_pageSize = static_cast<std::uintptr_t>(page);
            platform::SetMappedFaultHandler(OnMappedFault);
            return true;
        }();
        static_cast<void>(guarded);
    }
    g_pagesLostAtSwitch = g_pagesLost.load();
    {
        const std::lock_guard<std::mutex> lock(g_mappedFiles);
        g_changedInPlace = false;
    }
    g_readInPlace = inPlace;
}

unsigned long PagesLostInPlace() { return g_pagesLost.load(); }

bool ReadInPlaceChanged() {
    if (g_pagesLost.load() != g_pagesLostAtSwitch.load()) return true;
    const std::lock_guard<std::mutex> lock(g_mappedFiles);
    if (g_changedInPlace) return true;
    for (const MappedRange& range : g_mapped) {
        if (range.fd >= 0 && !AsMapped(range)) return true;
    }
    return false;
}

namespace {

// ---------------------------------------------------------------- saving

// A save's temporary file beside the profile, open for writing, removed at
// its end unless it was put in the profile's place (Placed).  A signal that
// ends the process meanwhile takes it with it.
class TempFile {
public:
    ~TempFile() {
        if (!path_.empty()) RemoveTempFile(path_);
        FreeTempSlot(slot_);
    }
    // Creates it: 0600, so that no other user can open it in the moment
    // before the old file's owner and mode are given to it, where there is
    // an old file; a new profile's mode (0666 less the umask) otherwise.
    bool Create(const std::string& hostPath, bool replacing, StorageFault& reason) {
        static std::atomic<unsigned> counter{0};
        const mode_t mode = replacing ? 0600 : 0666;
        for (int attempt = 0; attempt < 100 && fd_.get() < 0; ++attempt) {
            const std::string name = TempFileName(hostPath, static_cast<unsigned long>(::getpid()), counter++);
            if (const int injected = SaveHook(SaveStep::create, hostPath.c_str())) {
                errno = injected;
                break;
            }
            fd_.Reset(::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, mode));
            if (fd_.get() >= 0) path_ = name;
            if (fd_.get() < 0 && errno != EEXIST) break;
        }
        if (fd_.get() < 0) {
            reason.Host(errno);
            return false;
        }
        SetTempFileRemover(RemoveTempFilesNow);
        slot_ = ClaimTempSlot(path_);
        return true;
    }
    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    // Its name now belongs to the profile: it is not removed.
    void Placed() {
        path_.clear();
        FreeTempSlot(slot_);
        slot_ = -1;
    }
    // The name now holds another's file that could not be given its place
    // back: left alone for its owner.
    void Abandon() { Placed(); }
    int Release() { return fd_.Release(); }

private:
    Fd fd_{-1};
    std::string path_;
    int slot_ = -1;
};

// The old file's owner, then its mode (a change of owner may clear mode bits
// that the chmod then sets).  Another owner cannot be kept by an ordinary
// user; the group may still be.
bool GiveOwnerAndMode(int fd, const struct stat& old, StorageFault& reason) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    if (::fchmod(fd, old.st_mode & 07777) == 0) return true;
    reason.Host(errno);
    return false;
}

// Whether the bytes that the kernel copied into fd (size of them) are those
// of the source as it was seen, which another program may have written into
// since it was compared: its times unmoved, where they tell, else the
// copy's hash.
bool CopiedAsSeen(int fd, const ProfileFile& source, std::uint64_t size) {
    const FileIdentity& seen = source.seen;
    if (seen.timesTrusted) {
        struct stat now {};
        return ::fstat(source.fd, &now) == 0 && static_cast<std::uint64_t>(now.st_size) == seen.size &&
               SameTime(now.st_mtim, seen.modified) && SameTime(now.st_ctim, seen.changed);
    }
    std::uint64_t hash = 0;
    StorageFault ignored;
    return seen.hashed && HashOfFile(fd, size, hash, ignored) == Hashed::ok && hash == seen.hash;
}

// Lays the profile out a window of records at a time, writing each as it
// fills, its bytes hashed for the profile layer's next look (hasher, when
// given).  The window (1 MB, which any record fits) stays for the thread's
// next save, so a save neither holds a second copy of the profile nor has the
// pages of a fresh buffer faulted in.
//
// bytesOf: a file that holds those bytes already (see SaveFile), copied by
// the kernel instead where it can (*copied); they are not hashed then.
SaveStatus WriteProfile(int fd, const Profile& profile, const ProfileFile* bytesOf, ByteHasher* hasher, bool& copied,
                        StorageFault& reason) {
    copied = false;
    if (bytesOf && bytesOf->fd >= 0) {
        switch (CopyInKernel(bytesOf->fd, fd, profile.SerialisedSize())) {
        case KernelCopy::failed:
            reason.Host(errno);
            return SaveStatus::failed;
        case KernelCopy::done:
            if (CopiedAsSeen(fd, *bytesOf, profile.SerialisedSize())) {
                copied = true;
                return SaveStatus::ok;
            }
            // Written into meanwhile: what was read and checked is laid
            // out instead.
            [[fallthrough]];
        case KernelCopy::cannot:
            // Laid out from the start instead.
            if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
                reason.Host(errno);
                return SaveStatus::failed;
            }
            break;
        }
    }
    constexpr std::size_t kWindow = 1u << 20;
    static_assert(kWindow >= Profile::kMaxRecordSize);
    static thread_local ByteBuffer window;
    try {
        if (window.size() < kWindow) window.Resize(kWindow);
    } catch (const std::bad_alloc&) {
        reason = "not enough memory";
        return SaveStatus::noMemory;
    }
    int writeError = 0;
    const bool laidOut = profile.SerialiseInPieces(window.data(), window.size(), [&](const char* data, std::size_t n) {
        if (hasher) hasher->Add(data, n);
        if (WriteFully(fd, data, n)) return true;
        writeError = errno;
        return false;
    });
    if (laidOut) return SaveStatus::ok;
    reason.Host(writeError);
    return SaveStatus::failed;
}

// Puts the modification time a nanosecond back from the one the write gave:
// a later write by anyone, even in the same tick of the file system's clock,
// gives a time that differs from it, so that the next save can trust the
// times without reading the file again.
void PutTimeBack(int fd) {
    struct stat written {};
    if (::fstat(fd, &written) != 0) return;
    timespec times[2] = {{0, UTIME_OMIT}, written.st_mtim};
    if (times[1].tv_nsec > 0) {
        --times[1].tv_nsec;
    } else {
        --times[1].tv_sec;
        times[1].tv_nsec = 999999999;
    }
    (void)::futimens(fd, times);
}

// Whether the file that the exchange took out of the profile's place (at
// path) is the one compared just before: not another program's, put there
// since, nor written in place since.  The exchange itself changes its change
// time, so its modification time tells; where that moved, its bytes do.
Disk SameAsCompared(const std::string& path, const struct stat& compared, ProfileFile& file, StorageFault& reason) {
    struct stat out {};
    if (::lstat(path.c_str(), &out) != 0 || !S_ISREG(out.st_mode) || out.st_dev != compared.st_dev ||
        out.st_ino != compared.st_ino || out.st_size != compared.st_size)
        return Disk::changed;
    return SameTime(out.st_mtim, compared.st_mtim) ? Disk::same : SameBytes(file, reason);
}

// Every signal held back from this thread for the object's life (a signal
// the processor raises for a fault still comes at once).
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        held_ = ::pthread_sigmask(SIG_BLOCK, &all, &before_) == 0;
    }
    ~SignalsHeld() {
        if (held_) ::pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t before_{};
    bool held_ = false;
};

// After a rename of name to kept: a kept name that was already a link of
// the same file leaves both names (the rename does nothing), and name goes.
void DropSecondName(const std::string& name, const std::string& kept) {
    struct stat a {}, b {};
    if (::lstat(name.c_str(), &a) == 0 && ::lstat(kept.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino)
        (void)::unlink(name.c_str());
}

// Gives the temporary file the profile's name.  With file, only while the
// file there is still the one read or last written: it is compared, then the
// two are exchanged in one step and the one that came out is looked at; if
// another program's change landed in between, the exchange is undone.  A file
// absent when the profile was read is not written over should one have
// appeared since (a link to nothing is replaced by the file, as ever).
//
// With keepOld, the file replaced is not removed but given that name (over
// whatever has it): no byte is copied, and the save fails, replacing
// nothing, when the old file cannot be kept.
SaveStatus PutInPlace(const std::string& hostPath, TempFile& temp, ProfileFile* file, StorageFault& reason,
                      const std::string* keepOld) {
    const auto renameFailed = [&](int error) {
        reason.Host(error);
        return SaveStatus::failed;
    };
    // Where the names cannot be exchanged, the old file gets its second name
    // (a hard link) before the new one takes its place.
    const auto keepByLink = [&]() {
        if (!keepOld) return true;
        const std::string aside = TempFileName(hostPath, static_cast<unsigned long>(::getpid()), 0xFFFFFFFFu);
        (void)::unlink(aside.c_str());
        if (::link(hostPath.c_str(), aside.c_str()) != 0) return false;
        if (::rename(aside.c_str(), keepOld->c_str()) == 0) {
            DropSecondName(aside, *keepOld);
            return true;
        }
        const int error = errno;
        (void)::unlink(aside.c_str());
        errno = error;
        return false;
    };
    struct stat compared {};
    if (file) {
        if (const SaveStatus outside = OutsideChange(hostPath, *file, reason, compared); outside != SaveStatus::ok)
            return outside;
    }
    if (const int injected = SaveHook(SaveStep::rename, hostPath.c_str())) return renameFailed(injected);
    const char* from = temp.path().c_str();
    const char* to = hostPath.c_str();
    struct stat entry {};
    if (file && !file->seen.exists && ::lstat(to, &entry) != 0) {
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return SaveStatus::ok;
        if (errno != EEXIST) return renameFailed(errno);
        reason = "was created outside Talvero";
        file->outside = true;
        return SaveStatus::changedOutside;
    }
    if (!file || !file->seen.exists || !S_ISREG(compared.st_mode)) {
        if (!keepByLink()) return renameFailed(errno);
        return ::rename(from, to) == 0 ? SaveStatus::ok : renameFailed(errno);
    }
    // Once the names are exchanged, the temporary name holds the old file (or
    // another program's) until it is kept or given its name back: a signal
    // that would end the process and remove the temporary file meanwhile
    // waits until then.
    const SignalsHeld held;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0) {
        if (errno == ENOENT) {
            reason = "was deleted outside Talvero";
            file->outside = true;
            return SaveStatus::deletedOutside;
        }
        // A file system that cannot exchange names: the rename right after
        // the comparison, as before.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return renameFailed(errno);
        if (!keepByLink()) return renameFailed(errno);
        return ::rename(from, to) == 0 ? SaveStatus::ok : renameFailed(errno);
    }
    const Disk out = SameAsCompared(temp.path(), compared, *file, reason);
    if (out == Disk::same) {
        if (!keepOld) {
            (void)::unlink(from);  // the old file
            return SaveStatus::ok;
        }
        const int injected = SaveHook(SaveStep::keep, hostPath.c_str());
        if (injected == 0 && ::rename(from, keepOld->c_str()) == 0) {
            DropSecondName(temp.path(), *keepOld);
            temp.Abandon();  // its name is the kept file's now
            return SaveStatus::ok;
        }
        // Not kept: the old file goes back in place, the new one stays the
        // temporary file, removed as a failed save's.
        const int error = injected != 0 ? injected : errno;
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0) temp.Abandon();
        return renameFailed(error);
    }
    // Another program's file came out (or it cannot be told): it is given its
    // name back, and the new one stays the temporary file, removed as a
    // failed save's.
    if (out != Disk::failed) {
        reason = "was changed outside Talvero";
        file->outside = true;
    }
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0) {
        // Cannot happen short of a third program's rename: its file is left
        // under the temporary name rather than removed.
        temp.Abandon();
    }
    return out == Disk::failed ? SaveStatus::failed : SaveStatus::changedOutside;
}

// Flushes the directory, which makes the rename durable; false with the
// host's words when it could not be (a directory that cannot be opened for
// reading cannot be flushed by anyone, and is passed by).
bool SyncDirectory(const std::string& hostPath, StorageFault& reason) {
    int error = SaveHook(SaveStep::syncDirectory, hostPath.c_str());
    if (error == 0) {
        Fd dir(::open(SplitPath(hostPath).dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.get() < 0) {
            if (errno != EACCES && errno != EPERM) error = errno;
        } else if (::fsync(dir.get()) != 0 && errno != EINVAL) {
            error = errno;
        }
    }
    if (error == 0) return true;
    reason.Host(error);
    return false;
}

}  // namespace

SaveStatus SaveFile(const std::string& hostPath, const Profile& profile, StorageFault& reason, ProfileFile* file,
                    const ProfileFile* bytesOf, const std::string* keepOld) {
    const std::uint64_t size = profile.SerialisedSize();
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        reason = "the profile is larger than 4 GB";
        return SaveStatus::failed;
    }
    struct stat old {};
    const bool exists = ::lstat(hostPath.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A file without write permission for its owner is not replaced behind
    // the owner's back; the mode decides, for root too.
    if (exists && (!(old.st_mode & S_IWUSR) || ::access(hostPath.c_str(), W_OK) != 0)) {
        reason = "the file is read-only";
        return SaveStatus::readOnly;
    }
    // A file found changed outside before stays so as a rule: it is looked
    // at before anything is written.
    if (file && file->outside) {
        struct stat now {};
        if (const SaveStatus outside = OutsideChange(hostPath, *file, reason, now); outside != SaveStatus::ok)
            return outside;
    }

    RemoveUnremovedTempFiles();
    TempFile temp;
    if (!temp.Create(hostPath, exists, reason)) return SaveStatus::failed;
    if (exists && !GiveOwnerAndMode(temp.fd(), old, reason)) return SaveStatus::failed;
    // The new file is locked before its name is given to it, so that the
    // profile stays locked across the rename.
    if (file && !LockFile(temp.fd(), true)) {  // a new file of our own: nobody else holds it
        reason.Host(EAGAIN);
        return SaveStatus::failed;
    }
    if (const int injected = SaveHook(SaveStep::write, hostPath.c_str())) {
        reason.Host(injected);
        return SaveStatus::failed;
    }
    ByteHasher hasher(size);
    bool copied = false;  // by the kernel, from bytesOf
    if (const SaveStatus written = WriteProfile(temp.fd(), profile, bytesOf, file ? &hasher : nullptr, copied, reason);
        written != SaveStatus::ok)
        return written;
    // A file read in place that another program changed or cut short (its
    // lost pages read as zeros) changed what was read after it was checked:
    // any profile in memory may hold those bytes now, this one too, and a
    // file is not written over with them.
    if (ReadInPlaceChanged()) {
        reason = "another program changed a profile file that it was made from while it was read";
        return SaveStatus::failed;
    }
    if (file) PutTimeBack(temp.fd());
    int flushError = SaveHook(SaveStep::fsync, hostPath.c_str());
    if (flushError == 0 && ::fsync(temp.fd()) != 0) flushError = errno;
    if (flushError != 0) {
        reason.Host(flushError);
        return SaveStatus::failed;
    }
    if (const SaveStatus placed = PutInPlace(hostPath, temp, file, reason, keepOld); placed != SaveStatus::ok)
        return placed;
    temp.Placed();
    if (file) {
        struct stat written {};
        if (::fstat(temp.fd(), &written) == 0) {
            file->seen = IdentityOf(written);
            file->seen.timesTrusted = true;  // see PutTimeBack
            // Bytes the kernel copied were not seen here: their hash is the
            // source's, where it has one.
            file->seen.hashed = !copied || (bytesOf->seen.hashed && bytesOf->seen.size == size);
            file->seen.hash = copied ? bytesOf->seen.hash : hasher.Finish();
        } else {
            file->seen = FileIdentity();
            file->seen.exists = true;  // cannot be checked: the next save finds it changed
        }
        if (file->fd >= 0) ::close(file->fd);
        file->fd = temp.Release();
    }
    // The new file is in place; a directory that could not be flushed is
    // told, for the rename may not survive a power cut.
    if (!SyncDirectory(hostPath, reason)) return SaveStatus::notFlushed;
    return SaveStatus::ok;
}

}  // namespace platform::profile
