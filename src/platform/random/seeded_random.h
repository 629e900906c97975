#pragma once
// The game's seeded generator: xoshiro256** seeded through splitmix64, written out here so a seed
// replays the same sequence on every compiler and library. Not thread-safe; one per user.

#include <cstdint>

namespace Quillmoor::Platform {

class SeededRandom {
public:
    explicit SeededRandom(int32_t seed = 0);

    void Reseed(int32_t seed);
    int32_t Seed() const { return seed_; }

    // Non-negative, in [0, INT32_MAX).
    int32_t Next();
    // [0, maxExclusive); 0 when maxExclusive <= 0.
    int32_t Next(int32_t maxExclusive);
    // [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
    int32_t Next(int32_t minInclusive, int32_t maxExclusive);
    // [0, 1).
    double NextDouble();
    // [0, 1).
    float NextFloat();
    // [minInclusive, maxExclusive) for floats; minInclusive when the range is empty.
    float NextFloat(float minInclusive, float maxExclusive);
    uint64_t NextUInt64();

private:
    uint64_t Below(uint64_t bound);  // unbiased [0, bound), bound > 0

    int32_t seed_ = 0;
    uint64_t s_[4] = {};
};

// The app-wide generator for places that are not reproducible by design (seeded from the time
// and the system's random source once). Main thread only.
namespace AppRandom {
SeededRandom& Instance();
// Tests: make it reproducible.
void ReseedForTests(int32_t seed);
}  // namespace AppRandom

}  // namespace Quillmoor::Platform
