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
#include <cstdint>
#include <functional>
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
// The same text handed to write a piece of whole lines at a time (about
// kDumpPiece bytes), so that no text of the profile's size is built; false
// as soon as write returns false (no later piece is handed over).
inline constexpr std::size_t kDumpPiece = 64 * 1024;
using TextWriter = std::function<bool(std::string_view text)>;
bool DumpTo(const platform::profile::Profile& profile, const TextWriter& write);

// The parts of a line, for those that show entries (the diff), added to out:
// `application "NAME"`, and `"NAME" = VALUE`, the key line without its indent;
// neither with its line feed.
void AppendApplicationLine(std::string& out, std::string_view name);
void AppendKey(std::string& out, std::string_view name, std::string_view value);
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
// out then unspecified.  Tests only (talvero_textform_testing).
bool Load(std::string_view text, platform::profile::Profile& out, Fault& fault);

// The same reading for a text that arrives in pieces: Text for each piece,
// cut anywhere, in order, then End (which reads a last line without its line
// feed).  Load is Text of the whole text and End; after a false, out is
// unspecified and no more text may be given.
class Reader {
public:
    explicit Reader(platform::profile::Profile& out);
    bool Text(std::string_view piece, Fault& fault);
    bool End(Fault& fault);

private:
    bool Line(std::string_view line, Fault& fault);

    platform::profile::Profile& out_;
    std::size_t number_ = 0;
    std::int64_t app_ = -1;
    std::string appName_, keyName_, value_;
    std::string held_;  // the start of a line whose line feed has not come yet
};

}  // namespace talvero::text
