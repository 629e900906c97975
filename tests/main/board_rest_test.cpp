// The board at rest after moves on levels 3 and 4, headless and by injected touches: a second
// after each move the board waits for, every cell's centre shows its piece's colour, with no
// effect of the move (a landing, a burst) left drawn over it.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "economy/currency_name.h"
#include "economy/wallet.h"
#include "main/startup_wiring.h"
#include "match3/board/board.h"
#include "match3/editor/level_player.h"
#include "match3/modules/block_module.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/states/swap_behaviour.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/puzzle_camera.h"
#include "match3_view/level_windows_hub.h"
#include "platform/app/engine.h"
#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "support/reset_statics.h"
#include "support/main/game_run_fixture.h"
#include "support/main/level_touches.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using TestBoot::Distance;
using TestBoot::kPieceFill;
using Match3::View::LevelWindowsHub;

class BoardRest : public TestBoot::EnteredLevelRun, public ::testing::WithParamInterface<int> {
protected:
    BoardRest() : EnteredLevelRun("glimmark-board-rest") {}
    void SetUp() override {
        EnteredLevelRun::SetUp();
        CommandLineOptions options = NewRun();
        options.developer["--dev-profile"] = "level=" + std::to_string(GetParam() - 1);
        BootIntoLevel(std::move(options), GetParam(), 3);
    }
    // Cells whose centre shows something far whiter than the piece the board holds there.
    std::vector<std::string> WhiteCells(const Image& shot) {
        std::vector<std::string> out;
        auto* board = Board();
        for (std::int32_t x = 0; x < board->Width(); ++x)
            for (std::int32_t y = 0; y < board->Height(); ++y) {
                auto* cell = board->CellAt(x, y);
                auto* block = cell ? cell->GetModule<Match3::Cells::Modules::BlockModule>() : nullptr;
                if (!block || block->blockType.color == Match3::BlockColor::None) continue;
                const auto want = static_cast<std::size_t>(block->blockType.color);
                const Vector2 p = CellPoint({x, y});
                const int px = static_cast<int>(std::lround(p.x)), py = 1280 - static_cast<int>(std::lround(p.y));
                int near = 0, all = 0;
                for (int dy = -16; dy <= 16; dy += 4)
                    for (int dx = -16; dx <= 16; dx += 4) {
                        const Color c = shot.GetPixel(std::clamp(px + dx, 0, shot.width() - 1), std::clamp(py + dy, 0, shot.height() - 1));
                        ++all;
                        if (Distance(c, kPieceFill[want]) < 130) ++near;
                    }
                if (near * 3 < all) out.push_back(std::to_string(x) + "," + std::to_string(y));
            }
        return out;
    }

};

TEST_P(BoardRest, EveryCellShowsItsPieceOnceTheBoardRests) {
    ASSERT_TRUE(StepUntil([&] { return Printed("window Match3StartMenu"); })) << "the start window never opened";
    Tap(*hub->StartMenu()->_playButton);
    ASSERT_TRUE(StepUntil([&] { return AtRest(); })) << "the board never waited for a swap";
    int moves = 0;
    while (moves < (GetParam() == 3 ? 2 : 1) && !Match3::QuestGiver::IsFinished()) {
        ASSERT_TRUE(DragMove()) << "no move at a rest";
        ++moves;
        ASSERT_TRUE(StepUntil([&] { return AtRest() || Match3::QuestGiver::IsFinished(); })) << "no rest after move " << moves;
        if (Match3::QuestGiver::IsFinished()) break;
        // A second at rest: every effect of the move has had its time (each move on level 4 takes long to
        // settle headless, and its first already left the streak).
        for (int i = 0; i < 60; ++i) host->Step();
        ASSERT_TRUE(AtRest());
        const Image shot = host->engine().CaptureLastFrame();
        const auto white = WhiteCells(shot);
        std::string list;
        for (const auto& c : white) list += c + " ";
        EXPECT_TRUE(white.empty()) << "level " << GetParam() << " after move " << moves << ": " << list;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BoardRest, ::testing::Values(3, 4));

}  // namespace
}  // namespace Quillmoor::Main
