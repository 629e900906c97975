// The board operation replay on the view-only board: a scripted turn of every kind, the pauses,
// the sounds, the reconciliation with the final snapshot, reshuffles, the optimistic swap, and
// operations of the wrong shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/presentation/online_booster_presenter.h"
#include "replay_test_support.h"
#include "support/online/online_test_support.h"

namespace Quillmoor::Online::Testing {
namespace {

using Match3::Testing::CompletionMode;
using Match3::Cells::Modules::BlockModule;
using Match3::Cells::Modules::BoosterModule;
using Match3::Cells::Modules::BoosterType;

// Hands JSON turns to the applier and compares what comes out: the block types on the board, the
// applier's events, the calls made on the view, the sounds and the log. Two clocks drive a replay
// and the tests control both: the queue decides when view animations complete, and stepping time
// lets the pauses run out. With immediate completion and no pause, a whole turn ends inside Apply.
// In manual mode animations stay pending until the test releases them, which is how overlaps and
// stale completions are staged.
class ReplayOperations : public ReplayFixture {
protected:
    void SetUp() override {
        ReplayFixture::SetUp();
        completed = Applier().ApplyCompleted.Subscribe([this] { ++completions; });
        // Collects the index of each reported operation within its turn's list, so both the order
        // and the gaps can be checked.
        operations = Applier().OperationCompleted.Subscribe([this](std::int32_t i) { finished.push_back(i); });
        shuffles = Applier().ShufflePresentationChanged.Subscribe([this](bool on) { shuffle.push_back(on); });
    }
    void Apply(const Json& turn) { Applier().ApplyTurnResult(turn, true); }

    int completions = 0;
    std::vector<std::int32_t> finished;
    // True when the shuffle notice goes up, false when it comes down.
    std::vector<bool> shuffle;
    // Declared last and so destroyed first: the handlers are cut off before the vectors they write
    // to are gone.
    Platform::ScopedConnection completed, operations, shuffles;
};

TEST_F(ReplayOperations, AScriptedTurnOfEveryKindEndsOnItsSnapshotWithoutADesync) {
    MakeBoard(3, 4);
    // Columns run left to right, each from the bottom row up, so the 4 stands at (0, 3). A 0 means
    // no block.
    Fill({{1, 2, 3, 4}, {2, 1, 1, 5}, {3, 1, 6, 2}});
    const Json ops = Json::parse(R"([
        {"op":"swap","from":[0,0],"to":[1,0]},
        {"op":"clear","cells":[[1,0],[1,1],[1,2]],"cascade":0,"matchSize":3},
        {"op":"fall","moves":[{"from":[1,3],"to":[1,0]}],"cascade":0},
        {"op":"spawn","blocks":[{"x":1,"y":1,"typeId":3},{"x":1,"y":2,"typeId":4},{"x":1,"y":3,"typeId":6}],"cascade":0},
        {"op":"booster_create","x":2,"y":2,"boosterType":"horizontal","cascade":1},
        {"op":"booster_activate","x":2,"y":2,"boosterType":"horizontal","affectedCells":[[0,2],[1,2],[2,2]],
         "removedCells":[[0,2],[1,2],[2,2]],"cascade":1},
        {"op":"obstacle_damage","x":0,"y":0,"id":"glass1","health":0,"cascade":1},
        {"op":"recolor","cells":[{"x":0,"y":0,"blockTypeId":6}],"cascade":1}
    ])");
    // Column 1 shows the path: 2 1 1 5 becomes 1 1 1 5 by the swap, 0 0 0 5 by the clear, 5 0 0 0
    // by the fall and 5 3 4 6 by the spawn. The booster then empties row 2, leaving 5 3 0 6. The
    // recolour turns (0, 0) from 2 to 6.
    const Columns final = {{6, 2, 0, 4}, {5, 3, 0, 6}, {3, 1, 0, 2}};
    Apply(Turn(ops, BoardJsonOf(final)));
    StepUntil([&] { return completions > 0; }, 5);

    EXPECT_EQ(completions, 1);
    EXPECT_EQ(TypesOf(), final);
    EXPECT_FALSE(Logged(kDesync));
    EXPECT_EQ(finished, (std::vector<std::int32_t>{0, 1, 4, 5, 6, 7})) << "no report for the fall-and-spawn pair";
    EXPECT_EQ(shuffle, (std::vector<bool>{true, false})) << "the recolour";
    // The booster's own creation and activation sounds come between these.
    std::vector<std::string> replaySounds;
    // rfind with position 0 tests for a prefix, so a clear sound of whatever number is kept.
    for (const auto& s : Sounds())
        if (s == "Switch" || s.rfind("Match_chrom_", 0) == 0 || s == "glass" || s == "Reshuffle") replaySounds.push_back(s);
    EXPECT_EQ(replaySounds, (std::vector<std::string>{"Switch", "Match_chrom_1", "glass", "Reshuffle"}));
}

TEST_F(ReplayOperations, FallAndSpawnRunTogetherOnlyInTheSameCascade) {
    struct Row {
        const char* fallCascade;  // JSON text, or "" for none
        const char* spawnCascade;
        std::vector<std::int32_t> reports;
    };
    // Two missing cascades count as the same one, but a missing cascade is not read as 0: "0"
    // beside "" runs one after the other and reports both operations.
    const Row rows[] = {
        {"0", "0", {}}, {"", "", {}}, {"1", "1", {}}, {"0", "1", {0, 1}}, {"0", "", {0, 1}}, {"2", "3", {0, 1}},
    };
    for (const Row& row : rows) {
        finished.clear();
        MakeBoard(2, 4);
        // The 2 falls from row 3 to row 1 and two 5s fill the rows above, giving 1 2 5 5 whether
        // or not the operations run together. Only the reports tell the two ways apart.
        Fill({{1, 0, 0, 2}, {3, 4, 5, 6}});
        Json fall = Json::parse(R"({"op":"fall","moves":[{"from":[0,3],"to":[0,1]}]})");
        Json spawn = Json::parse(R"({"op":"spawn","blocks":[{"x":0,"y":2,"typeId":5},{"x":0,"y":3,"typeId":5}]})");
        // An empty string starts with its terminating zero, so the key is left out altogether.
        if (*row.fallCascade) fall["cascade"] = Json::parse(row.fallCascade);
        if (*row.spawnCascade) spawn["cascade"] = Json::parse(row.spawnCascade);
        Apply(Turn(Json::array({fall, spawn}), BoardJsonOf({{1, 2, 5, 5}, {3, 4, 5, 6}})));
        EXPECT_EQ(finished, row.reports) << row.fallCascade << " / " << row.spawnCascade;
        EXPECT_FALSE(Logged(kDesync));
    }
}

TEST_F(ReplayOperations, ClearsAndActivationsPauseAFifthOfASecondOnUnscaledTime) {
    Platform::Time::SetTimeScale(0);  // the pause runs all the same
    Fill({{1, 2, 3}});
    for (const char* first : {R"({"op":"clear","cells":[[0,0]]})",
                              R"({"op":"booster_activate","x":0,"y":1,"boosterType":"none","removedCells":[[0,1]]})"}) {
        finished.clear();
        // The second operation is there to mark the end of the pause: its report, index 1, cannot
        // come before the first operation's wait is over.
        Apply(Turn(Json::array({Json::parse(first), {{"op", "cannon_fire"}}}), Json::object()));
        EXPECT_EQ(finished, std::vector<std::int32_t>{0}) << first;
        // 0.18 s is still inside the 0.2 s pause, and the further 0.04 s brings the total to 0.22
        // s, just past it.
        StepFor(0.18);
        EXPECT_EQ(finished, std::vector<std::int32_t>{0}) << first;
        StepFor(0.04);
        EXPECT_EQ(finished, (std::vector<std::int32_t>{0, 1})) << first;
    }
    Platform::Time::SetTimeScale(1);
}

TEST_F(ReplayOperations, ASpawnStartsThreeRowsUpAndOneIntoTheTopRowOnlyPopsBack) {
    Apply(Turn(Json::parse(R"([{"op":"spawn","blocks":[{"x":0,"y":2,"typeId":1},{"x":1,"y":6,"typeId":1},
                                                        {"x":2,"y":7,"typeId":1},{"x":9,"y":0,"typeId":1}]}])"),
               Json::object()));
    // The start row is the target plus three, but no higher than the top row, 7. Target 2 starts
    // at 5; target 6 would start at 9 and is held to 7; target 7 is its own start, so nothing is
    // left to fall.
    EXPECT_TRUE(Calls().Has("Block.SnapToCell(0,5)"));
    EXPECT_TRUE(Calls().Has("Block.Fall(0,2)"));
    EXPECT_TRUE(Calls().Has("Block.SnapToCell(1,7)"));
    EXPECT_TRUE(Calls().Has("Block.Fall(1,6)"));
    EXPECT_FALSE(Calls().Has("Block.Fall(2,7)")) << "the top row does not fall";
    EXPECT_FALSE(Calls().Has("Block.SnapToCell(2,7)"));
    EXPECT_EQ(board->GetBlockTypeId(2, 7), 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(ReplayOperations, TheBoardReplacementReplacesAtSixteenHundredthsAndEndsTwentyOneLater) {
    Fill({{1, 2}});
    // With no swaps to play, a reshuffle takes the replacement path. The local 1 2 differs from
    // the snapshot's 3 3, which is why a desync is expected here.
    Json turn = Turn(Json::parse(R"([{"op":"reshuffle","swaps":[]}])"), BoardJsonOf({{3, 3}}));
    turn["type"] = "board_reshuffled";
    Apply(turn);
    StepFor(0.15);
    EXPECT_EQ(board->GetBlockTypeId(0, 0), 1) << "still shrinking";
    StepFor(0.02);
    EXPECT_EQ(board->GetBlockTypeId(0, 0), 3) << "replaced (the snapshot differed: rebuilt)";
    EXPECT_TRUE(Logged(kDesync));
    // The steps so far add up to 0.36 s, just under 0.16 + 0.21 = 0.37 s; the next one reaches
    // 0.39 s.
    StepFor(0.19);
    EXPECT_EQ(completions, 0);
    StepFor(0.03);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Reshuffle"});
    EXPECT_TRUE(shuffle.empty()) << "the queue shows a reshuffle result's notice, not the applier";
}

TEST_F(ReplayOperations, AReshuffleWithSwapsExchangesThePairsOneAfterAnother) {
    MakeBoard(4, 1);
    // Manual completion freezes the replay between pairs, so the order of the exchanges can be
    // seen.
    Queue().SetMode(CompletionMode::Manual);
    Fill({{1}, {2}, {3}, {4}});
    // The bare 7 and the pair that points to (9, 9), off this 4 by 1 board, are passed over; the
    // two good pairs around them still play.
    Json turn = Turn(Json::parse(R"([{"op":"reshuffle","swaps":[{"from":[0,0],"to":[1,0]},7,{"from":[0,0],"to":[9,9]},
                                                                  {"from":[2,0],"to":[3,0]}]}])"),
                     BoardJsonOf({{2}, {1}, {4}, {3}}));
    turn["type"] = "board_reshuffled";
    Apply(turn);
    EXPECT_EQ(shuffle, std::vector<bool>{true});
    // Each exchange moves two blocks, so one pair accounts for two pending completions.
    EXPECT_EQ(Queue().Pending(), 2u) << "only the first pair moves";
    Queue().CompleteNext();
    Queue().CompleteNext();
    EXPECT_EQ(board->GetBlockTypeId(0, 0), 2);
    EXPECT_EQ(board->GetBlockTypeId(2, 0), 3) << "the second pair waits for the first";
    EXPECT_EQ(Queue().Pending(), 2u);
    Queue().CompleteAll();
    EXPECT_EQ(TypesOf(), (Columns{{2}, {1}, {4}, {3}}));
    // The notice stays up across both pairs and comes down once, after the last.
    EXPECT_EQ(shuffle, (std::vector<bool>{true, false}));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Logged(kDesync));
}

TEST_F(ReplayOperations, TheRisingClearSoundStartsAgainAfterASwapAndStopsAtSeven) {
    Json ops = Json::array();
    // The cell is one this test does not fill: the sound goes with the operation, not with a block
    // being removed.
    const Json clear = Json::parse(R"({"op":"clear","cells":[[5,5]]})");
    ops.push_back(clear);
    ops.push_back(clear);
    ops.push_back(Json::parse(R"({"op":"swap","from":[0,0],"to":[0,1]})"));
    for (int i = 0; i < 9; ++i) ops.push_back(clear);
    Fill({{1, 2}});
    Apply(Turn(ops, Json::object()));
    // Eleven clears at 0.2 s each make 2.2 s of pauses, so the turn cannot end inside Apply.
    StepUntil([&] { return completions > 0; }, 5);
    // Two clears give 1 and 2, the swap sets the count back, and the nine after it climb from 1 to
    // 7 and then repeat 7 twice.
    const std::vector<std::string> expected = {"Match_chrom_1", "Match_chrom_2", "Switch",        "Match_chrom_1",
                                               "Match_chrom_2", "Match_chrom_3", "Match_chrom_4", "Match_chrom_5",
                                               "Match_chrom_6", "Match_chrom_7", "Match_chrom_7", "Match_chrom_7"};
    EXPECT_EQ(Sounds(), expected);
}

TEST_F(ReplayOperations, AnObstacleSoundPlaysOncePerCascadeAndTurn) {
    Json ops = Json::array();
    // Three hits in each of two cascades give two sounds, not six. The destroy that follows names
    // another obstacle and carries no cascade.
    for (int cascade : {0, 0, 0, 1, 1, 1})
        ops.push_back({{"op", "obstacle_damage"}, {"x", 1}, {"y", 1}, {"id", "ironwall_2"}, {"health", 1},
                       {"cascade", cascade}});
    ops.push_back({{"op", "obstacle_destroy"}, {"x", 1}, {"y", 1}, {"id", "lock"}});
    Apply(Turn(ops, Json::object()));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"WallBreak", "WallBreak", "chain-break"}));
    Sounds().clear();
    // The same turn once more sounds just the same, so the memory of what has been played does not
    // outlast a turn.
    Apply(Turn(ops, Json::object()));
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"WallBreak", "WallBreak", "chain-break"})) << "a new turn";
}

TEST_F(ReplayOperations, ObstacleOperationsSetTheHealthOfTheModulesTheyNameAndDestroyRemovesThem) {
    auto* glass = CellAt(2, 2).AddModule<Match3::Cells::Modules::GlassModule>();
    // The module is set up as "glass2" while the operations below say "glass": the name picks the
    // kind of obstacle and need not match in full.
    glass->Setup("glass2");
    glass->SetHealthValue(2);
    auto* grass = CellAt(2, 2).AddModule<Match3::Cells::Modules::GrassModule>();
    grass->Setup("grass1");
    Apply(Turn(Json::parse(R"([{"op":"obstacle_damage","x":2,"y":2,"id":"glass","health":1}])"), Json::object()));
    EXPECT_EQ(glass->Health(), 1);
    EXPECT_EQ(grass->Health(), 1) << "untouched";
    Apply(Turn(Json::parse(R"([{"op":"obstacle_destroy","x":2,"y":2,"id":"glass"}])"), Json::object()));
    EXPECT_FALSE(CellAt(2, 2).Contains<Match3::Cells::Modules::GlassModule>());
    // Destroying one obstacle leaves the other module of the cell in place.
    EXPECT_TRUE(CellAt(2, 2).Contains<Match3::Cells::Modules::GrassModule>());
}

// ---- reconciliation and rebuild ----

TEST_F(ReplayOperations, TheSnapshotIsComparedCellByCellAndWinsOnTheFirstDifference) {
    struct Row {
        const char* name;
        const char* cell;  // the snapshot's cell (0,0)
        bool horizontalBooster;  // the local cell holds a Horizontal booster, else a block of type 1
        bool desync;
        std::optional<std::int32_t> typeAfter;
    };
    // In a snapshot a null type and a missing type key differ. Null beside a booster rebuilds to
    // an empty cell, while a booster without the key stands alone. With neither key, the type
    // reads as 0, which differs from the local 1 and rebuilds empty.
    const Row rows[] = {
        {"a booster named in other letter case", R"({"x":0,"y":0,"blockTypeId":null,"boosterType":"horizontal"})",
         true, false, std::nullopt},
        {"a local booster where the server has none",
         R"({"x":0,"y":0,"blockTypeId":null,"boosterType":null,"jumboCount":0})", true, true, std::nullopt},
        {"another booster", R"({"x":0,"y":0,"blockTypeId":null,"boosterType":"vertical"})", true, true, std::nullopt},
        {"a booster alone without a type key (a Lua server writes no null)", R"({"x":0,"y":0,"boosterType":"horizontal"})",
         true, false, std::nullopt},
        {"the same block", R"({"x":0,"y":0,"blockTypeId":1})", false, false, 1},
        {"another block", R"({"x":0,"y":0,"blockTypeId":2})", false, true, 2},
        {"an empty server cell", R"({"x":0,"y":0,"blockTypeId":null})", false, true, std::nullopt},
        {"a missing type reads as 0 and rebuilds empty", R"({"x":0,"y":0})", false, true, std::nullopt},
    };
    for (const Row& row : rows) {
        // The log gathers lines across rows, so an earlier row's desync would otherwise count for
        // this one.
        logLines.clear();
        MakeBoard(2, 2);
        if (row.horizontalBooster)
            OnlineBoosterPresenter::AttachBoosterVisual(&CellAt(0, 0), "horizontal", &view, false);
        else
            Fill({{1}});
        Json snapshot = {{"cells", Json::array({Json::parse(row.cell)})}};
        // A turn without operations goes straight to the comparison with the snapshot.
        Apply(Turn(Json::array(), snapshot));
        EXPECT_EQ(Logged(kDesync), row.desync) << row.name;
        EXPECT_EQ(board->GetBlockTypeId(0, 0), row.typeAfter) << row.name;
        // The local booster survives only if the snapshot agreed; in the rows that differ, the
        // rebuild takes it away.
        EXPECT_EQ(CellAt(0, 0).Contains<BoosterModule>(), row.horizontalBooster && !row.desync) << row.name;
    }
}

TEST_F(ReplayOperations, AnEmptyLocalCellEqualsANullTypeAndARebuildMakesJumbosAndBoosters) {
    MakeBoard(4, 1);
    Apply(Turn(Json::array(), BoardJsonOf({{0}, {0}, {0}, {0}})));
    EXPECT_FALSE(Logged(kDesync));

    // Besides the jumbo and the boosters, the list holds a cell outside the 4 by 1 board and a
    // bare number; neither stops the rebuild.
    Applier().RebuildFromSnapshot(Json::parse(R"({"cells":[
        {"x":0,"y":0,"blockTypeId":2,"jumboCount":3},
        {"x":1,"y":0,"blockTypeId":4,"boosterType":"square"},
        {"x":2,"y":0,"blockTypeId":null,"boosterType":"square"},
        {"x":3,"y":0,"boosterType":"cross"},
        {"x":5,"y":5,"blockTypeId":1}, 17]})"));
    auto* jumbo = CellAt(0, 0).GetModule<BlockModule>();
    ASSERT_NE(jumbo, nullptr);
    EXPECT_TRUE(jumbo->IsJumbo);
    EXPECT_EQ(jumbo->Count, 3);
    EXPECT_EQ(board->GetBlockTypeId(0, 0), 2);
    auto* booster = CellAt(1, 0).GetModule<BoosterModule>();
    ASSERT_NE(booster, nullptr);
    EXPECT_EQ(booster->BoosterType, BoosterType::Square);
    // A booster given together with a type ends up without a block, although the type decides that
    // the cell is filled at all.
    EXPECT_FALSE(CellAt(1, 0).Contains<BlockModule>()) << "the booster holds the cell alone";
    EXPECT_FALSE(CellAt(2, 0).HasTileOccupant()) << "no type: left empty";
    auto* alone = CellAt(3, 0).GetModule<BoosterModule>();
    ASSERT_NE(alone, nullptr) << "no type key but a booster: the booster alone";
    EXPECT_EQ(alone->BoosterType, BoosterType::Cross);
    EXPECT_FALSE(CellAt(3, 0).Contains<BlockModule>());
}

// ---- the optimistic swap ----

TEST_F(ReplayOperations, TheServersSwapInReverseFinishesTheOptimisticSwapWithoutASecondAnimation) {
    MakeBoard(1, 2);
    Fill({{1, 2}});
    Applier().PlayOptimisticSwap(0, 0, 0, 1);
    // Completion is immediate here, so the exchange is already done on return. The swap stays
    // tracked all the same, until the server's own swap arrives.
    EXPECT_EQ(TypesOf(), (Columns{{2, 1}}));
    EXPECT_FALSE(Applier().IsOptimisticSwapInProgress);
    // Emptied so that the checks below see only what the server's turn causes.
    Calls().Clear();
    Sounds().clear();
    // The server names the cells in the opposite order, yet it is the same pair. Playing it again
    // would turn 2 1 back into 1 2.
    Apply(Turn(Json::parse(R"([{"op":"swap","from":[0,1],"to":[0,0]}])"), BoardJsonOf({{2, 1}})));
    EXPECT_EQ(TypesOf(), (Columns{{2, 1}})) << "exchanged once";
    EXPECT_FALSE(Calls().Has("Block.MoveTo(0,0)"));
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Logged(kDesync));
    EXPECT_FALSE(Applier().IsTrackingOptimisticSwap());
}

TEST_F(ReplayOperations, AServerSwapThatArrivesMidAnimationWaitsForItAndExchangesOnce) {
    Queue().SetMode(CompletionMode::Manual);
    MakeBoard(1, 2);
    Fill({{1, 2}});
    Applier().PlayOptimisticSwap(0, 0, 0, 1);
    // The turn arrives while both blocks are still moving. It waits for the animation and not for
    // a length of time: 0.05 s pass without a completion, and it ends after the queue is released.
    Apply(Turn(Json::parse(R"([{"op":"swap","from":[0,0],"to":[0,1]}])"), BoardJsonOf({{2, 1}})));
    StepFor(0.05);
    EXPECT_EQ(completions, 0) << "the swap animation still runs";
    Queue().CompleteAll();
    StepFor(0.05);
    EXPECT_EQ(TypesOf(), (Columns{{2, 1}}));
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(Logged(kDesync));
}

TEST_F(ReplayOperations, ARevertAnimatesBackAfterTheExchangeAndSnapsHomeMidAnimation) {
    MakeBoard(1, 2);
    Fill({{1, 2}});
    Applier().PlayOptimisticSwap(0, 0, 0, 1);
    const auto generation = Applier().AnimationGeneration();
    Calls().Clear();
    bool reverted = false;
    // This swap had finished, so the exchange is undone on the board and the blocks travel back.
    Applier().RevertOptimisticSwap([&] { reverted = true; });
    EXPECT_TRUE(reverted);
    EXPECT_EQ(TypesOf(), (Columns{{1, 2}}));
    EXPECT_TRUE(Calls().Has("Block.MoveTo(0,0)")) << "animated back";
    EXPECT_EQ(Applier().AnimationGeneration(), generation + 1);

    // The second half reverts while the blocks are still on their way: they are snapped to their
    // own cells and the callback runs at once, without waiting for the queue.
    Queue().SetMode(CompletionMode::Manual);
    Applier().PlayOptimisticSwap(0, 0, 0, 1);
    Calls().Clear();
    reverted = false;
    Applier().RevertOptimisticSwap([&] { reverted = true; });
    EXPECT_TRUE(reverted) << "at once";
    EXPECT_TRUE(Calls().Has("Block.SnapToCell(0,0)"));
    EXPECT_TRUE(Calls().Has("Block.SnapToCell(0,1)"));
    // Releases the completions of the abandoned swap. Were they still obeyed, the board would end
    // as 2 1.
    Queue().CompleteAll();
    EXPECT_EQ(TypesOf(), (Columns{{1, 2}})) << "the late completion exchanges nothing";
    EXPECT_FALSE(Applier().IsOptimisticSwapInProgress);
    EXPECT_FALSE(Applier().IsOptimisticSwapVisualActive());
}

TEST_F(ReplayOperations, AnAbortOrANewerTurnSilencesTheOlderOne) {
    MakeBoard(1, 2);
    Queue().SetMode(CompletionMode::Manual);
    Fill({{1, 2}});
    const auto generation = Applier().AnimationGeneration();
    const auto epoch = Applier().OptimisticSwapEpoch();
    // An abort raises both counters even though nothing is playing.
    Applier().AbortPendingPresentation();
    EXPECT_EQ(Applier().AnimationGeneration(), generation + 1);
    EXPECT_EQ(Applier().OptimisticSwapEpoch(), epoch + 1);

    const Json swap = Json::parse(R"([{"op":"swap","from":[0,0],"to":[0,1]}])");
    Apply(Turn(swap, BoardJsonOf({{2, 1}})));
    // The first turn's swap is still pending, so the board reads 1 2 and agrees with this
    // snapshot. With no operations, the second turn completes inside the call.
    Apply(Turn(Json::array(), BoardJsonOf({{1, 2}})));
    EXPECT_EQ(completions, 1) << "the newer turn";
    Queue().CompleteAll();
    EXPECT_EQ(completions, 1) << "the first never completes";
    EXPECT_EQ(TypesOf(), (Columns{{1, 2}})) << "nor exchanges";
    // The first turn's swap is not reported as finished either.
    EXPECT_TRUE(finished.empty());
}

// ---- bad input ----

TEST_F(ReplayOperations, OperationsOfTheWrongShapeAreSkippedAndTheTurnStillCompletes) {
    MakeBoard(2, 2);
    Fill({{1, 2}, {3, 4}});
    // The mix covers entries that are not objects, unknown or missing names, fields of the wrong
    // type, coordinates that are too short, fractional, textual or null, and well-formed
    // coordinates outside the 2 by 2 board.
    const Json ops = Json::parse(R"([
        7, "clear", null, [1,2], {"op":17}, {"op":"teleport"}, {},
        {"op":"swap","from":[0],"to":"x"}, {"op":"swap","from":[0,0],"to":[5,5]},
        {"op":"clear","cells":[[0],[9,9],"a",[0.5,1],{"x":0}]}, {"op":"clear","cells":3},
        {"op":"fall","moves":[[0,1],{"from":[9,9],"to":[0,0]},{"from":[1,1],"to":[1,1,1]},{"from":[0,0]}]},
        {"op":"spawn","blocks":[1,{"x":"0","y":0,"typeId":1},{"x":0,"y":-1,"typeId":1}]},
        {"op":"booster_create","x":99,"y":0,"boosterType":"bomb"},
        {"op":"booster_activate","x":-1,"y":0,"affectedCells":{"a":1},"removedCells":[[0,-1],[null,1]]},
        {"op":"booster_combo","typeA":5},
        {"op":"reshuffle","swaps":12}, {"op":"reshuffle","swaps":[1,{"from":1,"to":2}]},
        {"op":"recolor","cells":"all"}, {"op":"meter_step","moves":5,"spawn":[1]},
        {"op":"obstacle_damage","x":0,"y":0,"id":5}, {"op":"special_update","special":3},
        {"op":"special_clear","kind":"sofa","x":44,"y":44}
    ])");
    // The snapshot equals the starting board, so an entry that did change a block would show up as
    // a desync.
    Apply(Turn(ops, BoardJsonOf({{1, 2}, {3, 4}})));
    StepUntil([&] { return completions > 0; }, 5);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(TypesOf(), (Columns{{1, 2}, {3, 4}}));
    EXPECT_FALSE(Logged(kDesync));
}

TEST_F(ReplayOperations, TenThousandOperationsThatCompleteAtOnceReplayFromALoop) {
    Fill({{1, 2}});
    Json ops = Json::array();
    // Odd indices are swaps, 5000 in all, and so the pair ends where it began.
    for (int i = 0; i < 10000; ++i)
        ops.push_back(i % 2 ? Json::parse(R"({"op":"swap","from":[0,0],"to":[0,1]})")
                            : Json::parse(R"({"op":"meter_step","spawn":{"x":1,"y":1,"blockTypeId":3}})"));
    // No time passes: every operation completes inside the call, without deepening the stack.
    Apply(Turn(ops, BoardJsonOf({{1, 2}})));
    EXPECT_EQ(completions, 1);
    // Each operation is reported, including those that leave the compared cells alone.
    EXPECT_EQ(finished.size(), 10000u);
    EXPECT_FALSE(Logged(kDesync)) << "an even number of swaps";
}

TEST_F(ReplayOperations, ATurnWithoutBoardOrResultCompletesAtOnceWithoutANewGeneration) {
    const auto generation = Applier().AnimationGeneration();
    // Two turns with nothing to replay: a null result on a working applier, then a proper turn on
    // an applier without a board. Both still announce completion, so whoever waits for it is not
    // left hanging.
    Applier().ApplyTurnResult(Json(), true);
    OnlineMatch3BoardApplier unconfigured;
    int other = 0;
    auto c = unconfigured.ApplyCompleted.Subscribe([&] { ++other; });
    unconfigured.ApplyTurnResult(Turn(Json::array(), Json::object()), true);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(Applier().AnimationGeneration(), generation);
}

// ---- determinism ----

TEST_F(ReplayOperations, OneListOfTurnsEndsOnTheSameBoardWithImmediateAndDeferredViews) {
    // After the first turn the columns read 4 2 3 and 6 6 5. The second puts a cross at (0, 2) in
    // place of the 3, swaps it with the 2 below, and exchanges the ends of column 1, giving 4 0 2
    // and 5 6 6.
    const Json turns[] = {
        Turn(Json::parse(R"([{"op":"swap","from":[0,0],"to":[1,0]},
                             {"op":"clear","cells":[[1,0],[1,1]],"cascade":0},
                             {"op":"fall","moves":[{"from":[1,2],"to":[1,0]}],"cascade":0},
                             {"op":"spawn","blocks":[{"x":1,"y":1,"typeId":6},{"x":1,"y":2,"typeId":5}],"cascade":0}])"),
             Json::object()),
        Turn(Json::parse(R"([{"op":"booster_create","x":0,"y":2,"boosterType":"cross"},
                             {"op":"swap","from":[0,2],"to":[0,1]},
                             {"op":"reshuffle","swaps":[{"from":[1,0],"to":[1,2]}]}])"),
             Json::object()),
    };
    auto play = [&](CompletionMode mode) {
        MakeBoard(2, 3);
        Fill({{1, 2, 3}, {4, 5, 6}});
        Queue().SetMode(mode);
        for (const Json& turn : turns) {
            // The count runs on over both turns and both modes, so the end of a turn is judged by
            // its change.
            const int before = completions;
            Apply(turn);
            // At most 200 frames of 0.02 s, or 4 s. Even immediate views need some of them, since
            // the clear pauses for 0.2 s. The limit keeps a stuck replay from looping forever.
            for (int frame = 0; frame < 200 && completions == before; ++frame) {
                Queue().AdvanceFrame();
                Step(0.02);
            }
            EXPECT_EQ(completions, before + 1);
        }
        Queue().SetMode(CompletionMode::Immediate);
        std::vector<std::string> boosters;
        for (std::int32_t y = 0; y < 3; ++y)
            for (std::int32_t x = 0; x < 2; ++x) {
                // The type list shows a booster as 0, the same as an empty cell, so boosters are
                // collected separately. They are stored row by row: (0, 1) lands at index 1 * 2 +
                // 0 = 2.
                auto* b = CellAt(x, y).GetModule<BoosterModule>();
                boosters.push_back(b ? Match3::Cells::Modules::ToString(b->BoosterType) : "");
            }
        return std::make_pair(TypesOf(), boosters);
    };
    const auto immediate = play(CompletionMode::Immediate);
    const auto deferred = play(CompletionMode::NextFrame);
    EXPECT_EQ(immediate, deferred);
    // Equal results alone could both be wrong, so the board is also held against the worked-out
    // answer.
    EXPECT_EQ(immediate.first, (Columns{{4, 0, 2}, {5, 6, 6}}));
    EXPECT_EQ(immediate.second[2], "Cross") << "the cross swapped down to (0,1)";
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
