// talvero reload FILE [GROUP]... [--program TITLE]...: groups of FILE
// copied into the user profile.
#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"

namespace talvero::cli {

// Starts the session, reads the groups of the source, matches the names asked for against them,
// then previews the copy or makes it. The summary waits until the saves have succeeded, so it
// reports no group that was not saved.
int Reload(const Options& options, const std::string& from, const std::vector<std::string>& groupNames, bool dryRun,
           const std::vector<std::string>& programs, bool json) {
    Session session;
    if (!session.Start(options, dryRun ? Needs::readUser : Needs::writeUser)) return kFailed;
    // The source is only read: without its lock, as every file a command only reads.
    OpenFile source;
    // The choices point into this vector, and copied into choices, so neither may change before
    // CopiedJson has run.
    std::vector<GroupView> groups;
    if (!source.Open(from, platform::HostOpen::readOnly) ||
        !ReadContent(source.Handle(), [&](const Profile& profile) { groups = ReadGroups(profile); }))
        return kFailed;
    std::vector<Choice> choices;
    if (!Choose(groups, groupNames, programs, ShownFile(from), choices)) return kFailed;
    if (choices.empty()) {
        Say(texts::HoldsNoGroups(ShownFile(from)));
        return kFailed;
    }
    // Stands before the dry run, so that a preview is refused just as the copy would be.
    if (RefuseForeignApplications(HINI_USERPROFILE, choices, texts::kUserProfile)) return kFailed;
    if (dryRun) return PreviewTransfer(source.Handle(), HINI_USERPROFILE, texts::kUserProfile, choices, ShownFile(from));
    std::string summary;
    std::vector<std::string> notes;
    std::vector<const Choice*> copied;
    // A failure is held in ok, not returned at once: groups already copied are still saved and
    // reported.
    const bool ok = TransferChoices(source.Handle(), HINI_USERPROFILE, choices, texts::kUserProfile, texts::kReloaded,
                                    texts::kIntoUserProfile, ShownFile(from), summary, notes, copied);
    if (json) summary = CopiedJson(copied, from, platform::PrfShownPath(HINI_USERPROFILE));
    const bool closed = source.Close();
    // Finish comes first in the expression, so it runs even when Close failed.
    const bool saved = session.Finish() && closed;
    return saved && Report(summary, notes) && ok ? kDone : kFailed;
}

}  // namespace talvero::cli
