// Whole levels played headless, from the board's construction to a win or a loss.

#include "states_fixture.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using Editor::LevelPlayer;
using Editor::PlayOutcome;

struct ScenarioCase {
    const char* name;
    CompletionMode mode;
    std::int32_t goal;   // red blocks to collect
    std::int32_t moves;
    WinStatus expected;
};

class Scenario : public Match3Test, public ::testing::WithParamInterface<ScenarioCase> {
protected:
    PlayOutcome Play(std::int32_t seed, std::vector<std::string>* log = nullptr) {
        const auto& p = GetParam();
        auto level = MakeLevel({"......", "......", "......", "......", "......", "......"}, FourColours(),
                               {ColourGoal(BlockColor::Red, p.goal)}, p.moves);
        RecordingBoardView view;
        view.Queue().SetMode(p.mode);
        FillViewData(view, *level);
        LevelPlayer player(*level, &view, seed);
        player.beforeFrame = [&] { view.Queue().AdvanceFrame(); };
        auto outcome = player.PlayAuto();
        if (log) *log = view.Calls().calls;
        return outcome;
    }
};

TEST_P(Scenario, PlaysToTheEndTheSameWayForASeed) {
    const auto& p = GetParam();
    std::vector<std::string> first, second;
    const PlayOutcome a = Play(7, &first);
    const PlayOutcome b = Play(7, &second);
    ASSERT_TRUE(a.finished) << ToString(a);
    EXPECT_EQ(a.status, p.expected) << ToString(a);
    EXPECT_TRUE(a.error.empty()) << a.error;
    if (p.expected == WinStatus::Lose) EXPECT_EQ(a.remainingMoves, 0);
    else EXPECT_LE(a.movesMade, p.moves);
    // Same seed, same game: every view call in the same order.
    EXPECT_EQ(ToString(a), ToString(b));
    EXPECT_EQ(first, second);
}

INSTANTIATE_TEST_SUITE_P(Levels, Scenario,
                         ::testing::Values(ScenarioCase{"WinImmediateViews", CompletionMode::Immediate, 6, 20, WinStatus::Win},
                                           ScenarioCase{"WinNextFrameViews", CompletionMode::NextFrame, 6, 20, WinStatus::Win},
                                           ScenarioCase{"LoseImmediateViews", CompletionMode::Immediate, 200, 3, WinStatus::Lose},
                                           ScenarioCase{"LoseNextFrameViews", CompletionMode::NextFrame, 200, 3, WinStatus::Lose}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Quillmoor::Match3
