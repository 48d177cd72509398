// The commands' output: standard output a piece at a time, reasons and notes
// on standard error, names and texts of the profiles in the terminal's UTF-8.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/internal.h"
#include "cli/names.h"
#include "cli/texts.h"
#include "platform/cp850.h"
#include "textform/text_form.h"

namespace talvero::cli {

// What reaches standard error goes through ShownName: a file name in a
// message, which may be any bytes, never steers the terminal.
void Say(const std::string& utf8) { std::cerr << "talvero: " << ShownName(utf8) << '\n'; }

void Note(const std::string& utf8) { std::cerr << "talvero: " << ShownName(utf8) << '\n'; }

std::string FromCp850(std::string_view text) { return platform::Cp850ToUtf8(text); }

std::string Shown(std::string_view cp850) {
    std::string out;
    for (const char c : cp850) {
        const auto b = static_cast<std::uint8_t>(c);
        if (b < 0x20 || b == 0x7F)
            out += platform::GlyphUtf8(b);
        else
            platform::AppendUtf8(out, platform::Cp850ToUnicode(b));
    }
    return out;
}

bool Output::Write(std::string_view text) {
    if (failed_) return false;
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() || Failed();
}

bool Output::Finish() { return !failed_ && (std::fflush(stdout) == 0 || Failed()); }

bool Output::Failed() {
    Say(texts::CannotWriteOutput(std::strerror(errno)));
    failed_ = true;
    return false;
}

bool Emit(std::string_view text) {
    Output out;
    return out.Write(text) && out.Finish();
}

bool ToCp850(const std::string& utf8, const char* what, std::string& cp) {
    if (platform::Utf8ToCp850(utf8, cp)) return true;
    Say(texts::NotInCodePage(what, utf8));
    return false;
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return text::Thousands(n) + " " + (n == 1 ? one : many);
}

std::string Counts(const Profile& p) {
    return Count(p.AppCount(), "application", "applications") + ", " + Count(p.TotalKeys(), "key", "keys");
}

}  // namespace talvero::cli
