// Views that cannot play an animation report at once, so a move still runs to its end.

#include <gtest/gtest.h>

#include "states_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using Quillmoor::Match3::Editor::LevelPlayer;
using Quillmoor::Match3::Editor::PlayOutcome;

class ViewFallback : public Match3Test {
protected:
    std::unique_ptr<BoardData> Level(std::int32_t moves) {
        return MakeLevel({"......", "......", "......", "......", "......", "......"}, FourColours(),
                         {ColourGoal(BlockColor::Red, 6)}, moves);
    }
    PlayOutcome PlayWith(CompletionMode mode, std::size_t* unplayed = nullptr) {
        auto level = Level(20);
        RecordingBoardView view;
        view.Queue().SetMode(mode);
        FillViewData(view, *level);
        RecordingBoardServices services;
        services.missingEffects = mode == CompletionMode::CannotPlay;
        LevelPlayer player(*level, &view, 7);
        auto outcome = player.PlayAuto();
        if (unplayed) *unplayed = view.Queue().Unplayed();
        return outcome;
    }
};

TEST_F(ViewFallback, ALevelPlaysToTheSameEndWhenNoViewCanPlay) {
    std::size_t unplayed = 0;
    const auto fallback = PlayWith(CompletionMode::CannotPlay, &unplayed);
    ASSERT_TRUE(fallback.error.empty()) << fallback.error;
    ASSERT_TRUE(fallback.finished) << ToString(fallback);
    EXPECT_EQ(fallback.status, WinStatus::Win);
    EXPECT_GT(unplayed, 0u);
    Quillmoor::Testing::ResetAllStatics();
    EXPECT_EQ(ToString(fallback), ToString(PlayWith(CompletionMode::Immediate)));
}

TEST_F(ViewFallback, KilledAnimationsLetAMoveFinish) {
    // Six moves: the first swap also asks for the five-moves-left effect, which is missing.
    auto level = Level(6);
    RecordingBoardView view;
    view.Queue().SetMode(CompletionMode::Manual);
    FillViewData(view, *level);
    RecordingBoardServices services;
    services.missingEffects = true;
    LevelPlayer player(*level, &view, 3);
    if (!player.RunUntilRest(200)) view.Queue().Kill();
    ASSERT_TRUE(player.RunUntilRest()) << "the board waits for a view after its start was killed";

    view.Queue().SetMode(CompletionMode::Manual);
    const auto move = player.BestMove();
    ASSERT_TRUE(move.has_value());
    ASSERT_TRUE(player.Swipe(*move));
    EXPECT_FALSE(player.RunUntilRest(200)) << "the swap should wait for its animation";
    ASSERT_GT(view.Queue().Pending(), 0u);
    view.Queue().Kill();
    ASSERT_TRUE(player.RunUntilRest()) << "a killed animation left the move hanging";
    EXPECT_EQ(view.Queue().Pending(), 0u);
    EXPECT_GT(view.Queue().Unplayed(), 0u);
    EXPECT_EQ(services.effects, std::vector<std::string>{"move-warning"});
    EXPECT_TRUE(player.LevelOver() || player.BestMove().has_value());
}

}  // namespace
}  // namespace Quillmoor::Match3
