// The seed of a test's random numbers, so that a failure can be replayed: taken from
// VARNHOLT_TEST_SEED when it is set, and told on the test's output either way.
#pragma once

#include <cstdint>

namespace varnholt::test {

// VARNHOLT_TEST_SEED if set (a decimal number), else `otherwise`; prints which it is.
std::uint64_t testSeed(std::uint64_t otherwise);

// As above, with a fresh random seed when the variable is not set.
std::uint64_t testSeed();

} // namespace varnholt::test
