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

}  // namespace talvero::text
