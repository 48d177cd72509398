// talvero get FILE APP KEY [--raw | --json]: one value, in the text form's
// notation, as its bytes, or as JSON.
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"
#include "textform/text_form.h"

namespace talvero::cli {

namespace {

// Bytes that a terminal takes as commands (an escape sequence sets its title
// or clears it): the control characters but NUL, which ends every text, tab,
// line feed and carriage return, and DEL.
bool SteersTerminal(std::string_view value) {
    return std::any_of(value.begin(), value.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return (b < 0x20 && b != 0 && b != '\t' && b != '\n' && b != '\r') || b == 0x7F;
    });
}

}  // namespace

int Get(const std::string& file, const std::string& appArg, const std::string& keyArg, bool raw, bool json) {
    std::string app, key;
    if (!ToCp850(appArg, texts::kTheApplication, app) || !ToCp850(keyArg, texts::kTheKey, key)) return kFailed;
    OpenFile source;
    if (!source.Open(file, platform::HostOpen::readOnly)) return kFailed;
    std::string value;
    int found = 0;  // 0 no application, 1 no key, 2 the value
    if (!ReadContent(source.Handle(), [&](const Profile& p) {
            const std::int64_t a = p.FindApp(app);
            if (a < 0) return;
            found = 1;
            const std::int64_t k = p.FindKey(static_cast<std::size_t>(a), key);
            if (k < 0) return;
            found = 2;
            value = p.Value(static_cast<std::size_t>(a), static_cast<std::size_t>(k));
        }))
        return kFailed;
    if (found < 2) {
        Say(found == 0 ? texts::NoApplication(ShownFile(file), ShownName(appArg))
                       : texts::NoKey(ShownName(appArg), ShownFile(file), ShownName(keyArg)));
        return kFailed;
    }
    if (raw) {
        // --raw is for a pipe or a file: a value from a profile does not steer the terminal it was typed at.
        if (isatty(STDOUT_FILENO) == 1 && SteersTerminal(value)) {
            Say(texts::RawToTerminal(ShownName(appArg), ShownName(keyArg)));
            return kFailed;
        }
        return Emit(value) ? kDone : kFailed;
    }
    if (!json) return Emit(text::ValueNotation(value) + "\n") ? kDone : kFailed;
    nlohmann::json j;
    PutName(j, "application", appArg);
    PutName(j, "key", keyArg);
    j["size"] = value.size();
    j["notation"] = text::ValueNotation(value);
    std::string hex;
    static const char digits[] = "0123456789abcdef";
    for (const char c : value) {
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 0xF];
    }
    j["hex"] = hex;
    // A text as the platform's string calls write it: its characters too.
    if (!value.empty() && value.back() == '\0' && value.find('\0') == value.size() - 1)
        j["text"] = FromCp850(std::string_view(value).substr(0, value.size() - 1));
    // In the shape of every command's JSON: an array, here of one value.
    return Emit(JsonText(nlohmann::json::array({j}))) ? kDone : kFailed;
}

}  // namespace talvero::cli
