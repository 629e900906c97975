// The offline level loop as a player meets it, headless and by injected touches only:
// `--enter-level 1 --seed S` at the fixed step, Play tapped, the cover waited through, every rest
// answered by the predictor's best move dragged from piece to neighbour, Next tapped on the win
// window. A second run plays level 1 away from its goals until the moves run out, uses an owned
// pack, runs out again and gives up. The start window, the board after its pop-in, the board mid-level
// and the counted win window are compared with committed references (RGB, small tolerance) and
// probed against the model: each cell centre shows its piece's colour, the display shows the moves
// left, the win window's coins are the coins paid.
// GLIMMARK_UPDATE_REFERENCES=1 rewrites the references and the screenshots in docs/.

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

constexpr int kSeed = 7;
const std::filesystem::path kReferences = std::filesystem::path(QUILLMOOR_ASSETS_DIR).parent_path() / "tests/main/references";
const std::filesystem::path kDocs = std::filesystem::path(QUILLMOOR_ASSETS_DIR).parent_path() / "docs";

Image LoadPng(const std::filesystem::path& path) {
    Image out;
    SDL_Surface* s = IMG_Load(path.string().c_str());
    if (!s) return out;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    out = Image(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y)
        std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch, rgba->w * 4,
                    out.pixels().data() + static_cast<std::size_t>(y) * rgba->w * 4);
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(s);
    return out;
}

class PlayThrough : public TestBoot::EnteredLevelRun {
protected:
    PlayThrough() : EnteredLevelRun("glimmark-play") {}
    void SetUp() override {
        EnteredLevelRun::SetUp();
        BootIntoLevel(NewRun(), 1, kSeed);  // with the boot's own start; Play is tapped below
        update = std::getenv("GLIMMARK_UPDATE_REFERENCES") != nullptr;
    }
    std::size_t PrintedCount(const std::string& text) const {
        const std::string all = printed.str();
        std::size_t n = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
        return n;
    }
    Image Shot() { return host->engine().CaptureLastFrame(); }

    // Each cell centre shows the colour of the piece the board holds there.
    void ProbeBoard(const Image& shot) {
        auto* board = Board();
        ASSERT_NE(board, nullptr);
        int checked = 0;
        for (std::int32_t x = 0; x < board->Width(); ++x)
            for (std::int32_t y = 0; y < board->Height(); ++y) {
                auto* cell = board->CellAt(x, y);
                auto* block = cell ? cell->GetModule<Match3::Cells::Modules::BlockModule>() : nullptr;
                if (!block || block->blockType.color == Match3::BlockColor::None) continue;
                const auto want = static_cast<std::size_t>(block->blockType.color);
                const Vector2 p = CellPoint({x, y});
                const int px = static_cast<int>(std::lround(p.x)), py = 1280 - static_cast<int>(std::lround(p.y));
                // Most of the samples around the centre are nearest this piece's fill (an idle
                // shine may cross a piece), and the best of them is close to it.
                std::array<int, 7> votes{};
                int best = 1 << 20;
                for (int dy = -16; dy <= 16; dy += 4)
                    for (int dx = -16; dx <= 16; dx += 4) {
                        const Color c = shot.GetPixel(std::clamp(px + dx, 0, shot.width() - 1), std::clamp(py + dy, 0, shot.height() - 1));
                        std::size_t nearest = 1;
                        for (std::size_t k = 1; k < kPieceFill.size(); ++k)
                            if (Distance(c, kPieceFill[k]) < Distance(c, kPieceFill[nearest])) nearest = k;
                        ++votes[nearest];
                        if (nearest == want) best = std::min(best, Distance(c, kPieceFill[nearest]));
                    }
                const int most = *std::max_element(votes.begin() + 1, votes.end());
                EXPECT_GE(votes[want] * 2, most) << "cell " << x << "," << y;
                EXPECT_GE(votes[want], 20) << "cell " << x << "," << y;
                EXPECT_LT(best, 130) << "cell " << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, 20);
    }
    // The display shows the model's moves left.
    void ProbeMoves() {
        EXPECT_EQ(hub->Hud()->_remainingMoves->text(), std::to_string(Match3::QuestGiver::CurrentMoves()));
    }
    // RGB only: a few per cent of the pixels may differ by more than a small step.
    void Compare(const Image& shot, const std::string& name) {
        const auto path = kReferences / (name + ".png");
        if (update) {
            std::filesystem::create_directories(kReferences);
            ASSERT_TRUE(shot.SavePng(path.string()));
            ASSERT_TRUE(shot.SavePng((kDocs / ("level-loop-" + name + ".png")).string()));
            return;
        }
        const Image ref = LoadPng(path);
        ASSERT_FALSE(ref.empty()) << "no reference " << path << " (GLIMMARK_UPDATE_REFERENCES=1 makes it)";
        ASSERT_EQ(ref.width(), shot.width());
        ASSERT_EQ(ref.height(), shot.height());
        std::size_t differing = 0;
        for (int y = 0; y < ref.height(); ++y)
            for (int x = 0; x < ref.width(); ++x) {
                const Color a = ref.GetPixel(x, y), b = shot.GetPixel(x, y);
                if (std::abs(a.R8() - b.R8()) > 8 || std::abs(a.G8() - b.G8()) > 8 || std::abs(a.B8() - b.B8()) > 8) ++differing;
            }
        EXPECT_LT(differing, static_cast<std::size_t>(ref.width() * ref.height() / 50)) << name;
    }

    bool update = false;
};

TEST_F(PlayThrough, LevelOneIsWonByTouchesAndNextOpensLevelTwo) {
    ASSERT_TRUE(StepUntil([&] { return Printed("window Match3StartMenu"); })) << "the start window never opened";
    Compare(Shot(), "start-window");
    Tap(*hub->StartMenu()->_playButton);
    ASSERT_TRUE(StepUntil([&] { return AtRest(); })) << "the board never waited for a swap";
    const Image popIn = Shot();
    Compare(popIn, "board");
    ProbeBoard(popIn);
    ProbeMoves();
    EXPECT_TRUE(StepUntil([&] { return Printed("rest moves=7 hud=7 best="); }, 2)) << printed.str().substr(0, 600);
    auto* wallet = hub->ActiveProfile()->Wallet.get();
    const auto coinsBefore = wallet->GetAmount(Economy::CurrencyName::Coin);

    int moves = 0;
    while (moves < 30 && !Match3::QuestGiver::IsFinished()) {
        ASSERT_TRUE(DragMove(false)) << "no move at a rest";
        ++moves;
        ASSERT_TRUE(StepUntil([&] { return AtRest() || Match3::QuestGiver::IsFinished(); })) << "no rest after move " << moves;
        if (moves == 1 && !Match3::QuestGiver::IsFinished()) {
            for (int i = 0; i < 30; ++i) host->Step();  // the last pieces settle; the board waits
            ASSERT_TRUE(AtRest());
            const Image mid = Shot();
            Compare(mid, "board-mid-level");
            ProbeBoard(mid);
            ProbeMoves();
        }
    }
    ASSERT_TRUE(StepUntil([&] { return Printed("window Match3Win"); }))
        << "the win window never finished opening after " << moves << " moves; printed:\n" << printed.str();
    auto* win = hub->Win();
    const auto paid = std::find(hub->calls.begin(), hub->calls.end(), "OpenMatch3Win");
    ASSERT_NE(paid, hub->calls.end());
    const std::string coinText = win->_winTransition->_coinsWonText->text();
    const int coins = std::stoi(coinText);
    EXPECT_GE(coins, 105);
    EXPECT_LE(coins, 105 + 31);
    // Paid as the window opens; the window only shows it.
    EXPECT_EQ(wallet->GetAmount(Economy::CurrencyName::Coin), coinsBefore + static_cast<std::uint32_t>(coins));
    Compare(Shot(), "win-window");
    Tap(*win->_nextButton);
    ASSERT_TRUE(StepUntil([&] { return hub->StartMenu()->sceneObject().activeInHierarchy() && Printed("window Match3StartMenu") &&
                                       hub->StartMenu()->_levelNo->text() == "مرحله 2"; }))
        << "level 2's start window never came";
    EXPECT_EQ(wallet->GetAmount(Economy::CurrencyName::Coin), coinsBefore + static_cast<std::uint32_t>(coins));
    EXPECT_EQ(hub->ActiveProfile()->State->LastMatch3LevelWon, 1);
}

TEST_F(PlayThrough, OutOfMovesUsesAnOwnedPackThenGivesUpAndTheSameLevelStartsAgain) {
    ASSERT_TRUE(StepUntil([&] { return Printed("window Match3StartMenu"); }));
    auto* wallet = hub->ActiveProfile()->Wallet.get();
    wallet->SetValue(Economy::CurrencyName::ExtraMovePack, 1);
    wallet->SetValue(Economy::CurrencyName::Gem, 0);
    Tap(*hub->StartMenu()->_playButton);
    ASSERT_TRUE(StepUntil([&] { return AtRest(); }));
    // Two moves left, both played away from the goals: the level runs out with its goals open.
    Match3::QuestGiver::SetCurrentMoves(2);
    auto playOut = [&] {
        for (int i = 0; i < 40 && !hub->OutOfMoves()->sceneObject().activeInHierarchy(); ++i) {
            if (!StepUntil([&] { return AtRest() || hub->OutOfMoves()->sceneObject().activeInHierarchy(); })) return false;
            if (hub->OutOfMoves()->sceneObject().activeInHierarchy()) break;
            if (!DragMove(true)) return false;
        }
        return StepUntil([&] { return Printed("window Match3OutOfMoves"); });
    };
    const bool ranOut = playOut();
    if (!ranOut) {
        std::ofstream dump("/tmp/i21_printed.txt");
        dump << printed.str() << "\nmoves " << Match3::QuestGiver::CurrentMoves() << " finished " << Match3::QuestGiver::IsFinished()
             << " state " << controller->CurrentStateName() << "\n";
        for (auto& c : hub->calls) dump << c << "\n";
    }
    ASSERT_TRUE(ranOut) << "the level never ran out of moves";
    auto* lost = hub->OutOfMoves();
    ASSERT_TRUE(lost->_purchaseMovePackBtn->sceneObject().activeSelf());
    EXPECT_EQ(lost->_movePacksCount->text(), "1 x");
    Tap(*lost->_purchaseMovePackBtn);
    EXPECT_EQ(wallet->GetAmount(Economy::CurrencyName::ExtraMovePack), 0u);
    ASSERT_TRUE(StepUntil([&] { return AtRest(); })) << "the extra moves never came";
    EXPECT_EQ(Match3::QuestGiver::CurrentMoves(), 5);
    ProbeMoves();
    // One of the five played away from the goals, then none left.
    Match3::QuestGiver::SetCurrentMoves(1);
    const auto shownBefore = PrintedCount("window Match3OutOfMoves");
    ASSERT_TRUE(StepUntil([&] { return true; }));
    for (int i = 0; i < 10 && PrintedCount("window Match3OutOfMoves") == shownBefore; ++i) {
        ASSERT_TRUE(StepUntil([&] { return AtRest() || PrintedCount("window Match3OutOfMoves") > shownBefore; }));
        if (PrintedCount("window Match3OutOfMoves") > shownBefore) break;
        ASSERT_TRUE(DragMove(true));
    }
    ASSERT_TRUE(StepUntil([&] { return PrintedCount("window Match3OutOfMoves") > shownBefore; }));
    EXPECT_TRUE(lost->_purchaseMovesByGem->sceneObject().activeSelf());
    Tap(*lost->_closeBtn);
    ASSERT_TRUE(StepUntil([&] { return Printed("window EnergyReduction"); })) << "no energy-loss notice";
    auto* notice = hub->EnergyReductionWindow();
    // Its close, unless its own animation closed it first.
    auto buttons = notice->sceneObject().GetComponentsInChildren<UI::Button>(false);
    if (!buttons.empty()) Tap(*buttons.front());
    ASSERT_TRUE(StepUntil([&] { return PrintedCount("window Match3StartMenu") == 2; })) << "the start window never came back";
    EXPECT_EQ(hub->StartMenu()->_levelNo->text(), "مرحله 1");
}

}  // namespace
}  // namespace Quillmoor::Main
