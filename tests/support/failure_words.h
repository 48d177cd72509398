// The words of the profile layer's failures, as the program shows them, for
// tests that check what a user reads.
#pragma once

#include <cstring>
#include <ostream>
#include <string>

#include "platform/prf.h"
#include "platform/profile/storage.h"
#include "words/words.h"

namespace talvero_test {

// The words of the last failure of the profile layer on this thread.
inline std::string LayerError() { return FailureText(platform::PrfLastFailure()); }

}  // namespace talvero_test

namespace platform {

// A failure in a test's output: its words.
inline std::ostream& operator<<(std::ostream& out, const Failure& failure) { return out << FailureText(failure); }

}  // namespace platform

namespace platform::profile {

// A storage fault in a test's output: the host's words for its errno, or its own.
inline std::ostream& operator<<(std::ostream& out, const StorageFault& fault) {
    return out << (fault.error != 0 ? std::strerror(fault.error) : fault.detail);
}

}  // namespace platform::profile
