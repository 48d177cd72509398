// The profile calls' handles: opening a profile file (loading it the first
// time), closing it, saving it, and what a handle tells of its file.  One
// mutex guards the whole layer: the backup worker reads and writes profiles
// while the main thread may save.
#include "platform/profile/prf_internal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/cp850.h"
#include "platform/dos.h"

using namespace platform::prf_internal;

namespace {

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

// A new handle to the profile at a canonical host path, loading it when no
// handle has it yet (the layer locked).  `shown` names the file in messages.
HINI OpenCanonical(Layer& layer, const std::string& canonical, const std::string& shown, platform::HostOpen how) {
    if (how == platform::HostOpen::backupTarget) how = platform::HostOpen::copyTarget;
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
            Fail(FailureOf(platform::FailureKind::absent, shown));
            return 0;
        }
        auto fresh = std::make_unique<LoadedProfile>();
        fresh->hostPath = canonical;
        fresh->shownPath = shown;
        fresh->readOnly = readOnly;
        platform::Failure failure;
        bool absent = false;
        if (!LoadOrCreate(canonical, shown, nullptr, *fresh, failure, forCopy ? &absent : nullptr)) {
            Fail(std::move(failure));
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

// The canonical path of a backup's target: its directory resolved, its name
// as it is, never followed; false after failing for a link there (the
// layer locked).  A link put there after this look is met by the load and
// the save, which follow no link at a profile's name.
bool BackupTargetPath(const std::string& host, const std::string& shown, std::string& canonical) {
    platform::profile::StorageFault reason;
    if (!platform::profile::CanonicalDirectoryPath(host, canonical, reason)) {
        Fail(FailureOf(platform::FailureKind::cannotResolve, shown, reason));
        return false;
    }
    struct stat st {};
    if (::lstat(canonical.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        Fail(FailureOf(platform::FailureKind::isLink, shown));
        return false;
    }
    return true;
}

// PrfOpenProfile, or for a copy target (see PrfOpenCopyTarget).
HINI OpenProfile(const char* path, bool forCopy) {
    if (!path || !*path) {
        Fail(FailureOf(platform::FailureKind::noFileNamed));
        return 0;
    }
    std::string host, shown;
    if (!platform::HostPathFromPlatform(path, host) || !platform::WholePlatformPath(path, shown)) {
        Fail(FailureOf(platform::FailureKind::notOnDrive, path));
        return 0;
    }
    // The messages name the file by its whole path: a name relative to the
    // current directory (one too deep for the dialogs' path text) would not
    // tell the user which file it is.
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    std::string canonical;
    platform::profile::StorageFault reason;
    if (forCopy) {
        if (!BackupTargetPath(host, shown, canonical)) return 0;
    } else if (!platform::profile::CanonicalPath(host, canonical, reason)) {
        Fail(FailureOf(platform::FailureKind::cannotResolve, shown, reason));
        return 0;
    }
    // A link on the way may lead off the drive; the file would be written there.
    if (!OnDrive(canonical)) {
        Fail(FailureOf(platform::FailureKind::leadsOffDrive, shown));
        return 0;
    }
    return OpenCanonical(layer, canonical, shown, forCopy ? platform::HostOpen::copyTarget : platform::HostOpen::create);
}

}  // namespace

namespace platform::prf_internal {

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

platform::Failure& FailureSlot() {
    static thread_local platform::Failure failure;
    return failure;
}

void Fail(platform::Failure failure) { FailureSlot() = std::move(failure); }

platform::Failure FailureOf(platform::FailureKind kind, std::string file, std::string detail) {
    platform::Failure failure;
    failure.kind = kind;
    failure.file = std::move(file);
    failure.detail = std::move(detail);
    return failure;
}

platform::Failure FailureOf(platform::FailureKind kind, std::string file, const platform::profile::StorageFault& fault) {
    platform::Failure failure = FailureOf(kind, std::move(file), fault.detail);
    failure.error = fault.error;
    return failure;
}

LoadedProfile* Resolve(Layer& layer, HINI hini) {
    if (hini == HINI_USERPROFILE) {
        if (!layer.user) Fail(FailureOf(platform::FailureKind::userNotLoaded));
        return layer.user;
    }
    if (hini == HINI_SYSTEMPROFILE) {
        if (!layer.system) Fail(FailureOf(platform::FailureKind::systemNotLoaded));
        return layer.system;
    }
    for (int i = 0; i < 2; ++i) {
        if (hini != 0 && layer.lastHandles[i] == hini) return layer.lastProfiles[i];
    }
    const auto it = layer.handles.find(hini);
    if (it == layer.handles.end()) {
        platform::Failure failure = FailureOf(platform::FailureKind::handleNotOpen);
        failure.number = static_cast<std::uint64_t>(hini);
        Fail(std::move(failure));
        return nullptr;
    }
    // The older of the two remembered handles makes room.
    layer.lastHandles[1] = layer.lastHandles[0];
    layer.lastProfiles[1] = layer.lastProfiles[0];
    layer.lastHandles[0] = hini;
    layer.lastProfiles[0] = it->second;
    return it->second;
}

LoadedProfile* FindLoaded(Layer& layer, const std::string& canonical, bool readOnly) {
    for (const auto& p : layer.profiles) {
        if (p->hostPath == canonical && p->readOnly == readOnly) return p.get();
    }
    return nullptr;
}

bool Writable(const LoadedProfile& p) {
    if (p.readOnly || p.unread) Fail(FailureOf(platform::FailureKind::readOnly, p.shownPath));
    return !p.readOnly && !p.unread;
}

std::string ShownHostPath(const std::string& hostPath) {
    return platform::Utf8ToCp850Shown(hostPath);
}

platform::Failure SaveFailure(platform::profile::SaveStatus status, const std::string& named,
                              const platform::profile::StorageFault& reason) {
    using platform::profile::SaveStatus;
    switch (status) {
    case SaveStatus::changedOutside:
        return FailureOf(platform::FailureKind::changedOutside, named, reason);
    case SaveStatus::deletedOutside:
        return FailureOf(platform::FailureKind::deletedOutside, named, reason);
    case SaveStatus::noMemory:
        return FailureOf(platform::FailureKind::noMemoryToSave, named);
    case SaveStatus::notFlushed:
        return FailureOf(platform::FailureKind::notFlushed, named, reason);
    default:
        return FailureOf(platform::FailureKind::cannotSave, named, reason);
    }
}

bool Save(LoadedProfile& p, const std::string* keepOld) {
    if (!p.dirty || p.copyHolds > 0 || p.readOnly || p.unread) return true;
    platform::profile::StorageFault reason;
    const platform::profile::SaveStatus status = platform::profile::SaveFile(
        p.hostPath, p.data, reason, &p.file, SameBytes(TheLayer(), p), keepOld);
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

bool LoadOrCreate(const std::string& canonical, const std::string& named, Profile (*starter)(), LoadedProfile& p,
                  platform::Failure& failure, bool* absent) {
    using platform::profile::LoadStatus;
    platform::profile::StorageFault reason;
    // A profile only read keeps its file open too, unlocked, so that a copy
    // of it can take the file's bytes (see SameBytes).
    p.file.unlocked = p.readOnly;
    switch (platform::profile::LoadFile(canonical, p.data, reason, &p.file,
                                        p.unread ? platform::profile::LoadWhat::toReplace
                                                 : platform::profile::LoadWhat::profile)) {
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
            failure = FailureOf(platform::FailureKind::absent, named);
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
        failure = status == platform::profile::SaveStatus::failed
                      ? FailureOf(platform::FailureKind::cannotCreate, named, reason)
                      : SaveFailure(status, named, reason);
        return false;
    }
    case LoadStatus::notProfile:
        failure = FailureOf(platform::FailureKind::notProfile, named, reason);
        return false;
    case LoadStatus::inUse:
        failure = FailureOf(platform::FailureKind::inUse, named);
        return false;
    case LoadStatus::noMemory:
        failure = FailureOf(platform::FailureKind::noMemoryToOpen, named);
        return false;
    case LoadStatus::failed:
        break;
    }
    failure = FailureOf(platform::FailureKind::cannotRead, named, reason);
    return false;
}

bool OnDrive(const std::string& canonical) {
    const std::string& root = platform::DriveRoot();
    if (root == "/") return true;
    return canonical.size() > root.size() && canonical.compare(0, root.size(), root) == 0 &&
           canonical[root.size()] == '/';
}

const LoadedProfile* ProfileOf(const Layer& layer, HINI hini) {
    if (hini == HINI_USERPROFILE) return layer.user;
    if (hini == HINI_SYSTEMPROFILE) return layer.system;
    const auto it = layer.handles.find(hini);
    return it != layer.handles.end() ? it->second : nullptr;
}

}  // namespace platform::prf_internal

HINI PrfOpenProfile(HAB, const char* path) { return OpenProfile(path, false); }

BOOL PrfCloseProfile(HINI hini) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    if (hini == HINI_USERPROFILE || hini == HINI_SYSTEMPROFILE) {
        Fail(FailureOf(platform::FailureKind::staysOpen));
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

namespace platform {

HINI PrfOpenCopyTarget(HAB, const char* path) { return OpenProfile(path, true); }

HINI PrfOpenHostProfile(const std::string& hostPath, HostOpen how) {
    if (hostPath.empty()) {
        Fail(FailureOf(platform::FailureKind::noFileNamed));
        return 0;
    }
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    std::string canonical;
    platform::profile::StorageFault reason;
    const std::string shown = ShownHostPath(hostPath);
    if (how == HostOpen::backupTarget) {
        if (!BackupTargetPath(hostPath, shown, canonical)) return 0;
    } else if (!profile::CanonicalPath(hostPath, canonical, reason)) {
        Fail(FailureOf(platform::FailureKind::cannotResolve, shown, reason));
        return 0;
    }
    return OpenCanonical(layer, canonical, shown, how);
}

const Failure& PrfLastFailure() { return FailureSlot(); }

std::string PrfHostPath(HINI hini) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    const LoadedProfile* p = ProfileOf(layer, hini);
    return p ? p->hostPath : std::string();
}

std::string PrfShownPath(HINI hini) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    const LoadedProfile* p = ProfileOf(layer, hini);
    return p ? p->shownPath : std::string();
}

bool PrfFileIsCopyOf(HINI hini, const std::string& hostPath) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    const LoadedProfile* p = ProfileOf(layer, hini);
    if (!p || p->dirty || p->file.fd < 0) return false;
    auto& file = const_cast<platform::profile::ProfileFile&>(p->file);
    return platform::profile::StillAsSeen(p->hostPath, file) && platform::profile::HoldsBytesOf(hostPath, p->file);
}

void PrfReadFilesInPlace(bool inPlace) { platform::profile::ReadFilesInPlace(inPlace); }

bool PrfReadInPlaceChanged() { return platform::profile::ReadInPlaceChanged(); }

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

BOOL PrfSaveProfile(HINI hini) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return FALSE;
    if (p->dirty && p->copyHolds > 0) {
        Fail(FailureOf(platform::FailureKind::beingCopiedInto, p->shownPath));
        return FALSE;
    }
    return Save(*p) ? TRUE : FALSE;
}

BOOL PrfDiscardChanges(HINI hini) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return FALSE;
    if (!p->dirty && !p->unread) return TRUE;
    p->dirty = false;
    p->copyOf = nullptr;
    p->queriedApp = p->nextKey = 0;
    // Read without the lock, which the profile's own descriptor holds.
    profile::Profile onDisk;
    platform::profile::StorageFault reason;
    const profile::LoadStatus read = profile::LoadFile(p->hostPath, onDisk, reason);
    if (read == profile::LoadStatus::ok || read == profile::LoadStatus::absent) {
        p->data = std::move(onDisk);
        p->unread = false;
        return TRUE;
    }
    p->readOnly = true;  // what it holds now is not the file's: never written
    Fail(FailureOf(read == profile::LoadStatus::notProfile ? platform::FailureKind::notProfile
                                                           : platform::FailureKind::cannotRead,
                   p->shownPath, reason));
    return FALSE;
}

BOOL PrfSaveAll(ULONG* written) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    bool all = true;
    platform::Failure first;
    if (written) *written = 0;
    for (std::size_t i = 0; i < layer.profiles.size();) {
        LoadedProfile& p = *layer.profiles[i];
        const bool wasDirty = p.dirty;
        if (!Save(p)) {
            if (all) first = FailureSlot();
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

}  // namespace platform
