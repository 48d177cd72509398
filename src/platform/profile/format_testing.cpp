// The format's calls that only tests and the fuzzers use, in a library of
// their own (talvero_profile_format_testing) that the program does not link:
// the program reads quickly first and writes in pieces or in place.
#include <limits>

#include "platform/profile/profile_format.h"

namespace platform::profile {

bool Profile::ParseCarefully(ByteBuffer bytes, Profile& out, std::string& fault) {
    return Read(std::move(bytes), out, fault, false);
}

bool Profile::Serialise(std::vector<char>& out) const {
    if (fileSize_ > std::numeric_limits<std::uint32_t>::max()) return false;
    out.resize(static_cast<std::size_t>(fileSize_));
    SerialiseInto(out.data());
    return true;
}

}  // namespace platform::profile
