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
#include <vector>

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
// `apps`, when given, holds the positions of the applications to dump, in
// the order to dump them; the others are left out.
bool DumpTo(const platform::profile::Profile& profile, const TextWriter& write,
            const std::vector<std::size_t>* apps = nullptr);

// The parts of a line, for those that show entries (the diff), added to out:
// `application "NAME"`, and `"NAME" = VALUE`, the key line without its indent;
// neither with its line feed.
void AppendApplicationLine(std::string& out, std::string_view name);
void AppendKey(std::string& out, std::string_view name, std::string_view value);
// The same, a long binary value over several lines as a dump writes it: each
// line but the last ends in " \\", each further one begins with indent.
void AppendKeyLines(std::string& out, std::string_view name, std::string_view value, const char* indent);
// A number as the messages write it: 65,535.
std::string Thousands(std::size_t n);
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

// What a delete line of the text names: an application (`delete
// application "NAME"`), or a key of the application above it (`delete
// "NAME"`).
struct Deletion {
    std::string app;
    std::string key;
    bool application = false;
};

class LineReader;

// The longest line a reader takes, in bytes: one name and one value of the
// longest (65,534 and 65,535 bytes) with every byte written as an escape of
// four characters, and room for blanks.  A line past it is no line of a
// text form: it is refused as soon as it passes, with its place, so that an
// endless input without line feeds (/dev/zero) is not held in memory.
inline constexpr std::size_t kMaxLineBytes =
    4 * (platform::profile::kMaxNameLength + platform::profile::kMaxValueLength) + 4096;

// The same reading for a text that arrives in pieces: Text for each piece,
// cut anywhere, in order, then End (which reads a last line without its line
// feed).  Load is Text of the whole text and End; after a false, out is
// unspecified and no more text may be given.  The delete lines go to
// deletions, in their order; without it they are a fault (only a merge
// takes them).
class Reader {
public:
    explicit Reader(platform::profile::Profile& out, std::vector<Deletion>* deletions = nullptr);
    bool Text(std::string_view piece, Fault& fault);
    bool End(Fault& fault);

private:
    bool Line(std::string_view line, Fault& fault);
    bool Piece(LineReader& reader, std::size_t pieceAt, Fault& fault);
    // The fault of a line that passes kMaxLineBytes: start is the start of
    // the line that the held part continues.
    bool TooLong(std::string_view start, Fault& fault) const;

    platform::profile::Profile& out_;
    std::vector<Deletion>* deletions_;
    std::size_t number_ = 0;
    std::int64_t app_ = -1;
    std::string appName_, keyName_, value_, piece_;
    // The kind of the value being read while its lines end in a backslash.
    enum class Open { none, text, bytes, hex } open_ = Open::none;
    // The key being read is one the application has already, told by
    // twiceFault_ once its value is read.
    bool twice_ = false;
    Fault twiceFault_;
    std::string held_;  // the start of a line whose line feed has not come yet
};

// The value of a hexadecimal digit (either case), -1 for any other character.
int HexDigit(char c);

// What a merge did.
struct MergeCounts {
    std::size_t added = 0;        // keys
    std::size_t replaced = 0;     // keys whose value changed
    std::size_t deletedKeys = 0;
    std::size_t deletedApps = 0;
    std::size_t addedApps = 0;
    bool Changed() const { return added + replaced + deletedKeys + deletedApps + addedApps > 0; }
};
// Merges a text read with its delete lines into target: the deletions
// first, in their order (what target lacks is passed over), then every key
// of entries, added or written over target's in its place, and every
// application of entries without keys added when absent (but not one that
// only heads delete lines).  The rest of target stays.  False, target
// unchanged, when the merge could pass the format's 4 GB.
bool Merge(platform::profile::Profile& target, const platform::profile::Profile& entries,
           const std::vector<Deletion>& deletions, MergeCounts& counts);

}  // namespace talvero::text
