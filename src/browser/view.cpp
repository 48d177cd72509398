/*
 * Turns the bytes of a profile's values and names into lines for the screen, and typed hex digits
 * back into bytes. NaturalForm picks the form that suits a value, NextForm goes round the forms,
 * and ValueLines lays the value out in the chosen one, with HexLine building each line of the hex
 * form. No state is kept between calls.
 */
#include "browser/view.h"

#include <cstdio>

#include "textform/text_form.h"
#include "platform/cp850.h"
#include "words/screen.h"

namespace browser {

namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void AppendHex(std::string& out, unsigned char c) {
    static const char kDigits[] = "0123456789ABCDEF";
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0F];
}

}  // namespace

bool IsTextValue(std::string_view value) {
    // A text ends in a NUL and has no other: the loop leaves out the last byte, so a NUL before it
    // fails as a control character. A lone NUL is an empty text.
    if (value.empty() || value.back() != '\0') return false;
    for (std::size_t i = 0; i + 1 < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        if (IsControl(c) && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

ValueForm NaturalForm(std::string_view value) { return IsTextValue(value) ? ValueForm::text : ValueForm::hex; }

ValueForm NextForm(std::string_view value, ValueForm form) {
    switch (form) {
    case ValueForm::text: return ValueForm::hex;
    case ValueForm::hex: return ValueForm::notation;
    // Text is left out of the round for a value that is not one, which then alternates between hex
    // and notation.
    case ValueForm::notation: return IsTextValue(value) ? ValueForm::text : ValueForm::hex;
    }
    return ValueForm::hex;
}

const char* FormName(ValueForm form) {
    switch (form) {
    case ValueForm::text: return "text";
    case ValueForm::hex: return "hex";
    case ValueForm::notation: return "notation";
    }
    return "";
}

// Rounds up, so a last line that is only partly filled counts too; no bytes give no lines.
std::size_t HexLineCount(std::size_t bytes) { return (bytes + kHexBytesPerLine - 1) / kHexBytesPerLine; }

std::string HexLine(std::string_view value, std::size_t line) {
    const std::size_t start = line * kHexBytesPerLine;
    std::string out;
    out.reserve(72);
    char offset[16];
    // At least four digits: offsets past FFFF grow wider and push the rest of their line to the
    // right.
    std::snprintf(offset, sizeof offset, "%04zX  ", start);
    out += offset;
    std::string chars;
    for (std::size_t i = 0; i < kHexBytesPerLine; ++i) {
        if (i == kHexBytesPerLine / 2) out += ' ';
        if (start + i < value.size()) {
            const auto c = static_cast<unsigned char>(value[start + i]);
            AppendHex(out, c);
            out += ' ';
            chars += IsControl(c) ? '.' : static_cast<char>(c);
        } else {
            // Blanks as wide as two digits and their space keep the character column in place on a
            // short last line.
            out += "   ";
        }
    }
    out += ' ';
    out += chars;
    return out;
}

std::vector<std::string> ValueLines(std::string_view value, ValueForm form, std::size_t width) {
    std::vector<std::string> lines;
    if (value.empty()) {
        lines.emplace_back(texts::kNoBytes);
        return lines;
    }
    switch (form) {
    case ValueForm::text: {
        std::string_view text = value;
        if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
        // A line longer than the width goes on over the next lines, so that
        // a long text reads without scrolling sideways.
        std::string line;
        // The clear matters: a string that was moved from may hold anything, and the next line is
        // built in the same one.
        const auto end = [&] {
            lines.push_back(std::move(line));
            line.clear();
        };
        for (const char c : text) {
            if (c == '\n') {
                end();
            } else if (c != '\r') {
                // Breaks only when another character comes, so a text that just fills the width
                // gets no empty line after it. With width 5, "abcdefg" gives "abcde" and "fg".
                // Width 0 never breaks.
                if (width > 0 && line.size() == width) end();
                line += c == '\0' ? '.' : c;  // no line holds a NUL
            }
        }
        // Runs even when the line is empty: a text that ends in a newline shows a last empty line,
        // and a lone NUL shows one empty line.
        end();
        break;
    }
    case ValueForm::hex:
        lines.reserve(HexLineCount(value.size()));
        for (std::size_t i = 0; i < HexLineCount(value.size()); ++i) lines.push_back(HexLine(value, i));
        break;
    case ValueForm::notation: {
        // The notation is UTF-8: shown in code page 850, it is the notation
        // as the text form writes it, where every character of the code
        // page stands as itself and the rest as escapes.
        const std::string notation = talvero::text::ValueNotation(value);
        std::string shown;
        for (std::size_t i = 0; i < notation.size(); ++i) {
            const auto c = static_cast<unsigned char>(notation[i]);
            if (c < 0x80) {
                shown += static_cast<char>(c);
                continue;
            }
            // The notation writes 0x80-0xFF as the code page's characters in UTF-8.
            std::size_t j = i + 1;
            while (j < notation.size() && (static_cast<unsigned char>(notation[j]) & 0xC0) == 0x80) ++j;
            std::string piece;
            if (platform::Utf8ToCp850(std::string_view(notation).substr(i, j - i), piece)) {
                shown += piece;
            } else {
                shown += '?';
            }
            // The loop's own ++i then lands on j, the first byte after this sequence.
            i = j - 1;
        }
        // Cut after the conversion, where a character is one byte, so none is split. If nothing is
        // shown the step may be 0, but then the loop does not run.
        const std::size_t step = width == 0 ? shown.size() : width;
        for (std::size_t at = 0; at < shown.size(); at += step) lines.push_back(shown.substr(at, step));
        break;
    }
    }
    return lines;
}

std::string ShownName(std::string_view name) { return name.empty() ? std::string("\"\"") : std::string(name); }

std::string ApplicationLine(std::string_view name, std::size_t keys) {
    return ShownName(name) + "  " + std::to_string(keys);
}

std::string KeyLine(std::string_view name, std::size_t bytes) {
    return ShownName(name) + "  " + std::to_string(bytes);
}

bool ParseHexBytes(std::string_view text, std::string& bytes) {
    bytes.clear();
    // The first digit of a pair while it waits for the second; -1 when none waits.
    int high = -1;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            // Blanks may stand between bytes but not inside one: "0a ff" and "0aff" both give two
            // bytes, "0 a" fails.
            if (high >= 0) return false;
            continue;
        }
        const int d = talvero::text::HexDigit(c);
        if (d < 0) return false;
        if (high < 0) {
            high = d;
        } else {
            bytes += static_cast<char>(high << 4 | d);
            high = -1;
        }
    }
    // A digit left over, as in "0af", fails, though the bytes read before it stay in `bytes`. An
    // empty text succeeds with no bytes, so callers that need some must check.
    return high < 0;
}

std::string HexBytes(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ' ';
        AppendHex(out, static_cast<unsigned char>(bytes[i]));
    }
    return out;
}

}  // namespace browser
