// talvero check FILE... [--json]: whether each file is a valid profile.
#include <nlohmann/json.hpp>

#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"

namespace talvero::cli {

int Check(const std::vector<std::string>& files, bool json) {
    bool all = true;
    nlohmann::json list = nlohmann::json::array();
    std::string out;
    for (const std::string& file : files) {
        // Each file is opened, counted where the layer holds it and closed
        // before the next: one profile at a time is in memory.
        OpenFile opened;
        if (!opened.Try(file, platform::HostOpen::readOnly) && !opened.Reached()) {
            all = false;  // standard input could not be read, which is said
            continue;
        }
        const HINI hini = opened.Handle();
        std::size_t apps = 0, keys = 0;
        std::string counts;
        const bool valid = hini != 0 && platform::PrfReadContent(hini, [&](const Profile& profile) {
            apps = profile.AppCount();
            keys = profile.TotalKeys();
            counts = Counts(profile);
        });
        const platform::Failure failure = valid ? platform::Failure{} : opened.LastFailure();
        opened.Close();
        if (valid) {
            out += texts::ValidProfile(ShownFile(file), counts) + "\n";
            nlohmann::json result;
            PutName(result, "file", file);
            result.update({{"valid", true}, {"applications", apps}, {"keys", keys}});
            list.push_back(std::move(result));
            continue;
        }
        all = false;
        const std::string message = Words(failure);
        out += ShownName(message) + "\n";
        nlohmann::json result;
        PutName(result, "file", file);
        result.update({{"valid", false}, {"reason", ShownName(ReasonWords(failure))}, {"message", ShownName(message)}});
        list.push_back(std::move(result));
    }
    if (!Emit(json ? JsonText(list) : out)) return kFailed;
    return all ? kDone : kFailed;
}

}  // namespace talvero::cli
