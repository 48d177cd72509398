// talvero diff A B: what differs between two profiles.
#include "cli/internal.h"
#include "cli/names.h"
#include "textform/diff.h"

namespace talvero::cli {

int Diff(const std::string& first, const std::string& second) {
    // A is kept as a copy, which shares the bytes of the layer's, and the
    // layer's is let go: both profiles are in memory once, not twice.
    Profile a;
    {
        OpenFile file;
        if (!file.Open(first, platform::HostOpen::readOnly) ||
            !ReadContent(file.Handle(), [&](const Profile& content) { a = content; }))
            return kTrouble;
    }
    OpenFile file;
    if (!file.Open(second, platform::HostOpen::readOnly)) return kTrouble;
    // The header that names both files goes first, once there is a line to show.
    Output out;
    bool started = false;
    const auto write = [&](std::string_view piece) {
        if (!started) out.Write("--- " + ShownFile(first) + "\n+++ " + ShownFile(second) + "\n");
        started = true;
        out.Write(piece);
    };
    bool differ = false;
    if (!ReadContent(file.Handle(), [&](const Profile& b) { differ = text::Difference(a, b, write); }))
        return kTrouble;
    // 0 the same, 1 different, 2 trouble: a difference that could not be
    // written is trouble, not a result.
    if (!differ) return kDone;
    return out.Finish() ? kFailed : kTrouble;
}

}  // namespace talvero::cli
