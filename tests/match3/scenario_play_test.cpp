// Whole levels played headless, from the board's construction to a win or a loss.

#include <gtest/gtest.h>

#include "states_fixture.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using Editor::LevelPlayer;
using Editor::PlayOutcome;

// One level setup and the ending it must reach. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits and underscores.
struct ScenarioCase {
    const char* name;
    CompletionMode mode;
    std::int32_t goal;  // red blocks to collect
    std::int32_t moves;
    WinStatus expected;
};

class Scenario : public Match3Test, public ::testing::WithParamInterface<ScenarioCase> {
protected:
    // Builds the level, view and player anew on each call, so two runs with one seed start from
    // the same state.
    PlayOutcome Play(std::int32_t seed, std::vector<std::string>* log = nullptr) {
        const auto& p = GetParam();
        auto level = MakeLevel({"......", "......", "......", "......", "......", "......"}, FourColours(),
                               {ColourGoal(BlockColor::Red, p.goal)}, p.moves);
        RecordingBoardView view;
        // Decides when view work completes: at once or on the next frame. It is set before the
        // player is built, so the first calls already follow it.
        view.Queue().SetMode(p.mode);
        FillViewData(view, *level);
        LevelPlayer player(*level, &view, seed);
        // Moves the view's queue on before each frame; in NextFrame mode, waiting completions
        // would otherwise not arrive and the level could not go on.
        player.beforeFrame = [&] { view.Queue().AdvanceFrame(); };
        auto outcome = player.PlayAuto();
        // The log is copied out because the view ends with this call.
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
    // A loss must come from running out of moves, so none may be left; a win only has to stay
    // within the budget.
    if (p.expected == WinStatus::Lose)
        EXPECT_EQ(a.remainingMoves, 0);
    else
        EXPECT_LE(a.movesMade, p.moves);
    // Same seed, same game: every view call in the same order.
    EXPECT_EQ(ToString(a), ToString(b));
    // Two runs could end alike after different play, so the full call logs are compared too.
    EXPECT_EQ(first, second);
}

// Six red blocks in 20 moves can be reached, while 200 in 3 moves cannot. Each ending runs in both
// completion modes.
INSTANTIATE_TEST_SUITE_P(
    Levels, Scenario,
    ::testing::Values(ScenarioCase{"WinImmediateViews", CompletionMode::Immediate, 6, 20, WinStatus::Win},
                      ScenarioCase{"WinNextFrameViews", CompletionMode::NextFrame, 6, 20, WinStatus::Win},
                      ScenarioCase{"LoseImmediateViews", CompletionMode::Immediate, 200, 3, WinStatus::Lose},
                      ScenarioCase{"LoseNextFrameViews", CompletionMode::NextFrame, 200, 3, WinStatus::Lose}),
    [](const auto& info) { return std::string(info.param.name); });

// The text has four lines but gives two moves: the comment line and the blank line are skipped,
// and the comment after "Top" is cut off.
TEST(MovesScript, ReadsOneSwapALineAndRefusesAnythingElse) {
    std::string error;
    auto moves = LevelPlayer::ParseScript("# opening\n1 2 Right\n\n0 0 Top  # up\n", error);
    ASSERT_TRUE(moves) << error;
    ASSERT_EQ(moves->size(), 2u);
    EXPECT_EQ((*moves)[0].position, Cells::Point(1, 2));
    EXPECT_EQ((*moves)[1].direction, Direction::Top);
    // Each line breaks one rule: an unknown direction, a missing number, an extra word, a letter
    // for a number, and no direction at all.
    for (const char* bad : {"1 2 Up\n", "1 Right\n", "1 2 Right extra\n", "x 2 Right\n", "1 2\n"})
        EXPECT_FALSE(LevelPlayer::ParseScript(bad, error)) << bad;
}

class ScriptedPlay : public Match3Test {};

// The first swap leaves the board and costs nothing; the second makes a line, so 5 moves become 4.
// The goal of 50 keeps the level unfinished.
TEST_F(ScriptedPlay, ARefusedScriptedSwapUsesNoMove) {
    auto level =
        MakeLevel({"RGRC", "GRCP", "CPRG", "PRGC"}, FourColours(), {ColourGoal(BlockColor::Red, 50)}, 5);
    // The player also accepts a null view; this level runs without one.
    LevelPlayer player(*level, nullptr, 1);
    const auto outcome = player.PlayScript({{Cells::Point(0, 0), Direction::Left},      // off the board
                                            {Cells::Point(1, 3), Direction::Bottom}});  // makes a line
    EXPECT_EQ(outcome.movesMade, 1);
    EXPECT_EQ(outcome.remainingMoves, 4);
    EXPECT_FALSE(outcome.finished);
}

}  // namespace
}  // namespace Quillmoor::Match3
