/*
 * Gives the same numbers on every platform. Next moves a counter by a fixed odd step and scrambles
 * it with Mix, and the range helpers reduce that output by remainder.
 */
#include "SimRandom.h"

namespace marlox::sim {

namespace {
std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
}  // namespace

SimRandom::SimRandom(std::uint64_t seed) : state_(seed) {}

SimRandom SimRandom::Derived(std::uint64_t seed, std::uint64_t stream, std::uint64_t index) {
    // Seed and stream are mixed before the index is added, so neighbouring accounts start from
    // nearby states that Next then scrambles.
    return SimRandom(Mix(Mix(seed ^ 0x6A09E667F3BCC908ULL) + stream * 0x9E3779B97F4A7C15ULL) + index);
}

// splitmix64
std::uint64_t SimRandom::Next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    return Mix(state_);
}

std::int64_t SimRandom::Between(std::int64_t low, std::int64_t high) {
    if (high <= low) return low;
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    // Between(0, 99) has a span of 100, so Chance(30) is true for 30 of the 100 draws.
    return low + static_cast<std::int64_t>(Next() % span);
}

std::size_t SimRandom::Below(std::size_t count) {
    if (count == 0) return 0;
    return static_cast<std::size_t>(Next() % count);
}

bool SimRandom::Chance(int percent) { return Between(0, 99) < percent; }

}  // namespace marlox::sim
