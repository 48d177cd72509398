// talvero remove GROUP [--program TITLE...] [--in FILE]: removes a group
// (its record in the group list, its programs and its own application) or
// chosen programs of it, from the user profile or FILE, so that a wrong
// reload can be taken back.  Refused where the group's records disagree.
#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"

namespace talvero::cli {

int Remove(const Options& options, const std::string& groupArg, const std::vector<std::string>& programArgs,
           const std::string& file, bool dryRun, bool json) {
    std::string group;
    std::vector<std::string> programs;
    if (!ToCp850(groupArg, texts::kTheGroup, group)) return kFailed;
    for (const std::string& p : programArgs) {
        std::string cp;
        if (!ToCp850(p, texts::kTheProgram, cp)) return kFailed;
        programs.push_back(std::move(cp));
    }
    const auto make = [&](const Profile& content, std::vector<jobs::Change>& batch, jobs::EditFailure& failure) {
        return jobs::RemoveGroupBatch(content, group, programs, batch, failure);
    };
    const auto summary = [&](const std::string& where) {
        return [&, where](const jobs::Undo& undo) {
            if (programs.empty()) return texts::RemovedGroup(ShownName(groupArg), where);
            return texts::RemovedPrograms(undo.size(), ShownName(groupArg), where);
        };
    };
    if (!file.empty()) return ApplyBatch(file, make, dryRun, false, summary(ShownName(file)), json);
    Session session;
    if (!session.Start(options, dryRun ? Needs::readUser : Needs::writeUser)) return kFailed;
    std::string said;
    const int status = ApplyBatchWithJson(HINI_USERPROFILE, texts::kUserProfile, make, dryRun, json,
                                          [&](const jobs::Undo& undo) {
                                              said = summary(texts::kUserProfile)(undo);
                                              return std::string();
                                          },
                                          said);
    if (status != kDone || !session.Finish()) return kFailed;
    return said.empty() || Emit(said + "\n") ? kDone : kFailed;
}

}  // namespace talvero::cli
