// Board tutorial steps: arrows become the only allowed swaps, and a step that ends by the fall
// hides once, at the first rest after a fall.

#include <gtest/gtest.h>

#include "match3/puzzle/board_tutorial.h"
#include "match3/states/fall_state.h"
#include "match3/states/swap_state.h"
#include "platform/render/tilemap.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

namespace Quillmoor::Match3 {
namespace {

using BoardStates::FallState;
using BoardStates::SwapState;
using Cells::Point;

class TutorialTest : public Quillmoor::Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
        BoardTutorial::Telemetry() = [this](const std::string& e, const std::string& name) {
            events.push_back(e + ":" + name);
        };
    }
    void TearDown() override {
        BoardTutorial::Telemetry() = nullptr;
        Quillmoor::Testing::ResetAllStatics();
        HeadlessFixture::TearDown();
    }
    // A step with arrow tiles at the given tilemap cells.
    BoardTutorial& Step(const std::vector<std::pair<Platform::Vector3Int, std::string>>& tiles,
                        bool hideByFall = true) {
        auto& root = MakeObject("Step-1");
        auto& grid = root.CreateChild("grid");
        map = &grid.AddComponent<Platform::Tilemap>();
        for (auto& [at, name] : tiles) {
            auto t = std::make_shared<Platform::Tile>();
            t->name = name;
            map->SetTile(at, t);
        }
        auto* tutorial = &root.AddComponent<BoardTutorial>();
        tutorial->HideByFall = hideByFall;
        if (!hideByFall) tutorial->OnDisable();
        tutorial->OnHide = [this] { ++hidden; };
        return *tutorial;
    }
    Platform::Tilemap* map = nullptr;
    int hidden = 0;
    std::vector<std::string> events;
};

TEST_F(TutorialTest, ArrowsInsideTheBoardBecomeTheOnlySwaps) {
    auto& t = Step({{{3 + 2, 1 + 3, 0}, "arrow-left-down"},
                    {{3 + 0, 1 + 0, 0}, "arrow-up"},
                    {{3 + 1, 1 + 1, 0}, "sparkle"},
                    {{3 + 9, 1 + 0, 0}, "arrow-right"}});
    t.SetData(Point(3, 1), 5, 5);
    EXPECT_TRUE(t.IsValidSwap(Point(2, 3), Direction::Left));  // "left" wins over "down"
    EXPECT_FALSE(t.IsValidSwap(Point(2, 3), Direction::Bottom));
    EXPECT_TRUE(t.IsValidSwap(Point(0, 0), Direction::Top));
    EXPECT_FALSE(t.IsValidSwap(Point(1, 1), Direction::Top));
    EXPECT_EQ(t.ValidMoves().size(), 2u);
    // Read arrows leave the map; other tiles and arrows off the board stay.
    EXPECT_FALSE(map->HasTile({5, 4, 0}));
    EXPECT_TRUE(map->HasTile({4, 2, 0}));
    EXPECT_TRUE(map->HasTile({12, 1, 0}));
}

TEST_F(TutorialTest, AHideByFallStepEndsAtTheFirstRestAfterAFall) {
    auto& t = Step({{{0, 0, 0}, "arrow-right"}});
    t.SetData(Point(0, 0), 3, 3);
    t.SetData(Point(0, 0), 3, 3);     // the start is recorded once
    SwapState::EnterState().Raise();  // at rest before the move
    SwapState::ExitState().Raise();   // the allowed swap
    EXPECT_EQ(t.sceneObject().localScale().x, 0.0f);
    FallState::FallComplete().Raise();
    FallState::FallComplete().Raise();  // a cascade
    EXPECT_EQ(hidden, 0);
    SwapState::EnterState().Raise();
    EXPECT_EQ(hidden, 1);
    SwapState::ExitState().Raise();
    FallState::FallComplete().Raise();
    SwapState::EnterState().Raise();
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"tutorial_started:Step-1", "tutorial_completed:Step-1"}));
}

TEST_F(TutorialTest, ARestWithoutAFallDoesNotEndIt) {
    Step({}).SetData(Point(0, 0), 3, 3);
    SwapState::EnterState().Raise();
    SwapState::ExitState().Raise();  // a swap sent back: no fall
    SwapState::EnterState().Raise();
    EXPECT_EQ(hidden, 0);
}

TEST_F(TutorialTest, AStepWithoutHideByFallEndsOnlyThroughHideAndOnce) {
    auto& t = Step({}, false);
    t.SetData(Point(0, 0), 3, 3);
    EXPECT_FALSE(t.IsValidSwap(Point(0, 0), Direction::Right));  // no arrows: nothing allowed
    FallState::FallComplete().Raise();
    SwapState::EnterState().Raise();
    EXPECT_EQ(hidden, 0);
    t.Hide();
    t.Hide();
    EXPECT_EQ(hidden, 1);
}

}  // namespace
}  // namespace Quillmoor::Match3
