// talvero groups [FILE] [--json]: the groups of a profile and their programs.
#include <nlohmann/json.hpp>

#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"

namespace talvero::cli {

// Lists the program groups of FILE, or of the user profile when no file is named. Groups collects
// the views with ReadGroups and lays them out with GroupsText inside one ReadContent callback,
// because ProgramJson still looks up each program's definition in the profile. The listing is
// emitted after the read, and the notes on damaged programs follow it. Extract uses ReadGroups
// too, so a change to the views reaches both commands.
std::vector<GroupView> ReadGroups(const Profile& profile) {
    std::vector<GroupView> groups;
    for (const auto& g : platform::profile::Groups(profile)) {
        GroupView view;
        view.handle = g.handle;
        // A title over kMaxGroupTitle is cut here, so whatever works from the views sees the cut
        // title; a shorter one passes whole.
        view.title = g.title.substr(0, platform::profile::kMaxGroupTitle);
        // Fills the program list and the damaged count together; a count above zero is what makes
        // Groups add a note after the listing.
        platform::profile::Programs(profile, g.handle, view.programs, &view.damaged);
        groups.push_back(std::move(view));
    }
    return groups;
}

std::string Damaged(const GroupView& g, const std::string& sourceName) {
    return texts::DamagedPrograms(g.damaged, Shown(g.title), sourceName);
}

namespace {

nlohmann::json ProgramJson(const Profile& profile, const platform::profile::ProgramEntry& entry) {
    nlohmann::json j = {{"title", FromCp850(entry.title)}, {"handle", entry.handle}};
    const std::string_view block = platform::profile::Definition(profile, entry.handle);
    platform::profile::ProgramInfo info;
    // When the details cannot be read, the entry keeps just its title and handle, so the other
    // fields may be absent from the JSON.
    if (platform::profile::ReadProgramDetails(block.data(), block.size(), &info) != 0) {
        j["type"] = info.type;
        j["executable"] = FromCp850(info.executable);
        j["parameters"] = FromCp850(info.parameters);
        j["directory"] = FromCp850(info.startupDir);
        j["environment"] = FromCp850(info.environment);
    }
    return j;
}

std::string GroupsText(const std::vector<GroupView>& groups, const Profile& profile, bool json) {
    std::string out;
    if (json) {
        nlohmann::json list = nlohmann::json::array();
        for (const GroupView& g : groups) {
            nlohmann::json programs = nlohmann::json::array();
            for (const auto& p : g.programs) programs.push_back(ProgramJson(profile, p));
            list.push_back({{"title", FromCp850(g.title)},
                            {"handle", g.handle},
                            {"programs", programs},
                            {"damaged", g.damaged}});
        }
        out = JsonText(list);
    } else {
        for (const GroupView& g : groups) {
            out += Shown(g.title) + "\n";
            for (const auto& p : g.programs) out += "  " + Shown(p.title) + "\n";
        }
    }
    return out;
}

}  // namespace

int Groups(const Options& options, const std::string& file, bool json) {
    Session session;
    OpenFile source;
    // Just one of the two is opened: the session for the user profile, or source for FILE. The
    // handle below is chosen by the same test, and the two must stay in step.
    if (file.empty() ? !session.Start(options, Needs::readUser) : !source.Open(file, platform::HostOpen::readOnly))
        return kFailed;
    std::string out;
    std::vector<GroupView> groups;
    if (!ReadContent(file.empty() ? HINI_USERPROFILE : source.Handle(), [&](const Profile& profile) {
            groups = ReadGroups(profile);
            out = GroupsText(groups, profile, json);
        }))
        return kFailed;
    source.Close();
    if (!Emit(out)) return kFailed;
    // What the listing leaves out is told after it, a line for each group;
    // the listing itself worked.
    if (groups.empty()) Note(texts::HoldsNoProgramGroups(file.empty() ? std::string(texts::kUserProfile) : ShownFile(file)));
    for (const GroupView& g : groups) {
        if (g.damaged > 0) Note(texts::NotListed(Damaged(g, file.empty() ? texts::kUserProfile : ShownFile(file))));
    }
    // This also runs when FILE was read and the session was never started, so Finish has to
    // succeed in that state for the command to return kDone.
    return session.Finish() ? kDone : kFailed;
}

}  // namespace talvero::cli
