/*
 * Turns typed text into a search pattern and walks a profile with it, place by place. ParsePattern
 * decides between a text and a run of bytes, and Matches compares accordingly. FindFrom drives the
 * walk: it brings the start inside the profile, then steps, wraps and tests until something
 * matches or the start is reached again.
 */
#include "browser/find.h"

#include <algorithm>

#include "browser/view.h"
#include "platform/cp850.h"

namespace browser {

PatternFault ParsePattern(std::string_view typed, FindPattern& pattern) {
    pattern = FindPattern{};
    if (typed.empty()) return PatternFault::empty;
    constexpr std::string_view kHex = "hex ";
    // The prefix counts only in lower case and with something after it: "hex " alone is searched
    // as text, while "hex 0a f" is a fault for its half byte.
    if (typed.size() > kHex.size() && typed.substr(0, kHex.size()) == kHex) {
        if (!ParseHexBytes(typed.substr(kHex.size()), pattern.bytes) || pattern.bytes.empty()) {
            return PatternFault::badHex;
        }
        pattern.hex = true;
        return PatternFault::none;
    }
    pattern.bytes = std::string(typed);
    return PatternFault::none;
}

bool Matches(const FindPattern& pattern, std::string_view bytes, bool isValue) {
    if (pattern.hex) {
        return isValue && bytes.find(pattern.bytes) != std::string_view::npos;
    }
    // Through uint8_t, since a plain char may be negative above 0x7F.
    const auto same = [](char a, char b) {
        return platform::Cp850Upper(static_cast<std::uint8_t>(a)) == platform::Cp850Upper(static_cast<std::uint8_t>(b));
    };
    return std::search(bytes.begin(), bytes.end(), pattern.bytes.begin(), pattern.bytes.end(), same) != bytes.end();
}

namespace {

bool MatchesAt(const platform::profile::Profile& p, const FindPattern& pattern, Place at) {
    if (at.key < 0) return Matches(pattern, p.AppName(at.app), false);
    const auto key = static_cast<std::size_t>(at.key);
    return Matches(pattern, p.KeyName(at.app, key), false) || Matches(pattern, p.Value(at.app, key), true);
}

// The place after (before) `at` in the profile's order of names: an
// application, then its keys; false at the end (the start).
bool Step(const platform::profile::Profile& p, Place& at, bool forward) {
    if (forward) {
        if (at.key + 1 < static_cast<std::int64_t>(p.KeyCount(at.app))) {
            ++at.key;
            return true;
        }
        if (at.app + 1 >= p.AppCount()) return false;
        at = Place{at.app + 1, -1};
        return true;
    }
    if (at.key >= 0) {
        --at.key;
        return true;
    }
    if (at.app == 0) return false;
    --at.app;
    // An application without keys gives 0 - 1 = -1, its own name.
    at.key = static_cast<std::int64_t>(p.KeyCount(at.app)) - 1;
    return true;
}

}  // namespace

bool FindFrom(const platform::profile::Profile& profile, const FindPattern& pattern, Place from, bool forward,
              Place& hit) {
    const std::size_t apps = profile.AppCount();
    if (apps == 0 || pattern.bytes.empty()) return false;
    // The loop ends on meeting `from` again, so it must be a place Step can reach: key 7 of an
    // application with 3 keys left becomes key 2.
    if (from.app >= apps) {
        from = Place{apps - 1, static_cast<std::int64_t>(profile.KeyCount(apps - 1)) - 1};
    } else if (from.key >= static_cast<std::int64_t>(profile.KeyCount(from.app))) {
        from.key = static_cast<std::int64_t>(profile.KeyCount(from.app)) - 1;
    }
    Place at = from;
    for (;;) {
        if (!Step(profile, at, forward)) {
            at = forward ? Place{0, -1}
                         : Place{apps - 1, static_cast<std::int64_t>(profile.KeyCount(apps - 1)) - 1};
        }
        if (MatchesAt(profile, pattern, at)) {
            hit = at;
            return true;
        }
        // Compared after the match, so that `from` itself is still tried, as the last place.
        if (at == from) return false;
    }
}

}  // namespace browser
