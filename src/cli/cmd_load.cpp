// talvero load TEXT FILE [--force]: a profile made from a text form.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "cli/input.h"
#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"
#include "textform/text_form.h"

namespace talvero::cli {
namespace {

// Reads the text form at path (- is standard input) into profile as it
// arrives, a line at a time: the text is never held whole.  The read stops
// at the first fault (a line past the longest that a name and a value can
// take among them, say), so that an endless or binary input is refused at
// once.  False after saying why.
bool ReadTextForm(const std::string& path, Profile& profile, std::vector<text::Deletion>* deletions) {
    text::Reader reader(profile, deletions);
    text::Fault fault;
    bool faulted = false;
    const auto lines = [&](const char* data, std::size_t n) {
        faulted = !reader.Text(std::string_view(data, n), fault);
        return !faulted;
    };
    if (!ReadInput(path, lines)) return false;
    if (!faulted) faulted = !reader.End(fault);
    if (faulted) {
        Say(texts::TextRefused(ShownFile(path), fault.line, fault.column, fault.reason));
        return false;
    }
    return true;
}

// load --merge: the text's entries and delete lines into FILE, the rest of it
// kept; FILE is made when absent.
int Merge(const std::string& textPath, const std::string& file, bool dryRun, bool json) {
    Profile entries;
    std::vector<text::Deletion> deletions;
    if (!ReadTextForm(textPath, entries, &deletions)) return kFailed;
    struct stat st {};
    const bool exists = ::lstat(file.c_str(), &st) == 0;
    text::MergeCounts counts;
    if (dryRun) {
        Profile before;
        OpenFile target;
        if (exists && (!target.Open(file, platform::HostOpen::readOnly) ||
                       !ReadContent(target.Handle(), [&](const Profile& content) { before = content; })))
            return kFailed;
        Profile after = before;
        if (!text::Merge(after, entries, deletions, counts)) {
            Say(texts::WouldGrowPast4Gb(file));
            return kFailed;
        }
        return ShowChange(file, before, after, json) ? kDone : kFailed;
    }
    OpenFile target;
    // The merged profile reaches the disk whole at the close, or not at all.
    if (!target.Open(file, platform::HostOpen::copyTarget)) return kFailed;
    bool fits = true;
    if (!platform::PrfEditContent(target.Handle(), [&](Profile& content) {
            fits = text::Merge(content, entries, deletions, counts);
            return counts.Changed();
        })) {
        SayLayerFailure();
        return kFailed;
    }
    if (!fits) {
        Say(texts::WouldGrowPast4Gb(file));
        return kFailed;
    }
    if (!target.Close()) return kFailed;
    if (json) {
        nlohmann::json result;
        PutName(result, "file", file);
        result.update({{"keys_added", counts.added},
                       {"keys_replaced", counts.replaced},
                       {"keys_deleted", counts.deletedKeys},
                       {"applications_added", counts.addedApps},
                       {"applications_deleted", counts.deletedApps}});
        return Emit(JsonText(nlohmann::json::array({result}))) ? kDone : kFailed;
    }
    return Emit(texts::MergedInto(file, counts) + "\n") ? kDone : kFailed;
}

}  // namespace

int Load(const std::string& textPath, const std::string& file, bool force, bool merge, bool dryRun, bool json) {
    if (merge && force) {
        Say(texts::MergeAndForce());
        return kUsage;
    }
    if (merge) return Merge(textPath, file, dryRun, json);
    Profile profile;
    if (!ReadTextForm(textPath, profile, nullptr)) return kFailed;
    struct stat st {};
    const bool exists = ::lstat(file.c_str(), &st) == 0;
    if (exists && !force) {
        Say(texts::ExistsAlready(file));
        return kFailed;
    }
    OpenFile target;
    // An existing file is opened as it is: one that is not a profile is
    // refused and left alone.  The new content reaches the disk whole at the
    // close, or not at all.
    if (dryRun) {
        Profile before;
        if (exists && (!target.Open(file, platform::HostOpen::readOnly) ||
                       !ReadContent(target.Handle(), [&](const Profile& content) { before = content; })))
            return kFailed;
        return ShowChange(file, before, profile, json) ? kDone : kFailed;
    }
    if (!target.Open(file, platform::HostOpen::copyTarget)) return kFailed;
    // What it held before, told in one line once the new content is on disk.
    std::string held;
    if (exists && !ReadContent(target.Handle(), [&](const Profile& content) { held = Counts(content); }))
        return kFailed;
    const std::string now = Counts(profile);
    nlohmann::json result;
    PutName(result, "file", file);
    result.update({{"applications", profile.AppCount()}, {"keys", profile.TotalKeys()}, {"replaced", exists}});
    if (!platform::PrfReplaceContent(target.Handle(), std::move(profile))) {
        SayLayerFailure();
        return kFailed;
    }
    if (!target.Close()) return kFailed;
    if (json) return Emit(JsonText(nlohmann::json::array({result}))) ? kDone : kFailed;
    if (!exists) return kDone;
    return Emit(texts::Replaced(file, held, now) + "\n") ? kDone : kFailed;
}

}  // namespace talvero::cli
