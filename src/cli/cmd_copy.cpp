// talvero copy SOURCE TARGET [APP [KEY...]]: applications (all of them, or
// the one named) or keys of one from one profile into another, as one save;
// an application the target holds is merged key by key, or with --replace
// replaced whole.
#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"

namespace talvero::cli {

int Copy(const std::string& sourcePath, const std::string& targetPath, const std::vector<std::string>& names,
         bool replace, bool dryRun, bool json) {
    std::vector<std::string> apps, keys;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string cp;
        if (!ToCp850(names[i], i == 0 ? texts::kTheApplication : texts::kTheKey, cp)) return kFailed;
        (i == 0 ? apps : keys).push_back(std::move(cp));
    }
    OpenFile source;
    if (!source.Open(sourcePath, platform::HostOpen::readOnly)) return kFailed;
    // A target that is the source by another name (a link, a hard link) is refused.
    if (Exists(targetPath) && platform::PrfIsFileOf(source.Handle(), targetPath)) {
        jobs::EditFailure same;
        same.kind = jobs::EditFault::sameFile;
        SayEdit(same, targetPath);
        return kFailed;
    }
    std::vector<jobs::Change> batch;
    jobs::EditFailure failure;
    std::size_t copiedApps = 0, copiedKeys = 0;
    const jobs::CopyMode mode = replace ? jobs::CopyMode::replace : jobs::CopyMode::merge;
    bool chosen = false;
    if (!ReadContent(source.Handle(), [&](const Profile& content) {
            chosen = jobs::CopyBatch(content, apps, keys, mode, batch, failure);
            if (!chosen) return;
            if (!keys.empty()) {
                copiedApps = 1;
                copiedKeys = batch.size();
                return;
            }
            for (std::size_t a = 0; a < content.AppCount(); ++a) {
                if (apps.empty() || content.AppName(a) == apps.front()) {
                    ++copiedApps;
                    copiedKeys += content.KeyCount(a);
                }
            }
        }))
        return kFailed;
    if (!chosen) {
        SayEdit(failure, sourcePath);
        return kFailed;
    }
    source.Close();
    const auto make = [&](const Profile&, std::vector<jobs::Change>& out, jobs::EditFailure&) {
        out = batch;
        return true;
    };
    return ApplyBatch(targetPath, make, dryRun, true, [&](const jobs::Undo& undo) {
        return texts::Copied(copiedApps, copiedKeys, ShownFile(sourcePath), ShownName(targetPath), !keys.empty(),
                             replace, undo.empty());
    }, json);
}

}  // namespace talvero::cli
