// The server's generator draws the engine's numbers: the first values of each draw for a few
// seeds, through the server's own Lua (in-process, the probe module's function).

#include <gtest/gtest.h>

#include <cstdint>

#include "online_rules_fixture.h"
#include "platform/random/seeded_random.h"

namespace Quillmoor::Online {
namespace {

TEST(OnlineRulesRandom, EveryDrawMatchesTheEnginesGenerator) {
    OnlineRulesTest::ProbeServer server;
    constexpr int kCount = 1000;
    for (std::int32_t seed : {0, 1, -1, 42, 2147483647}) {
        const auto got = server.Call("online_rules_probe_random", {{"seed", seed}, {"count", kCount}});
        // A missing or failed RPC comes back as an object with a failure member, so stop before
        // indexing arrays it does not hold.
        ASSERT_FALSE(got.contains("failure")) << got.dump();
        // One generator for each kind of draw, all from the same seed: element i is then the i-th
        // draw of its own sequence, not of an interleaved one.
        Platform::SeededRandom next(seed), below(seed), unit(seed), range(seed), wide(seed);
        int differences = 0;
        for (int i = 0; i < kCount; ++i) {
            const std::int32_t n = next.Next(), b = below.Next(6), r = range.Next(-5, 100);
            // The span here is 4294967295, more than an int32 holds, so max minus min has to be
            // worked out in a wider type.
            const std::int32_t all = wide.Next(INT32_MIN, INT32_MAX);
            const double d = unit.NextDouble();
            // Doubles are compared exactly, after their trip through JSON text.
            if (got["next"][i] != n || got["below6"][i] != b || got["range"][i] != r || got["double"][i] != d ||
                got["wide"][i] != all) {
                // Every mismatch is counted but three at most are printed per seed.
                if (differences++ < 3)
                    ADD_FAILURE() << "seed " << seed << " draw " << i << ": engine " << n << " " << b << " " << r
                                  << " " << d << ", server " << got["next"][i] << " " << got["below6"][i] << " "
                                  << got["range"][i] << " " << got["double"][i];
            }
        }
        EXPECT_EQ(differences, 0) << "seed " << seed;
    }
}

}  // namespace
}  // namespace Quillmoor::Online
