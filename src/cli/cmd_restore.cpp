// talvero restore DIR | --undo: the user and system profiles made exact
// copies of DIR/OS2SV.INI and DIR/OS2SYSSV.INI (a backup), or of the files
// the last restore kept them in, by the restore's own job.
#include "cli/internal.h"
#include "cli/names.h"
#include "jobs/backup.h"
#include "jobs/restore.h"

namespace talvero::cli {
namespace {

constexpr const char* kWhich[2] = {"user", "system"};

// A directory and a file name in it, as the user named the directory.
std::string InDirectory(const std::string& dir, const char* name) {
    return dir + (dir.empty() || dir.back() == '/' ? "" : "/") + name;
}

// What a restore that stopped did and did not do, for the end of its message.
std::string WhatStands(const RestoreReport& report, int stopped) {
    std::string text = "; the " + std::string(kWhich[stopped]) + " profile is as it was";
    if (stopped == 1 && report.restored[0]) text += " (the user profile was restored)";
    else if (stopped == 0) text += ", and so is the system profile";
    return text;
}

void SayFailure(const RestoreReport& report, bool undo) {
    const RestoreFailure& f = report.failure;
    const std::string words = Words(f.failure);
    switch (f.kind) {
    case RestoreTrouble::none:
        return;
    case RestoreTrouble::missing:
        Say(undo ? "there is no earlier " + std::string(kWhich[f.profile]) + " profile kept at " + f.file +
                       ": no restore to undo; nothing was written"
                 : f.file + " does not exist; a restore needs both OS2SV.INI and OS2SYSSV.INI. Nothing was written");
        return;
    case RestoreTrouble::notProfile:
        Say(words + "; nothing was written");
        return;
    case RestoreTrouble::isProfile:
        Say(f.file + " is the " + kWhich[f.profile] +
            " profile itself; a restore cannot come from the profiles it replaces. Nothing was written");
        return;
    case RestoreTrouble::keep:
        Say("could not keep the " + std::string(kWhich[f.profile]) + " profile as " + f.file + " (" +
            ReasonWords(f.failure) + "), so it was not restored" + WhatStands(report, f.profile));
        return;
    case RestoreTrouble::write:
        Say(words + WhatStands(report, f.profile) +
            (report.keptBack ? "; " + report.kept[f.profile] + " holds its earlier contents again" : ""));
        return;
    }
}

}  // namespace

int Restore(const Options& options, const std::string& dir, bool undo) {
    if (!undo && dir.empty()) {
        Say("No directory was named");
        return kFailed;
    }
    Session session;
    if (!session.Start(options, Needs::writeBoth)) return kFailed;
    std::string sources[2];
    for (int i = 0; i < 2; ++i) {
        sources[i] = undo ? KeptProfilePath(platform::PrfHostPath(i == 0 ? HINI_USERPROFILE : HINI_SYSTEMPROFILE))
                          : InDirectory(dir, kBackupFileNames[i]);
    }
    const RestoreReport report = RestoreProfiles(sources);
    SayFailure(report, undo);
    std::string summary;
    for (int i = 0; i < 2; ++i) {
        if (!report.restored[i]) continue;
        summary += summary.empty() ? "restored " : " and ";
        summary += "the " + std::string(kWhich[i]) + " profile (" + std::to_string(report.applications[i]) +
                   " applications, " + std::to_string(report.keys[i]) + " keys) from " + ShownName(sources[i]);
    }
    if (!summary.empty()) {
        summary += "; what it replaced is kept as ";
        summary += report.restored[1] ? ShownName(report.kept[0]) + " and " + ShownName(report.kept[1])
                                      : ShownName(report.kept[0]);
        summary += " ('talvero restore --undo' puts it back)\n";
    }
    const bool said = Emit(summary);
    const bool finished = session.Finish();
    return finished && said && report.failure.kind == RestoreTrouble::none ? kDone : kFailed;
}

}  // namespace talvero::cli
