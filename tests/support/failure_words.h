// The words of the profile layer's failures, as the program shows them, for
// tests that check what a user reads.
#pragma once

#include <ostream>
#include <string>

#include "platform/prf.h"
#include "words/words.h"

namespace talvero_test {

// The words of the last failure of the profile layer on this thread.
inline std::string LayerError() { return FailureText(platform::PrfLastFailure()); }

}  // namespace talvero_test

namespace platform {

// A failure in a test's output: its words.
inline std::ostream& operator<<(std::ostream& out, const Failure& failure) { return out << FailureText(failure); }

}  // namespace platform
