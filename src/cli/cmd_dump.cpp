// talvero dump FILE: a profile's text form on standard output.
#include "cli/internal.h"
#include "textform/text_form.h"

namespace talvero::cli {

int Dump(const std::string& file) {
    OpenFile source;
    if (!source.Open(file, platform::HostOpen::readOnly)) return kFailed;
    // Written as it is laid out, a piece at a time: the text is never whole in memory.
    Output out;
    bool written = false;
    if (!ReadContent(source.Handle(), [&](const Profile& profile) {
            written = text::DumpTo(profile, [&](std::string_view piece) { return out.Write(piece); });
        }))
        return kFailed;
    return written && out.Finish() ? kDone : kFailed;
}

}  // namespace talvero::cli
