/*
 * Converts characters and strings between code page 850 and UTF-8, with the Unicode code point as
 * the step between. One 256-entry glyph table serves both directions: it is indexed by byte on the
 * way out and searched on the way back. The strict converter stops at the first character it
 * cannot carry, while the one for showing puts a ? and goes on; both advance by the length
 * DecodeUtf8 reports.
 */
#include "platform/cp850.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

constexpr std::array<char32_t, 256> kGlyphs = {
#include "platform/cp850_table.inc"
};

}  // namespace

char32_t Cp850Glyph(std::uint8_t ch) { return kGlyphs[ch]; }

char32_t Cp850ToUnicode(std::uint8_t ch) { return ch < 0x80 ? ch : kGlyphs[ch]; }

namespace {

// a-z, and the Latin-1 small letters (0xE0-0xFE but 0xF7) whose capital, 0x20
// below, the code page holds.
constexpr std::array<std::uint8_t, 256> MakeUpper() {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        t[i] = static_cast<std::uint8_t>(i);
        const char32_t cp = i < 0x80 ? static_cast<char32_t>(i) : kGlyphs[i];
        if (cp >= U'a' && cp <= U'z') {
            t[i] = static_cast<std::uint8_t>(cp - 0x20);
        } else if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) {
            // The capital's code point is searched back into a byte: ä is 0x84, U+00E4; less 0x20
            // that is U+00C4, found at 0x8E. When nothing matches, the letter keeps the identity
            // entry set above.
            for (int j = 0x80; j < 256; ++j) {
                if (kGlyphs[j] == cp - 0x20) {
                    t[i] = static_cast<std::uint8_t>(j);
                    break;
                }
            }
        }
    }
    return t;
}

}  // namespace

// Built at compile time, so names can be compared even while other files' static objects are being
// constructed.
constinit const std::array<std::uint8_t, 256> kCp850Upper = MakeUpper();

bool UnicodeToCp850(char32_t cp, std::uint8_t& ch) {
    if (cp < 0x80) {
        ch = static_cast<std::uint8_t>(cp);
        return true;
    }
    // Starting at 0x80 keeps the display glyphs of control bytes from turning back into control
    // characters. On failure ch is left unset.
    for (int i = 0x80; i < 256; ++i) {
        if (kGlyphs[i] == cp) {
            ch = static_cast<std::uint8_t>(i);
            return true;
        }
    }
    return false;
}

// The caller vouches for cp: surrogates and values above 0x10FFFF are not checked here. U+00E9
// becomes C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string Cp850ToUtf8(std::string_view cp850) {
    std::string out;
    out.reserve(cp850.size());
    for (char c : cp850) AppendUtf8(out, Cp850ToUnicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::string GlyphUtf8(std::uint8_t ch) {
    std::string out;
    AppendUtf8(out, ch == 0 ? U' ' : Cp850Glyph(ch));
    return out;
}

bool DecodeUtf8(std::string_view utf8, std::size_t i, char32_t& cp, std::size_t& len) {
    const auto b = static_cast<std::uint8_t>(utf8[i]);
    // Set before any check can fail, so a caller that skips a bad byte still moves forward.
    len = 1;
    std::size_t need;
    if (b < 0x80) {
        cp = b;
        return true;
    } else if ((b & 0xE0) == 0xC0) {
        cp = b & 0x1F;
        need = 2;
    } else if ((b & 0xF0) == 0xE0) {
        cp = b & 0x0F;
        need = 3;
    } else if ((b & 0xF8) == 0xF0) {
        cp = b & 0x07;
        need = 4;
    } else {
        return false;
    }
    // Must come before the loop, which reads up to need - 1 bytes past the lead.
    if (i + need > utf8.size()) return false;
    for (std::size_t k = 1; k < need; ++k) {
        auto c = static_cast<std::uint8_t>(utf8[i + k]);
        if ((c & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms and surrogates are not valid UTF-8.
    if ((need == 2 && cp < 0x80) || (need == 3 && cp < 0x800) || (need == 4 && cp < 0x10000) ||
        (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return false;
    len = need;
    return true;
}

bool Utf8ToCp850(std::string_view utf8, std::string& out) {
    // Clearing comes first, so utf8 must not be a view of out.
    out.clear();
    for (std::size_t i = 0, len; i < utf8.size(); i += len) {
        char32_t cp;
        std::uint8_t ch;
        if (!DecodeUtf8(utf8, i, cp, len) || !UnicodeToCp850(cp, ch)) return false;
        out += static_cast<char>(ch);
    }
    return true;
}

std::string Utf8ToCp850Shown(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0, len; i < utf8.size(); i += len) {
        char32_t cp;
        std::uint8_t ch;
        const bool valid = DecodeUtf8(utf8, i, cp, len);
        // Testing valid first keeps an undecoded cp from being looked up.
        out += valid && UnicodeToCp850(cp, ch) ? static_cast<char>(ch) : '?';
        if (!valid) {
            // The bytes its lead promises are one ? when they are all there;
            // else the lead alone is.
            const auto lead = static_cast<std::uint8_t>(utf8[i]);
            len = std::min<std::size_t>(lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4, utf8.size() - i);
            for (std::size_t k = 1; k < len; ++k) {
                // Setting len to 1 also ends this loop. E2 28 A1 gives "?(?": the 28 breaks the
                // sequence, is read again as "(", and A1 then stands alone.
                if ((static_cast<std::uint8_t>(utf8[i + k]) & 0xC0) != 0x80) len = 1;
            }
        }
    }
    return out;
}

}  // namespace platform
