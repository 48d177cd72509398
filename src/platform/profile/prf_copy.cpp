// The copy of every application and key of one profile into another, a
// slice at a time under the layer's lock.
#include "platform/profile/prf_internal.h"


using namespace platform::prf_internal;

namespace platform {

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
            if (from->unread) {  // its content is not known
                Fail(FailureOf(platform::FailureKind::readOnly, from->shownPath));
                return FALSE;
            }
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
                            shortfall.failure = FailureOf(platform::FailureKind::profileTooLarge);
                        }
                    }
                    continue;
                }
                for (std::size_t k = 0; k < keys; ++k) {
                    const std::string_view keyName = data.KeyName(app, k);
                    if (!WriteEntry(*to, appName, keyName, data.Value(app, k)) && shortfall.missed++ == 0) {
                        shortfall.app = appName;
                        shortfall.key = keyName;
                        shortfall.failure = FailureSlot();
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

BOOL PrfReplaceAndSave(HINI target, HINI source, const std::string& keepOldAs) {
    Layer& layer = TheLayer();
    std::lock_guard lock(layer.mutex);
    LoadedProfile* from = Resolve(layer, source);
    LoadedProfile* to = from ? Resolve(layer, target) : nullptr;
    if (!from || !to) return FALSE;
    if (from->unread) {  // its content is not known
        Fail(FailureOf(platform::FailureKind::readOnly, from->shownPath));
        return FALSE;
    }
    // A profile held to be replaced is written here alone, and whole.
    const bool wasUnread = to->unread;
    if (!(wasUnread && !to->readOnly) && !Writable(*to)) return FALSE;
    if (to == from) return Save(*to) ? TRUE : FALSE;
    if (to->copyHolds > 0) {
        Fail(FailureOf(platform::FailureKind::beingCopiedInto, to->shownPath));
        return FALSE;
    }
    // What the profile was, to be put back as it was should the save fail.
    Profile before = to->data;
    const bool wasDirty = to->dirty;
    const LoadedProfile* wasCopyOf = to->copyOf;
    try {
        to->data = from->data;  // shares the source's bytes
    } catch (const std::bad_alloc&) {
        Fail(FailureOf(platform::FailureKind::noMemoryToWrite, to->shownPath));
        return FALSE;
    }
    to->dirty = true;  // written even when it holds what it held: its file becomes the copy's bytes
    to->copyOf = from;
    to->queriedApp = to->nextKey = 0;
    to->unread = false;
    if (Save(*to, keepOldAs.empty() ? nullptr : &keepOldAs)) return TRUE;
    // Written, its directory alone not flushed: the file is the copy now.
    if (!to->dirty) return FALSE;
    to->unread = wasUnread;
    to->data = std::move(before);
    to->dirty = wasDirty;
    to->copyOf = wasCopyOf;
    to->queriedApp = to->nextKey = 0;
    return FALSE;
}

}  // namespace platform
