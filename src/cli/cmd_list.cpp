// talvero list FILE [APP] [--json]: the applications of a profile with
// their key counts, or the keys of one with each value's size and notation.
#include <nlohmann/json.hpp>

#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"
#include "textform/text_form.h"

namespace talvero::cli {
namespace {

// A value's notation as a listing shows it: cut to about 60 characters.
std::string Brief(std::string_view value) {
    // No more than 64 bytes are put into notation, however large the value. The test below looks
    // at both sizes, so a value of 65 bytes gets the dots even if its notation is short.
    std::string notation = text::ValueNotation(value.substr(0, 64));
    if (value.size() > 64 || notation.size() > 60) {
        // 57 bytes and three dots make 60. A notation of 80 bytes is cut to 57, while one of 30
        // stays at 30: without the min, resize would pad it with NUL bytes.
        notation.resize(std::min<std::size_t>(notation.size(), 57));
        while (!notation.empty() && (static_cast<unsigned char>(notation.back()) & 0xC0) == 0x80) notation.pop_back();
        // The loop has removed the trailing continuation bytes, and their lead byte goes here, so
        // no broken UTF-8 character is left. A complete one at the end goes too: C3 A9 loses both
        // bytes.
        if (!notation.empty() && static_cast<unsigned char>(notation.back()) >= 0xC0) notation.pop_back();
        notation += "...";
    }
    return notation;
}

}  // namespace

// Fills out or list inside the read and emits once after it, so a failed read or an unknown
// application leaves no partial listing.
int List(const std::string& file, const std::vector<std::string>& appArg, bool json) {
    std::string app;
    if (!appArg.empty() && !ToCp850(appArg.front(), texts::kTheApplication, app)) return kFailed;
    OpenFile source;
    if (!source.Open(file, platform::HostOpen::readOnly)) return kFailed;
    std::string out;
    bool found = true;
    nlohmann::json list = nlohmann::json::array();
    if (!ReadContent(source.Handle(), [&](const Profile& p) {
            if (appArg.empty()) {
                for (std::size_t a = 0; a < p.AppCount(); ++a) {
                    if (json) {
                        nlohmann::json entry;
                        PutName(entry, "application", FromCp850(p.AppName(a)));
                        entry["keys"] = p.KeyCount(a);
                        list.push_back(std::move(entry));
                    } else {
                        out += Quoted(p.AppName(a)) + "  " + Count(p.KeyCount(a), "key", "keys") + "\n";
                    }
                }
                return;
            }
            const std::int64_t a = p.FindApp(app);
            // The sign has to be tested before the cast below, which would turn a negative result
            // into a huge index.
            if (a < 0) {
                found = false;
                return;
            }
            const auto at = static_cast<std::size_t>(a);
            for (std::size_t k = 0; k < p.KeyCount(at); ++k) {
                const std::string_view value = p.Value(at, k);
                if (json) {
                    nlohmann::json entry;
                    PutName(entry, "key", FromCp850(p.KeyName(at, k)));
                    entry["size"] = value.size();
                    // JSON carries the notation uncut, where the text listing shortens it with
                    // Brief; the size beside it counts the value's bytes, not those of the
                    // notation.
                    entry["notation"] = text::ValueNotation(value);
                    list.push_back(std::move(entry));
                } else {
                    out += Quoted(p.KeyName(at, k)) + "  " + Count(value.size(), "byte", "bytes") + "  " + Brief(value) +
                           "\n";
                }
            }
        }))
        return kFailed;
    if (!found) {
        Say(texts::NoApplication(ShownFile(file), ShownName(appArg.front())));
        return kFailed;
    }
    return Emit(json ? JsonText(list) : out) ? kDone : kFailed;
}

}  // namespace talvero::cli
