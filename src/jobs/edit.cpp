// The changes of a profile through its handle: batches applied whole and
// saved once, their undo, dry runs and copies (see jobs/edit.h).
#include "jobs/edit.h"

#include <algorithm>
#include <limits>
#include <new>
#include <set>

#include "platform/prf.h"

namespace jobs {

namespace {

using platform::profile::Profile;

bool Fail(EditFailure& failure, EditFault kind) {
    failure.kind = kind;
    return false;
}

// The names of the applications a batch touches, each once, in the batch's order.
std::vector<std::string> Touched(const std::vector<Change>& batch) {
    std::vector<std::string> names;
    std::set<std::string_view> seen;
    for (const Change& c : batch) {
        if (seen.insert(c.app).second) names.push_back(c.app);
    }
    return names;
}

bool LayerFailure(EditFailure& failure, EditFault kind = EditFault::layer) {
    failure.kind = kind;
    failure.layer = platform::PrfLastFailure();
    return false;
}

}  // namespace

bool ApplyChanges(HINI hini, const std::vector<Change>& batch, Undo& undo, EditFailure& failure) {
    failure = EditFailure{};
    failure.file = platform::PrfShownPath(hini);
    Undo done;
    bool applied = false;
    if (!platform::PrfEditContent(hini, [&](Profile& content) {
            applied = ApplyToContent(content, batch, done, failure);
            return applied && !done.empty();
        }))
        return LayerFailure(failure);
    if (!applied) return false;
    undo = std::move(done);
    if (undo.empty()) return true;
    return platform::PrfSaveProfile(hini) != FALSE || LayerFailure(failure, EditFault::notSaved);
}

bool PreviewChanges(HINI hini, const std::vector<Change>& batch, Preview& preview, EditFailure& failure) {
    failure = EditFailure{};
    failure.file = platform::PrfShownPath(hini);
    preview = Preview{};
    bool sound = false;
    std::uint64_t size = 0;
    if (!platform::PrfReadContent(hini, [&](const Profile& content) {
            // The touched applications alone, in the profile's order: every
            // change names its application, so what the batch does to them
            // here is what it would do to the whole.
            std::vector<std::pair<std::int64_t, std::string>> present;
            for (const std::string& name : Touched(batch)) {
                const std::int64_t a = content.FindApp(name);
                if (a >= 0) present.emplace_back(a, name);
            }
            std::sort(present.begin(), present.end());
            for (const auto& [a, name] : present) {
                const auto app = static_cast<std::size_t>(a);
                preview.before.AddApp(name);
                for (std::size_t k = 0; k < content.KeyCount(app); ++k)
                    preview.before.Write(name, content.KeyName(app, k), content.Value(app, k));
            }
            size = content.SerialisedSize();
        }))
        return LayerFailure(failure);
    preview.after = preview.before;
    Undo ignored;
    try {
        sound = ApplyToContent(preview.after, batch, ignored, failure);
    } catch (const std::bad_alloc&) {
        return Fail(failure, EditFault::noMemory);
    }
    if (!sound) return false;
    // The whole file's size after the batch, against the format's 4 GB.
    if (size - preview.before.SerialisedSize() + preview.after.SerialisedSize() >
        std::numeric_limits<std::uint32_t>::max())
        return Fail(failure, EditFault::tooLarge);
    return true;
}

bool UndoChanges(HINI hini, const Undo& undo, EditFailure& failure, Undo* redo) {
    failure = EditFailure{};
    failure.file = platform::PrfShownPath(hini);
    Undo again;
    if (!platform::PrfEditContent(hini, [&](Profile& content) {
            UndoContent(content, undo, &again);
            return !undo.empty();
        }))
        return LayerFailure(failure);
    if (redo) *redo = std::move(again);
    if (undo.empty()) return true;
    return platform::PrfSaveProfile(hini) != FALSE || LayerFailure(failure, EditFault::notSaved);
}

// ---------------------------------------------------------------- copies

namespace {

// The batch of a copy, after the refusal of a target that is its source.
bool CopyChanges(HINI source, HINI target, const std::vector<std::string>& apps, const std::vector<std::string>& keys,
                 CopyMode mode, std::vector<Change>& batch, EditFailure& failure) {
    failure = EditFailure{};
    failure.file = platform::PrfShownPath(target);
    if (platform::PrfSameFile(source, target)) return Fail(failure, EditFault::sameFile);
    bool chosen = false;
    if (!platform::PrfReadContent(
            source, [&](const Profile& content) { chosen = CopyBatch(content, apps, keys, mode, batch, failure); }))
        return LayerFailure(failure);
    if (!chosen) failure.file = platform::PrfShownPath(source);  // what is missing is missing there
    return chosen;
}

}  // namespace

bool CopyEntries(HINI source, HINI target, const std::vector<std::string>& apps, const std::vector<std::string>& keys,
                 CopyMode mode, Undo& undo, EditFailure& failure) {
    std::vector<Change> batch;
    return CopyChanges(source, target, apps, keys, mode, batch, failure) && ApplyChanges(target, batch, undo, failure);
}

bool PreviewCopy(HINI source, HINI target, const std::vector<std::string>& apps, const std::vector<std::string>& keys,
                 CopyMode mode, Preview& preview, EditFailure& failure) {
    std::vector<Change> batch;
    return CopyChanges(source, target, apps, keys, mode, batch, failure) &&
           PreviewChanges(target, batch, preview, failure);
}

}  // namespace jobs
