// Find in a profile, from a place onwards or backwards, across
// applications: a text in the names and in the values (letters of code
// page 850 without regard to case), or bytes in the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/profile/profile_format.h"

namespace browser {

struct FindPattern {
    std::string bytes;
    bool hex = false;  // bytes of values, exactly; otherwise a text in names and values
};

// What was typed: "hex 0a ff" (the text form's word) looks for those bytes,
// anything else for the text itself.  False for an empty text, or hex
// digits that are not whole bytes.
enum class PatternFault { none, empty, badHex };
PatternFault ParsePattern(std::string_view typed, FindPattern& pattern);

// A place in the profile: an application (key -1: its name) or one of its keys.
struct Place {
    std::size_t app = 0;
    std::int64_t key = -1;
    bool operator==(const Place&) const = default;
};

// The first place after `from` (before it, backwards) where the pattern is
// found, going round past the end (the start) once, `from` itself last.
// `from` may lie past the profile's end (a profile that shrank): the search
// then starts from the end.  False when the pattern is nowhere.
bool FindFrom(const platform::profile::Profile& profile, const FindPattern& pattern, Place from, bool forward,
              Place& hit);

// Whether the pattern is in that name or value.
bool Matches(const FindPattern& pattern, std::string_view bytes, bool isValue);

}  // namespace browser
