/*
 * Counts differences in two passes, first a's applications with the shared ones' keys looked up
 * both ways, then the applications b alone holds, so none is counted twice.
 */
#include "jobs/verify.h"

using platform::profile::Profile;

ProfileDifference CompareProfiles(const Profile& a, const Profile& b) {
    ProfileDifference d;
    // Past this return the two are known to differ, which lets zero counts at the end mean order.
    if (a == b) return d;  // the usual case, and for copies sharing their bytes the quickest
    for (std::size_t i = 0; i < a.AppCount(); ++i) {
        const std::int64_t j = b.FindAppNear(a.AppName(i), i);
        if (j < 0) {
            ++d.applications;
            d.keys += a.KeyCount(i);
            continue;
        }
        const auto bj = static_cast<std::size_t>(j);
        std::size_t differing = 0;
        for (std::size_t k = 0; k < a.KeyCount(i); ++k) {
            const std::int64_t l = b.FindKeyNear(bj, a.KeyName(i, k), k);
            if (l < 0) {
                ++differing;
                continue;
            }
            if (b.Value(bj, static_cast<std::size_t>(l)) != a.Value(i, k)) ++differing;
        }
        // Adds the keys b alone holds, which the loop over a's keys cannot meet: X=1, Y=2 against
        // X=3, Z=4 gives differing 3, in one application.
        for (std::size_t l = 0; l < b.KeyCount(bj); ++l) {
            if (a.FindKeyNear(i, b.KeyName(bj, l), l) < 0) ++differing;
        }
        if (differing > 0) ++d.applications;
        d.keys += differing;
    }
    for (std::size_t j = 0; j < b.AppCount(); ++j) {
        if (a.FindAppNear(b.AppName(j), j) >= 0) continue;
        ++d.applications;
        d.keys += b.KeyCount(j);
    }
    // Profiles that differ in none of their entries differ in their order.
    if (d.applications == 0 && d.keys == 0) d.order = true;
    return d;
}
