// What the browser shows of a profile's entries, as lines of code page 850
// text: an application with its key count, a key with its size, and a value
// as text, as a hex and character dump, or in the text form's notation.
// Pure: no window, no profile handle.  No line holds a NUL.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace browser {

enum class ValueForm { text, hex, notation };

// A text as the platform's calls store one: it ends in its only NUL, and
// holds no other control character than tab, carriage return and line feed.
bool IsTextValue(std::string_view value);
// The form a value shows in first: text for a text, hex for anything else.
ValueForm NaturalForm(std::string_view value);
// The form after this one, as F6 steps through them (text only for a text).
ValueForm NextForm(std::string_view value, ValueForm form);
const char* FormName(ValueForm form);

// The lines of a hex dump: 16 bytes each, "OFFS  XX XX ... XX  chars"; the
// characters show as they are, a control character or a NUL as '.'.
inline constexpr std::size_t kHexBytesPerLine = 16;
std::size_t HexLineCount(std::size_t bytes);
std::string HexLine(std::string_view value, std::size_t line);

// The lines of the value in the form.  An empty value has one line that
// says so.  `width` (0: none) cuts a text's long lines and the notation
// into lines of that many characters.
std::vector<std::string> ValueLines(std::string_view value, ValueForm form, std::size_t width);

// A name as a list shows it: "" for the empty name (a name holds no NUL, so
// nothing else reads the same but a name of two quotes).
std::string ShownName(std::string_view name);
// The lines of the applications and the keys lists.
std::string ApplicationLine(std::string_view name, std::size_t keys);
std::string KeyLine(std::string_view name, std::size_t bytes);

// Parses hex digits ("41 42 0a", "41420A"; blanks between pairs allowed)
// into bytes; false when the text holds anything else or an odd digit.
bool ParseHexBytes(std::string_view text, std::string& bytes);
// The bytes as pairs of hex digits with a blank between them.
std::string HexBytes(std::string_view bytes);

}  // namespace browser
