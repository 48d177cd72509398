// The profile services: handles onto profiles held in memory, the queries and
// writes of the programs, the program groups, and saving.  One mutex guards
// the whole layer: the backup worker reads and writes profiles while the main
// thread may save.
#include "platform/prf.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/cp850.h"
#include "platform/dos.h"
#include "platform/profile/profile_format.h"
#include "platform/profile/program_list.h"
#include "platform/profile/starter.h"
#include "platform/profile/storage.h"
#include "platform/program_records.h"

namespace {

using platform::profile::Profile;

struct LoadedProfile {
    std::string hostPath;   // canonical, so that two names of one file meet here
    std::string shownPath;  // as messages name it (code page 850)
    Profile data;
    platform::profile::ProfileFile file;  // open and locked while the profile is loaded
    bool dirty = false;
    int handles = 0;      // open handles from PrfOpenProfile
    bool pinned = false;  // the user or the system profile
    // Loaded by a read-only open: without the file's lock, never written.
    bool readOnly = false;
    // Open handles of platform::PrfOpenCopyTarget.  While there is one, only
    // its close writes the profile: a copy in progress never reaches the disk.
    int copyHolds = 0;
    // Where the last query found its application, and the key after the one
    // it found: callers read an application's keys in order, so each query
    // tries these first.
    std::size_t queriedApp = 0;
    std::size_t nextKey = 0;
    // Created by its load (an absent file written at once, as the start-up
    // makes the starter desktop).
    bool created = false;
    // The profile that a whole copy made this one an exact copy of, when that
    // one held its file's bytes as they are saved: unless either changes, a
    // save may copy the file's bytes instead of laying them out.  Cleared
    // by every change.
    const LoadedProfile* copyOf = nullptr;
};

struct Layer {
    std::mutex mutex;
    std::vector<std::unique_ptr<LoadedProfile>> profiles;
    std::unordered_map<HINI, LoadedProfile*> handles;
    LoadedProfile* user = nullptr;
    LoadedProfile* system = nullptr;
    HINI nextHandle = 1;  // never reused, so a stale handle never reaches another profile
    // The handle resolved last, and its profile: calls come in runs on one
    // handle (a copy reads one and writes another).  Forgotten when it closes.
    HINI lastHandles[2] = {0, 0};
    LoadedProfile* lastProfiles[2] = {nullptr, nullptr};
    std::unordered_set<HINI> copyHandles;  // the handles of PrfOpenCopyTarget
};

void ForgetHandle(Layer& layer, HINI hini) {
    for (int i = 0; i < 2; ++i) {
        if (layer.lastHandles[i] == hini) {
            layer.lastHandles[i] = 0;
            layer.lastProfiles[i] = nullptr;
        }
    }
}

Layer& TheLayer() {
    static Layer* layer = new Layer;  // lives to the very end: a worker may still call in at exit
    return *layer;
}

std::string& ErrorSlot() {
    static thread_local std::string error;
    return error;
}

void Fail(std::string message) { ErrorSlot() = std::move(message); }

LoadedProfile* Resolve(Layer& layer, HINI hini) {
    if (hini == HINI_USERPROFILE) {
        if (!layer.user) Fail("The user profile is not loaded");
        return layer.user;
    }
    if (hini == HINI_SYSTEMPROFILE) {
        if (!layer.system) Fail("The system profile is not loaded");
        return layer.system;
    }
    for (int i = 0; i < 2; ++i) {
        if (hini != 0 && layer.lastHandles[i] == hini) return layer.lastProfiles[i];
    }
    const auto it = layer.handles.find(hini);
    if (it == layer.handles.end()) {
        Fail("The profile handle " + std::to_string(hini) + " is not open");
        return nullptr;
    }
    // The older of the two remembered handles makes room.
    layer.lastHandles[1] = layer.lastHandles[0];
    layer.lastProfiles[1] = layer.lastProfiles[0];
    layer.lastHandles[0] = hini;
    layer.lastProfiles[0] = it->second;
    return it->second;
}

// A profile that may be written and one only read are never the same: the
// one holds the file's lock, the other does not.
LoadedProfile* FindLoaded(Layer& layer, const std::string& canonical, bool readOnly = false) {
    for (const auto& p : layer.profiles) {
        if (p->hostPath == canonical && p->readOnly == readOnly) return p.get();
    }
    return nullptr;
}

// False, after saying so, for a profile that was opened only to be read.
bool Writable(const LoadedProfile& p) {
    if (p.readOnly) Fail(p.shownPath + " was opened for reading only");
    return !p.readOnly;
}

// A host path as a message shows it: in code page 850, with a ? for each
// character (or byte that is not UTF-8) that the code page cannot hold.
std::string ShownHostPath(const std::string& hostPath) {
    return platform::Utf8ToCp850Shown(hostPath);
}

// The message of a save that did not happen; the file is named as `named`.
std::string SaveFailure(platform::profile::SaveStatus status, const std::string& named, const std::string& reason) {
    using platform::profile::SaveStatus;
    switch (status) {
    case SaveStatus::changedOutside:
        return named + " " + reason + "; nothing was written to it";
    case SaveStatus::deletedOutside:
        return named + " " + reason + "; nothing was written, and it was not created again";
    case SaveStatus::noMemory:
        return "Not enough memory to save " + named;
    case SaveStatus::notFlushed:
        return named + " was written, but its directory could not be flushed (" + reason +
               "); it may not survive a power cut";
    default:
        return "Could not save " + named + ": " + reason;
    }
}

// The open file whose bytes are, provably, those that p's save lays out:
// p is an exact copy of a profile that was read from its file unchanged, in
// the layout a save writes, and that file is still what was read.  Null when
// that cannot be shown.
const platform::profile::ProfileFile* SameBytes(const Layer& layer, LoadedProfile& p) {
    const LoadedProfile* from = p.copyOf;
    if (!from) return nullptr;
    const bool loaded = std::any_of(layer.profiles.begin(), layer.profiles.end(),
                                    [&](const auto& q) { return q.get() == from; });
    if (!loaded || from->dirty || from->file.fd < 0 || !from->data.LaidOutAsSaved() || !(p.data == from->data))
        return nullptr;
    auto& file = const_cast<platform::profile::ProfileFile&>(from->file);
    return platform::profile::StillAsSeen(from->hostPath, file) ? &from->file : nullptr;
}

// Writes a changed profile.  One that a copy is going into is passed by (and
// stays changed) until the copy's own close.
bool Save(LoadedProfile& p) {
    if (!p.dirty || p.copyHolds > 0 || p.readOnly) return true;
    std::string reason;
    const platform::profile::SaveStatus status = platform::profile::SaveFile(
        p.hostPath, p.data, reason, &p.file, SameBytes(TheLayer(), p));
    // A file written whose directory could not be flushed is not written
    // again: the failure is told once.
    if (status == platform::profile::SaveStatus::ok || status == platform::profile::SaveStatus::notFlushed)
        p.dirty = false;
    if (status != platform::profile::SaveStatus::ok) {
        Fail(SaveFailure(status, p.shownPath, reason));
        return false;
    }
    return true;
}

void Forget(Layer& layer, LoadedProfile* p) {
    layer.profiles.erase(std::remove_if(layer.profiles.begin(), layer.profiles.end(),
                                        [&](const auto& q) { return q.get() == p; }),
                         layer.profiles.end());
}

void Note(LoadedProfile& p, Profile::WriteResult r) {
    if (r == Profile::WriteResult::changed) {
        p.dirty = true;
        p.copyOf = nullptr;
    }
}

// The bytes of a name list of n names: each name with its NUL, then the
// closing empty name.  An empty name is left out: in the list it would end
// it, and every name behind it would be lost to the caller.
template <class NameAt>
std::uint64_t ListBytes(std::size_t n, const NameAt& nameAt) {
    std::uint64_t need = 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (const std::size_t length = nameAt(i).size()) need += length + 1;
    }
    return need;
}

// Copies the name list of n names (ListBytes).
template <class NameAt>
BOOL PlaceList(std::size_t n, const NameAt& nameAt, void* buffer, ULONG* size) {
    const std::uint64_t need = ListBytes(n, nameAt);
    if (!buffer || need > *size) {
        Fail("The list needs " + std::to_string(need) + " bytes, " + std::to_string(*size) + " were given");
        *size = 0;
        return FALSE;
    }
    char* out = static_cast<char*>(buffer);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view name = nameAt(i);
        if (name.empty()) continue;
        std::memcpy(out, name.data(), name.size());
        out += name.size();
        *out++ = '\0';
    }
    *out = '\0';
    *size = static_cast<ULONG>(need);
    return TRUE;
}

// What PrfQueryProfileData and PrfQueryProfileSize look at: the application
// list, an application's key list or one value.  False when it is not there.
struct Target {
    std::int64_t app = -1;
    std::int64_t key = -1;
};

bool Locate(LoadedProfile& p, const char* app, const char* key, Target& t) {
    if (!app) return true;
    t.app = p.data.FindAppNear(app, p.queriedApp);
    if (t.app < 0) {
        Fail(std::string("The profile has no application \"") + app + "\"");
        return false;
    }
    if (p.queriedApp != static_cast<std::size_t>(t.app) || !key) p.nextKey = 0;
    p.queriedApp = static_cast<std::size_t>(t.app);
    if (!key) return true;
    t.key = p.data.FindKeyNear(p.queriedApp, key, p.nextKey);
    if (t.key < 0) {
        Fail(std::string("The application \"") + app + "\" has no key \"" + key + "\"");
        return false;
    }
    p.nextKey = static_cast<std::size_t>(t.key) + 1;
    return true;
}

// The profile and target of a query; null (with *size 0 where there is a
// size) when the handle, the application or the key is not there.
LoadedProfile* LocateQuery(Layer& layer, HINI hini, const char* app, const char* key, ULONG* size,
                           Target& t) {
    if (!size) {
        Fail("No size was given");
        return nullptr;
    }
    LoadedProfile* p = Resolve(layer, hini);
    if (!p || !Locate(*p, app, key, t)) {
        *size = 0;
        return nullptr;
    }
    return p;
}

std::uint64_t ListSize(const Profile& data, const Target& t) {
    if (t.app < 0) return ListBytes(data.AppCount(), [&](std::size_t i) { return data.AppName(i); });
    const auto a = static_cast<std::size_t>(t.app);
    return ListBytes(data.KeyCount(a), [&](std::size_t i) { return data.KeyName(a, i); });
}

// ---------------------------------------------------------------- start-up

std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// Creates the directory and its parents (0700: they hold the user's settings).
bool MakeDirectories(const std::string& dir, std::string& reason) {
    std::string path;
    std::size_t at = 0;
    while (at <= dir.size()) {
        std::size_t slash = dir.find('/', at);
        if (slash == std::string::npos) slash = dir.size();
        path = dir.substr(0, slash);
        at = slash + 1;
        if (path.empty()) continue;
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            reason = std::strerror(errno);
            return false;
        }
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        reason = "not a directory";
        return false;
    }
    return true;
}

// Reads the profile file at a canonical host path into data, creating the file
// when absent (empty, or with the starter content).  The message names the
// file as `named`.  A profile only read takes no lock and removes nothing.
bool LoadOrCreate(const std::string& canonical, const std::string& named, Profile (*starter)(), LoadedProfile& p,
                  std::string& error, bool* absent = nullptr) {
    using platform::profile::LoadStatus;
    std::string reason;
    // A profile only read keeps its file open too, unlocked, so that a copy
    // of it can take the file's bytes (see SameBytes).
    p.file.unlocked = p.readOnly;
    switch (platform::profile::LoadFile(canonical, p.data, reason, &p.file)) {
    case LoadStatus::ok:
        if (!p.readOnly) platform::profile::RemoveStaleTempFiles(canonical);
        return true;
    case LoadStatus::absent: {
        if (absent) {
            *absent = true;  // the caller writes it later, whole, or refuses it
            if (!p.readOnly) platform::profile::RemoveStaleTempFiles(canonical);
            return true;
        }
        if (p.readOnly) {  // a reader never creates
            error = named + " does not exist";
            return false;
        }
        if (starter) p.data = starter();
        // Created at once, so that a directory that cannot take it shows now.
        const platform::profile::SaveStatus status = platform::profile::SaveFile(canonical, p.data, reason, &p.file);
        if (status == platform::profile::SaveStatus::ok) {
            platform::profile::RemoveStaleTempFiles(canonical);
            p.created = true;
            return true;
        }
        error = status == platform::profile::SaveStatus::failed ? "Could not create " + named + ": " + reason
                                                                : SaveFailure(status, named, reason);
        return false;
    }
    case LoadStatus::notProfile:
        error = named + " is not a profile: " + reason;
        return false;
    case LoadStatus::inUse:
        error = named + " is in use by another program";
        return false;
    case LoadStatus::noMemory:
        error = "Not enough memory to open " + named;
        return false;
    case LoadStatus::failed:
        break;
    }
    error = "Could not read " + named + ": " + reason;
    return false;
}

// What the start-up says of a file that a variable names but that is not there.
std::string Missing(const char* variable, const std::string& hostPath) {
    return std::string(variable) + " names " + hostPath + ", which does not exist";
}

// False, with the message, when the variable names a file that does not exist
// (or a directory on its way is missing).
bool NamedFileExists(const char* variable, const std::string& hostPath, std::string& error) {
    struct stat st {};
    if (::stat(hostPath.c_str(), &st) != 0 && errno == ENOENT) {
        error = Missing(variable, hostPath);
        return false;
    }
    return true;
}

// Loads the user or the system profile (`which`) from a host path.  At the
// default location (variable null) an absent file is created with the starter
// content, unless the options say not to; a file that a variable names must
// exist: a desktop made up in place of a mistyped name would be backed up or
// extracted as the machine's.  The message is for the host's terminal (UTF-8).
LoadedProfile* LoadStartupProfile(Layer& layer, const std::string& hostPath, const char* variable, const char* which,
                                  Profile (*starter)(), const platform::PrfStartupOptions& options,
                                  std::string& error) {
    const bool makeStarter = variable == nullptr && options.starter && !options.readOnly;
    const std::string absentMessage = variable ? Missing(variable, hostPath)
                                               : std::string("There is no ") + which + " profile at " + hostPath +
                                                     (options.advice.empty() ? "" : "; " + options.advice);
    if (!makeStarter) {
        // Nothing is made: an absent file, or a directory on its way, ends the start.
        struct stat st {};
        if (::stat(hostPath.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
            error = absentMessage;
            return nullptr;
        }
    } else {
        std::string reason;
        const std::string dir = hostPath.substr(0, hostPath.rfind('/'));
        if (!MakeDirectories(dir, reason)) {
            error = "Could not create the directory " + dir + ": " + reason;
            return nullptr;
        }
    }
    std::string canonical, reason;
    if (!platform::profile::CanonicalPath(hostPath, canonical, reason)) {
        error = "Could not open " + hostPath + ": " + reason;
        return nullptr;
    }
    if (LoadedProfile* same = FindLoaded(layer, canonical, options.readOnly)) return same;

    auto p = std::make_unique<LoadedProfile>();
    p->hostPath = canonical;
    p->shownPath = ShownHostPath(hostPath);
    p->pinned = true;
    p->readOnly = options.readOnly;
    // A file that went between the look for it and now is not made either.
    bool absent = false;
    if (!LoadOrCreate(canonical, hostPath, starter, *p, error, makeStarter ? nullptr : &absent)) return nullptr;
    if (absent) {
        error = absentMessage;
        return nullptr;
    }
    layer.profiles.push_back(std::move(p));
    return layer.profiles.back().get();
}

void ShutdownLocked(Layer& layer) {
    for (const auto& p : layer.profiles) Save(*p);
    layer.profiles.clear();
    layer.handles.clear();
    for (const HINI h : {layer.lastHandles[0], layer.lastHandles[1]}) ForgetHandle(layer, h);
    layer.user = layer.system = nullptr;
}

// True when the canonical host path lies below drive C:'s root.
bool OnDrive(const std::string& canonical) {
    const std::string& root = platform::DriveRoot();
    if (root == "/") return true;
    return canonical.size() > root.size() && canonical.compare(0, root.size(), root) == 0 &&
           canonical[root.size()] == '/';
}

}  // namespace

namespace {

// A new handle to the profile at a canonical host path, loading it when no
// handle has it yet (the layer locked).  `shown` names the file in messages.
HINI OpenCanonical(Layer& layer, const std::string& canonical, const std::string& shown, platform::HostOpen how) {
    const bool forCopy = how == platform::HostOpen::copyTarget;
    const bool readOnly = how == platform::HostOpen::readOnly;
    // A reader reads the file as it is now, without its lock.
    LoadedProfile* p = readOnly ? nullptr : FindLoaded(layer, canonical);
    // Closed with changes that could not be saved because another program
    // changed or removed the file: opened again, the file is read as it is
    // now (its close said that nothing was written to it).
    if (p && p->handles == 0 && !p->pinned && p->file.outside) {
        Forget(layer, p);
        p = nullptr;
    }
    if (!p) {
        // (A reader's load refuses an absent file itself, with the same words.)
        if (how == platform::HostOpen::existing && ::access(canonical.c_str(), F_OK) != 0 &&
            errno == ENOENT) {
            Fail(shown + " does not exist");
            return 0;
        }
        auto fresh = std::make_unique<LoadedProfile>();
        fresh->hostPath = canonical;
        fresh->shownPath = shown;
        fresh->readOnly = readOnly;
        std::string error;
        bool absent = false;
        if (!LoadOrCreate(canonical, shown, nullptr, *fresh, error, forCopy ? &absent : nullptr)) {
            Fail(std::move(error));
            return 0;
        }
        fresh->dirty = absent;  // an absent copy target is written at its close, even empty
        layer.profiles.push_back(std::move(fresh));
        p = layer.profiles.back().get();
    }
    const HINI handle = layer.nextHandle;
    layer.nextHandle = handle == std::numeric_limits<HINI>::max() ? 1 : handle + 1;
    layer.handles[handle] = p;
    ++p->handles;
    if (forCopy) {
        layer.copyHandles.insert(handle);
        ++p->copyHolds;
    }
    return handle;
}

// PrfOpenProfile, or for a copy target (see PrfOpenCopyTarget).
HINI OpenProfile(const char* path, bool forCopy) {
    if (!path || !*path) {
        Fail("No profile file was named");
        return 0;
    }
    std::string host, shown;
    if (!platform::HostPathFromPlatform(path, host) || !platform::WholePlatformPath(path, shown)) {
        Fail(std::string("Cannot open ") + path + ": not a valid path on drive C:");
        return 0;
    }
    // The messages name the file by its whole path: a name relative to the
    // current directory (one too deep for the dialogs' path text) would not
    // tell the user which file it is.
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    std::string canonical, reason;
    if (!platform::profile::CanonicalPath(host, canonical, reason)) {
        Fail("Cannot open " + shown + ": " + reason);
        return 0;
    }
    // A link on the way may lead off the drive; the file would be written there.
    if (!OnDrive(canonical)) {
        Fail("Cannot open " + shown + ": it leads outside drive C:");
        return 0;
    }
    return OpenCanonical(layer, canonical, shown, forCopy ? platform::HostOpen::copyTarget : platform::HostOpen::create);
}

// The reasons that a write's checks give.
constexpr char kBadName[] = "A name must have at most 65,534 characters and no NUL";
std::string ValueTooLong(std::size_t length) {
    return "A value holds at most 65,535 bytes, not " + std::to_string(length);
}

// The checks of a write's names and value.
bool CheckEntry(std::string_view app, std::string_view key, std::string_view bytes) {
    if (app.size() > platform::profile::kMaxNameLength) {
        Fail("An application name has at most 65,534 characters");
        return false;
    }
    if (key.size() > platform::profile::kMaxNameLength) {
        Fail("A key name has at most 65,534 characters");
        return false;
    }
    if (bytes.size() > platform::profile::kMaxValueLength) {
        Fail(ValueTooLong(bytes.size()));
        return false;
    }
    return true;
}

// The checks and the write of PrfWriteProfileData, the layer locked.
bool WriteEntry(LoadedProfile& p, std::string_view app, std::string_view key, std::string_view bytes) {
    if (!Writable(p) || !CheckEntry(app, key, bytes)) return false;
    Profile::WriteResult r = Profile::WriteResult::unchanged;
    try {
        r = p.data.Write(app, key, bytes);
    } catch (const std::bad_alloc&) {
        Fail("Not enough memory to write into " + p.shownPath);
        return false;
    }
    if (r == Profile::WriteResult::tooLarge) {
        Fail("The profile would grow past 4 GB");
        return false;
    }
    Note(p, r);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- the operations

HINI PrfOpenProfile(HAB, const char* path) { return OpenProfile(path, false); }

BOOL PrfCloseProfile(HINI hini) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    if (hini == HINI_USERPROFILE || hini == HINI_SYSTEMPROFILE) {
        Fail("The user and system profiles stay open");
        return FALSE;
    }
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return FALSE;
    layer.handles.erase(hini);
    ForgetHandle(layer, hini);
    --p->handles;
    const bool copy = layer.copyHandles.erase(hini) != 0;
    if (copy) --p->copyHolds;
    const bool saved = Save(*p);
    // A profile whose save failed stays in memory, still changed, so that the
    // next idle save (or a later open of the same file) can still keep it;
    // but not a copy target, whose caller tells of the failure: nothing of it
    // reaches the disk later behind that message.
    if (p->handles == 0 && !p->pinned && (saved || copy)) Forget(layer, p);
    return saved ? TRUE : FALSE;
}

BOOL PrfQueryProfileData(HINI hini, const char* app, const char* key, void* buffer, ULONG* size) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    Target t;
    LoadedProfile* p = LocateQuery(layer, hini, app, key, size, t);
    if (!p) return FALSE;
    const Profile& data = p->data;
    if (t.app < 0)
        return PlaceList(
            data.AppCount(), [&](std::size_t i) { return data.AppName(i); }, buffer, size);
    const auto a = static_cast<std::size_t>(t.app);
    if (t.key < 0)
        return PlaceList(
            data.KeyCount(a), [&](std::size_t i) { return data.KeyName(a, i); }, buffer, size);
    const std::string_view value = data.Value(a, static_cast<std::size_t>(t.key));
    if (value.size() > *size || (!buffer && !value.empty())) {
        Fail("The value needs " + std::to_string(value.size()) + " bytes, " + std::to_string(*size) +
             " were given");
        *size = 0;
        return FALSE;
    }
    if (!value.empty()) std::memcpy(buffer, value.data(), value.size());
    *size = static_cast<ULONG>(value.size());
    return TRUE;
}

BOOL PrfQueryProfileSize(HINI hini, const char* app, const char* key, ULONG* size) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    Target t;
    LoadedProfile* p = LocateQuery(layer, hini, app, key, size, t);
    if (!p) return FALSE;
    if (t.key >= 0) {
        *size = static_cast<ULONG>(
            p->data.Value(static_cast<std::size_t>(t.app), static_cast<std::size_t>(t.key)).size());
        return TRUE;
    }
    const std::uint64_t need = ListSize(p->data, t);
    if (need > 0xFFFFFFFFu) {
        Fail("The list is larger than 4 GB");
        *size = 0;
        return FALSE;
    }
    *size = static_cast<ULONG>(need);
    return TRUE;
}

BOOL PrfWriteProfileData(HINI hini, const char* app, const char* key, const void* value, ULONG length) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return FALSE;
    // A C string holds no NUL before its end: its length is all there is to
    // check.  An empty name ("") is a name like any other.
    if (!app) {
        Fail("No application name was given");
        return FALSE;
    }
    // As the platform's call does: no key deletes the application, no value
    // (and no length) the key.
    if (!key || (!value && length == 0)) {
        if (!Writable(*p)) return FALSE;
        Target t;
        if (!Locate(*p, app, key, t)) return FALSE;
        if (key)
            p->data.EraseKey(static_cast<std::size_t>(t.app), static_cast<std::size_t>(t.key));
        else
            p->data.EraseApp(static_cast<std::size_t>(t.app));
        p->dirty = true;
        p->queriedApp = p->nextKey = 0;
        return TRUE;
    }
    if (!value && length > 0) {
        Fail("No value was given");
        return FALSE;
    }
    const std::string_view bytes = length ? std::string_view(static_cast<const char*>(value), length) : "";
    return WriteEntry(*p, app, key, bytes) ? TRUE : FALSE;
}

// ---------------------------------------------------------------- groups and programs

ULONG PrfQueryProgramTitles(HINI hini, HPROGRAM group, void* buffer, ULONG capacity, ULONG* count) {
    if (count) *count = 0;
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return 0;
    std::vector<platform::profile::ProgramEntry> programs;
    if (!platform::profile::Programs(p->data, group, programs)) {
        Fail("The profile has no group " + std::to_string(group));
        return 0;
    }
    // The entries first (program_records.h; the title's offset is from the
    // buffer's start, since addresses here are wider than 32 bits), then the titles.
    std::uint64_t need = kTitleEntrySize * static_cast<std::uint64_t>(programs.size());
    for (const auto& prog : programs) need += prog.title.size() + 1;
    if (programs.empty()) return 0;
    if (!buffer || !count || need > capacity) {
        Fail("The program titles need " + std::to_string(need) + " bytes, " + std::to_string(capacity) +
             " were given");
        return 0;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint64_t titleAt = kTitleEntrySize * static_cast<std::uint64_t>(programs.size());
    for (std::size_t i = 0; i < programs.size(); ++i) {
        unsigned char* entry = out + kTitleEntrySize * i;
        std::memset(entry, 0, kTitleEntrySize);
        for (int b = 0; b < 4; ++b) {
            const HPROGRAM handle = programs[i].handle;
            entry[kTitleEntryHandleOffset + b] = static_cast<unsigned char>((handle >> (8 * b)) & 0xFF);
            entry[kTitleEntryTitleOffset + b] = static_cast<unsigned char>((titleAt >> (8 * b)) & 0xFF);
        }
        std::memcpy(out + titleAt, programs[i].title.c_str(), programs[i].title.size() + 1);
        titleAt += programs[i].title.size() + 1;
    }
    *count = static_cast<ULONG>(programs.size());
    return static_cast<ULONG>(need);
}

HPROGRAM PrfCreateGroup(HINI hini, const char* title, UCHAR visibility) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return 0;
    if (!Writable(*p)) return 0;
    if (!title) {
        Fail("No group title was given");
        return 0;
    }
    bool changed = false;
    std::string error;
    HPROGRAM group = 0;
    try {
        group = platform::profile::CreateGroup(p->data, title, visibility, changed, error);
    } catch (const std::bad_alloc&) {
        error = "Not enough memory to write into " + p->shownPath;
    }
    if (!group) Fail(error);
    if (changed) p->dirty = true;
    return group;
}

ULONG PrfQueryDefinition(HINI hini, HPROGRAM program, void* buffer, ULONG capacity) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return 0;
    bool ambiguous = false;
    const std::string_view block = platform::profile::Definition(p->data, program, &ambiguous);
    if (block.empty()) {
        Fail(ambiguous ? "The profile's groups hold different programs as program " + std::to_string(program)
                       : "The profile has no program " + std::to_string(program));
        return 0;
    }
    if (!buffer || block.size() > capacity) {
        Fail("The program definition needs " + std::to_string(block.size()) + " bytes, " +
             std::to_string(capacity) + " were given");
        return 0;
    }
    std::memcpy(buffer, block.data(), block.size());
    return static_cast<ULONG>(block.size());
}

HPROGRAM PrfAddProgram(HINI hini, const void* details, HPROGRAM group) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p || !Writable(*p)) return 0;
    // The block carries its own length; it is read no further than that, and
    // only once its magic has been seen.
    const std::size_t length =
        platform::profile::ReadProgramDetails(details, platform::profile::kMaxProgramDetails, nullptr);
    if (length == 0) {
        Fail("The program definition is not valid");
        return 0;
    }
    bool changed = false;
    std::string error;
    HPROGRAM program = 0;
    try {
        program = platform::profile::AddProgram(p->data, std::string_view(static_cast<const char*>(details), length),
                                                group, changed, error);
    } catch (const std::bad_alloc&) {
        error = "Not enough memory to write into " + p->shownPath;
    }
    if (!program) Fail(error);
    if (changed) p->dirty = true;
    return program;
}

// ---------------------------------------------------------------- the layer

namespace platform {

namespace {

// The profile of a handle, the user and system profiles included; null when
// it is not open.  The layer is locked.
const LoadedProfile* ProfileOf(const Layer& layer, HINI hini) {
    if (hini == HINI_USERPROFILE) return layer.user;
    if (hini == HINI_SYSTEMPROFILE) return layer.system;
    const auto it = layer.handles.find(hini);
    return it != layer.handles.end() ? it->second : nullptr;
}

}  // namespace

ULONG PrfUnreadablePrograms(HINI hini, HPROGRAM group) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    const LoadedProfile* p = ProfileOf(layer, hini);
    std::vector<profile::ProgramEntry> programs;
    std::size_t unreadable = 0;
    if (!p || !profile::Programs(p->data, group, programs, &unreadable)) return 0;
    return static_cast<ULONG>(unreadable);
}

std::string PrfShownPath(HINI hini) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    const LoadedProfile* p = ProfileOf(layer, hini);
    return p ? p->shownPath : std::string();
}

bool PrfIsFileOf(HINI hini, const std::string& hostPath) {
    std::string file;
    {
        Layer& layer = TheLayer();
        std::lock_guard lock(layer.mutex);
        const LoadedProfile* p = ProfileOf(layer, hini);
        if (!p) return false;
        file = p->hostPath;
    }
    // Both looked at now: a save renames a new file into place, so the
    // profile's inode is the one its name has at this moment.
    struct stat ours {}, theirs {};
    return ::stat(file.c_str(), &ours) == 0 && ::stat(hostPath.c_str(), &theirs) == 0 &&
           ours.st_dev == theirs.st_dev && ours.st_ino == theirs.st_ino;
}

bool PrfSameFile(HINI a, HINI b) {
    std::string fileA, fileB;
    {
        Layer& layer = TheLayer();
        std::lock_guard lock(layer.mutex);
        const LoadedProfile* pa = ProfileOf(layer, a);
        const LoadedProfile* pb = ProfileOf(layer, b);
        if (!pa || !pb) return false;
        if (pa == pb) return true;
        fileA = pa->hostPath;
        fileB = pb->hostPath;
    }
    struct stat sa {}, sb {};
    return fileA == fileB || (::stat(fileA.c_str(), &sa) == 0 && ::stat(fileB.c_str(), &sb) == 0 &&
                              sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino);
}

std::string PrfDrivePath(HINI hini) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    const LoadedProfile* p = ProfileOf(layer, hini);
    if (!p) return {};
    if (!OnDrive(p->hostPath)) return p->shownPath;
    const std::string& root = DriveRoot();
    std::string path = "C:";
    path += p->hostPath.substr(root == "/" ? 0 : root.size());
    std::replace(path.begin(), path.end(), '/', '\\');
    return ShownHostPath(path);
}

bool PrfStartupCreated(HINI hini) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    const LoadedProfile* p = hini == HINI_USERPROFILE ? layer.user : hini == HINI_SYSTEMPROFILE ? layer.system : nullptr;
    return p && p->created;
}

BOOL PrfSaveProfile(HINI hini) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return FALSE;
    if (p->dirty && p->copyHolds > 0) {
        Fail(p->shownPath + " is being copied into; it is written when the copy ends");
        return FALSE;
    }
    return Save(*p) ? TRUE : FALSE;
}

HINI PrfOpenCopyTarget(HAB, const char* path) { return OpenProfile(path, true); }

BOOL PrfCopyProfile(HINI source, HINI target, PrfCopyShortfall& shortfall, const PrfCopyProgress& progress) {
    shortfall = PrfCopyShortfall{};
    Layer& layer = TheLayer();
    // A slice of applications at a time under the lock, so that the main
    // thread's calls wait for one slice, not for the whole copy.  Both
    // handles are resolved again for each slice.  The progress is told
    // between slices.
    constexpr std::size_t kSlice = 4096;
    std::size_t app = 0;
    ULONG all = 0;
    bool started = false;
    for (bool ended = false; !ended;) {
        {
            std::lock_guard lock(layer.mutex);
            LoadedProfile* from = Resolve(layer, source);
            LoadedProfile* to = from ? Resolve(layer, target) : nullptr;
            if (!from || !to || !Writable(*to)) return FALSE;
            const Profile& data = from->data;
            if (to == from) return TRUE;  // a profile is already a copy of itself
            if (!started) {
                // The target holds nothing of its own any more: whatever it
                // held before is not kept, and it is written even when the
                // copy leaves it as it was.
                for (std::size_t a = 0; a < data.AppCount(); ++a) all += data.KeyCount(a) > 0 ? 1 : 0;
                to->data = Profile();
                to->dirty = true;
                to->copyOf = nullptr;
                to->queriedApp = to->nextKey = 0;
                started = true;
            }
            for (std::size_t done = 0; done < kSlice && !ended; ++app) {
                if (app >= data.AppCount()) {
                    ended = true;
                    break;
                }
                const std::size_t keys = data.KeyCount(app);
                if (keys > 0) ++shortfall.applications;
                done += keys > 0 ? keys : 1;
                // The application goes in whole, sharing the source's bytes
                // instead of a copy of them (the target holds its own once
                // either is changed), once each of its keys has passed the
                // checks of a write.
                bool sound = Profile::ValidName(data.AppName(app));
                for (std::size_t k = 0; sound && k < keys; ++k)
                    sound = CheckEntry(data.AppName(app), data.KeyName(app, k), data.Value(app, k));
                if (sound && to->data.TakeApp(data, app)) continue;
                const std::string_view appName = data.AppName(app);
                if (keys == 0) {
                    if (!Profile::ValidName(appName) || to->data.AddApp(appName) == Profile::WriteResult::tooLarge) {
                        if (shortfall.missed++ == 0) {
                            shortfall.app = appName;
                            shortfall.reason = "The profile would grow past 4 GB";
                        }
                    }
                    continue;
                }
                for (std::size_t k = 0; k < keys; ++k) {
                    const std::string_view keyName = data.KeyName(app, k);
                    if (!WriteEntry(*to, appName, keyName, data.Value(app, k)) && shortfall.missed++ == 0) {
                        shortfall.app = appName;
                        shortfall.key = keyName;
                        shortfall.reason = ErrorSlot();
                    }
                }
            }
            // Whole, and from a profile whose file holds its save's bytes:
            // the target's save may copy that file (see SameBytes).
            if (ended && shortfall.missed == 0) to->copyOf = from;
            else to->copyOf = nullptr;
        }
        if (progress) progress(shortfall.applications, all);
    }
    return TRUE;
}

BOOL PrfSaveAll(ULONG* written) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    bool all = true;
    std::string first;
    if (written) *written = 0;
    for (std::size_t i = 0; i < layer.profiles.size();) {
        LoadedProfile& p = *layer.profiles[i];
        const bool wasDirty = p.dirty;
        if (!Save(p)) {
            if (all) first = ErrorSlot();
            all = false;
            ++i;
            continue;
        }
        if (written && wasDirty && !p.dirty) ++*written;  // Save wrote it
        if (p.handles == 0 && !p.pinned) {
            Forget(layer, &p);  // closed earlier while its save failed; now kept
            continue;
        }
        ++i;
    }
    if (!all) Fail(first);
    return all ? TRUE : FALSE;
}

HINI PrfOpenHostProfile(const std::string& hostPath, HostOpen how) {
    if (hostPath.empty()) {
        Fail("No profile file was named");
        return 0;
    }
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    std::string canonical, reason;
    const std::string shown = ShownHostPath(hostPath);
    if (!profile::CanonicalPath(hostPath, canonical, reason)) {
        Fail("Cannot open " + shown + ": " + reason);
        return 0;
    }
    return OpenCanonical(layer, canonical, shown, how);
}

const std::string& PrfLastError() { return ErrorSlot(); }

BOOL PrfQueryEntries(HINI hini, std::vector<PrfEntry>& entries) {
    entries.clear();
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return FALSE;
    const Profile& data = p->data;
    entries.reserve(data.TotalKeys() + data.AppCount());
    for (std::size_t a = 0; a < data.AppCount(); ++a) {
        const std::string_view app = data.AppName(a);
        if (data.KeyCount(a) == 0) entries.push_back(PrfEntry{std::string(app), {}, {}, false});
        for (std::size_t k = 0; k < data.KeyCount(a); ++k)
            entries.push_back(PrfEntry{std::string(app), std::string(data.KeyName(a, k)),
                                       std::string(data.Value(a, k)), true});
    }
    return TRUE;
}

BOOL PrfQueryKeyNames(HINI hini, const char* app, std::vector<std::string>& names) {
    names.clear();
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return FALSE;
    const std::int64_t a = app ? p->data.FindApp(app) : -1;
    if (a < 0) {
        Fail(std::string("The profile has no application \"") + (app ? app : "") + "\"");
        return FALSE;
    }
    const auto index = static_cast<std::size_t>(a);
    names.reserve(p->data.KeyCount(index));
    for (std::size_t k = 0; k < p->data.KeyCount(index); ++k) names.emplace_back(p->data.KeyName(index, k));
    return TRUE;
}

BOOL PrfReadContent(HINI hini, const std::function<void(const profile::Profile&)>& read) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    const LoadedProfile* p = Resolve(layer, hini);
    if (!p) return FALSE;
    read(p->data);
    return TRUE;
}

namespace {

// Puts content, which has passed the checks of a write, in the place of the
// profile's data (the layer locked).
void InstallContent(LoadedProfile& p, Profile& content) {
    if (p.data == content) return;
    p.data = std::move(content);
    p.dirty = true;
    p.queriedApp = p.nextKey = 0;
}

// The checks of a write, for every name and value of content.
bool SoundContent(const Profile& content) {
    const auto refuse = [](std::string message) {
        Fail(std::move(message));
        return false;
    };
    for (std::size_t a = 0; a < content.AppCount(); ++a) {
        if (!Profile::ValidName(content.AppName(a))) return refuse(kBadName);
        for (std::size_t k = 0; k < content.KeyCount(a); ++k) {
            if (!Profile::ValidName(content.KeyName(a, k))) return refuse(kBadName);
            const std::size_t length = content.Value(a, k).size();
            if (length > profile::kMaxValueLength)
                return refuse(ValueTooLong(length));
        }
    }
    if (content.SerialisedSize() > std::numeric_limits<std::uint32_t>::max())
        return refuse("The profile would grow past 4 GB");
    return true;
}

}  // namespace

BOOL PrfReplaceEntries(HINI hini, const std::vector<PrfEntry>& entries) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p || !Writable(*p)) return FALSE;
    Profile content;
    for (const PrfEntry& e : entries) {
        if (!Profile::ValidName(e.app) || (e.hasKey && !Profile::ValidName(e.key))) {
            Fail(kBadName);
            return FALSE;
        }
        if (e.value.size() > profile::kMaxValueLength) {
            Fail(ValueTooLong(e.value.size()));
            return FALSE;
        }
        const Profile::WriteResult r = e.hasKey ? content.Write(e.app, e.key, e.value) : content.AddApp(e.app);
        if (r == Profile::WriteResult::tooLarge) {
            Fail("The profile would grow past 4 GB");
            return FALSE;
        }
    }
    InstallContent(*p, content);
    return TRUE;
}

BOOL PrfEditContent(HINI hini, const std::function<bool(profile::Profile&)>& edit) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p || !Writable(*p)) return FALSE;
    bool changed = false;
    try {
        changed = edit(p->data);
    } catch (const std::bad_alloc&) {
        // What the edit had changed stays and is kept as any change.
        p->dirty = true;
        p->queriedApp = p->nextKey = 0;
        Fail("Not enough memory to write into " + p->shownPath);
        return FALSE;
    }
    if (changed) {
        p->dirty = true;
        p->queriedApp = p->nextKey = 0;
    }
    return TRUE;
}

BOOL PrfReplaceContent(HINI hini, Profile&& content) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p || !Writable(*p) || !SoundContent(content)) return FALSE;
    InstallContent(*p, content);
    return TRUE;
}

bool PrfStartup(std::string& error, const PrfStartupOptions& options) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    ShutdownLocked(layer);

    std::string base;
    const char* userEnv = std::getenv("USER_INI");
    const char* systemEnv = std::getenv("SYSTEM_INI");
    const bool userDefault = !userEnv || !*userEnv;
    const bool systemDefault = !systemEnv || !*systemEnv;
    if (userDefault || (options.system && systemDefault)) {
        const char* xdg = std::getenv("XDG_CONFIG_HOME");
        if (xdg && *xdg == '/') {
            base = xdg;
        } else {
            const std::string home = HomeDirectory();
            if (home.empty()) {
                error = "Cannot find the profiles: set USER_INI and SYSTEM_INI, or HOME";
                return false;
            }
            base = home + "/.config";
        }
        base += "/talvero";
    }
    const std::string userPath = userDefault ? base + "/OS2.INI" : userEnv;
    const std::string systemPath = systemDefault ? base + "/OS2SYS.INI" : systemEnv;

    // Both named files are looked for before anything is made at a default location.
    if ((!userDefault && !NamedFileExists("USER_INI", userPath, error)) ||
        (options.system && !systemDefault && !NamedFileExists("SYSTEM_INI", systemPath, error)))
        return false;
    LoadedProfile* user = LoadStartupProfile(layer, userPath, userDefault ? nullptr : "USER_INI", "user",
                                             platform::profile::StarterUserProfile, options, error);
    LoadedProfile* system = nullptr;
    if (user && options.system) {
        system = LoadStartupProfile(layer, systemPath, systemDefault ? nullptr : "SYSTEM_INI", "system",
                                    platform::profile::StarterSystemProfile, options, error);
    }
    if (!user || (options.system && !system)) {
        layer.profiles.clear();
        return false;
    }
    layer.user = user;
    layer.system = system;
    return true;
}

void PrfShutdown() {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    ShutdownLocked(layer);
}

}  // namespace platform
