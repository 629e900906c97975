// Cannons, sofas and iron walls in their board states: a cannon turn waits for every shot,
// a sofa goes once none of its cells holds it, a wall hit on both sides loses health and
// leaves the cell at zero.

#include <gtest/gtest.h>

#include "match3/states/obstacle_states.h"
#include "states_fixture.h"

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using BoardModules::SofaModule;
using Cells::Point;

class ObstacleBridgeTest : public Match3Test {
protected:
    // Everything the board reads must be in the level first: the sofas and kinds go in before the
    // view data is filled from those kinds, and both before the Board is built.
    void Start(LevelBuilder& b, SofaList sofas = {}) {
        level = b.Build();
        level->sofaList = std::move(sofas);
        for (auto c : {BlockColor::Red, BlockColor::Green, BlockColor::Cyan})
            level->blockTypes.push_back(ViewEntry(LevelBuilder::Simple(c)));
        FillViewData(view, *level);
        board = std::make_unique<Board>(*level, &view);
        board->Machine()->Start();  // builds the board and its views, with instant views
    }
    // ChangeState runs the state's entry at once, so tests can check its calls right after Enter,
    // before any Update. The found state is kept for Left() to compare against.
    void Enter(const std::string& name) {
        state = nullptr;
        for (auto* s : board->Machine()->States())
            if (s->Name == name) state = s;
        ASSERT_NE(state, nullptr) << name;
        board->Machine()->ChangeState(state);
    }
    void Update() { board->Update(1.0f / 60); }
    bool Left() const { return board->Machine()->CurrentState() != state; }

    RecordingBoardServices services;
    RecordingBoardView view;
    // Members are destroyed in reverse order, so the board goes before the level and the view it
    // was built from.
    std::unique_ptr<BoardData> level;
    std::unique_ptr<Board> board;
    decltype(board->Machine()->CurrentState()) state = nullptr;
};

TEST_F(ObstacleBridgeTest, CannonTurnWaitsForEveryShotToEnd) {
    auto b = LevelBuilder::FromRows({"RGC", "GCR"});
    b.Add<CannonModule>(0, 1)->direction = Direction::Right;
    b.Add<CannonModule>(2, 0)->direction = Direction::Left;
    Start(b);
    // Manual mode comes after Start, which needs instant views. From here a view's completion
    // waits in the queue until the test releases it.
    view.Queue().SetMode(CompletionMode::Manual);
    view.Calls().Clear();
    Enter("Board:Cannon");
    // Each cannon stands at one end of a three-cell row and faces inwards, so both shots have two
    // cells ahead: (1,1) and (2,1) for the first, (1,0) and (0,0) for the second.
    EXPECT_EQ(view.Calls().Count("CannonModule.Fire(2)"), 2u);
    // Two cells passed per shot, then each shot's end.
    std::size_t reported = 0;
    // The frame runs before the next report is released, so every check is made with at least one
    // report outstanding, the very last one included.
    while (view.Queue().Pending()) {
        Update();
        EXPECT_FALSE(Left()) << "left the cannon turn with a shot still flying";
        view.Queue().CompleteNext();
        ++reported;
    }
    // Two shots with two passed cells and one end each: 2 * (2 + 1) = 6.
    EXPECT_EQ(reported, 6u);
    EXPECT_EQ(view.Calls().Count("CannonModule.FireComplete"), 2u);
    // The last report was released after the loop's final frame, so the state needs one more frame
    // to act on it.
    Update();
    EXPECT_TRUE(Left());
    EXPECT_EQ(std::count(services.sounds.begin(), services.sounds.end(), "CannonFire"), 2);
}

TEST_F(ObstacleBridgeTest, SofaIsCollectedOnceNoCellHoldsIt) {
    auto b = LevelBuilder::FromRows({"RG", "GC"});
    b.Lock<GlassModule>(1, 0, ActionType::Collect, Direction::Center);
    auto sofa = std::make_shared<SofaModule>();
    // With y counted up from the floor, (0,1) is the top left cell, and a 2x2 sofa from there
    // covers the whole board, the glass cell (1,0) among them.
    sofa->position = Point(0, 1);
    sofa->size = Point(2, 2);
    Start(b, {sofa});
    ASSERT_EQ(sofa->SofaCells().size(), 4u);
    int cleared = 0;
    // Cleared() belongs to the class and not to one module, so the handler counts only reports
    // that carry this sofa's pointer.
    auto sub = BaseModule::Cleared().Subscribe([&](BaseModule* m) { cleared += m == sofa.get(); });

    Enter("Board:ClearSofa");
    EXPECT_EQ(board->GetSofaList().size(), 1u) << "a covered cell still holds the sofa";
    EXPECT_EQ(cleared, 0);
    Update();
    EXPECT_TRUE(Left());

    board->CellAt(Point(1, 0))->RemoveModule<GlassModule>();
    Enter("Board:ClearSofa");
    EXPECT_TRUE(board->GetSofaList().empty());
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(view.Calls().Has("SofaModule.Clear"));
    Update();
    EXPECT_TRUE(Left());
}

TEST_F(ObstacleBridgeTest, IronWallLosesHealthOnlyWhenBothSidesWereHitDirectly) {
    struct Case {
        const char* name;
        std::int32_t health;
        HitType left, right;
        std::int32_t healthAfter;  // -1: the wall is gone
    };
    const Case cases[] = {
        {"both direct", 1, HitType::Direct, HitType::Direct, -1},
        {"one side only", 1, HitType::Direct, HitType::None, 1},
        {"neighbour indirect", 1, HitType::Direct, HitType::Indirect, 1},
        {"two layers", 2, HitType::Direct, HitType::Direct, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = LevelBuilder::FromRows({"RG", "GC"});
        // The wall stands on the right edge of (0,0), which makes (1,0) its other side. The two
        // hits below go to these two cells.
        auto* wall = b.Lock<IronWallModule>(0, 0, ActionType::Swap, Direction::Right);
        wall->Restriction->health = c.health;
        wall->Setup("iron" + std::to_string(c.health));
        Start(b);
        ASSERT_EQ(wall->NeighbourCell(), board->CellAt(Point(1, 0)));
        // None means that the side gets no Hit call at all, not a hit of type None.
        if (c.left != HitType::None) board->CellAt(Point(0, 0))->Hit(c.left, 1);
        if (c.right != HitType::None) board->CellAt(Point(1, 0))->Hit(c.right, 1);

        Enter("Board:ClearIronWalls");
        auto* after = board->CellAt(Point(0, 0))->GetModule<IronWallModule>();
        // Health 1 with two direct hits drops to 0 and the module leaves the cell; health 2 drops
        // to 1 and the wall stays.
        if (c.healthAfter < 0) {
            EXPECT_EQ(after, nullptr);
        } else {
            ASSERT_NE(after, nullptr);
            EXPECT_EQ(after->Health(), c.healthAfter);
        }
        Update();
        EXPECT_TRUE(Left());
        // The next pass's Start replaces the level before it replaces the board, so the old board
        // has to go first or it would outlive the level it was built from.
        board.reset();
    }
}

}  // namespace
}  // namespace Quillmoor::Match3
