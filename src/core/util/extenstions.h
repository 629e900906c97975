#pragma once
// In-place shuffle of an indexable list with the app-wide time-seeded generator (so shuffles are
// not reproducible from a level seed). The class name is spelled so on purpose.

#include "platform/random/seeded_random.h"

#include <cstdint>
#include <utility>

class Extenstions {
public:
    // The shared generator (seeded once from the time).
    static Quillmoor::Platform::SeededRandom& rng() { return Quillmoor::Platform::AppRandom::Instance(); }

    // n = count; while n > 1: k = draw in [0, n); n -= 1; swap items k and n.
    template <typename List>
    static void Shuffle(List& list) { Shuffle(list, rng()); }

    // Any generator with Next(maxExclusive) (tests pass a recording one).
    template <typename List, typename Random>
    static void Shuffle(List& list, Random& random) {
        auto n = static_cast<std::int32_t>(list.size());
        while (n > 1) {
            const std::int32_t k = random.Next(n);
            --n;
            using std::swap;
            swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
        }
    }
};
