// How long a test waits for a state that is sure to come before it fails:
// generous, as a machine of two cores running the suite under the sanitizers
// can be ten times slower than a quiet one; every such wait ends as soon as
// the state comes, so a passing test takes no longer for it.
#pragma once

namespace talvero_test {

constexpr int kPatienceMs = 30000;

}  // namespace talvero_test
