// talvero delete FILE APP [KEY]: deletes a key, or an application with all
// its keys; --existing fails when it is not there.
#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"

namespace talvero::cli {

// Turns the names given into code page 850 and hands ApplyBatch a batch of one change, for a whole
// application or a single key, with a callback that words the result from the undo record. Both
// names are converted before ApplyBatch is called, so one that fails to convert ends the command
// with the file untouched.
int Delete(const std::string& file, const std::string& appArg, const std::vector<std::string>& keyArg,
           bool existing, bool dryRun, bool json) {
    std::string app, key;
    if (!ToCp850(appArg, texts::kTheApplication, app)) return kFailed;
    const bool whole = keyArg.empty();
    if (!whole && !ToCp850(keyArg.front(), texts::kTheKey, key)) return kFailed;
    const jobs::Require require = existing ? jobs::Require::present : jobs::Require::any;
    const auto make = [&](const Profile&, std::vector<jobs::Change>& batch, jobs::EditFailure&) {
        batch.push_back(whole ? jobs::DeleteApp(app, require) : jobs::DeleteKey(app, key, require));
        return true;
    };
    return ApplyBatch(file, make, dryRun, false, [&](const jobs::Undo& undo) {
        const std::string what = whole ? texts::TheApplication(ShownName(appArg))
                                       : texts::TheKeyOf(ShownName(keyArg.front()), ShownName(appArg));
        if (undo.empty()) return texts::NothingDeleted(ShownName(file), what);
        // The key count comes from the undo's first entry, which exists because the empty case has
        // returned above; for a single key no count is passed on.
        const std::size_t keys = whole ? undo.front().keys.size() : 0;
        return texts::Deleted(what, whole ? &keys : nullptr, ShownName(file));
    }, json);
}

}  // namespace talvero::cli
