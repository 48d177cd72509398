// The comparison of two profiles, in the text form's notation: the lines of
// talvero diff.
#pragma once

#include <functional>
#include <string_view>

#include "platform/profile/profile_format.h"

namespace talvero::text {

// The entries that differ between two profiles: "-" and an entry's line for
// what only A holds, "+" for what only B holds; an application line without
// a sign heads the changes inside an application both hold ("-" the old
// value, "+" the new).  A comment line says when the same entries stand in
// another order.  The lines are handed to write a piece at a time (about
// kDumpPiece bytes, whole lines), nothing at all when the profiles hold the
// same; whether anything differs.
bool Difference(const platform::profile::Profile& a, const platform::profile::Profile& b,
                const std::function<void(std::string_view)>& write);

// One entry that differs, as Differences hands them over: in A's order
// what A holds (an application only A holds, then its keys; the keys of an
// application both hold that only A holds or that differ), then what only B
// holds, each in its own order.
struct Change {
    enum class Kind {
        removed,        // only A holds it: the application (key empty, whole) or the key
        added,          // only B holds it
        changed,        // both hold the key, with other values
        keysReordered,  // the keys both hold of the application stand in another order (after its other changes)
        appsReordered,  // the applications both hold stand in another order (the last change)
    };
    Kind kind = Kind::changed;
    std::string_view application;  // empty for appsReordered
    std::string_view key;
    bool whole = false;       // of an application that only one of them holds (the application itself: key empty)
    std::string_view before;  // A's value (removed, changed)
    std::string_view after;   // B's value (added, changed)
};

// Hands each change to each, in the order Difference writes its lines;
// whether anything differs.
bool Differences(const platform::profile::Profile& a, const platform::profile::Profile& b,
                 const std::function<void(const Change&)>& each);

}  // namespace talvero::text
