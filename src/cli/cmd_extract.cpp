// talvero extract GROUP [--program TITLE]... --to FILE: a group of the user
// profile copied into FILE.
#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"
#include "platform/cp850.h"

namespace talvero::cli {

int Extract(const Options& options, const std::string& group, const std::vector<std::string>& programs, bool dryRun,
            const std::string& to, bool json) {
    Session session;
    std::vector<GroupView> groups;
    if (!session.Start(options, Needs::readUser) ||
        !ReadContent(HINI_USERPROFILE, [&](const Profile& user) { groups = ReadGroups(user); }))
        return kFailed;
    std::vector<Choice> choices;
    // Everything named is found before the target is touched.
    if (!Choose(groups, {group}, programs, texts::kUserProfile, choices)) return kFailed;
    // The user or the system profile itself (by its name, a link or a hard
    // link) is no target: refused before anything is written, as backup
    // refuses its own profiles.
    const char* own = platform::PrfIsFileOf(HINI_USERPROFILE, to) ? texts::kUserProfile
                      : IsSystemProfileFile(to)                   ? texts::kSystemProfile
                                                                  : nullptr;
    if (own) {
        Say(texts::OwnFileNotTarget(ShownName(to), own));
        return kFailed;
    }
    OpenFile target;
    if (dryRun) {
        // The target is only read, and an absent one is not made.
        if (Exists(to) && !target.Open(to, platform::HostOpen::readOnly)) return kFailed;
        if (target.Handle() != 0 && RefuseForeignApplications(target.Handle(), choices, ShownName(to))) return kFailed;
        return PreviewTransfer(HINI_USERPROFILE, target.Handle(), to, choices, texts::kUserProfile);
    }
    if (!target.Open(to, platform::HostOpen::create)) return kFailed;
    if (RefuseForeignApplications(target.Handle(), choices, ShownName(to))) return kFailed;
    std::string targetName;
    if (!platform::Utf8ToCp850(to, targetName)) targetName = to;
    std::string summary;
    std::vector<std::string> notes;
    std::vector<const Choice*> copied;
    const bool ok = TransferChoices(HINI_USERPROFILE, target.Handle(), choices, targetName.c_str(), texts::kExtracted,
                                    texts::To(ShownName(to)), texts::kUserProfile, summary, notes, copied);
    if (json) summary = CopiedJson(copied, platform::PrfShownPath(HINI_USERPROFILE), to);
    // The groups written whole are told once they are on disk.
    const bool closed = target.Close();
    const bool saved = session.Finish() && closed;
    return saved && Report(summary, notes) && ok ? kDone : kFailed;
}

}  // namespace talvero::cli
