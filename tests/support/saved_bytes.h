// A profile's bytes as a save writes them, for tests that plant profile files.
#pragma once

#include <string>
#include <vector>

#include "platform/profile/profile_format.h"

namespace talvero_test {

// What a save of the profile writes; empty when it would not fit the format.
inline std::string SavedBytes(const platform::profile::Profile& profile) {
    std::vector<char> bytes;
    if (!profile.Serialise(bytes)) return {};
    return {bytes.begin(), bytes.end()};
}

}  // namespace talvero_test
