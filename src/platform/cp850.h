// Code page 850, the platform's character set, and UTF-8, the host's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What the display shows for a character: 0x01-0x1F and 0x7F as the graphic
// glyphs of the PC character set, the rest as the code page defines them.
char32_t Cp850Glyph(std::uint8_t ch);

// The capital of a letter: a-z, and the accented small letters whose capital
// the code page also holds; every other character is itself.  Names compare
// without regard to case through it (a table, as sorting and matching long
// lists of names look it up for every character).
extern const std::array<std::uint8_t, 256> kCp850Upper;
inline std::uint8_t Cp850Upper(std::uint8_t ch) { return kCp850Upper[ch]; }

// Text conversion.  Control characters stay control characters.
char32_t Cp850ToUnicode(std::uint8_t ch);
bool UnicodeToCp850(char32_t cp, std::uint8_t& ch);
std::string Cp850ToUtf8(std::string_view cp850);
// False when the text is not valid UTF-8 or holds a character that the code
// page cannot hold; out is then incomplete.
bool Utf8ToCp850(std::string_view utf8, std::string& out);
// The character that starts at utf8[i] (i < utf8.size()) and its length in
// bytes; false when the bytes there are not valid UTF-8 (a broken sequence,
// an overlong form, a surrogate), len then 1.
bool DecodeUtf8(std::string_view utf8, std::size_t i, char32_t& cp, std::size_t& len);
// For showing: the same with a ? for each character the code page cannot
// hold and for each broken sequence.
std::string Utf8ToCp850Shown(std::string_view utf8);
// The glyph of a character as UTF-8 (display use).
std::string GlyphUtf8(std::uint8_t ch);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace platform
