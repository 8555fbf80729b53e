#pragma once
// A small random source whose sequence is the same with every compiler and
// standard library, so a seed gives the same logs everywhere.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace marlox::sim {

class SimRandom {
public:
    explicit SimRandom(std::uint64_t seed);
    // A source of its own for one purpose (one account's history, the live
    // schedule), so adding accounts does not change the others' logs.
    static SimRandom Derived(std::uint64_t seed, std::uint64_t stream, std::uint64_t index);

    std::uint64_t Next();
    // Uniform in [low, high]; low when high < low.
    std::int64_t Between(std::int64_t low, std::int64_t high);
    std::size_t Below(std::size_t count);
    bool Chance(int percent);

    template <typename T>
    const T& Pick(const std::vector<T>& items) {
        return items[Below(items.size())];
    }

private:
    std::uint64_t state_;
};

}  // namespace marlox::sim
