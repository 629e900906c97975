#include "platform/random/seeded_random.h"

#include <chrono>
#include <cmath>
#include <random>

namespace Quillmoor::Platform {
namespace {

uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

constexpr uint64_t Rotl(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

SeededRandom::SeededRandom(int32_t seed) {
    Reseed(seed);
}

void SeededRandom::Reseed(int32_t seed) {
    seed_ = seed;
    // Sign-extended so negative seeds differ from their unsigned counterparts.
    uint64_t state = static_cast<uint64_t>(static_cast<int64_t>(seed));
    for (auto& word : s_) word = SplitMix64(state);
}

uint64_t SeededRandom::NextUInt64() {
    const uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

uint64_t SeededRandom::Below(uint64_t bound) {
    // Lemire's multiply-and-reject: unbiased and the same on every platform.
    uint64_t x = NextUInt64();
    unsigned __int128 m = static_cast<unsigned __int128>(x) * bound;
    uint64_t low = static_cast<uint64_t>(m);
    if (low < bound) {
        const uint64_t threshold = (0 - bound) % bound;
        while (low < threshold) {
            x = NextUInt64();
            m = static_cast<unsigned __int128>(x) * bound;
            low = static_cast<uint64_t>(m);
        }
    }
    return static_cast<uint64_t>(m >> 64);
}

int32_t SeededRandom::Next() {
    return static_cast<int32_t>(Below(INT32_MAX));
}

int32_t SeededRandom::Next(int32_t maxExclusive) {
    if (maxExclusive <= 0) return 0;
    return static_cast<int32_t>(Below(static_cast<uint64_t>(maxExclusive)));
}

int32_t SeededRandom::Next(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int32_t>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(Below(range)));
}

double SeededRandom::NextDouble() {
    return static_cast<double>(NextUInt64() >> 11) * 0x1.0p-53;
}

float SeededRandom::NextFloat() {
    return static_cast<float>(NextUInt64() >> 40) * 0x1.0p-24f;
}

float SeededRandom::NextFloat(float minInclusive, float maxExclusive) {
    if (!(maxExclusive > minInclusive)) return minInclusive;
    const float value = minInclusive + (maxExclusive - minInclusive) * NextFloat();
    // Rounding can land on the upper end for wide ranges.
    return value < maxExclusive ? value : std::nextafter(maxExclusive, minInclusive);
}

namespace AppRandom {
namespace {
int32_t TimeSeed() {
    std::random_device rd;
    const uint64_t mix = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
                         (static_cast<uint64_t>(rd()) << 16);
    return static_cast<int32_t>(static_cast<uint32_t>(mix ^ (mix >> 32)));
}
}  // namespace

SeededRandom& Instance() {
    static SeededRandom generator(TimeSeed());
    return generator;
}

void ReseedForTests(int32_t seed) {
    Instance().Reseed(seed);
}

}  // namespace AppRandom
}  // namespace Quillmoor::Platform
