// The view-only online board: building it from a level or from plain cells, its neighbours, the
// block type registry, putting blocks in and taking them out, and the fall timings.

#include <gtest/gtest.h>

#include <climits>
#include <tuple>

#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "online/presentation/online_block_clear.h"
#include "online/presentation/online_block_spawner.h"
#include "online/presentation/online_block_transit_visual.h"
#include "online/presentation/online_booster_presenter.h"
#include "presentation_test_support.h"
#include "support/match3/level_builder.h"

namespace Quillmoor::Online::Testing {
namespace {

using Match3::BlockColor;
using Match3::BlockType;
using Match3::Cells::Point;
using Match3::Cells::Modules::BlockModule;
using Match3::Cells::Modules::BoosterModule;
using Match3::Testing::CompletionMode;
using Match3::Testing::LevelBuilder;

// Drives the online board and its helpers through a shared fixture that records view calls and log
// lines, and whose animation queue can be held back. A type id passes through the static
// OnlineBlockTypeRegistry to become a block type, OnlineBlockSpawner puts that block into a cell,
// and OnlineBlockClear takes it out at once or after its animation. The tests check both the
// cell's modules and the recorded view calls, because their order matters when a block is
// replaced. The registry is shared state and must be configured before ids are used.
class PresentationBoard : public PresentationTest {};

TEST_F(PresentationBoard, ALevelBoardLosesItsBlocksAndKeepsEveryOtherModuleWithItsView) {
    // Rows from the top: blocks, a hole, a booster and glass under a block.
    auto builder = LevelBuilder::FromRows({"RG#", "HCY"});
    // Rows are given from the top but y counts from the bottom, so "HCY" is y 0. The glass at (2,
    // 0) therefore lies under the Y, and the hole is at (2, 1).
    builder.Add<Match3::Cells::Modules::GlassModule>(2, 0)->Setup("glass1");
    auto level = builder.Build();
    OnlinePresentationBoard b;
    b.InitializeFromBoardData(&view, *level);

    ASSERT_EQ(std::make_tuple(b.Width(), b.Height()), std::make_tuple(3, 2));
    for (std::int32_t x = 0; x < 3; ++x)
        for (std::int32_t y = 0; y < 2; ++y) {
            auto* cell = b.GetCell(x, y);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->position, Point(x, y));
            EXPECT_FALSE(b.HasBlock(x, y)) << "the asset's block stays at " << cell->position.ToString();
            EXPECT_TRUE(Calls().Has("Board.CreateCellView" + cell->position.ToString()));
            for (auto* module : cell->GetModules()) EXPECT_TRUE(module->view) << module->type;
        }
    // Removing a block that has a view records Block.Dispose, so a count of zero means the blocks
    // were taken out before any views were made.
    EXPECT_EQ(Calls().Count("Block.Dispose"), 0u) << "the asset's blocks never had a view";
    EXPECT_TRUE(b.GetCell(0, 0)->Contains<BoosterModule>());
    EXPECT_TRUE(b.GetCell(2, 0)->Contains<Match3::Cells::Modules::GlassModule>());
    EXPECT_TRUE(b.GetCell(0, 1)->IsVisible);
    EXPECT_FALSE(b.GetCell(2, 1)->IsVisible);
    // Each module got one view: none was made a second time by the board view.
    for (const auto& call : Calls().calls)
        EXPECT_EQ(call.rfind("Board.CreateView", 0), std::string::npos) << call;
}

TEST_F(PresentationBoard, PlainCellsAreVisibleWithTheCellIdAndKnowTheirNeighboursInOrder) {
    auto& b = Plain(3, 2);
    auto* visible = b.GetCell(1, 1)->GetModule<Match3::Cells::Modules::VisibleModule>();
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->IdOrEmpty(), "cell");
    EXPECT_TRUE(visible->view);
    EXPECT_TRUE(b.GetCell(1, 1)->IsVisible);

    struct Row {
        Point at;
        std::vector<Point> adjacents;
    };
    // The order is left, right, then the vertical neighbour. Neighbours off the board are left out
    // rather than stored as null, so the corner (0, 0) has two entries and (1, 0) has three.
    const Row rows[] = {
        {{0, 0}, {{1, 0}, {0, 1}}},
        {{1, 0}, {{0, 0}, {2, 0}, {1, 1}}},
        {{2, 1}, {{1, 1}, {2, 0}}},
        {{1, 1}, {{0, 1}, {2, 1}, {1, 0}}},
    };
    for (const auto& row : rows) {
        std::vector<Point> got;
        for (auto* n : b.GetCell(row.at)->Adjacents) got.push_back(n->position);
        EXPECT_EQ(got, row.adjacents) << row.at.ToString();
    }
}

TEST_F(PresentationBoard, EveryOnlineLevelBuildsWithoutBlocks) {
    const auto catalog = OnlineMatch3LevelCatalog::LoadDefault();
    ASSERT_TRUE(catalog);
    // The count is fixed, so adding or removing an online level means changing this number too.
    ASSERT_EQ(catalog->levelIds.size(), 3u);
    for (const auto& id : catalog->levelIds) {
        auto level = catalog->LoadBoardData(id);
        ASSERT_TRUE(level) << id;
        OnlinePresentationBoard b;
        b.InitializeFromBoardData(&view, *level);
        EXPECT_EQ(std::make_tuple(b.Width(), b.Height()), std::make_tuple(level->width, level->height)) << id;
        int visible = 0;
        for (std::int32_t x = 0; x < b.Width(); ++x)
            for (std::int32_t y = 0; y < b.Height(); ++y) {
                ASSERT_NE(b.GetCell(x, y), nullptr) << id;
                EXPECT_FALSE(b.HasBlock(x, y)) << id;
                visible += b.GetCell(x, y)->IsVisible;
            }
        EXPECT_GT(visible, 0) << id;
    }
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}

TEST_F(PresentationBoard, AShortCellListGetsPlainCellsWithAWarningAndCellsPastTheSizeAreIgnored) {
    auto level = LevelBuilder::FromRows({"RG", "CY"}).Build();
    // Index order is row after row: (0,0) (1,0) (0,1) (1,1); the last two are lost.
    level->cells->resize(2);
    OnlinePresentationBoard shortBoard;
    shortBoard.InitializeFromBoardData(&view, *level);
    // Too few cells is a warning, not a failure: the board keeps the two cells it was given and
    // fills (0, 1) and (1, 1) itself.
    EXPECT_TRUE(Logged("[OnlineMatch3] Level board has 2 cells for 2 x 2"));
    for (Point p : {Point(0, 1), Point(1, 1)}) {
        auto* cell = shortBoard.GetCell(p);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->IsVisible);
        EXPECT_EQ(cell->GetModule<Match3::Cells::Modules::VisibleModule>()->IdOrEmpty(), "cell");
        // Filled-in cells are linked like the others. Each corner of a 2 x 2 board has two
        // neighbours, and for (0, 1) one of them is the level's own cell (0, 0).
        EXPECT_EQ(cell->Adjacents.size(), 2u);
    }

    // Drops the first board's warning, so the check below sees only what the second board logs.
    logLines.clear();
    auto wide = LevelBuilder::FromRows({"RGC"}).Build();
    wide->width = 2;  // the third cell lies past width x height
    OnlinePresentationBoard cut;
    cut.InitializeFromBoardData(&view, *wide);
    EXPECT_TRUE(logLines.empty());
    EXPECT_EQ(cut.GetCell(2, 0), nullptr);
    // Neighbours follow the cut size: (1, 0) is now the right edge and knows only (0, 0), not the
    // ignored third cell.
    EXPECT_EQ(cut.GetCell(1, 0)->Adjacents.size(), 1u);
}

TEST_F(PresentationBoard, CellsOutsideTheBoardAreNone) {
    auto& b = Plain(3, 2);
    // The range check has to come before any index arithmetic. With row-by-row indexing on width
    // 3, (3, 0) would land on the slot of (0, 1), and INT_MIN times the width would overflow.
    for (Point p :
         {Point(-1, 0), Point(0, -1), Point(3, 0), Point(0, 2), Point(INT_MIN, INT_MIN), Point(INT_MAX, 1)}) {
        EXPECT_EQ(b.GetCell(p), nullptr) << p.ToString();
        EXPECT_FALSE(b.HasBlock(p.x, p.y));
        // No value means there is no block to ask about, which differs from 0, the answer for a
        // block whose type has no id.
        EXPECT_EQ(b.GetBlockTypeId(p.x, p.y), std::nullopt);
    }
    OnlinePresentationBoard empty;
    EXPECT_EQ(empty.GetCell(0, 0), nullptr);
}

// ---- registry ----

class PresentationRegistry : public PresentationTest {};

TEST_F(PresentationRegistry, EveryListedIdMapsBothWaysAndALaterRowForTheSameTypeWins) {
    for (std::int32_t id = 1; id <= 6; ++id)
        EXPECT_EQ(OnlineBlockTypeRegistry::GetTypeId(OnlineBlockTypeRegistry::ResolveType(id)), id);
    EXPECT_EQ(OnlineBlockTypeRegistry::ResolveType(2), Simple(BlockColor::Cyan));
    // The colour alone does not decide the id: simple red is listed, but a meter block of the same
    // red is not and gives 0.
    EXPECT_EQ(OnlineBlockTypeRegistry::GetTypeId(BlockType("meter", BlockColor::Red)), 0);

    OnlineMatch3LevelConfig twice;
    // Green is listed under 7 and then 9, and the reverse lookup gives 9. Configure replaces the
    // whole table, so cyan, which had id 2 before, falls back to 0.
    twice.blockTypes = {{7, BlockColor::Green}, {9, BlockColor::Green}, {3, BlockColor::Purple}};
    OnlineBlockTypeRegistry::Configure(twice, look);
    EXPECT_EQ(OnlineBlockTypeRegistry::GetTypeId(Simple(BlockColor::Green)), 9);
    EXPECT_EQ(OnlineBlockTypeRegistry::GetTypeId(Simple(BlockColor::Purple)), 3);
    EXPECT_EQ(OnlineBlockTypeRegistry::GetTypeId(Simple(BlockColor::Cyan)), 0) << "the old rows are gone";
}

TEST_F(PresentationRegistry, IdsNoRowListsResolveAsRedAndNothingResolvesBeforeConfiguration) {
    // 7 is the first id past the six listed rows. A configured registry answers unknown ids with
    // red instead of failing, whereas after the reset below even id 1 gives None.
    for (std::int32_t id : {0, -1, 7, INT_MIN, INT_MAX})
        EXPECT_EQ(OnlineBlockTypeRegistry::ResolveType(id), Simple(BlockColor::Red)) << id;

    auto& b = Plain(2, 1);
    EXPECT_EQ(b.GetBlockTypeId(0, 0), std::nullopt) << "an empty cell";
    // CreateBlock takes the type directly and skips the id lookup, which is how a type without an
    // id can get into a cell.
    OnlineBlockSpawner::CreateBlock(*b.GetCell(0, 0), BlockType("meter", BlockColor::Red), look);
    EXPECT_EQ(b.GetBlockTypeId(0, 0), 0) << "a type the registry does not know";

    // This empties the registry for the whole process, so a later test that uses ids needs it
    // configured again.
    OnlineBlockTypeRegistry::ResetStatics();
    EXPECT_EQ(OnlineBlockTypeRegistry::ResolveType(1), BlockType::None());
    EXPECT_EQ(OnlineBlockTypeRegistry::GetTypeId(Simple(BlockColor::Red)), 0);
}

// ---- blocks ----

class PresentationBlocks : public PresentationTest {};

TEST_F(PresentationBlocks, TheSameTypeKeepsItsBlockAndViewAndAnotherTypeReplacesIt) {
    auto& b = Plain(2, 1);
    auto& cell = *b.GetCell(1, 0);
    BlockModule* first = OnlineBlockSpawner::CreateBlockFromTypeId(cell, 1, look);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->blockType, Simple(BlockColor::Red));
    EXPECT_EQ(Calls().Count("Cell.AddModuleView(1,0)BlockModule"), 1u);
    EXPECT_EQ(b.GetBlockTypeId(1, 0), 1);

    // Forgets the calls of the first creation, so the empty list below proves that repeating the
    // same id did nothing to the view.
    Calls().Clear();
    EXPECT_EQ(OnlineBlockSpawner::CreateBlockFromTypeId(cell, 1, look), first);
    EXPECT_TRUE(Calls().calls.empty()) << "no new view, no flicker: " << Calls().calls.front();

    // Id 4 names another type than the block held, so the module itself is replaced. From here on
    // the pointer in first no longer stands for the cell's block.
    BlockModule* yellow = OnlineBlockSpawner::CreateBlockFromTypeId(cell, 4, look);
    ASSERT_NE(yellow, nullptr);
    EXPECT_EQ(cell.GetModule<BlockModule>(), yellow);
    EXPECT_EQ(yellow->blockType, Simple(BlockColor::Yellow));
    EXPECT_EQ(yellow->restrictionType, Match3::ActionType::Swap) << "copied from the look's entry";
    EXPECT_EQ(yellow->HostCell, &cell);
    // Stops the test before the two indexed reads below if fewer calls were recorded.
    ASSERT_GE(Calls().calls.size(), 2u);
    EXPECT_EQ(Calls().calls[0], "Block.Dispose") << "the red block's view goes first";
    EXPECT_EQ(Calls().calls[1], "Cell.AddModuleView(1,0)BlockModule");
    EXPECT_TRUE(Calls().Has("Block.SetBlockType(simple-yellow)"));
    EXPECT_EQ(b.GetBlockTypeId(1, 0), 4);

    // Two types the registry does not know share id 0 and still replace each other.
    OnlineBlockSpawner::CreateBlock(cell, BlockType("meter", BlockColor::Red), look);
    OnlineBlockSpawner::CreateBlock(cell, BlockType("meter", BlockColor::Green), look);
    EXPECT_EQ(cell.GetModule<BlockModule>()->blockType, BlockType("meter", BlockColor::Green));
}

TEST_F(PresentationBlocks, ACellHoldingABoosterTakesNoBlock) {
    auto& b = Plain(1, 1);
    auto& cell = *b.GetCell(0, 0);
    OnlineBoosterPresenter::AttachBoosterVisual(&cell, "square", &view, false);
    // Id 2 is a listed type, so the null comes from the booster alone. Callers must be ready for a
    // null block.
    EXPECT_EQ(OnlineBlockSpawner::CreateBlockFromTypeId(cell, 2, look), nullptr);
    EXPECT_FALSE(cell.Contains<BlockModule>());
    EXPECT_TRUE(cell.Contains<BoosterModule>());
}

TEST_F(PresentationBlocks, AnAnimatedClearEndsAfterTheViewsAnimationAndCountsTowardNoGoal) {
    auto& b = Plain(2, 1);
    int done = 0;
    // The callback runs before the call returns, so a caller that waits for several clears is not
    // left hanging by an empty cell.
    OnlineBlockClear::ClearBlockAnimated(*b.GetCell(0, 0), [&] { ++done; });
    EXPECT_EQ(done, 1) << "an empty cell completes at once";

    int goalCounts = 0;
    // Cleared is a static event shared by modules, and goal counting is stood for by this
    // listener. It has to stay at 0 even after the block is gone.
    auto counting = Match3::Cells::Modules::BaseModule::Cleared().Subscribe([&](auto*) { ++goalCounts; });
    // Manual mode holds the animation until the test completes it, which makes the state halfway
    // through observable.
    view.Queue().SetMode(CompletionMode::Manual);
    auto& cell = *b.GetCell(1, 0);
    OnlineBlockSpawner::CreateBlockFromTypeId(cell, 3, look);
    done = 0;
    OnlineBlockClear::ClearBlockAnimated(cell, [&] { ++done; });
    EXPECT_TRUE(Calls().Has("Block.Clear"));
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(cell.Contains<BlockModule>()) << "the block stays while it animates";
    ASSERT_TRUE(view.Queue().CompleteNext());
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(cell.Contains<BlockModule>());
    EXPECT_EQ(goalCounts, 0);

    // A block taken out during its animation (a rebuild) is not touched again; the new one stays.
    OnlineBlockSpawner::CreateBlockFromTypeId(cell, 3, look);
    OnlineBlockClear::ClearBlockAnimated(cell, [&] { ++done; });
    OnlineBlockClear::RemoveBlockImmediate(cell);
    BlockModule* next = OnlineBlockSpawner::CreateBlockFromTypeId(cell, 5, look);
    view.Queue().CompleteAll();
    // The old animation still reports its end, taking done from 1 to 2, although its block was
    // already removed. It must remove only its own block: clearing whatever the cell holds by then
    // would take the new one.
    EXPECT_EQ(done, 2);
    EXPECT_EQ(cell.GetModule<BlockModule>(), next);
}

TEST_F(PresentationBlocks, DisposeRemovesEveryBlockAndLeavesBoostersAndCells) {
    auto& b = Plain(2, 1);
    OnlineBlockSpawner::CreateBlockFromTypeId(*b.GetCell(0, 0), 1, look);
    OnlineBoosterPresenter::AttachBoosterVisual(b.GetCell(1, 0), "rainbow", &view, false);
    Calls().Clear();
    b.Dispose();
    EXPECT_FALSE(b.HasBlock(0, 0));
    EXPECT_TRUE(b.GetCell(1, 0)->Contains<BoosterModule>());
    // Comparing the whole list shows that the one block's view was disposed and that nothing was
    // recorded for the booster or the cells, which stay readable after Dispose.
    EXPECT_EQ(Calls().calls, (std::vector<std::string>{"Block.Dispose"}));
}

TEST(PresentationTransit, FallTimesGrowWithTheRootOfTheDistanceWithinTheirBounds) {
    using T = OnlineMatch3BlockTransitVisual;
    struct Row {
        Point from, to;
        float seconds;
    };
    // The time is 0.08 s times the root of the straight distance, held between 0.08 and 0.32. Four
    // cells give 0.16, (0, 0) to (3, 4) is distance 5, and 30 cells would give about 0.44 but stop
    // at 0.32. The last row needs a difference wider than 32 bits.
    const Row rows[] = {
        {{2, 3}, {2, 3}, 0.08f},
        {{2, 4}, {2, 3}, 0.08f},
        {{2, 7}, {2, 3}, 0.16f},
        {{0, 0}, {3, 4}, 0.08f * 2.2360680f},
        {{0, 16}, {0, 0}, 0.32f},
        {{0, 30}, {0, 0}, 0.32f},
        {{INT_MIN, 0}, {INT_MAX, 0}, 0.32f},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(T::FallDuration(row.from, row.to), row.seconds, 1e-5f)
            << row.from.ToString() << "->" << row.to.ToString();
    // Only a move to a lower y counts as a fall: the sideways and the upward move below both say
    // no.
    EXPECT_TRUE(T::ShouldUseInTransitScaleForFall({2, 7}, {2, 3}));
    EXPECT_FALSE(T::ShouldUseInTransitScaleForFall({2, 3}, {3, 3}));
    EXPECT_FALSE(T::ShouldUseInTransitScaleForFall({2, 3}, {2, 4}));
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
