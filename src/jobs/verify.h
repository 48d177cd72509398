// The verify's comparison, without a window: how far a backup file's profile
// is from the profile it is the backup of.
#pragma once

#include <cstddef>

#include "platform/profile/profile_format.h"

struct ProfileDifference {
    // Applications that only one holds, or that both hold with keys that differ.
    std::size_t applications = 0;
    // Keys that only one holds, or that both hold with different values.
    std::size_t keys = 0;
    // Nothing else differs, but the order does (a backup keeps the order).
    bool order = false;
    bool Equal() const { return applications == 0 && keys == 0 && !order; }
};

// What differs between profile a and backup b, walked in order: each lookup
// tries the same position in the other first, so profiles in the same order
// are compared without their key indexes.
ProfileDifference CompareProfiles(const platform::profile::Profile& a, const platform::profile::Profile& b);
