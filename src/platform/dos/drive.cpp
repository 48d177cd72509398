// Drive C: and the current directory.  The drive is a host directory (the
// root "/" unless a test gives another); the current directory is kept here,
// below it, and the process's own working directory is never changed, so
// that several sessions may run side by side in one test process.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>

#include "platform/cp850.h"
#include "platform/dos.h"
#include "platform/dos/internal.h"

namespace platform::dos {
namespace {

struct Drive {
    std::mutex mutex;
    bool started = false;
    std::string startDirectory;     // the process's working directory at first use
    std::list<std::string> roots;   // every root set so far; DriveRoot() hands out references
    Components current;
};

Drive& TheDrive() {
    static Drive* drive = new Drive;  // lives to the very end of the process
    return *drive;
}

std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved)) return resolved;
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// A host name as code page 850 bytes; false when the code page cannot hold it
// or it holds a backslash (which would read as a separator).
bool HostNameFits(const std::string& name) {
    if (name.find('\\') != std::string::npos) return false;
    std::string cp;
    return platform::Utf8ToCp850(name, cp);
}

// The start directory below root, when it lies there and every name fits.
Components StartComponents(const std::string& start, const std::string& root) {
    std::string rest;
    if (root == "/") {
        rest = start;
    } else if (start == root) {
        return {};
    } else if (start.compare(0, root.size(), root) == 0 && start.size() > root.size() &&
               start[root.size()] == '/') {
        rest = start.substr(root.size());
    } else {
        return {};
    }
    Components parts;
    std::size_t pos = 0;
    while (pos < rest.size()) {
        std::size_t next = rest.find('/', pos);
        if (next == std::string::npos) next = rest.size();
        if (next > pos) {
            std::string name = rest.substr(pos, next - pos);
            if (!HostNameFits(name)) return {};
            parts.push_back(std::move(name));
        }
        pos = next + 1;
    }
    return parts;
}

// True when the host path is a directory that, with every link resolved,
// lies on the drive.
bool IsDirectoryOnDrive(const std::string& host, const std::string& root) {
    struct stat st {};
    return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ResolvesUnderRoot(host, root);
}

// Called with the mutex held.
void StartOnce(Drive& d) {
    if (d.started) return;
    d.started = true;
    char cwd[PATH_MAX];
    d.startDirectory = getcwd(cwd, sizeof cwd) ? cwd : "/";
    d.roots.push_back("/");
    d.current = StartComponents(d.startDirectory, "/");
}

}  // namespace

std::string JoinHost(const std::string& root, const Components& parts) {
    std::string host = root;
    for (const std::string& part : parts) {
        if (host.empty() || host.back() != '/') host += '/';
        host += part;
    }
    return host;
}

DriveState CurrentDriveState() {
    Drive& d = TheDrive();
    std::lock_guard lock(d.mutex);
    StartOnce(d);
    const std::string& root = d.roots.back();
    while (!d.current.empty() && !IsDirectoryOnDrive(JoinHost(root, d.current), root)) d.current.pop_back();
    return {root, d.current};
}

void SetCurrentComponents(const Components& parts) {
    Drive& d = TheDrive();
    std::lock_guard lock(d.mutex);
    StartOnce(d);
    d.current = parts;
}

bool ResolvePlatformPath(const char* path, const Components& current, Components& out) {
    if (!path) return false;
    const char* p = path;
    if (p[0] != '\0' && p[1] == ':') {
        if (p[0] != 'c' && p[0] != 'C') return false;
        p += 2;
    }
    if (std::strchr(p, '/')) return false;
    Components parts;
    if (*p != '\\') parts = current;
    while (*p) {
        while (*p == '\\') ++p;
        const char* end = p;
        while (*end && *end != '\\') ++end;
        const std::string_view name(p, static_cast<std::size_t>(end - p));
        if (name.empty() || name == ".") {
            // nothing
        } else if (name == "..") {
            if (parts.empty()) return false;
            parts.pop_back();
        } else {
            parts.push_back(platform::Cp850ToUtf8(name));
        }
        p = end;
    }
    out = std::move(parts);
    return true;
}

bool ResolvesUnderRoot(const std::string& hostPath, const std::string& root) {
    char resolved[PATH_MAX];
    if (!realpath(hostPath.c_str(), resolved)) return false;
    if (root == "/") return true;
    const std::size_t n = root.size();
    return std::strncmp(resolved, root.c_str(), n) == 0 && (resolved[n] == '\0' || resolved[n] == '/');
}

}  // namespace platform::dos

namespace platform {

void SetDriveRoot(const std::string& hostDirectory) {
    using namespace platform::dos;
    Drive& d = TheDrive();
    std::lock_guard lock(d.mutex);
    StartOnce(d);
    const std::string root = Canonical(hostDirectory.empty() ? std::string("/") : hostDirectory);
    if (d.roots.back() != root) d.roots.push_back(root);
    d.current = StartComponents(d.startDirectory, root);
}

const std::string& DriveRoot() {
    using namespace platform::dos;
    Drive& d = TheDrive();
    std::lock_guard lock(d.mutex);
    StartOnce(d);
    return d.roots.back();
}

bool HostPathFromPlatform(const char* path, std::string& hostPath) {
    using namespace platform::dos;
    const DriveState state = CurrentDriveState();
    Components parts;
    if (!ResolvePlatformPath(path, state.current, parts)) return false;
    hostPath = JoinHost(state.root, parts);
    return true;
}

bool WholePlatformPath(const char* path, std::string& wholePath) {
    using namespace platform::dos;
    Components parts;
    if (!ResolvePlatformPath(path, CurrentDriveState().current, parts)) return false;
    wholePath = "C:";
    for (const std::string& part : parts) wholePath += '\\' + Utf8ToCp850Shown(part);
    if (parts.empty()) wholePath += '\\';
    return true;
}

std::string ShownPlatformPath(const char* path) {
    std::string whole;
    return WholePlatformPath(path, whole) ? whole : std::string(path);
}

}  // namespace platform

using namespace platform::dos;

USHORT DosQCurDisk(USHORT* drive, ULONG* driveMap) {
    if (!drive || !driveMap) return ERROR_INVALID_PARAMETER;
    *drive = 3;
    *driveMap = 0x4;
    return NO_ERROR;
}

USHORT DosSelectDisk(USHORT drive) { return drive == 3 ? NO_ERROR : ERROR_INVALID_DRIVE; }

USHORT DosQCurDir(USHORT drive, BYTE* path, USHORT* pathSize) {
    if (!path || !pathSize) return ERROR_INVALID_PARAMETER;
    if (drive != 0 && drive != 3) return ERROR_INVALID_DRIVE;
    const DriveState state = CurrentDriveState();
    std::string text;
    for (const std::string& part : state.current) {
        std::string cp;
        if (!platform::Utf8ToCp850(part, cp)) return ERROR_PATH_NOT_FOUND;
        if (!text.empty()) text += '\\';
        text += cp;
    }
    if (text.size() + 1 > *pathSize) {
        *pathSize = static_cast<USHORT>(text.size() + 1 > 0xFFFF ? 0xFFFF : text.size() + 1);
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(path, text.c_str(), text.size() + 1);
    return NO_ERROR;
}

USHORT DosChDir(const char* dir, ULONG /*reserved*/) {
    if (!dir) return ERROR_INVALID_PARAMETER;
    const DriveState state = CurrentDriveState();
    Components parts;
    if (!ResolvePlatformPath(dir, state.current, parts)) return ERROR_PATH_NOT_FOUND;
    const std::string host = JoinHost(state.root, parts);
    if (!IsDirectoryOnDrive(host, state.root)) return ERROR_PATH_NOT_FOUND;
    // A directory that cannot be listed would leave the lists empty, without
    // even the way back up: refuse it.
    if (access(host.c_str(), R_OK | X_OK) != 0) return ERROR_ACCESS_DENIED;
    SetCurrentComponents(parts);
    return NO_ERROR;
}
