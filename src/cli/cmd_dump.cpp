// talvero dump FILE [APP...]: a profile's text form on standard output,
// whole or of the applications named.
#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"
#include "textform/text_form.h"

namespace talvero::cli {

int Dump(const std::string& file, const std::vector<std::string>& appNames) {
    std::vector<std::string> wanted;
    for (const std::string& name : appNames) {
        std::string cp;
        if (!ToCp850(name, texts::kTheApplication, cp)) return kFailed;
        wanted.push_back(std::move(cp));
    }
    OpenFile source;
    if (!source.Open(file, platform::HostOpen::readOnly)) return kFailed;
    // Written as it is laid out, a piece at a time: the text is never whole in memory.
    Output out;
    bool written = false;
    std::size_t missing = wanted.size();
    if (!ReadContent(source.Handle(), [&](const Profile& profile) {
            // The applications named, each once, in the order named; none
            // is written unless all are there.
            std::vector<std::size_t> chosen;
            for (std::size_t i = 0; i < wanted.size(); ++i) {
                const std::int64_t a = profile.FindApp(wanted[i]);
                if (a < 0) {
                    missing = i;
                    return;
                }
                if (std::find(chosen.begin(), chosen.end(), static_cast<std::size_t>(a)) == chosen.end())
                    chosen.push_back(static_cast<std::size_t>(a));
            }
            written = text::DumpTo(profile, [&](std::string_view piece) { return out.Write(piece); },
                                   wanted.empty() ? nullptr : &chosen);
        }))
        return kFailed;
    if (missing < wanted.size()) {
        Say(texts::NoApplication(ShownFile(file), appNames[missing]));
        return kFailed;
    }
    return written && out.Finish() ? kDone : kFailed;
}

}  // namespace talvero::cli
