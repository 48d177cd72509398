// The directory search.  DosFindFirst reads the directory once and keeps what
// matches, with its attributes, size and date: the later DosFindNext calls
// hand out that snapshot.  The host's names that code page 850 cannot hold,
// or that hold a backslash, are left out, and so is anything that is neither
// a regular file nor a directory (after links are followed).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/cp850.h"
#include "platform/dos.h"
#include "platform/dos/internal.h"

namespace platform::dos {
namespace {

// "*" any run of characters, "?" one character; a closing ".*" also matches
// nothing, so "*.*" matches every name, with or without a dot.  The pattern
// comes folded; the name is folded here.
bool Matches(std::string_view foldedPattern, std::string_view name) {
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        const auto c = platform::Cp850Upper(static_cast<std::uint8_t>(name[n]));
        if (p < foldedPattern.size() && foldedPattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (p < foldedPattern.size() &&
                   (foldedPattern[p] == '?' || static_cast<std::uint8_t>(foldedPattern[p]) == c)) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < foldedPattern.size() && foldedPattern[p] == '*') ++p;
    if (p < foldedPattern.size() && foldedPattern[p] == '.') {
        std::size_t q = p + 1;
        while (q < foldedPattern.size() && foldedPattern[q] == '*') ++q;
        if (q == foldedPattern.size() && q > p + 1) p = q;
    }
    return p == foldedPattern.size();
}

// A host name as code page 850; false when it cannot be shown or typed.
bool ToCp850Name(const char* utf8, std::string& out) {
    const std::size_t len = std::strlen(utf8);
    bool ascii = true;
    for (std::size_t i = 0; i < len; ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b == '\\') return false;
        if (b >= 0x80) ascii = false;
    }
    if (ascii) {
        out.assign(utf8, len);
    } else if (!platform::Utf8ToCp850(std::string_view(utf8, len), out)) {
        return false;
    }
    return out.size() <= 255;
}

// Local time as the FAT date and time words, clamped to 1980..2107.  The
// conversion is remembered for the quarter hour last asked for: every zone
// offset and change falls on a quarter hour, and a directory's entries
// often share their times.
void FatDateTime(std::time_t t, USHORT& date, USHORT& time) {
    static thread_local std::time_t cachedBlock = -1;
    static thread_local std::tm cachedStart{};
    const std::time_t block = t >= 0 ? t / 900 : -1;
    std::tm tm{};
    if (block >= 0 && block == cachedBlock) {
        tm = cachedStart;
    } else {
        const std::time_t start = block >= 0 ? block * 900 : t;
        if (!localtime_r(&start, &tm)) tm = std::tm{};
        if (block >= 0) {
            cachedBlock = block;
            cachedStart = tm;
        }
    }
    if (block >= 0) {
        const int extra = static_cast<int>(t - block * 900);  // under 15 minutes
        const int sec = tm.tm_sec + extra;
        tm.tm_min += sec / 60;
        tm.tm_sec = sec % 60;
        // The block starts on a quarter hour of local time, so this stays in the hour.
    }
    int year = tm.tm_year + 1900;
    if (year < 1980) {
        date = (0 << 9) | (1 << 5) | 1;
        time = 0;
        return;
    }
    if (year > 2107) {
        date = static_cast<USHORT>((127 << 9) | (12 << 5) | 31);
        time = static_cast<USHORT>((23 << 11) | (59 << 5) | 29);
        return;
    }
    date = static_cast<USHORT>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    time = static_cast<USHORT>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// Whether we may write the file, judged from its mode bits and our identity
// (access lists and read-only mounts are not looked at).
struct Identity {
    uid_t uid = geteuid();
    std::vector<gid_t> groups;
    Identity() {
        groups.push_back(getegid());
        const int n = getgroups(0, nullptr);
        if (n > 0) {
            std::vector<gid_t> more(static_cast<std::size_t>(n));
            const int got = getgroups(n, more.data());
            if (got > 0) groups.insert(groups.end(), more.begin(), more.begin() + got);
        }
    }
    bool MayWrite(const struct stat& st) const {
        if (uid == 0) return true;
        if (st.st_uid == uid) return (st.st_mode & S_IWUSR) != 0;
        for (gid_t g : groups) {
            if (g == st.st_gid) return (st.st_mode & S_IWGRP) != 0;
        }
        return (st.st_mode & S_IWOTH) != 0;
    }
};

struct Entry {
    std::uint32_t cpOffset;    // of the code page 850 name in Search::names
    std::uint32_t hostOffset;  // of the host's name (UTF-8, NUL-terminated) in Search::names
    std::uint8_t length;       // of the code page 850 name
    std::uint8_t attributes;
    bool present = true;       // false when it vanished before it could be looked at
    USHORT date = 0;
    USHORT time = 0;
    ULONG size = 0;
    ULONG allocated = 0;
};

struct Search {
    std::string names;
    std::vector<Entry> entries;
    std::size_t next = 0;
};

struct Searches {
    std::mutex mutex;
    std::map<HDIR, std::unique_ptr<Search>> open;
    HDIR next = 2;
};

Searches& TheSearches() {
    static Searches* searches = new Searches;
    return *searches;
}

void AddEntry(Search& s, const std::string& cpName, const char* hostName, std::uint8_t attributes) {
    Entry e{};
    e.cpOffset = static_cast<std::uint32_t>(s.names.size());
    e.length = static_cast<std::uint8_t>(cpName.size());
    e.attributes = attributes;
    s.names += cpName;
    e.hostOffset = static_cast<std::uint32_t>(s.names.size());
    s.names += hostName;
    s.names += '\0';
    s.entries.push_back(e);
}

bool Admitted(std::uint8_t attributes, USHORT mask) {
    const USHORT restricting = attributes & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY);
    return (restricting & ~mask) == 0;
}

ULONG Clamp32(long long v) { return static_cast<ULONG>(v < 0 ? 0 : v > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : v); }

// Size, last write and read-only of entries [first, last).
void LookUp(int dirFd, Search& s, const Identity& identity, std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
        Entry& e = s.entries[i];
        struct stat st {};
        if (fstatat(dirFd, s.names.c_str() + e.hostOffset, &st, 0) != 0) {
            e.present = false;
            continue;
        }
        FatDateTime(st.st_mtime, e.date, e.time);
        if (!(e.attributes & FILE_DIRECTORY)) {
            e.size = Clamp32(static_cast<long long>(st.st_size));
            e.allocated = Clamp32(static_cast<long long>(st.st_blocks) * 512);
        }
        if (!identity.MayWrite(st)) e.attributes |= FILE_READONLY;
    }
}

// Looking up a large directory's entries one by one is what a listing costs
// most; spread it over a few threads, each with a descriptor of its own (a
// shared one is contended).
void LookUpAll(int dirFd, Search& s) {
    const Identity identity;
    constexpr std::size_t kPerThread = 4096;
    const std::size_t n = s.entries.size();
    std::size_t threads = std::min<std::size_t>(n / kPerThread, 8);
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores != 0) threads = std::min<std::size_t>(threads, cores);
    if (threads <= 1) {
        LookUp(dirFd, s, identity, 0, n);
        return;
    }
    std::vector<std::thread> helpers;
    const std::size_t slice = (n + threads - 1) / threads;
    for (std::size_t t = 1; t < threads; ++t) {
        const std::size_t first = t * slice, last = std::min(n, first + slice);
        try {
            helpers.emplace_back([&, first, last] {
                const int own = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                LookUp(own >= 0 ? own : dirFd, s, identity, first, last);
                if (own >= 0) close(own);
            });
        } catch (const std::system_error&) {
            LookUp(dirFd, s, identity, first, last);
        }
    }
    LookUp(dirFd, s, identity, 0, std::min(n, slice));
    for (std::thread& h : helpers) h.join();
}

// Reads the directory of the pattern and keeps what matches.
USHORT Snapshot(const char* pattern, USHORT mask, Search& s) {
    if (!pattern) return ERROR_INVALID_PARAMETER;
    std::string_view whole(pattern);
    std::size_t split = whole.rfind('\\');
    if (split == std::string_view::npos && whole.size() >= 2 && whole[1] == ':') split = 1;
    const bool hasDir = split != std::string_view::npos;
    const std::string dirPart(hasDir ? whole.substr(0, split + 1) : std::string_view());
    const std::string_view wild = hasDir ? whole.substr(split + 1) : whole;

    const DriveState state = CurrentDriveState();
    Components parts;
    if (!ResolvePlatformPath(dirPart.c_str(), state.current, parts)) return ERROR_PATH_NOT_FOUND;
    const std::string host = JoinHost(state.root, parts);
    if (!ResolvesUnderRoot(host, state.root)) return ERROR_PATH_NOT_FOUND;

    const int dirFd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
    const int listFd = dup(dirFd);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0) close(listFd);
        close(dirFd);
        return ERROR_PATH_NOT_FOUND;
    }

    std::string folded(wild);
    for (char& c : folded) c = static_cast<char>(platform::Cp850Upper(static_cast<std::uint8_t>(c)));

    // Below the root a directory holds "." and ".." as the platform reports them.
    if (!parts.empty() && (mask & FILE_DIRECTORY)) {
        if (Matches(folded, ".")) AddEntry(s, ".", ".", FILE_DIRECTORY);
        if (Matches(folded, "..")) AddEntry(s, "..", "..", FILE_DIRECTORY);
    }
    std::string name;
    while (dirent* e = readdir(dir)) {
        const char* raw = e->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
        if (!ToCp850Name(raw, name)) continue;
        if (!Matches(folded, name)) continue;
        std::uint8_t attributes = raw[0] == '.' ? FILE_HIDDEN : 0;
        if ((attributes & ~mask) != 0) continue;
        bool isDir;
        if (e->d_type == DT_DIR) {
            isDir = true;
        } else if (e->d_type == DT_REG) {
            isDir = false;
        } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (fstatat(dirFd, raw, &st, 0) != 0) continue;
            // A link that leads off the drive is left out.
            if (e->d_type == DT_LNK && state.root != "/" && !ResolvesUnderRoot(host + "/" + raw, state.root))
                continue;
            if (S_ISDIR(st.st_mode)) {
                isDir = true;
            } else if (S_ISREG(st.st_mode)) {
                isDir = false;
            } else {
                continue;
            }
        } else {
            continue;  // devices, pipes and sockets
        }
        if (isDir) attributes |= FILE_DIRECTORY;
        if (!Admitted(attributes, mask)) continue;
        AddEntry(s, name, raw, attributes);
    }
    closedir(dir);
    LookUpAll(dirFd, s);
    close(dirFd);
    return NO_ERROR;
}

// Hands out the next entry; false when none is left.
bool FillNext(Search& s, FILEFINDBUF* buffer, USHORT bufferSize, USHORT& result) {
    while (s.next < s.entries.size() && !s.entries[s.next].present) ++s.next;
    if (s.next == s.entries.size()) {
        result = ERROR_NO_MORE_FILES;
        return false;
    }
    const Entry& e = s.entries[s.next];
    if (offsetof(FILEFINDBUF, achName) + e.length + 1u > bufferSize) {
        result = ERROR_BUFFER_OVERFLOW;
        return false;
    }
    ++s.next;
    std::memset(buffer, 0, bufferSize < sizeof(FILEFINDBUF) ? bufferSize : sizeof(FILEFINDBUF));
    buffer->fdateLastWrite.value = e.date;
    buffer->ftimeLastWrite.value = e.time;
    buffer->cbFile = e.size;
    buffer->cbFileAlloc = e.allocated;
    buffer->attrFile = e.attributes;
    buffer->cchName = e.length;
    std::memcpy(buffer->achName, s.names.data() + e.cpOffset, e.length);
    buffer->achName[e.length] = '\0';
    result = NO_ERROR;
    return true;
}

}  // namespace
}  // namespace platform::dos

using namespace platform::dos;

USHORT DosFindFirst(const char* pattern, HDIR* hdir, USHORT attribute, FILEFINDBUF* buffer, USHORT bufferSize,
                    USHORT* count, ULONG /*reserved*/) {
    if (!hdir || !buffer || !count) return ERROR_INVALID_PARAMETER;
    Searches& all = TheSearches();
    std::lock_guard lock(all.mutex);
    HDIR handle = *hdir;
    if (handle != HDIR_CREATE && handle != HDIR_SYSTEM && !all.open.count(handle)) {
        *count = 0;
        return ERROR_INVALID_HANDLE;
    }
    if (handle != HDIR_CREATE) all.open.erase(handle);  // a new search on a handle ends the old one
    *count = 0;
    auto search = std::make_unique<Search>();
    USHORT rc = Snapshot(pattern, attribute, *search);
    if (rc != NO_ERROR) return rc;
    if (!FillNext(*search, buffer, bufferSize, rc)) return rc;
    *count = 1;
    if (handle == HDIR_CREATE) {
        const auto taken = [&](HDIR h) {
            return h == 0 || h == HDIR_SYSTEM || h == HDIR_CREATE || all.open.count(h) != 0;
        };
        while (taken(all.next)) ++all.next;
        handle = all.next++;
        *hdir = handle;
    }
    all.open[handle] = std::move(search);
    return NO_ERROR;
}

USHORT DosFindNext(HDIR hdir, FILEFINDBUF* buffer, USHORT bufferSize, USHORT* count) {
    if (!buffer || !count) return ERROR_INVALID_PARAMETER;
    Searches& all = TheSearches();
    std::lock_guard lock(all.mutex);
    *count = 0;
    auto it = all.open.find(hdir);
    if (it == all.open.end()) return ERROR_INVALID_HANDLE;
    USHORT rc;
    if (!FillNext(*it->second, buffer, bufferSize, rc)) return rc;
    *count = 1;
    return NO_ERROR;
}

USHORT DosFindClose(HDIR hdir) {
    Searches& all = TheSearches();
    std::lock_guard lock(all.mutex);
    return all.open.erase(hdir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
