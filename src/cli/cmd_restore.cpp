// talvero restore DIR | --undo: the user and system profiles made exact
// copies of DIR/OS2SV.INI and DIR/OS2SYSSV.INI (a backup), or of the files
// the last restore kept them in, by the restore's own job.
#include <nlohmann/json.hpp>

#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"
#include "jobs/backup.h"
#include "jobs/restore.h"

namespace talvero::cli {
namespace {

// A directory and a file name in it, as the user named the directory.
std::string InDirectory(const std::string& dir, const char* name) {
    return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
}

void SayFailure(const RestoreReport& report, bool undo) {
    const RestoreFailure& f = report.failure;
    const std::string words = Words(f.failure);
    switch (f.kind) {
    case RestoreTrouble::none:
        return;
    case RestoreTrouble::missing:
        Say(undo ? texts::NothingToUndo(f.profile, f.file) : texts::NoBackupFile(f.file));
        return;
    case RestoreTrouble::notProfile:
        Say(texts::NothingWritten(words));
        return;
    case RestoreTrouble::isProfile:
        Say(texts::RestoreFromItself(f.file, f.profile));
        return;
    case RestoreTrouble::oneFile:
        Say(texts::ProfilesAreOneFile(f.file));
        return;
    case RestoreTrouble::keptIsProfile:
        Say(texts::KeptIsTheOtherProfile(f.profile, f.file));
        return;
    case RestoreTrouble::keep:
        Say(texts::CouldNotKeep(f.profile, f.file, ReasonWords(f.failure)) +
            texts::WhatStands(f.profile, report.restored[0]));
        return;
    case RestoreTrouble::write:
        Say(words + texts::WhatStands(f.profile, report.restored[0]) +
            (report.keptBack ? texts::HoldsEarlierAgain(report.kept[f.profile]) : ""));
        return;
    case RestoreTrouble::notFlushed:  // the profile was restored; the restore stopped there
        Say(words + (f.profile == 0 ? texts::WhatStands(1, true) : ""));
        return;
    }
}

// restore --dry-run: what each profile would become, as diff shows a
// change, and where it would be kept; the profiles are only read.
// With json, one array of the changes of both, each naming its profile.
int ShowRestore(const std::string (&sources)[2], bool undo, bool json) {
    Profile after[2];
    const RestoreReport report = PreviewRestore(sources, after);
    if (report.failure.kind != RestoreTrouble::none) {
        SayFailure(report, undo);
        return kFailed;
    }
    const HINI profiles[2] = {HINI_USERPROFILE, HINI_SYSTEMPROFILE};
    std::string kept;
    nlohmann::json changes = nlohmann::json::array();
    for (int i = 0; i < 2; ++i) {
        Profile before;
        if (!ReadContent(profiles[i], [&](const Profile& content) { before = content; })) return kFailed;
        if (json) {
            for (nlohmann::json change : nlohmann::json::parse(DifferenceJson(before, after[i]))) {
                change["profile"] = i == 0 ? "user" : "system";
                changes.push_back(std::move(change));
            }
            continue;
        }
        if (!ShowChange(texts::TheProfile(i), before, after[i])) return kFailed;
        kept += texts::WouldKeep(i, ShownName(report.kept[i]));
    }
    return Emit(json ? JsonText(changes) : kept) ? kDone : kFailed;
}

}  // namespace

int Restore(const Options& options, const std::string& dir, bool undo, bool dryRun, bool json) {
    if (!undo && dir.empty()) {
        Say(texts::kNoDirectory);
        return kFailed;
    }
    Session session;
    if (!session.Start(options, dryRun ? Needs::readBoth : Needs::replaceBoth)) return kFailed;
    std::string sources[2];
    for (int i = 0; i < 2; ++i) {
        sources[i] = undo ? KeptProfilePath(platform::PrfHostPath(i == 0 ? HINI_USERPROFILE : HINI_SYSTEMPROFILE))
                          : InDirectory(dir, kBackupFileNames[i]);
    }
    if (dryRun) {
        const int status = ShowRestore(sources, undo, json);
        return session.Finish() && status == kDone ? kDone : kFailed;
    }
    const RestoreReport report = RestoreProfiles(sources);
    SayFailure(report, undo);
    std::string summary;
    for (int i = 0; i < 2; ++i) {
        if (!report.restored[i]) continue;
        summary += texts::RestoredProfile(!summary.empty(), i, report.applications[i], report.keys[i],
                                          ShownName(sources[i]));
    }
    if (!summary.empty()) {
        summary += texts::KeptAs(report.restored[1] ? ShownName(report.kept[0]) + " and " + ShownName(report.kept[1])
                                                    : ShownName(report.kept[0])) +
                   "\n";
    }
    if (json) {
        // An object for each profile restored.
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < 2; ++i) {
            if (!report.restored[i]) continue;
            nlohmann::json restored = {{"profile", i == 0 ? "user" : "system"}};
            PutName(restored, "from", sources[i]);
            PutName(restored, "to", platform::PrfHostPath(i == 0 ? HINI_USERPROFILE : HINI_SYSTEMPROFILE));
            PutName(restored, "kept", report.kept[i]);
            restored.update({{"applications", report.applications[i]}, {"keys", report.keys[i]}});
            list.push_back(std::move(restored));
        }
        summary = JsonText(list);
    }
    const bool said = Emit(summary);
    const bool finished = session.Finish();
    return finished && said && report.failure.kind == RestoreTrouble::none ? kDone : kFailed;
}

}  // namespace talvero::cli
