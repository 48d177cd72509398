// What extract and reload share: the groups and programs named, and the
// transfer's writing procedure run for each of them.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include <nlohmann/json.hpp>

#include "cli/internal.h"
#include "platform/cp850.h"
#include "cli/names.h"
#include "cli/texts.h"

namespace talvero::cli {

// Turns the groups and programs named on a command line into a list of choices, copies each choice
// from one profile to another, and tells the result as a summary with notes or as JSON. Choose
// fills the list, whose entries point into the group list it was given, so that list must outlive
// them. TransferChoices writes the choices and collects pointers to those that went whole, from
// which CopiedJson builds its list. RefuseForeignApplications checks the same choices against a
// target, and PreviewTransfer runs TransferChoices on a scratch profile to show the change.
bool Choose(const std::vector<GroupView>& groups, const std::vector<std::string>& groupNames,
            const std::vector<std::string>& programNames, const std::string& sourceName,
            std::vector<Choice>& out) {
    // Kept in the order of programNames, so that wanted[i] and programNames[i] are the same name,
    // in code page 850 for comparing with stored titles and as typed for messages.
    std::vector<std::string> wanted;
    for (const std::string& name : programNames) {
        std::string cp;
        if (!ToCp850(name, texts::kTheProgram, cp)) return false;
        wanted.push_back(cp);
    }
    std::vector<const GroupView*> picked;
    if (groupNames.empty()) {
        for (const GroupView& g : groups) picked.push_back(&g);
    }
    for (const std::string& name : groupNames) {
        std::string cp;
        if (!ToCp850(name, texts::kTheGroup, cp)) return false;
        // The first group of that title in the stored order, as dialog 100 takes it.
        const GroupView* found = nullptr;
        for (const GroupView& g : groups) {
            if (g.title == cp) {
                found = &g;
                break;
            }
        }
        if (!found) {
            Say(texts::NoGroup(sourceName, name));
            return false;
        }
        // A group named twice is copied once, as a program named twice is.
        if (std::find(picked.begin(), picked.end(), found) == picked.end()) picked.push_back(found);
    }
    // Collected over all the picked groups: a named program has to be in one of them, not in each.
    std::set<std::string> seen;
    for (const GroupView* g : picked) {
        Choice choice;
        choice.group = g;
        choice.all = wanted.empty();
        for (const auto& p : g->programs) {
            bool take = wanted.empty();
            // Every program with a wanted title is taken, so two programs of one title in a group
            // both go.
            for (const std::string& w : wanted) take = take || p.title == w;
            if (!take) continue;
            choice.programs.push_back({p.handle, p.title.c_str()});
            if (!wanted.empty()) seen.insert(p.title);  // to tell a name that none has
        }
        // Programs named without a group take the groups that hold them, not every group.
        if (groupNames.empty() && !wanted.empty() && choice.programs.empty()) continue;
        out.push_back(std::move(choice));
    }
    // Counts all picked groups, also those passed over above for holding none of the named
    // programs.
    std::size_t damaged = 0;
    for (const GroupView* g : picked) damaged += g->damaged;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (seen.count(wanted[i]) == 0) {
            // A damaged program's title cannot be read: it may be the one named.
            Say(texts::NoProgram(picked.size(), picked.size() == 1 ? Shown(picked[0]->title) : std::string(),
                                 sourceName, programNames[i], damaged));
            return false;
        }
    }
    return true;
}

// A choice that fails does not stop the later ones. The result is true only if all went whole;
// summary, notes and copied tell of the whole ones in either case.
bool TransferChoices(HINI source, HINI target, const std::vector<Choice>& choices, const char* targetName,
                     const std::string& verb, const std::string& where, const std::string& sourceName,
                     std::string& summary, std::vector<std::string>& notes, std::vector<const Choice*>& copied) {
    bool all = true;
    for (const Choice& c : choices) {
        const TransferReport report = TransferGroup(source, target, c.group->title.c_str(), c.programs.data(),
                                                    static_cast<ULONG>(c.programs.size()));
        if (!report.Whole()) {
            Say(TransferWords(report, c.group->title.c_str(), targetName));
            if (!report.saved) Said(report.saveFailure);
            all = false;
            // What was said not to be written stays so: no later save of
            // this command (another group's, the close's) writes it.
            platform::PrfDiscardChanges(target);
            continue;
        }
        copied.push_back(&c);
        // Damaged programs count as left out only where the whole group was asked for. With 5
        // readable and 3 damaged, a whole group reports 5 copied and 3 left out; with programs
        // named, it reports 0 left out.
        const bool left = c.all && c.group->damaged > 0;
        summary += texts::CopiedGroup(verb, Shown(c.group->title), c.programs.size(), where, left ? c.group->damaged : 0) +
                   "\n";
        if (left) notes.push_back(texts::NotCopied(Damaged(*c.group, sourceName)));
    }
    return all;
}

// Lists only what was copied, so a failed group is absent and no copies give an empty array.
// Titles go back from code page 850, since JSON text is UTF-8.
std::string CopiedJson(const std::vector<const Choice*>& copied, const std::string& from, const std::string& to) {
    nlohmann::json list = nlohmann::json::array();
    for (const Choice* c : copied) {
        nlohmann::json programs = nlohmann::json::array();
        for (const TransferProgram& p : c->programs) programs.push_back(FromCp850(p.title));
        nlohmann::json group = {{"group", FromCp850(c->group->title)},
                                {"programs", programs},
                                {"damaged", c->all ? c->group->damaged : 0}};
        PutName(group, "from", from);
        PutName(group, "to", to);
        list.push_back(std::move(group));
    }
    return JsonText(list);
}

// The notes follow only a summary that could be written.
bool Report(const std::string& summary, const std::vector<std::string>& notes) {
    if (!Emit(summary)) return false;
    for (const std::string& note : notes) Note(note);
    return true;
}

// True means that the caller must stop: a group's title is a foreign application in the target, or
// the target could not be read.
bool RefuseForeignApplications(HINI target, const std::vector<Choice>& choices, const std::string& targetName) {
    std::string foreign;
    if (!ReadContent(target, [&](const Profile& content) {
            for (const Choice& c : choices) {
                if (IsForeignApplication(content, c.group->title)) {
                    foreign = c.group->title;
                    // Leaves only the lambda, with the first foreign title kept for the message.
                    return;
                }
            }
        }))
        return true;
    if (foreign.empty()) return false;
    Say(texts::ForeignApplication(targetName, Shown(foreign)));
    return true;
}

// A current of 0 means there is no target yet: before stays empty, and the whole transfer shows as
// a change.
int PreviewTransfer(HINI source, HINI current, const std::string& name, const std::vector<Choice>& choices,
                    const std::string& sourceName) {
    Profile before;
    if (current != 0 && !ReadContent(current, [&](const Profile& content) { before = content; })) return kFailed;
    // The transfer's own writing procedure, into a scratch copy of the target.
    char dir[] = "/tmp/talvero-dry-run-XXXXXX";
    // mkdtemp writes the name it made over the X's, so dir has to be a writable array.
    if (::mkdtemp(dir) == nullptr) {
        Say(texts::NoScratchDirectory(std::strerror(errno)));
        return kFailed;
    }
    // Stays kFailed unless the scratch profile is filled, read back and its change shown.
    int status = kFailed;
    {
        // Scoped so that scratch is gone before its directory is removed.
        OpenFile scratch;
        // The replacement consumes its argument, and before is still needed for the comparison.
        Profile copy = before;
        if (scratch.Open(std::string(dir) + "/TARGET.INI", platform::HostOpen::create)) {
            if (!platform::PrfReplaceContent(scratch.Handle(), std::move(copy))) {
                SayLayerFailure();
            } else {
                std::string summary;
                std::vector<std::string> notes;
                std::vector<const Choice*> copied;
                std::string targetName;
                if (!platform::Utf8ToCp850(name, targetName)) targetName = name;
                // Verb and place are empty because the summary is dropped here: the output is the
                // difference between before and after.
                TransferChoices(source, scratch.Handle(), choices, targetName.c_str(), "", "", sourceName, summary,
                                notes, copied);
                Profile after;
                if (ReadContent(scratch.Handle(), [&](const Profile& content) { after = content; }))
                    status = ShowChange(name, before, after) ? kDone : kFailed;
            }
        }
    }
    // With an error code remove_all reports a failure without throwing, and a directory left
    // behind does not change the status.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return status;
}

}  // namespace talvero::cli
