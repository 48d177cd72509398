// talvero verify DIR [--diff] [--json]: whether DIR/OS2SV.INI and
// DIR/OS2SYSSV.INI are exact copies of the user and the system profile.
#include <nlohmann/json.hpp>

#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"
#include "jobs/backup.h"
#include "jobs/verify.h"
#include "textform/diff.h"

namespace talvero::cli {
namespace {

constexpr const char* kWhich[2] = {"user", "system"};

}  // namespace

int Verify(const Options& options, const std::string& dir, bool lines, bool json) {
    if (dir.empty()) {
        Say(texts::kNoDirectory);
        return kTrouble;
    }
    Session session;
    if (!session.Start(options, Needs::readBoth)) return kTrouble;
    bool trouble = false, differ = false;
    nlohmann::json list = nlohmann::json::array();
    Output out;
    for (int i = 0; i < 2; ++i) {
        const std::string file = dir + (dir.back() == '/' ? "" : "/") + kBackupFileNames[i];
        const HINI profile = i == 0 ? HINI_USERPROFILE : HINI_SYSTEMPROFILE;
        ProfileDifference d;
        // A backup whose bytes are those of the profile's file, as read and
        // checked, is equal, and a profile, without being read as one.
        const bool copy = platform::PrfFileIsCopyOf(profile, file);
        // Else the profile is held as a copy, which shares the layer's
        // bytes, and the backup read where the layer holds it (a reader must
        // not call the layer): each is in memory once.
        Profile mine;
        if (!copy) platform::PrfReadContent(profile, [&](const Profile& content) { mine = content; });
        const HINI backup = copy ? 0 : platform::PrfOpenHostProfile(file, platform::HostOpen::readOnly);
        const bool read = copy || (backup != 0 && platform::PrfReadContent(backup, [&](const Profile& theirs) {
                                       d = CompareProfiles(mine, theirs);
                                   }) != FALSE);
        if (!read) {
            // The layer's message names the file: "F does not exist", "F is not a profile: why".
            const platform::Failure failure = platform::PrfLastFailure();
            const std::string message = Words(failure);
            if (backup != 0) PrfCloseProfile(backup);
            trouble = true;
            if (json) {
                nlohmann::json result = {{"profile", kWhich[i]}, {"valid", false}, {"message", message}};
                PutName(result, "file", file);
                list.push_back(result);
            } else {
                SayFailure(failure);
            }
            continue;
        }
        differ = differ || !d.Equal();
        const std::string shown = ShownName(file);
        if (json) {
            nlohmann::json result = {{"profile", kWhich[i]}, {"valid", true},       {"equal", d.Equal()},
                                     {"applications", d.applications}, {"keys", d.keys}, {"order", d.order}};
            PutName(result, "file", file);
            list.push_back(result);
        } else if (d.Equal()) {
            out.Write(texts::EqualTo(shown, i) + "\n");
        } else if (d.applications == 0) {
            out.Write(texts::InAnotherOrder(shown, i) + "\n");
        } else {
            out.Write(texts::DifferFrom(shown, d.applications, d.keys, i) + "\n");
        }
        if (lines && !json && !d.Equal()) {
            // The diff's own lines: the profile as A, the backup as B.
            const std::string header = "--- " + texts::TheProfile(i) + "\n+++ " + shown + "\n";
            out.Write(header);
            platform::PrfReadContent(backup, [&](const Profile& theirs) {
                text::Difference(mine, theirs, [&](std::string_view piece) { out.Write(piece); });
            });
        }
        if (backup != 0) PrfCloseProfile(backup);
    }
    if (json) out.Write(JsonText(list));
    if (!out.Finish()) return kTrouble;
    if (trouble) return kTrouble;
    return differ ? kFailed : kDone;
}

}  // namespace talvero::cli
