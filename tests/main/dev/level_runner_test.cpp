// The developer level runner replays one game per level and seed, whatever state the app's
// own generator was left in.

#include "main/dev/level_runner.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/random/seeded_random.h"

using namespace Quillmoor;

namespace {

TEST(LevelRunner, OneSeedReplaysOneGame) {
    Main::CommandLineOptions options;
    options.developer = {{"--play-level", "10"}, {"--seed", "3"}, {"--auto", ""}};
    std::set<std::string> lines;
    // Level 10 has goals that aim at a random cell: the app generator's state showed through.
    for (std::int32_t appSeed = 1; appSeed <= 6; ++appSeed) {
        Platform::AppRandom::Instance().Reseed(appSeed);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Main::RunLevelRunner(options), 0);
        lines.insert(testing::internal::GetCapturedStdout());
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.begin()->rfind("Win moves=4 remaining=3 frames=", 0), 0u) << *lines.begin();
}

}  // namespace
