// talvero delete FILE APP [KEY]: deletes a key, or an application with all
// its keys; --existing fails when it is not there.
#include "cli/internal.h"
#include "cli/names.h"

namespace talvero::cli {

int Delete(const std::string& file, const std::string& appArg, const std::vector<std::string>& keyArg,
           bool existing, bool dryRun) {
    std::string app, key;
    if (!ToCp850(appArg, "The application", app)) return kFailed;
    const bool whole = keyArg.empty();
    if (!whole && !ToCp850(keyArg.front(), "The key", key)) return kFailed;
    const jobs::Require require = existing ? jobs::Require::present : jobs::Require::any;
    const auto make = [&](const Profile&, std::vector<jobs::Change>& batch, jobs::EditFailure&) {
        batch.push_back(whole ? jobs::DeleteApp(app, require) : jobs::DeleteKey(app, key, require));
        return true;
    };
    return ApplyBatch(file, make, dryRun, false, [&](const jobs::Undo& undo) {
        const std::string what = whole ? "the application \"" + ShownName(appArg) + "\""
                                       : "the key \"" + ShownName(keyArg.front()) + "\" of \"" + ShownName(appArg) + "\"";
        if (undo.empty()) return "nothing deleted: " + ShownName(file) + " has no " + what.substr(4);
        const std::string keys = whole ? " (" + Count(undo.front().keys.size(), "key", "keys") + ")" : "";
        return "deleted " + what + keys + " from " + ShownName(file);
    });
}

}  // namespace talvero::cli
