// What the commands that change a profile share: the dry run's diff.
#include "cli/internal.h"
#include "textform/diff.h"

namespace talvero::cli {

bool ShowChange(const std::string& file, const Profile& before, const Profile& after) {
    Output out;
    bool started = false;
    text::Difference(before, after, [&](std::string_view piece) {
        if (!started) out.Write("--- " + file + "\n+++ " + file + " (changed)\n");
        started = true;
        out.Write(piece);
    });
    return out.Finish();
}

}  // namespace talvero::cli
