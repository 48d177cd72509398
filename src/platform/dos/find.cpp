// The directory search.  DosFindFirst reads the directory once and keeps what
// matches, with its attributes, size and date: the later DosFindNext calls
// hand out that snapshot, as many entries a call as the count asks for and
// the buffer holds, packed one after another.  The host's names that code page 850 cannot hold,
// or that hold a backslash, are left out, and so is anything that is neither
// a regular file nor a directory (after links are followed).
//
// The directory itself tells whether an entry is a file or a directory; only
// links (and entries of file systems that do not tell) are looked at when it
// is read.  A search of names (FindFirstNames) stops there, and the searches
// of names made while one message is handled share one read of a directory:
// on a network share every look at an entry is a round trip.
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
#include <optional>
#include <string>
#include <string_view>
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

// One read of a directory: every entry that a search could list, with what
// the directory itself tells of it (name, directory or file, hidden).  Only a
// link, or an entry of a file system that gives no type, is looked at: a
// link's target decides whether it is a directory and whether it stays on
// the drive.
struct ReadEntry {
    std::uint32_t cpOffset;    // of the code page 850 name in DirectoryRead::names
    std::uint32_t hostOffset;  // of the host's name (UTF-8, NUL-terminated) in DirectoryRead::names
    std::uint8_t length;       // of the code page 850 name
    std::uint8_t attributes;   // FILE_DIRECTORY and FILE_HIDDEN
};

struct DirectoryRead {
    std::string host;  // the directory read
    std::string names;
    std::vector<ReadEntry> entries;
};

// A name that is the same in both (ASCII) is kept once.
void AddEntry(DirectoryRead& r, const std::string& cpName, const char* hostName, std::uint8_t attributes) {
    ReadEntry e{};
    e.cpOffset = static_cast<std::uint32_t>(r.names.size());
    e.length = static_cast<std::uint8_t>(cpName.size());
    e.attributes = attributes;
    if (std::strncmp(cpName.c_str(), hostName, cpName.size() + 1) != 0) r.names += cpName;
    e.hostOffset = static_cast<std::uint32_t>(r.names.size());
    r.names += hostName;
    r.names += '\0';
    r.entries.push_back(e);
}

// What a search hands out: entries of a read, and for a full search their
// size, last write and read-only bit.
struct Details {
    bool present = true;  // false when it vanished before it could be looked at
    bool readOnly = false;
    USHORT date = 0;
    USHORT time = 0;
    ULONG size = 0;
    ULONG allocated = 0;
};

struct Search {
    std::shared_ptr<const DirectoryRead> read;
    std::vector<std::uint32_t> picked;  // positions in read->entries
    std::vector<Details> details;       // one per picked entry; empty for a search of names
    std::size_t next = 0;
};

struct Searches {
    std::mutex mutex;
    std::map<HDIR, std::unique_ptr<Search>> open;
    HDIR next = 2;
    // The last read that searches of names may share (see FindFirstNames).
    std::shared_ptr<const DirectoryRead> shared;
};

Searches& TheSearches() {
    static Searches* searches = new Searches;
    return *searches;
}

bool Admitted(std::uint8_t attributes, USHORT mask) {
    const USHORT restricting = attributes & (FILE_HIDDEN | FILE_SYSTEM | FILE_DIRECTORY);
    return (restricting & ~mask) == 0;
}

ULONG Clamp32(long long v) { return static_cast<ULONG>(v < 0 ? 0 : v > 0xFFFFFFFFLL ? 0xFFFFFFFFLL : v); }

// Size, last write and read-only of the picked entries, one look each.
void LookUp(int dirFd, Search& s) {
    const Identity identity;
    s.details.assign(s.picked.size(), Details{});
    for (std::size_t i = 0; i < s.picked.size(); ++i) {
        const ReadEntry& e = s.read->entries[s.picked[i]];
        Details& d = s.details[i];
        struct stat st {};
        if (fstatat(dirFd, s.read->names.c_str() + e.hostOffset, &st, 0) != 0) {
            d.present = false;
            continue;
        }
        FatDateTime(st.st_mtime, d.date, d.time);
        if (!(e.attributes & FILE_DIRECTORY)) {
            d.size = Clamp32(static_cast<long long>(st.st_size));
            d.allocated = Clamp32(static_cast<long long>(st.st_blocks) * 512);
        }
        d.readOnly = !identity.MayWrite(st);
    }
}

// Whether an entry is listed as a directory (true), as a file (false), or not
// at all (nullopt: a device, pipe or socket, a broken link, a link off the drive).
std::optional<bool> Kind(int dirFd, const std::string& host, const std::string& root, const dirent& e) {
    const char* raw = e.d_name;
    if (e.d_type == DT_DIR) return true;
    if (e.d_type == DT_REG) return false;
    bool link = e.d_type == DT_LNK;
    if (e.d_type == DT_UNKNOWN) {
        // A file system that gives no type: look at the entry itself first.
        struct stat own {};
        if (fstatat(dirFd, raw, &own, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        if (S_ISDIR(own.st_mode)) return true;
        if (S_ISREG(own.st_mode)) return false;
        link = S_ISLNK(own.st_mode);
    }
    if (!link) return std::nullopt;
    struct stat st {};
    if (fstatat(dirFd, raw, &st, 0) != 0) return std::nullopt;  // broken
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) return std::nullopt;
    if (root != "/" && !ResolvesUnderRoot(host + "/" + raw, root)) return std::nullopt;
    return S_ISDIR(st.st_mode);
}

// Reads the directory (open as dirFd, whose descriptor it takes over for the
// listing) once: below the root it holds "." and ".." as the platform
// reports them; names that code page 850 cannot hold, or that hold a
// backslash, are left out.
bool ReadDirectory(int dirFd, const std::string& host, const std::string& root, bool belowRoot,
                   DirectoryRead& r) {
    const int listFd = dup(dirFd);
    DIR* dir = listFd < 0 ? nullptr : fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0) close(listFd);
        return false;
    }
    r.host = host;
    if (belowRoot) {
        AddEntry(r, ".", ".", FILE_DIRECTORY);
        AddEntry(r, "..", "..", FILE_DIRECTORY);
    }
    std::string name;
    while (dirent* e = readdir(dir)) {
        const char* raw = e->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
        if (!ToCp850Name(raw, name)) continue;
        const std::optional<bool> isDir = Kind(dirFd, host, root, *e);
        if (!isDir) continue;
        std::uint8_t attributes = raw[0] == '.' ? FILE_HIDDEN : 0;
        if (*isDir) attributes |= FILE_DIRECTORY;
        AddEntry(r, name, raw, attributes);
    }
    closedir(dir);
    return true;
}

// The directory part of a pattern, as a host directory; its wildcard part.
USHORT PatternDirectory(const char* pattern, std::string& host, std::string& root, bool& belowRoot,
                        std::string_view& wild) {
    if (!pattern) return ERROR_INVALID_PARAMETER;
    std::string_view whole(pattern);
    std::size_t split = whole.rfind('\\');
    if (split == std::string_view::npos && whole.size() >= 2 && whole[1] == ':') split = 1;
    const bool hasDir = split != std::string_view::npos;
    const std::string dirPart(hasDir ? whole.substr(0, split + 1) : std::string_view());
    wild = hasDir ? whole.substr(split + 1) : whole;

    const DriveState state = CurrentDriveState();
    Components parts;
    if (!ResolvePlatformPath(dirPart.c_str(), state.current, parts)) return ERROR_PATH_NOT_FOUND;
    host = JoinHost(state.root, parts);
    if (!ResolvesUnderRoot(host, state.root)) return ERROR_PATH_NOT_FOUND;
    root = state.root;
    belowRoot = !parts.empty();
    return NO_ERROR;
}

USHORT OpenDirectory(const std::string& host, int& dirFd) {
    dirFd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND;
    return NO_ERROR;
}

// Whether a name ends with a folded text, regardless of case.
bool EndsWithFolded(std::string_view name, std::string_view folded) {
    if (name.size() < folded.size()) return false;
    const std::size_t from = name.size() - folded.size();
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if (platform::Cp850Upper(static_cast<std::uint8_t>(name[from + i])) != static_cast<std::uint8_t>(folded[i]))
            return false;
    }
    return true;
}

// Picks the entries of the read that match the pattern and the mask.  The
// patterns of the lists, "*.*" (every name) and "*" before a plain ending
// ("*.ini"), are matched without the general walk.
void Pick(std::string_view wild, USHORT mask, Search& s) {
    std::string folded(wild);
    for (char& c : folded) c = static_cast<char>(platform::Cp850Upper(static_cast<std::uint8_t>(c)));
    const bool every = folded == "*" || folded == "*.*";
    const bool ending = !every && folded.size() > 1 && folded[0] == '*' &&
                        folded.find_first_of("*?", 1) == std::string::npos;
    const std::string_view tail = std::string_view(folded).substr(ending ? 1 : 0);
    const DirectoryRead& r = *s.read;
    s.picked.reserve(every ? r.entries.size() : 0);
    for (std::size_t i = 0; i < r.entries.size(); ++i) {
        const ReadEntry& e = r.entries[i];
        if (!Admitted(e.attributes, mask)) continue;
        const std::string_view name(r.names.data() + e.cpOffset, e.length);
        if (!every && !(ending ? EndsWithFolded(name, tail) : Matches(folded, name))) continue;
        s.picked.push_back(static_cast<std::uint32_t>(i));
    }
}

// A full search: reads the directory of the pattern and looks up what matches.
USHORT Snapshot(const char* pattern, USHORT mask, Search& s) {
    std::string host, root;
    bool belowRoot = false;
    std::string_view wild;
    USHORT rc = PatternDirectory(pattern, host, root, belowRoot, wild);
    if (rc != NO_ERROR) return rc;
    int dirFd = -1;
    if ((rc = OpenDirectory(host, dirFd)) != NO_ERROR) return rc;
    auto read = std::make_shared<DirectoryRead>();
    if (!ReadDirectory(dirFd, host, root, belowRoot, *read)) {
        close(dirFd);
        return ERROR_PATH_NOT_FOUND;
    }
    s.read = std::move(read);
    Pick(wild, mask, s);
    LookUp(dirFd, s);
    close(dirFd);
    return NO_ERROR;
}

// A search of names: the shared read of the directory when it is the one
// read last, else a new read, which becomes the shared one.
USHORT SnapshotNames(Searches& all, const char* pattern, USHORT mask, Search& s) {
    std::string host, root;
    bool belowRoot = false;
    std::string_view wild;
    USHORT rc = PatternDirectory(pattern, host, root, belowRoot, wild);
    if (rc != NO_ERROR) return rc;
    if (!all.shared || all.shared->host != host) {
        all.shared.reset();
        int dirFd = -1;
        if ((rc = OpenDirectory(host, dirFd)) != NO_ERROR) return rc;
        auto read = std::make_shared<DirectoryRead>();
        const bool ok = ReadDirectory(dirFd, host, root, belowRoot, *read);
        close(dirFd);
        if (!ok) return ERROR_PATH_NOT_FOUND;
        all.shared = std::move(read);
    }
    s.read = all.shared;
    Pick(wild, mask, s);
    return NO_ERROR;
}

// Hands out the next entry at buffer, in size bytes; false when none is left
// or it does not fit.
bool FillNext(Search& s, FILEFINDBUF* buffer, std::size_t bufferSize, USHORT& result) {
    const bool full = !s.details.empty();
    while (full && s.next < s.picked.size() && !s.details[s.next].present) ++s.next;
    if (s.next == s.picked.size()) {
        result = ERROR_NO_MORE_FILES;
        return false;
    }
    const ReadEntry& e = s.read->entries[s.picked[s.next]];
    if (offsetof(FILEFINDBUF, achName) + e.length + 1u > bufferSize) {
        result = ERROR_BUFFER_OVERFLOW;
        return false;
    }
    // The fields before the name are cleared; the name is ended by its NUL.
    std::memset(buffer, 0, offsetof(FILEFINDBUF, achName));
    buffer->attrFile = e.attributes;
    if (full) {
        const Details& d = s.details[s.next];
        buffer->fdateLastWrite.value = d.date;
        buffer->ftimeLastWrite.value = d.time;
        buffer->cbFile = d.size;
        buffer->cbFileAlloc = d.allocated;
        if (d.readOnly) buffer->attrFile |= FILE_READONLY;
    }
    ++s.next;
    buffer->cchName = e.length;
    std::memcpy(buffer->achName, s.read->names.data() + e.cpOffset, e.length);
    buffer->achName[e.length] = '\0';
    result = NO_ERROR;
    return true;
}

// Hands out up to wanted entries (at least one), packed one after the other:
// each takes the fields up to its name and the name with its NUL.  The count
// handed out; 0 with result the reason when none was.
USHORT FillMany(Search& s, FILEFINDBUF* buffer, USHORT bufferSize, USHORT wanted, USHORT& result) {
    auto* at = reinterpret_cast<BYTE*>(buffer);
    std::size_t room = bufferSize;
    USHORT count = 0;
    while (count < std::max<USHORT>(wanted, 1)) {
        auto* entry = reinterpret_cast<FILEFINDBUF*>(at);
        USHORT rc = NO_ERROR;
        if (!FillNext(s, entry, room, rc)) {
            if (count == 0) result = rc;
            break;
        }
        ++count;
        const std::size_t used = offsetof(FILEFINDBUF, achName) + entry->cchName + 1u;
        at += used;
        room -= used;
    }
    if (count != 0) result = NO_ERROR;
    return count;
}

// Starts a search on the handle *hdir (HDIR_CREATE: a new one); snapshot fills it.
template <class MakeSnapshot>
USHORT StartSearch(Searches& all, HDIR* hdir, FILEFINDBUF* buffer, USHORT bufferSize, USHORT* count,
                   const MakeSnapshot& snapshot) {
    if (!hdir || !buffer || !count) return ERROR_INVALID_PARAMETER;
    HDIR handle = *hdir;
    if (handle != HDIR_CREATE && handle != HDIR_SYSTEM && !all.open.count(handle)) {
        *count = 0;
        return ERROR_INVALID_HANDLE;
    }
    if (handle != HDIR_CREATE) all.open.erase(handle);  // a new search on a handle ends the old one
    const USHORT wanted = *count;
    *count = 0;
    auto search = std::make_unique<Search>();
    USHORT rc = snapshot(*search);
    if (rc != NO_ERROR) return rc;
    *count = FillMany(*search, buffer, bufferSize, wanted, rc);
    if (*count == 0) return rc;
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

}  // namespace
}  // namespace platform::dos

using namespace platform::dos;

USHORT DosFindFirst(const char* pattern, HDIR* hdir, USHORT attribute, FILEFINDBUF* buffer, USHORT bufferSize,
                    USHORT* count, ULONG /*reserved*/) {
    Searches& all = TheSearches();
    std::lock_guard lock(all.mutex);
    return StartSearch(all, hdir, buffer, bufferSize, count,
                       [&](Search& s) { return Snapshot(pattern, attribute, s); });
}

USHORT platform::FindFirstNames(const char* pattern, HDIR* hdir, USHORT attribute, FILEFINDBUF* buffer,
                                USHORT bufferSize, USHORT* count) {
    Searches& all = TheSearches();
    std::lock_guard lock(all.mutex);
    return StartSearch(all, hdir, buffer, bufferSize, count,
                       [&](Search& s) { return SnapshotNames(all, pattern, attribute, s); });
}

void platform::ForgetDirectoryReads() {
    Searches& all = TheSearches();
    std::lock_guard lock(all.mutex);
    all.shared.reset();
}

USHORT DosFindNext(HDIR hdir, FILEFINDBUF* buffer, USHORT bufferSize, USHORT* count) {
    if (!buffer || !count) return ERROR_INVALID_PARAMETER;
    Searches& all = TheSearches();
    std::lock_guard lock(all.mutex);
    const USHORT wanted = *count;
    *count = 0;
    auto it = all.open.find(hdir);
    if (it == all.open.end()) return ERROR_INVALID_HANDLE;
    USHORT rc = NO_ERROR;
    *count = FillMany(*it->second, buffer, bufferSize, wanted, rc);
    return rc;
}

USHORT DosFindClose(HDIR hdir) {
    Searches& all = TheSearches();
    std::lock_guard lock(all.mutex);
    return all.open.erase(hdir) ? NO_ERROR : ERROR_INVALID_HANDLE;
}
