// File names for the terminal and for JSON.
#include "cli/names.h"

#include <cstdint>
#include <cstdio>

#include "cli/input.h"
#include "cli/texts.h"
#include "platform/cp850.h"

namespace talvero::cli {
namespace {

constexpr char32_t kStandIn = 0xFFFD;

// A character that steers the terminal or the direction of the text around it.
bool Steers(char32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
           (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

// Calls each(cp, valid) for each character of bytes; a byte that is no part
// of a UTF-8 character comes as itself with valid false.
template <typename Each>
void ForEachCharacter(std::string_view bytes, Each each) {
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        std::size_t length = 1;
        const bool valid = platform::DecodeUtf8(bytes, i, cp, length);
        each(valid ? cp : static_cast<std::uint8_t>(bytes[i]), valid, bytes.substr(i, length));
        i += length;
    }
}

}  // namespace

std::string ShownName(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    ForEachCharacter(bytes, [&](char32_t cp, bool valid, std::string_view) {
        if (!valid || Steers(cp))
            platform::AppendUtf8(out, kStandIn);
        else if (cp < 0x20 || cp == 0x7F)
            out += platform::GlyphUtf8(static_cast<std::uint8_t>(cp));
        else
            platform::AppendUtf8(out, cp);
    });
    return out;
}

std::string ShownFile(const std::string& path) { return IsStandardInput(path) ? texts::kStandardInput : ShownName(path); }

void PutName(nlohmann::json& object, const std::string& field, std::string_view bytes) {
    std::string text, hex;
    bool utf8 = true;
    ForEachCharacter(bytes, [&](char32_t, bool valid, std::string_view piece) {
        utf8 = utf8 && valid;
        if (valid)
            text += piece;
        else
            platform::AppendUtf8(text, kStandIn);
    });
    object[field] = text;
    if (utf8) return;
    static const char kDigits[] = "0123456789abcdef";
    for (const char c : bytes) {
        hex += kDigits[static_cast<std::uint8_t>(c) >> 4];
        hex += kDigits[static_cast<std::uint8_t>(c) & 0xF];
    }
    object[field + "_hex"] = hex;
}

std::string JsonText(const nlohmann::json& value) {
    const std::string dumped = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    // The characters that steer the terminal can only stand inside a string,
    // where their escape means the same.
    std::string out;
    out.reserve(dumped.size() + 1);
    ForEachCharacter(dumped, [&](char32_t cp, bool valid, std::string_view piece) {
        if (valid && Steers(cp)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(cp));
            out += escape;
        } else {
            out += piece;
        }
    });
    return out + '\n';
}

bool JsonArray::Add(const nlohmann::json& element) {
    // The element indented by two, as an array's element is.
    std::string text = JsonText(element);
    text.pop_back();
    std::string piece = started_ ? ",\n  " : "[\n  ";
    piece.reserve(piece.size() + text.size() + text.size() / 8);
    for (const char c : text) {
        piece += c;
        if (c == '\n') piece += "  ";
    }
    started_ = true;
    return write_(piece);
}

bool JsonArray::End() { return write_(started_ ? "\n]\n" : "[]\n"); }

}  // namespace talvero::cli
