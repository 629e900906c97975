// Cell rules: exact-class look-ups, booster placement, exchanges, clears and end of life.

#include "core/logging/log.h"
#include "match3/cells/cell.h"
#include "match3/level/cell_data.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "support/match3/level_builder.h"
#include "support/match3/match3_test.h"
#include "support/match3/recording_views.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;
using namespace Cells::Modules;
using Cells::Cell;
using Cells::Point;

// A cover that uses up `absorb` of the damage and stays while its health lasts.
class TestCover : public RestrictionModule {
public:
    // The most damage one Clear takes; with 1, a hit of 3 leaves 2 for whatever the cell clears
    // next.
    std::int32_t absorb = 1;
    // The damage is passed by reference, so what the cover uses up is gone for the modules after
    // it. Reporting itself means the cover is spent, and reporting null means it stays: with
    // health 2 and a hit of 1, damage falls to 0, health to 1, and null is reported. Restriction
    // is read without a check, so a test must set it before the first Clear.
    void Clear(Cell&, std::int32_t& damage, HitType, ModuleFinished done) override {
        std::int32_t used = std::min(absorb, damage);
        damage -= used;
        Restriction->health -= used;
        if (done) done(Restriction->health <= 0 ? this : nullptr);
    }
};

// The shared pointer lets a test keep hold of the block after a cell has refused it, released it
// or gone away. By default the block refuses no action.
std::shared_ptr<BlockModule> NewBlock(const char* id, BlockColor color = BlockColor::None, ActionType refused = NoAction) {
    auto b = std::make_shared<BlockModule>();
    b->Setup(BlockType(id, color));
    b->restrictionType = refused;
    return b;
}

class CellRules : public Match3Test {};

TEST_F(CellRules, LooksUpModulesByExactClass) {
    Cell cell;
    auto* glass = cell.AddModule<GlassModule>();
    // The glass is found as the cell's top restriction on the next line, yet asking for its base
    // class finds nothing, because a look-up matches the exact class and not what it derives from.
    EXPECT_EQ(cell.GetModule<RestrictionModule>(), nullptr);
    EXPECT_EQ(cell.GetTopRestriction(), glass);
    auto* booster = cell.AddModule<JumboBoosteroModule>();
    EXPECT_EQ(cell.GetModule<BoosterModule>(), nullptr);
    EXPECT_EQ(cell.GetModule<JumboBoosteroModule>(), booster);
    // A cell holds at most one module of a class; the second glass throws and adds nothing, so the
    // count below stays at 2, the glass and the booster.
    EXPECT_THROW(cell.AddModule<GlassModule>(), std::invalid_argument);
    EXPECT_EQ(cell.GetModules().size(), 2u);
}

TEST_F(CellRules, FixtureCountsFollowAddsRemovalsAndTheCellsEnd) {
    // The board's walks for a fixture are skipped while no cell holds one.
    const auto walls = [] { return Cells::CellContext::Holding<IronWallModule>(); };
    // The count is shared by all cells, so the test compares against its starting value instead of
    // assuming zero.
    const std::int64_t before = walls();
    {
        // Both cells go out of scope still holding a wall, so the last check proves that
        // destroying a cell lowers the count too: from before + 2 back to before.
        Cell a, b;
        a.AddModule<IronWallModule>();
        b.AddModule<IronWallModule>();
        EXPECT_EQ(walls(), before + 2);
        a.RemoveModule<IronWallModule>();
        EXPECT_EQ(walls(), before + 1);
        a.AddModule<IronWallModule>();
        // A cannon is a fixture of another class and must leave the wall count alone.
        a.AddModule<CannonModule>();
        EXPECT_EQ(walls(), before + 2);
    }
    EXPECT_EQ(walls(), before);
}

TEST_F(CellRules, VisibilityComesFromTheStoredVisibleModule) {
    Cells::CellData data;
    data.context = std::make_unique<Core::DI::SerializableContext>();
    data.context->AddInstance(std::make_shared<GlassModule>());
    // A cell built from stored data takes its visibility from the presence of a VisibleModule. The
    // first cell has only glass; the second is built from the same data after the module is added,
    // and holds both.
    EXPECT_FALSE(Cell(data).IsVisible);
    data.context->AddInstance(std::make_shared<VisibleModule>());
    Cell visible(data);
    EXPECT_TRUE(visible.IsVisible);
    EXPECT_EQ(visible.GetModules().size(), 2u);
}

TEST_F(CellRules, TopRestrictionHasTheGreatestOrder) {
    Cell cell;
    cell.AddModule<GlassModule>()->order = 3;
    auto* wood = cell.AddModule<WoodIronModule>();
    // The greatest order is added second of three (3, 7, 5), so picking the first or the last
    // module added would fail.
    wood->order = 7;
    cell.AddModule<GrassModule>()->order = 5;
    EXPECT_EQ(cell.GetTopRestriction(), wood);
}

// Each row fills a new cell, then asks with its own two flags: whether a booster host or cover is
// allowed for, and whether the question comes after a match. The same empty visible glass appears
// twice, accepted with the first flag and refused without it, so the flag alone decides there.
TEST_F(CellRules, CanReceiveBooster) {
    struct Case {
        const char* name;
        std::function<void(Cell&)> setUp;
        bool allowHost, afterMatch, expected;
    } cases[] = {
        {"empty host with a restriction", [](Cell& c) { c.IsBoosterHost = true; c.AddModule<GrassModule>(); }, true, false, true},
        {"grass over a simple block", [](Cell& c) { c.AddModule<GrassModule>(); c.AddBlock(NewBlock("simple", BlockColor::Red)); }, true, false, false},
        {"glass over a simple block", [](Cell& c) { c.AddModule<GlassModule>(); c.AddBlock(NewBlock("simple", BlockColor::Red)); }, true, false, true},
        {"a simple block refusing a swap", [](Cell& c) { c.AddBlock(NewBlock("simple", BlockColor::Red, ActionType::Swap)); }, true, false, false},
        {"a plant", [](Cell& c) { c.AddBlock(NewBlock("plant", BlockColor::Red)); }, true, false, false},
        {"a box", [](Cell& c) { c.AddBlock(NewBlock("box")); }, false, false, true},
        {"empty visible after a match", [](Cell& c) { c.IsVisible = true; }, false, true, true},
        {"empty hole after a match", [](Cell&) {}, false, true, false},
        {"empty visible glass", [](Cell& c) { c.IsVisible = true; c.AddModule<GlassModule>(); }, true, false, true},
        {"empty visible glass, no host allowance", [](Cell& c) { c.IsVisible = true; c.AddModule<GlassModule>(); }, false, false, false},
    };
    for (auto& c : cases) {
        // The cell is made inside the loop so that modules from one case cannot affect the next.
        Cell cell;
        c.setUp(cell);
        EXPECT_EQ(cell.CanReceiveBooster(c.allowHost, c.afterMatch), c.expected) << c.name;
    }
}

// The exchange is tried from both sides, since either cell may be the one asked. Comparing
// pointers shows that the original modules stayed, not equal replacements.
TEST_F(CellRules, ExchangeBetweenABlockAndABoosterIsRefused) {
    auto level = LevelBuilder::FromRows({"RH"});
    auto& a = level.At(0, 0);
    auto& b = level.At(1, 0);
    auto* block = a.GetModule<BlockModule>();
    auto* booster = b.GetModule<BoosterModule>();
    EXPECT_FALSE(a.TryExchangeBlocks(b));
    EXPECT_FALSE(b.TryExchangeBlocks(a));
    EXPECT_EQ(a.GetModule<BlockModule>(), block);
    EXPECT_EQ(b.GetModule<BoosterModule>(), booster);
    EXPECT_EQ(b.GetModule<BlockModule>(), nullptr);
}

TEST_F(CellRules, ExchangeMovesBlocksAndRemembersWhatLeft) {
    auto level = LevelBuilder::FromRows({"RG"});
    auto& a = level.At(0, 0);
    auto& b = level.At(1, 0);
    EXPECT_TRUE(a.TryExchangeBlocks(b));
    EXPECT_EQ(a.GetBlockType(), LevelBuilder::Simple(BlockColor::Green));
    // The previous type is what left the cell: a now shows green and remembers red. The block that
    // arrived in b must also name b as its host, or its input would be sent from the wrong cell.
    EXPECT_EQ(a.GetPreviousBlockType(), LevelBuilder::Simple(BlockColor::Red));
    EXPECT_EQ(b.GetModule<BlockModule>()->HostCell, &b);
}

TEST_F(CellRules, ARefusedBlockKeepsNoLinkToTheCell) {
    auto level = LevelBuilder::FromRows({"RH"});
    auto& host = level.At(1, 0);  // holds a booster: cannot take a block
    // The test keeps its own pointer, so the block is still there to raise a press after the cell
    // has refused it.
    auto block = NewBlock("simple", BlockColor::Red);
    host.AddBlock(block);
    EXPECT_EQ(host.GetModule<BlockModule>(), nullptr);
    int presses = 0;
    auto c1 = Cell::PressRequest().Subscribe([&](Cells::Point) { ++presses; });
    // Block and booster presses leave by separate static events, so both are watched; a stray link
    // through either would raise the count.
    auto c2 = Cell::BoosterPressRequest().Subscribe([&](Cells::Point) { ++presses; });
    block->PressRequest.Raise();
    EXPECT_EQ(presses, 0);
    // No listener is left on the block itself, which is stronger than seeing no press arrive.
    EXPECT_EQ(block->PressRequest.Count(), 0u);
}

TEST_F(CellRules, BlockInputIsRoutedByWhatTheCellHolds) {
    auto level = LevelBuilder::FromRows({"R"});
    auto& cell = level.At(0, 0);
    std::vector<std::string> seen;
    // The cell adds its position to the block's own event, which carries only a direction, giving
    // "swap(0,0)Right" for the first entry.
    auto c1 = Cell::SwapRequest().Subscribe([&](Cells::Point p, Direction d) { seen.push_back("swap" + p.ToString() + ToString(d)); });
    auto c2 = Cell::PressRequest().Subscribe([&](Cells::Point p) { seen.push_back("press" + p.ToString()); });
    auto* block = cell.GetModule<BlockModule>();
    block->SwapRequest.Raise(Direction::Right);
    block->PressRequest.Raise();
    EXPECT_EQ(seen, (std::vector<std::string>{"swap(0,0)Right", "press(0,0)"}));
    auto removed = cell.RemoveBlock();
    // Removing the block also ends the cell's listening, so a press raised afterwards adds nothing
    // and the size stays 2.
    removed->PressRequest.Raise();
    EXPECT_EQ(seen.size(), 2u);
}

// Input follows the block from cell to cell, and neither a cell nor a block that goes away
// leaves the other pointing at it.
TEST_F(CellRules, BlockInputFollowsTheBlockAndOutlivesNeitherSide) {
    std::vector<std::string> seen;
    auto c1 = Cell::SwapRequest().Subscribe([&](Cells::Point p, Direction) { seen.push_back(p.ToString()); });
    Cell a, b;
    a.position = {0, 0};
    b.position = {1, 0};
    a.IsVisible = b.IsVisible = true;
    auto block = NewBlock("simple", BlockColor::Red);
    a.AddBlock(block);
    ASSERT_TRUE(a.TryMoveBlockTo(&b));
    block->SwapRequest.Raise(Direction::Top);
    EXPECT_EQ(seen, (std::vector<std::string>{"(1,0)"}));
    // Exactly one listener: the old cell has let go and the new one has joined once. With two, a
    // single swap would be sent twice.
    EXPECT_EQ(block->SwapRequest.Count(), 1u);

    // Taken out without RemoveBlock and destroyed: the cell takes the next block as usual.
    b.RemoveInstance(*block);
    // The cell's hold went on the line above, so dropping this pointer destroys the block while b
    // lives on. If b still counted on its old link, adding the next block would go wrong.
    block.reset();
    auto next = NewBlock("simple", BlockColor::Green);
    b.AddBlock(next);
    next->SwapRequest.Raise(Direction::Top);
    EXPECT_EQ(seen.size(), 2u);

    // A block that outlives its cell routes nowhere.
    {
        Cell gone;
        gone.IsVisible = true;
        auto orphan = NewBlock("simple", BlockColor::Cyan);
        gone.AddBlock(orphan);
        // The outer pointer keeps this block alive when the cell is destroyed at the end of the
        // scope.
        block = orphan;
    }
    block->SwapRequest.Raise(Direction::Top);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(block->SwapRequest.Count(), 0u);
}

TEST_F(CellRules, AShieldingCoverKeepsTheBlock) {
    Cell cell;
    cell.IsVisible = true;
    auto cover = std::make_shared<TestCover>();
    // Set before the cover is used, because its Clear reads and lowers the health stored here.
    cover->Restriction = Match3::Restriction{};
    cover->Restriction->health = 2;
    cell.AddInstance(cover);
    cell.AddBlock(NewBlock("simple", BlockColor::Red));
    // Hit only records the damage; Clear then spends it. The cover absorbs the single point, so
    // its health goes from 2 to 1 and nothing reaches the block. The callback still comes once,
    // and the damage is back at 0 for the next hit.
    cell.Hit(HitType::Direct, 1);
    int done = 0;
    cell.Clear([&](Cell*) { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_NE(cell.GetModule<BlockModule>(), nullptr);
    EXPECT_EQ(cover->Restriction->health, 1);
    EXPECT_EQ(cell.damage, 0);
}

TEST_F(CellRules, AnUncoveredGnomeIsClearedByAnIndirectHit) {
    // The result must not depend on when views finish: in one pass they complete at once, in the
    // other only when CompleteAll runs.
    for (auto mode : {CompletionMode::Immediate, CompletionMode::Manual}) {
        ViewEnv env;
        env.queue->SetMode(mode);
        Cell cell;
        cell.IsVisible = true;
        cell.SetView(std::make_shared<RecordingCellView>(env));
        cell.AddBlock(NewBlock("gnome"));
        cell.Hit(HitType::Indirect, 1);
        int done = 0, cleared = 0;
        // The cell's own event and the callback handed to Clear are separate reports, and each
        // must come exactly once.
        auto sub = cell.Cleared.Subscribe([&](Cell*) { ++cleared; });
        cell.Clear([&](Cell*) { ++done; });
        env.queue->CompleteAll();
        EXPECT_EQ(done, 1);
        EXPECT_EQ(cleared, 1);
        EXPECT_EQ(cell.GetModule<BlockModule>(), nullptr);
        // The cell remembers the kind of block it cleared after the module itself is gone.
        EXPECT_EQ(cell.ClearedBlock->IdOrEmpty(), "gnome");
    }
}

TEST_F(CellRules, ADirectHitClearsTheBlockOnceItsViewIsDone) {
    ViewEnv env;
    env.queue->SetMode(CompletionMode::NextFrame);
    Cell cell;
    cell.IsVisible = true;
    cell.SetView(std::make_shared<RecordingCellView>(env));
    cell.AddBlock(NewBlock("simple", BlockColor::Red));
    std::vector<std::string> cleared;
    // This static event reports single modules, unlike the callback below, which reports the whole
    // cell.
    auto sub = BaseModule::Cleared().Subscribe([&](BaseModule* m) { cleared.push_back(m->IdOrEmpty()); });
    cell.Hit(HitType::Direct, 1);
    int done = 0;
    cell.Clear([&](Cell*) { ++done; });
    // Clearing has two stages: the block leaves the cell at once, but the callback waits for the
    // view, which here finishes on the next frame. Code that needs the view to be done must wait
    // for the callback, not for the empty cell.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(cell.GetModule<BlockModule>(), nullptr) << "taken out at once";
    env.queue->AdvanceFrame();
    EXPECT_EQ(done, 1);
    EXPECT_EQ(cleared, std::vector<std::string>{"simple-red"});
    EXPECT_TRUE(env.log->Has("Block.Clear"));
}

TEST_F(CellRules, ASharedCompletionReportsOnceForEveryCellItIsHandedTo) {
    ViewEnv env;
    env.queue->SetMode(CompletionMode::NextFrame);
    int reports = 0;
    // The cells share one callback object by pointer, so the use count at the end can show whether
    // any of them still holds it.
    auto shared = std::make_shared<const Cells::CellCallback>([&](Cell*) { ++reports; });
    Cell a, b, unhit;
    for (Cell* c : {&a, &b}) {
        c->IsVisible = true;
        c->SetView(std::make_shared<RecordingCellView>(env));
        c->AddBlock(NewBlock("simple", BlockColor::Red));
        c->Hit(HitType::Direct, 1);
        c->ClearShared(shared);
    }
    EXPECT_EQ(reports, 0) << "not before the views are done";
    // This cell has no view to wait for, so its report overtakes the two already pending: the
    // count goes 0, then 1, then 3 once the frames have advanced.
    unhit.ClearShared(shared);
    EXPECT_EQ(reports, 1) << "a cell without a hit reports at once";
    env.queue->AdvanceFrame();
    env.queue->AdvanceFrame();
    EXPECT_EQ(reports, 3) << "once for each cell";
    EXPECT_EQ(shared.use_count(), 1) << "no cell keeps it after reporting";
}

// Follows the same module pointers through a chain of moves, where each step relies on the one
// before. The row starts as a red block at 0, an empty cell at 1 and boosters at 2 and 3.
TEST_F(CellRules, MovesAndBoosterSwapsKeepTheSameModules) {
    auto level = LevelBuilder::FromRows({"R.HV"});
    auto& red = level.At(0, 0);
    auto& empty = level.At(1, 0);
    auto& h = level.At(2, 0);
    auto& v = level.At(3, 0);
    auto* block = red.GetModule<BlockModule>();
    EXPECT_TRUE(red.TryMoveBlockTo(&empty));
    EXPECT_EQ(empty.GetModule<BlockModule>(), block);
    EXPECT_FALSE(empty.TryMoveBlockTo(&h)) << "a booster's cell takes no block";
    EXPECT_EQ(empty.GetModule<BlockModule>(), block);

    auto* hb = h.GetModule<BoosterModule>();
    auto* vb = v.GetModule<BoosterModule>();
    h.ExchangeModulesForSwap(v);
    EXPECT_EQ(h.GetModule<BoosterModule>(), vb);
    EXPECT_EQ(v.GetModule<BoosterModule>(), hb);
    // Position is read through the booster, so it must follow the new cell: the one from column 2
    // now says (3,0).
    EXPECT_EQ(hb->Position(), Point(3, 0));

    empty.ExchangeModulesForSwap(h);  // block and booster trade places
    EXPECT_EQ(empty.GetModule<BoosterModule>(), vb);
    EXPECT_EQ(h.GetModule<BlockModule>(), block);
    EXPECT_EQ(empty.GetModule<BlockModule>(), nullptr);

    // The red cell has been free since its block left in the first move, so the booster can go
    // there.
    EXPECT_TRUE(empty.TryMoveBoosterTo(&red));
    EXPECT_EQ(red.GetModule<BoosterModule>(), vb);
    EXPECT_EQ(vb->Position(), Point(0, 0));
    // The block traded into h earlier, and a booster cannot move onto it. This mirrors the refusal
    // of a block by a booster's cell above.
    EXPECT_FALSE(red.TryMoveBoosterTo(&h));
}

// A falling block goes over in one step; both cells end as RemoveBlock and AddBlock leave them:
// the same container order (the block takes the target's most recently freed slot), counts,
// remembered kind and host.
TEST_F(CellRules, AMovedBlockLeavesBothCellsAsRemoveAndAddWould) {
    struct Seen {
        std::vector<std::string> from, to;
        std::int64_t blockAndBooster = 0;
        BlockType previous;
        bool hosted = false;
    };
    // Runs the same setup by either route and returns what can be observed, so the two results can
    // be compared field by field.
    auto play = [](bool move) {
        const std::int64_t before = Cells::CellContext::HoldingBlockAndBooster();
        Cell from, to;
        from.IsVisible = to.IsVisible = true;
        from.AddModule<GlassModule>();
        from.AddBlock(NewBlock("simple", BlockColor::Red));
        from.AddModule<BoosterModule>();  // a block under a booster for a moment
        // Sets up a freed slot: the wall is added first and the parquet second, then the wall is
        // removed. The arriving block should fill the wall's old place, ahead of the parquet.
        to.AddModule<IronWallModule>();
        to.AddModule<ParquetModule>();
        to.RemoveModule<IronWallModule>();
        // Taken before the move, so the later checks can tell that this very block arrived and not
        // a copy.
        auto* block = from.GetModule<BlockModule>();
        if (move) {
            EXPECT_TRUE(from.TryMoveBlockTo(&to));
        } else {
            // The local pointer keeps the block alive between leaving one cell and entering the
            // other.
            auto taken = from.RemoveBlock();
            to.AddBlock(taken);
        }
        Seen seen;
        // Read as a difference, since the count covers all cells. The first cell held both a block
        // and a booster until the block left, so a count that missed the departure would give 1
        // instead of 0.
        seen.blockAndBooster = Cells::CellContext::HoldingBlockAndBooster() - before;
        // A module added next takes the slot the block left.
        from.AddModule<GrassModule>();
        to.AddModule<IronWallModule>();
        for (auto* m : from.GetModules()) seen.from.push_back(typeid(*m).name());
        for (auto* m : to.GetModules()) seen.to.push_back(typeid(*m).name());
        seen.previous = from.GetPreviousBlockType();
        seen.hosted = block->HostCell == &to && to.GetModule<BlockModule>() == block && !from.Contains<BlockModule>();
        return seen;
    };
    const Seen moved = play(true), readded = play(false);
    EXPECT_EQ(moved.from, readded.from);
    EXPECT_EQ(moved.to, readded.to);
    // Equal orders alone could both be wrong, so this pins the expected one: the block sits at the
    // front, in the slot the wall freed.
    EXPECT_EQ(moved.to.front(), typeid(BlockModule).name());
    EXPECT_EQ(moved.blockAndBooster, readded.blockAndBooster);
    EXPECT_EQ(moved.blockAndBooster, 0);
    EXPECT_EQ(moved.previous, readded.previous);
    EXPECT_EQ(moved.previous, BlockType("simple", BlockColor::Red));
    EXPECT_TRUE(moved.hosted);
    EXPECT_TRUE(readded.hosted);
}

TEST_F(CellRules, TooManyAdjacentsAreRefused) {
    std::vector<Logger::LogCall> calls;
    Logger::Log::SetObserver([&](const Logger::LogCall& c) { calls.push_back(c); });
    Cell cell, n[5];
    cell.SetAdjacents({&n[0], &n[1]});
    // A list of five is refused whole: the two neighbours set before remain, and the list is not
    // cut down to the first four.
    cell.SetAdjacents({&n[0], &n[1], &n[2], &n[3], &n[4]});
    EXPECT_EQ(cell.Adjacents.size(), 2u);
    // Stops here if nothing was logged, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().message, "Each cell can't have more than 4 adjacents");
    EXPECT_EQ(calls.back().channel, "Match3");
    // The observer refers to the local vector, so it is taken off before that vector goes out of
    // scope.
    Logger::Log::SetObserver(nullptr);
}

TEST_F(CellRules, DisposeEmptiesTheStaticEventsAndDisposesModules) {
    ViewEnv env;
    auto level = LevelBuilder::FromRows({"R"});
    auto& cell = level.At(0, 0);
    cell.SetView(std::make_shared<RecordingCellView>(env));
    // All four static events get a listener first, so finding them empty afterwards means that
    // Dispose cleared them. They belong to the class, so disposing of one cell drops the listeners
    // for every cell.
    auto c1 = Cell::SwapRequest().Subscribe([](Cells::Point, Direction) {});
    auto c2 = Cell::PressRequest().Subscribe([](Cells::Point) {});
    auto c3 = Cell::BoosterSwapRequest().Subscribe([](Cells::Point, Direction) {});
    auto c4 = Cell::BoosterPressRequest().Subscribe([](Cells::Point) {});
    cell.Dispose();
    EXPECT_TRUE(Cell::SwapRequest().Empty());
    EXPECT_TRUE(Cell::PressRequest().Empty());
    EXPECT_TRUE(Cell::BoosterSwapRequest().Empty());
    EXPECT_TRUE(Cell::BoosterPressRequest().Empty());
    EXPECT_TRUE(cell.GetModules().empty());
    // Counting, not just finding, the entry shows that the block was disposed of once and not
    // again through another path.
    EXPECT_EQ(env.log->Count("Block.Dispose"), 1u);
}

TEST_F(CellRules, ModuleIdsAndParquetChecks) {
    auto level = LevelBuilder::FromRows({"R"});
    auto& cell = level.At(0, 0);
    // The red block answers to its colour as an id, and the cell also has a background module that
    // can be asked for by id.
    EXPECT_TRUE(cell.HasModuleWithID("red"));
    EXPECT_TRUE(cell.HasModuleWithID("background"));
    EXPECT_FALSE(cell.HasModuleWithID("blue"));
    EXPECT_TRUE(cell.CanHaveParquet());
    // The mark alone lays nothing: the parquet appears when a hit cell is cleared, so the hit and
    // the Clear below are both needed.
    cell.MarkForParquet();
    cell.Hit(HitType::Indirect, 1);
    int parquets = 0;
    auto sub = BaseModule::Cleared().Subscribe([&](BaseModule* m) { parquets += m->IdOrEmpty() == "parquet"; });
    // Clear accepts a null callback; the result is read from the cell and the static event
    // instead.
    cell.Clear(nullptr);
    EXPECT_NE(cell.GetModule<ParquetModule>(), nullptr);
    EXPECT_EQ(parquets, 1);
    // With parquet laid, the two questions part: the cell can take no more of it but can now
    // spread it to others.
    EXPECT_FALSE(cell.CanHaveParquet());
    EXPECT_TRUE(cell.CanDistributeparquet());
    EXPECT_EQ(cell.ToString(), "((0,0)_None)");
}

}  // namespace
}  // namespace Quillmoor::Match3
