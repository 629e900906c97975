// The campaign on the drawn board: the automatic player wins every built-in level with every
// module drawn and animated, driven at the headless host's fixed step, and no board state is
// left waiting for a view. One case per level, so they run side by side. Frames are updated
// but not drawn (no camera looks at the board).

#include "match3/editor/level_player.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/board_tutorial_steps.h"
#include "match3/states/swap_behaviour.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/layer_stack.h"
#include "match3_view/board/object_layer.h"
#include "platform/scene/scene_object.h"
#include "support/match3_view/board_look_fixture.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Drawn::BoardView;
using Editor::LevelPlayer;
using Editor::PlayerMove;
using Editor::PlayOutcome;

// As the automatic player plays, with the drawn view's own tutorial steps: OK pressed, arrows
// played while a step shows them.
PlayOutcome PlayOnDrawnBoard(LevelPlayer& player, BoardView& view, std::vector<PlayerMove>& taken) {
    std::string error;
    for (int i = 0; i < 1000 && error.empty(); ++i) {
        if (!player.RunUntilRest() || player.LevelOver()) break;
        for (int k = 0; k < 256 && view.Tutorials().PressOk(); ++k) {
        }
        if (BoardTutorial* step = view.Tutorials().Current(); step && !step->ValidMoves().empty()) {
            bool took = false;
            for (const auto& arrow : step->ValidMoves()) {
                if (player.Swipe(PlayerMove{arrow.Position, arrow.Direction})) {
                    took = true;
                    break;
                }
                if (!player.RunUntilRest()) break;
            }
            if (!took) error = "no arrow of the tutorial step was taken";
            continue;
        }
        auto move = player.BestMove();
        if (!move) {
            error = "no move on the board at rest";
            break;
        }
        if (!player.Swipe(*move)) error = "the board refused the swap " + move->position.ToString();
    }
    PlayOutcome outcome = player.PlayScript({});
    if (outcome.error.empty()) outcome.error = error;
    taken = player.MovesTaken();
    return outcome;
}

class DrawnCampaign : public BoardLookTest, public ::testing::WithParamInterface<std::string> {
protected:
    PlayOutcome Play(const std::string& id, std::int32_t seed, std::vector<PlayerMove>& taken) {
        Quillmoor::Testing::ResetAllStatics();
        Drawn::ObjectLayer::ShuffleRandom().Reseed(seed);
        auto loaded = Level::LevelLibrary::Load(id);
        EXPECT_TRUE(loaded.Ok()) << loaded.error;
        if (!loaded.Ok()) return {};
        auto level = std::move(loaded.level);
        auto& object = MakeObject("BoardView");
        auto& view = object.AddComponent<BoardView>();
        view.SetViewData(BuiltInLook(), nullptr);
        PlayOutcome outcome;
        {
            LevelPlayer player(*level, &view, seed);
            player.beforeFrame = [this] { Step(LevelPlayer::FrameTime); };
            outcome = PlayOnDrawnBoard(player, view, taken);
            // The pieces were drawn, and every move waited for its animations.
            EXPECT_NE(view.Layers() ? view.Layers()->GetLayer("Block") : nullptr, nullptr);
            EXPECT_GE(outcome.frames, 10 * static_cast<std::int64_t>(outcome.movesMade));
            player.GetBoard().Dispose();
        }
        Platform::DestroyImmediate(object);
        return outcome;
    }
};

std::vector<std::string> CampaignIds() {
    Level::LevelLibrary::ResetForTests();
    return Level::LevelLibrary::Ids();
}

TEST_P(DrawnCampaign, TheAutomaticPlayerWinsOnTheDrawnBoard) {
    const std::string id = GetParam();
    bool won = false;
    std::string tried;
    for (std::int32_t seed = 1; seed <= 5 && !won; ++seed) {
        std::vector<PlayerMove> taken;
        const PlayOutcome outcome = Play(id, seed, taken);
        ASSERT_TRUE(outcome.error.empty()) << "level " << id << " seed " << seed << ": " << outcome.error;
        won = outcome.finished && outcome.status == WinStatus::Win;
        tried += " seed " + std::to_string(seed) + ": " + Editor::ToString(outcome) + ";";
    }
    EXPECT_TRUE(won) << "level " << id << tried;
}

INSTANTIATE_TEST_SUITE_P(Levels, DrawnCampaign, ::testing::ValuesIn(CampaignIds()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return "Level" + info.param; });

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
