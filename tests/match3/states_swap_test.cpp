// The swap state: the verdict on every kind of swap, what a refused or failed swap does, the
// move hint and booster presses.

#include <gtest/gtest.h>

#include <functional>

#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3/states/swap_behaviour.h"
#include "match3/states/swap_state.h"
#include "match3/views/i_grid_click_detector.h"
#include "platform/input/input.h"
#include "states_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Point;
using Quillmoor::Match3::Editor::LevelPlayer;

struct VerdictCase {
    const char* name;
    std::vector<std::string> rows;  // top row first
    Point from;
    Direction direction;
    SwapResponse expected;
    std::function<void(LevelBuilder&)> setup;
};

const std::vector<std::string> kNoMatch{"GRC", "PCG", "CPR"};

class SwapVerdict : public Match3Test, public ::testing::WithParamInterface<VerdictCase> {};

TEST_P(SwapVerdict, GivesTheVerdictAndTakesOnlyAcceptedSwaps) {
    const auto& p = GetParam();
    auto b = LevelBuilder::FromRows(p.rows);
    if (p.setup) p.setup(b);
    auto level = b.Build();
    Board board(*level, nullptr);
    SwapData data;
    data.cell = board.CellAt(p.from);
    data.direction = p.direction;
    std::optional<SwapResponse> failed;
    bool succeeded = false;
    board.GetSwapBehaviour().Swap(
        data, [&] { succeeded = true; }, [&](SwapResponse r) { failed = r; });
    const bool accepted = p.expected == SwapResponse::Success ||
                          p.expected == SwapResponse::BoosterActivated ||
                          p.expected == SwapResponse::BoosterCombo;
    EXPECT_EQ(succeeded, accepted);
    EXPECT_EQ(succeeded ? data.boosterResponse : failed.value_or(SwapResponse::Success), p.expected);
    EXPECT_EQ(board.LastValidSwap()->cell != nullptr, accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SwapVerdict,
    ::testing::Values(
        VerdictCase{"Success", {"GRG", "RGR", "CPC"}, {1, 1}, Direction::Top, SwapResponse::Success, nullptr},
        VerdictCase{"OffTheBoard", kNoMatch, {0, 0}, Direction::Left, SwapResponse::InvalidBlock, nullptr},
        VerdictCase{
            "IntoAHole", {"#RC", "PCG", "CPR"}, {0, 1}, Direction::Top, SwapResponse::InvalidBlock, nullptr},
        VerdictCase{"BoosterWithAnEmptyCell",
                    {".RC", "HCG", "CPR"},
                    {0, 1},
                    Direction::Top,
                    SwapResponse::InvalidBlock,
                    nullptr},
        VerdictCase{"EmptyCell",
                    {".RC", "PCG", "CPR"},
                    {0, 1},
                    Direction::Top,
                    SwapResponse::IgnoredBlockID,
                    nullptr},
        VerdictCase{"WontMatch", kNoMatch, {0, 0}, Direction::Right, SwapResponse::WontMatch, nullptr},
        VerdictCase{
            "Lock",
            kNoMatch,
            {0, 0},
            Direction::Right,
            SwapResponse::Restricted,
            [](LevelBuilder& b) { b.Lock<RestrictionModule>(0, 0, ActionType::Swap, Direction::Right); }},
        VerdictCase{"WallSide",
                    kNoMatch,
                    {0, 0},
                    Direction::Right,
                    SwapResponse::Restricted,
                    [](LevelBuilder& b) { b.Lock<IronWallModule>(1, 0, ActionType::Swap, Direction::Left); }},
        VerdictCase{"Cannon",
                    kNoMatch,
                    {0, 0},
                    Direction::Right,
                    SwapResponse::Restricted,
                    [](LevelBuilder& b) { b.Add<CannonModule>(1, 0); }},
        VerdictCase{"SquareBoosterCannotSwap",
                    {"GRC", "PCG", "SPR"},
                    {0, 0},
                    Direction::Right,
                    SwapResponse::Restricted,
                    nullptr},
        VerdictCase{"Centre", kNoMatch, {1, 1}, Direction::Center, SwapResponse::InvalidDirection, nullptr},
        VerdictCase{"BoosterActivated",
                    {"GRC", "PCG", "HPR"},
                    {0, 0},
                    Direction::Right,
                    SwapResponse::BoosterActivated,
                    nullptr},
        VerdictCase{"BoosterCombo",
                    {"GRC", "PCG", "HVR"},
                    {0, 0},
                    Direction::Right,
                    SwapResponse::BoosterCombo,
                    nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SwapRules, FarCellsAreNotAdjacentAndBadDirectionsThrow) {
    Quillmoor::Testing::ResetAllStatics();
    auto level = LevelBuilder::FromRows(kNoMatch).Build();
    Board board(*level, nullptr);
    EXPECT_EQ(board.GetSwapBehaviour().IsAValidSwap(*board.CellAt(0, 0), *board.CellAt(2, 0)),
              SwapResponse::NotAdjacent);
    EXPECT_THROW(SwapBehaviour::GetTargetCoords(Point(0, 0), static_cast<Direction>(2)), std::out_of_range);
    EXPECT_THROW(SwapBehaviour::GetOppositeDirection(Direction::Center), std::out_of_range);
    board.Dispose();
    Quillmoor::Testing::ResetAllStatics();
}

// A running board at rest, with recording views.
class SwapStateTest : public Match3Test {
protected:
    void Start(const std::vector<std::string>& rows, CompletionMode mode = CompletionMode::Immediate) {
        level = MakeLevel(rows, FourColours(), {ColourGoal(BlockColor::Red, 500)}, 50);
        view.Queue().SetMode(mode);
        FillViewData(view, *level);
        player = std::make_unique<LevelPlayer>(*level, &view, 3);
        player->beforeFrame = [this] { view.Queue().AdvanceFrame(); };
        ASSERT_TRUE(player->RunUntilRest());
        view.Calls().Clear();
        services.sounds.clear();
    }
    BoardStates::SwapState& Swap() {
        return *dynamic_cast<BoardStates::SwapState*>(player->GetBoard().Machine()->CurrentState());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            view.Queue().AdvanceFrame();
            player->GetBoard().Update(LevelPlayer::FrameTime);
        }
    }
    std::size_t Hints() {
        std::size_t n = 0;
        for (auto& c : view.Calls().calls) n += c.rfind("Block.SuggestMove", 0) == 0;
        return n;
    }
    RecordingBoardServices services;
    RecordingBoardView view;
    std::unique_ptr<BoardData> level;
    std::unique_ptr<LevelPlayer> player;
};

TEST_F(SwapStateTest, AFailedSwapGoesThereAndBackUsesNoMoveAndKeepsTheBlocks) {
    Start({"RGCP", "GCPR", "CPRG", "PRGC"}, CompletionMode::NextFrame);
    auto& board = player->GetBoard();
    const BlockType a = board.CellAt(0, 0)->GetBlockType(), b = board.CellAt(1, 0)->GetBlockType();
    const auto movesBefore = QuestGiver::CurrentMoves();
    ASSERT_EQ(board.GetSwapBehaviour().IsAValidSwap(*board.CellAt(0, 0), *board.CellAt(1, 0)),
              SwapResponse::WontMatch);
    EXPECT_FALSE(player->Swipe({Point(0, 0), Direction::Right}));
    EXPECT_FALSE(Swap().IsListening());  // animating: a second swipe is not heard
    Frames(4);
    EXPECT_TRUE(Swap().IsListening());
    EXPECT_EQ(QuestGiver::CurrentMoves(), movesBefore);
    EXPECT_EQ(board.CellAt(0, 0)->GetBlockType(), a);
    EXPECT_EQ(board.CellAt(1, 0)->GetBlockType(), b);
    EXPECT_EQ(std::count(services.sounds.begin(), services.sounds.end(), "WrongSwitch"), 1);
    // There and back: each block moves twice.
    EXPECT_EQ(std::count_if(view.Calls().calls.begin(), view.Calls().calls.end(),
                            [](const std::string& c) { return c.rfind("Block.MoveTo", 0) == 0; }),
              4);
}

TEST_F(SwapStateTest, HintsAfterThreeSecondsThenEveryThreeSeconds) {
    Start({"RGRC", "GRCP", "CPRG", "PRGC"});
    // One move first: the end-of-move check records the move that the hint shows.
    ASSERT_TRUE(player->Swipe(*player->BestMove()));
    ASSERT_TRUE(player->RunUntilRest());
    view.Calls().Clear();
    ASSERT_TRUE(player->GetBoard().GetPossibleMatch());
    Frames(170);  // 2.83 s
    EXPECT_EQ(Hints(), 0u);
    Frames(12);
    const auto first = Hints();
    EXPECT_GT(first, 0u);
    Frames(180);
    EXPECT_EQ(Hints(), 2 * first);
    // A swipe refused at the board's edge listens again with the clock restarted: the next
    // hint comes three seconds after it.
    Frames(100);
    Cells::Cell::RaiseSwapRequest(Point(0, 0), Direction::Left);
    EXPECT_TRUE(Swap().IsListening());
    Frames(170);
    EXPECT_EQ(Hints(), 2 * first);
    Frames(12);
    EXPECT_EQ(Hints(), 3 * first);
}

TEST_F(SwapStateTest, ABoosterDragUnderEightyPixelsIsATap) {
    using Ev = Platform::InputEvent;
    for (float dx : {79.0f, 81.0f}) {
        SCOPED_TRACE(dx);
        Quillmoor::Testing::ResetAllStatics();
        Start({"RGCP", "GCPR", "CPRG", "PRGC"});
        auto& board = player->GetBoard();
        board.GetOrAddBoosterModule(*board.CellAt(1, 1), BoosterType::Horizontal, false, false);
        Platform::InputState input;
        input.MakeCurrent();
        input.BeginFrame(
            {Ev{Ev::Type::MouseDown, 0, 0, Platform::Vector2{100, 100}, {}, Platform::KeyCode::None, ""}});
        View::IGridClickDetector::RaiseClick(Point(1, 1));
        input.BeginFrame(
            {Ev{Ev::Type::MouseUp, 0, 0, Platform::Vector2{100 + dx, 100}, {}, Platform::KeyCode::None, ""}});
        view.Calls().Clear();
        Frames(1);
        // Only a swipe moves the booster towards its neighbour.
        EXPECT_EQ(view.Calls().Has("Booster.MoveTo(2,1)"), dx >= 80.0f);
        player.reset();
    }
}

TEST_F(SwapStateTest, DuringATutorialOnlyItsSwapsPass) {
    Start({"RGRC", "GRCP", "CPRG", "PRGC"});
    view.tutorial = true;
    view.validSwap = false;  // the step allows nothing here
    EXPECT_FALSE(player->Swipe({Point(1, 3), Direction::Bottom}));
    EXPECT_TRUE(Swap().IsListening());
    view.validSwap = true;
    EXPECT_TRUE(player->Swipe({Point(1, 3), Direction::Bottom}));
}

TEST_F(SwapStateTest, TwoSwappedBoostersFireOneAfterTheOtherEachWithItsOwnClear) {
    Start({"RGRC", "GRCP", "CPRG", "PRGC"});
    auto& board = player->GetBoard();
    board.GetOrAddBoosterModule(*board.CellAt(0, 0), BoosterType::Horizontal, false, false);
    board.GetOrAddBoosterModule(*board.CellAt(1, 0), BoosterType::Vertical, false, false);
    ASSERT_TRUE(player->Swipe({Point(0, 0), Direction::Right}));
    std::vector<std::string> visited;
    for (int frame = 0; frame < 2000 && !(frame > 0 && player->AtRest()); ++frame) {
        Frames(1);
        const auto& name = board.Machine()->CurrentState()->Name;
        if (visited.empty() || visited.back() != name) visited.push_back(name);
    }
    ASSERT_TRUE(player->AtRest());
    // Each queued booster: the queue state, then a flower and clear pass of its own.
    std::vector<std::size_t> queueVisits;
    for (std::size_t i = 0; i < visited.size(); ++i)
        if (visited[i] == "Board:Process Booster Queue") queueVisits.push_back(i);
    ASSERT_GE(queueVisits.size(), 2u);
    for (std::size_t q = 0; q + 1 < queueVisits.size(); ++q) {
        auto from = visited.begin() + static_cast<std::ptrdiff_t>(queueVisits[q]);
        auto to = visited.begin() + static_cast<std::ptrdiff_t>(queueVisits[q + 1]);
        EXPECT_NE(std::find(from, to, "Board:Clear"), to) << "no clear between two boosters";
    }
}

}  // namespace
}  // namespace Quillmoor::Match3
