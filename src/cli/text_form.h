// The text form of a profile: every application and key of a profile as lines
// of UTF-8 text, exact to the byte, for reading, editing, keeping in version
// control and comparing with ordinary tools (docs/text-form.md).
//
//   talvero profile text 1
//   application "PM_Colors"
//     "Background" = "255 255 255"
//   application "PM_Group:3"
//     "4" = b"PDEF<\0\0\0\x01\0\x02\0..."
//     "5" = hex 00ff1234
//
// Names and texts are quoted; characters 0x80-0xFF are those of code page
// 850, written as UTF-8.  "..." is a text that ends in one NUL in the
// profile, b"..." the bytes exactly, hex the bytes in hexadecimal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/profile/profile_format.h"

namespace talvero::text {

// The first line of every text form: the form's name and its version.
inline constexpr std::string_view kHeaderName = "talvero profile text";
inline constexpr int kVersion = 1;

// The whole profile in the text form, header first, one line per
// application and per key, in the profile's order.
std::string Dump(const platform::profile::Profile& profile);

// The parts of a line, for those that show entries (the diff).
std::string ApplicationLine(std::string_view name);
std::string KeyLine(std::string_view name, std::string_view value);
// A name or a value in the form's notation.
std::string QuoteName(std::string_view name);
std::string ValueNotation(std::string_view value);

// Where and why a text is not a profile's text form.  line and column count
// from 1; the column in characters.
struct Fault {
    std::size_t line = 0;
    std::size_t column = 0;
    std::string reason;
};

// Reads a text form into out (which it replaces); false with the first fault,
// out then unspecified.
bool Load(std::string_view text, platform::profile::Profile& out, Fault& fault);

}  // namespace talvero::text
