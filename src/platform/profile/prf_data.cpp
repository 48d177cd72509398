// The profile calls on entries: the queries of names, sizes and values, the
// write of one value, and a whole content read or put in place.
#include "platform/profile/prf_internal.h"

#include <cstring>
#include <limits>
#include <new>

using namespace platform::prf_internal;

namespace {

// A buffer too small: what it needed and what was given.
platform::Failure Room(platform::FailureKind kind, std::uint64_t need, std::uint64_t given) {
    platform::Failure failure = FailureOf(kind);
    failure.number = need;
    failure.given = given;
    return failure;
}

// Only a real change marks the profile for saving; writing a value that is already there leaves
// the mark as it was. The link to the profile it was copied from goes as well, because after a
// change the content no longer stands for that source.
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
    // The count starts at 1 for the closing NUL, so an empty list still needs one byte. Names "AB"
    // and "C" need 1 + 3 + 2 = 6 bytes. The sum is kept in 64 bits so that the callers can compare
    // it before narrowing it.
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
    // The need is at least 1, so a null buffer fails here whatever *size says. The failure takes
    // the room given from *size, so it has to be made before *size is set to 0.
    if (!buffer || need > *size) {
        Fail(Room(platform::FailureKind::listRoom, need, *size));
        *size = 0;
        return FALSE;
    }
    char* out = static_cast<char*>(buffer);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view name = nameAt(i);
        // This must skip just the names that ListBytes left out of its sum, since the room was
        // checked against that sum and nothing is checked again while copying.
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
    // An index below 0 means not asked for or not found. With app at -1 the query is for the
    // application list; with app set and key at -1 it is for that application's key list.
    std::int64_t app = -1;
    std::int64_t key = -1;
};

// Turns the names into indices and keeps two positions in the profile for the next call: the
// application last asked for and the index after the last key found. After key 4 is found, the
// next search is handed 5, which suits a caller that walks the keys in order. A null app succeeds
// at once and leaves both positions alone.
bool Locate(LoadedProfile& p, const char* app, const char* key, Target& t) {
    if (!app) return true;
    t.app = p.data.FindAppNear(app, p.queriedApp);
    if (t.app < 0) {
        platform::Failure failure = FailureOf(platform::FailureKind::noApplication);
        failure.app = app;
        Fail(std::move(failure));
        return false;
    }
    // The remembered key position belongs to one application, so it goes back to 0 when another is
    // asked for, or when the key list is asked for and a new walk may begin. The test needs the
    // old queriedApp and so must come before the assignment below.
    if (p.queriedApp != static_cast<std::size_t>(t.app) || !key) p.nextKey = 0;
    p.queriedApp = static_cast<std::size_t>(t.app);
    if (!key) return true;
    t.key = p.data.FindKeyNear(p.queriedApp, key, p.nextKey);
    if (t.key < 0) {
        platform::Failure failure = FailureOf(platform::FailureKind::noKey);
        failure.app = app;
        failure.key = key;
        Fail(std::move(failure));
        return false;
    }
    p.nextKey = static_cast<std::size_t>(t.key) + 1;
    return true;
}

// The profile and target of a query; null (with *size 0 where there is a
// size) when the handle, the application or the key is not there.
LoadedProfile* LocateQuery(Layer& layer, HINI hini, const char* app, const char* key, ULONG* size,
                           Target& t) {
    // Tested before the handle is looked up, because every later way out writes through size.
    if (!size) {
        Fail(FailureOf(platform::FailureKind::noSizeGiven));
        return nullptr;
    }
    LoadedProfile* p = Resolve(layer, hini);
    // Resolve and Locate have already recorded why they failed, so nothing more is recorded here.
    if (!p || !Locate(*p, app, key, t)) {
        *size = 0;
        return nullptr;
    }
    return p;
}

// Serves targets without a key only. It measures the same names that PrfQueryProfileData places,
// so the size told is the room that call asks for.
std::uint64_t ListSize(const Profile& data, const Target& t) {
    if (t.app < 0) return ListBytes(data.AppCount(), [&](std::size_t i) { return data.AppName(i); });
    const auto a = static_cast<std::size_t>(t.app);
    return ListBytes(data.KeyCount(a), [&](std::size_t i) { return data.KeyName(a, i); });
}

}  // namespace

namespace platform::prf_internal {

// The limits are inclusive: a name of exactly kMaxNameLength bytes passes. The first part that is
// too long is the one recorded, in the order application, key, value. PrfCopyProfile also calls
// this before it takes an application over whole.
bool CheckEntry(std::string_view app, std::string_view key, std::string_view bytes) {
    if (app.size() > platform::profile::kMaxNameLength) {
        Fail(FailureOf(platform::FailureKind::applicationNameTooLong));
        return false;
    }
    if (key.size() > platform::profile::kMaxNameLength) {
        Fail(FailureOf(platform::FailureKind::keyNameTooLong));
        return false;
    }
    if (bytes.size() > platform::profile::kMaxValueLength) {
        Fail(ValueTooLong(bytes.size()));
        return false;
    }
    return true;
}

// Refuses a profile that may not be written, then lengths over the limit, before the content is
// touched. A write that finds the same value in place counts as success. A result of tooLarge
// returns before Note, so it does not mark the profile as changed.
bool WriteEntry(LoadedProfile& p, std::string_view app, std::string_view key, std::string_view bytes) {
    if (!Writable(p) || !CheckEntry(app, key, bytes)) return false;
    Profile::WriteResult r = Profile::WriteResult::unchanged;
    try {
        r = p.data.Write(app, key, bytes);
    } catch (const std::bad_alloc&) {
        Fail(FailureOf(platform::FailureKind::noMemoryToWrite, p.shownPath));
        return false;
    }
    if (r == Profile::WriteResult::tooLarge) {
        Fail(FailureOf(platform::FailureKind::profileTooLarge));
        return false;
    }
    Note(p, r);
    return true;
}

platform::Failure ValueTooLong(std::size_t length) {
    platform::Failure failure = FailureOf(platform::FailureKind::valueTooLong);
    failure.number = length;
    return failure;
}

// Equal content returns early and leaves the dirty mark as it was. Otherwise the content is moved
// from, and the remembered positions go back to 0 because they are indices into the old content.
void InstallContent(LoadedProfile& p, Profile& content) {
    if (p.data == content) return;
    p.data = std::move(content);
    p.dirty = true;
    p.queriedApp = p.nextKey = 0;
}

// Looks at every name and value until the first one refused, whose failure is recorded. It changes
// nothing, so PrfReplaceContent can run it before giving up the old content.
bool SoundContent(const Profile& content) {
    const auto refuse = [](platform::Failure failure) {
        Fail(std::move(failure));
        return false;
    };
    for (std::size_t a = 0; a < content.AppCount(); ++a) {
        if (!Profile::ValidName(content.AppName(a))) return refuse(FailureOf(platform::FailureKind::badName));
        for (std::size_t k = 0; k < content.KeyCount(a); ++k) {
            if (!Profile::ValidName(content.KeyName(a, k))) return refuse(FailureOf(platform::FailureKind::badName));
            const std::size_t length = content.Value(a, k).size();
            if (length > profile::kMaxValueLength)
                return refuse(ValueTooLong(length));
        }
    }
    // The whole file must have a size that fits in 32 bits: 4294967295 bytes pass, one more is
    // refused.
    if (content.SerialisedSize() > std::numeric_limits<std::uint32_t>::max())
        return refuse(FailureOf(platform::FailureKind::profileTooLarge));
    return true;
}

}  // namespace platform::prf_internal

// On entry *size is the room in the buffer; on success it becomes the number of bytes placed, on
// failure 0. The lock is held until the copy is done, since the names and values are views into
// the profile's own content. A value is copied as its bare bytes, with no NUL added.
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
    // An empty value succeeds even with a null buffer and no room, while any other value needs a
    // buffer and enough room for all of it; nothing is cut short.
    if (value.size() > *size || (!buffer && !value.empty())) {
        Fail(Room(platform::FailureKind::valueRoom, value.size(), *size));
        *size = 0;
        return FALSE;
    }
    // memcpy may not be given a null pointer even for zero bytes, and an empty value allows a null
    // buffer.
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
    // Tested before the cast: a need of 4294967296 cut to 32 bits would be told as 0.
    if (need > 0xFFFFFFFFu) {
        Fail(FailureOf(platform::FailureKind::listTooLarge));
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
        Fail(FailureOf(platform::FailureKind::noApplicationName));
        return FALSE;
    }
    // As the platform's call does: no key deletes the application, no value
    // (and no length) the key.
    if (!key || (!value && length == 0)) {
        // Deletions do not pass through WriteEntry, so they need their own check. Deleting an
        // application or key that is not there fails in Locate and leaves the profile unmarked.
        if (!Writable(*p)) return FALSE;
        Target t;
        if (!Locate(*p, app, key, t)) return FALSE;
        if (key)
            p->data.EraseKey(static_cast<std::size_t>(t.app), static_cast<std::size_t>(t.key));
        else
            p->data.EraseApp(static_cast<std::size_t>(t.app));
        p->dirty = true;
        // Entries behind the erased one may now have other indices, so the remembered positions
        // are dropped.
        p->queriedApp = p->nextKey = 0;
        return TRUE;
    }
    // A null value with length 0 was taken as a deletion above. A value pointer with length 0 goes
    // on and writes an empty value.
    if (!value && length > 0) {
        Fail(FailureOf(platform::FailureKind::noValueGiven));
        return FALSE;
    }
    const std::string_view bytes = length ? std::string_view(static_cast<const char*>(value), length) : "";
    return WriteEntry(*p, app, key, bytes) ? TRUE : FALSE;
}

namespace platform {

// Unlike the list queries, this keeps empty names, since a vector needs no closing mark. The names
// are copied because views into the profile hold only under the lock. The list is cleared first,
// so a failed call leaves it empty.
BOOL PrfQueryKeyNames(HINI hini, const char* app, std::vector<std::string>& names) {
    names.clear();
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p) return FALSE;
    const std::int64_t a = app ? p->data.FindApp(app) : -1;
    if (a < 0) {
        platform::Failure failure = FailureOf(platform::FailureKind::noApplication);
        failure.app = app ? app : "";
        Fail(std::move(failure));
        return FALSE;
    }
    const auto index = static_cast<std::size_t>(a);
    names.reserve(p->data.KeyCount(index));
    for (std::size_t k = 0; k < p->data.KeyCount(index); ++k) names.emplace_back(p->data.KeyName(index, k));
    return TRUE;
}

// The callback runs under the layer's lock, so other threads' calls wait for it, and it should not
// keep the reference once it returns.
BOOL PrfReadContent(HINI hini, const std::function<void(const profile::Profile&)>& read) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    const LoadedProfile* p = Resolve(layer, hini);
    if (!p) return FALSE;
    if (p->unread) {
        Fail(FailureOf(platform::FailureKind::readOnly, p->shownPath));
        return FALSE;
    }
    read(p->data);
    return TRUE;
}

// The edit works on the content in place, and its result alone decides the dirty mark. It must
// return true whenever it changed something, or the change may not be saved. TRUE from this call
// means that the edit ran, not that it changed anything.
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
        Fail(FailureOf(platform::FailureKind::noMemoryToWrite, p->shownPath));
        return FALSE;
    }
    if (changed) {
        p->dirty = true;
        p->queriedApp = p->nextKey = 0;
    }
    return TRUE;
}

// The checks come before the install, so refused content leaves the profile as it was.
BOOL PrfReplaceContent(HINI hini, Profile&& content) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* p = Resolve(layer, hini);
    if (!p || !Writable(*p) || !SoundContent(content)) return FALSE;
    InstallContent(*p, content);
    return TRUE;
}

}  // namespace platform
