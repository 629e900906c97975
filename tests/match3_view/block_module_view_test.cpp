// The piece's module view on the drawn board: its clear (sounds, goal-named effect, flights),
// its looks and its motions through its shell.

#include "core/audio/audio_player.h"
#include "core/logging/game_log.h"
#include "match3/board/board.h"
#include "match3/editor/level_player.h"
#include "match3/modules/block_module.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3_view/module_views/obstacle_module_views.h"
#include "match3/puzzle/i_level_windows.h"
#include "match3/puzzle/quest_giver.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/layer_stack.h"
#include "match3_view/board/object_layer.h"
#include "match3_view/effects/effect.h"
#include "match3_view/effects/effect_pools.h"
#include "match3_view/module_views/object_module_views.h"
#include "match3_view/pieces/block_view.h"
#include "platform/render/particle_system.h"
#include "platform/scene/prototypes.h"
#include "platform/time/time.h"
#include "platform/scene/scene_tree.h"
#include "support/match3/level_builder.h"
#include "support/match3_view/board_look_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Drawn::BoardView;
using Match3::Testing::LevelBuilder;
using Platform::SceneObject;

// Shared ground for tests on a drawn board. Tests either call Start, which leaves a ready board in
// the fixture, or build a level and hand it to a LevelPlayer that runs its own board. Piece reads
// the fixture's board, which makes it usable only where a test has filled that member.
class PieceViews : public BoardLookTest {
protected:
    void SetUp() override {
        BoardLookTest::SetUp();
        // A fixed seed makes the pop-in order the same for each test, whatever ran before it.
        Drawn::ObjectLayer::ShuffleRandom().Reseed(7);
    }
    void TearDown() override {
        // The board was built on a view that lives in the scene, so it goes before the base
        // fixture takes its own setup down.
        board.reset();
        BoardLookTest::TearDown();
    }
    // Rows are given top first: for {"RG", "YC"} the cell (0, 1) is R and (0, 0) is Y. Each goal
    // type gets the same count, and with no goals the quest data holds only the moves.
    void Start(const std::vector<std::string>& rows, std::vector<BlockType> goals = {}, std::int32_t count = 10) {
        using Core::Modules::Audio::AudioPlayer;
        auto& tree = Platform::SceneTree::Require();
        // The prototype may already be registered in this tree, so registration is skipped when
        // the name is known.
        if (!tree.HasPrototype(AudioPlayer::PrototypeName))
            tree.RegisterPrototype(std::string(AudioPlayer::PrototypeName), &AudioPlayer::BuildPrototype);
        auto* player = Platform::Instantiate(AudioPlayer::PrototypeName).GetComponent<AudioPlayer>();
        view = &MakeObject("BoardView").AddComponent<BoardView>();
        view->SetViewData(BuiltInLook(), player);
        level = LevelBuilder::FromRows(rows).Build();
        board = std::make_unique<Board>(*level, view);
        // One frame runs before the goals are handed over, so QuestGiver gets a board that has
        // already been updated.
        board->Update(static_cast<float>(kStep));
        PuzzleQuestData quests;
        for (const auto& type : goals) {
            auto goal = std::make_shared<BlockQuestView>();
            goal->blockViewData = std::make_shared<BlockViewData>();
            goal->blockViewData->blockType = type;
            goal->count = count;
            quests.questDatas.push_back(goal);
        }
        quests.totalMoves = 10;
        QuestGiver::SetData(*board, view, quests);
        StepSeconds(2);  // the show
        // Sounds of the opening are dropped, which leaves Cued to see only what the test itself
        // causes.
        audio->ClearCues();
    }
    // Null when the cell holds no block or its view is of another type. The cell itself is not
    // checked, so the coordinates must lie on the board.
    Drawn::BlockModuleView* Piece(int x, int y) {
        auto* m = board->CellAt(x, y)->GetModule<Cells::Modules::BlockModule>();
        return m ? dynamic_cast<Drawn::BlockModuleView*>(m->view.get()) : nullptr;
    }
    static std::int32_t Active(const char* id) {
        // An effect with no pool counts as zero, so a test can ask for one that has not been shown
        // yet.
        const auto* pool = Drawn::EffectPools::Find(id);
        return pool ? pool->CountActive() : 0;
    }
    // Finds the first cue of the clip since the last ClearCues. The time is written only on a
    // match; otherwise the caller's value stays as it was.
    bool Cued(const std::string& clip, double* at = nullptr) const {
        for (const auto& c : audio->cues())
            if (c.clip == clip) {
                if (at) *at = c.time;
                return true;
            }
        return false;
    }

    Core::Modules::Audio::AudioPlayer* AudioPlayerForCues() {
        using Core::Modules::Audio::AudioPlayer;
        auto& tree = Platform::SceneTree::Require();
        if (!tree.HasPrototype(AudioPlayer::PrototypeName))
            tree.RegisterPrototype(std::string(AudioPlayer::PrototypeName), &AudioPlayer::BuildPrototype);
        return Platform::Instantiate(AudioPlayer::PrototypeName).GetComponent<AudioPlayer>();
    }
    // 9 x 9 of six colours with one move to start, spawners above, a red goal.
    std::unique_ptr<BoardData> NineByNine(std::int32_t moves) {
        // The colour index is (x + 2 * y) % 6: the top row reads RGCPYORGC and the next CPYORGCPY.
        // Neighbours differ by one step sideways and by two downwards, so no three in line and no
        // square share a colour.
        const char colours[] = "RGCPYO";
        std::vector<std::string> rows;
        for (int y = 0; y < 9; ++y) {
            std::string row;
            for (int x = 0; x < 9; ++x) row += colours[(x + 2 * y) % 6];
            rows.push_back(row);
        }
        // Two letters of the pattern become R here. Swapping the C at x = 2 with the R at x = 3
        // turns RRCR into RRRC, a line of three.
        rows[0] = "RRCRYORGC";
        // The extra row goes in at the front, which makes it the top one, y = 9, above the nine
        // playing rows 0 to 8. The spawners below are placed at that height.
        rows.insert(rows.begin(), "#########");
        auto builder = LevelBuilder::FromRows(rows);
        for (int x = 0; x < 9; ++x) builder.Add<Cells::Modules::SpawnerModule>(x, 9)->Setup("spawner");
        auto made = builder.Build();
        for (BlockColor c : {BlockColor::Red, BlockColor::Green, BlockColor::Cyan, BlockColor::Purple,
                             BlockColor::Yellow, BlockColor::Orange}) {
            auto entry = std::make_shared<BlockViewData>();
            entry->blockType = LevelBuilder::Simple(c);
            made->blockTypes.push_back(entry);
        }
        auto goal = std::make_shared<BlockQuestView>();
        goal->blockViewData = std::make_shared<BlockViewData>();
        goal->blockViewData->blockType = LevelBuilder::Simple(BlockColor::Red);
        // Far out of reach: the longest run here is 200 moves, and each would have to collect 500
        // red pieces on 81 cells. The goal therefore stays open throughout.
        goal->count = 100000;
        made->questData.questDatas = {goal};
        made->questData.totalMoves = moves;
        return made;
    }

    // Not owned here: the component belongs to its scene object.
    BoardView* view = nullptr;
    // Declared before the board, so the board, built from this data, is destroyed first.
    std::unique_ptr<BoardData> level;
    std::unique_ptr<Board> board;
};

// Each row sets up one piece, clears it, and checks three things: what starts inside the Clear
// call, when the clear reports, and which of the three clips were heard by then. Red is the only
// goal, yet a green coupon still sends a flight, while a red piece in a square match sends none.
TEST_F(PieceViews, TheClearPlaysItsSoundEffectAndFlights) {
    Start({"RRG", "GYR"}, {LevelBuilder::Simple(BlockColor::Red)});
    struct Row {
        const char* name;
        std::function<void(Drawn::BlockModuleView&)> prepare;
        const char* sound;      // nullptr: none of the three
        const char* effect;     // the goal-named effect expected, or nullptr
        int flights;
        double seconds;         // until the clear reports
    };
    const Row rows[] = {
        {"simple-red, a goal", [](auto&) {}, nullptr, "simple-red", 1, 0.25},
        {"merging, a goal", [](auto& v) { v.SetMergeIntoOther(); }, nullptr, nullptr, 1, 0.2},
        {"square match", [](auto& v) { v.IgnoreQuestBySquareMatch = true; }, nullptr, "simple-red", 0, 0.25},
        {"box, jumbo", [](auto& v) { v.SetBlockType(BlockType("box", BlockColor::None)); v.SetJumbo(); },
         "PaperBox", "box", 0, 0.25},
        {"nalbaki", [](auto& v) { v.SetBlockType(BlockType("nalbaki", BlockColor::None)); }, "nalbaki_explosion",
         "nalbaki", 0, 0.25},
        {"plant", [](auto& v) { v.SetBlockType(BlockType("plant", BlockColor::None)); }, nullptr, nullptr, 0, 0.2},
        {"coupon", [](auto& v) { v.SetBlockType(LevelBuilder::Simple(BlockColor::Green)); v.SetCoupon(true); },
         nullptr, "simple-green", 1, 0.25},
    };
    // One cell for each row of the table, in order. The seventh is (0, 0) again, whose shell went
    // back to the pool in the first round, so that round takes the branch that requests a new one.
    const std::pair<int, int> cells[] = {{0, 0}, {1, 0}, {2, 1}, {0, 1}, {1, 1}, {2, 0}, {0, 0}};
    int i = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Pieces are cleared one after the other; the last row reuses a board piece's view.
        auto [x, y] = cells[i++];
        auto* piece = Piece(x, y);
        ASSERT_NE(piece, nullptr);
        if (!piece->BlockViewOrNull()) {
            // Cleared by an earlier row: the layer gives it a new shell.
            view->Layers()->GetLayer("Block")->SetTile(x, y, piece);
        }
        ASSERT_NE(piece->BlockViewOrNull(), nullptr);
        // Whatever colour the level put here, the piece starts as plain red, and prepare changes
        // only what its row is about.
        piece->SetBlockType(LevelBuilder::Simple(BlockColor::Red));
        row.prepare(*piece);
        audio->ClearCues();
        // Counted as a difference, because effects of earlier rows would otherwise add to the
        // total.
        const int flightsBefore = Active("collect");
        const int effectBefore = row.effect ? Active(row.effect) : 0;
        int done = 0;
        // Flights and the effect must be there as soon as the call returns, while the report has
        // to wait for later frames.
        piece->Clear([&] { ++done; });
        EXPECT_EQ(Active("collect") - flightsBefore, row.flights);
        if (row.effect) { EXPECT_EQ(Active(row.effect) - effectBefore, 1); }
        EXPECT_EQ(Active("plant"), 0);
        EXPECT_EQ(done, 0);
        const double t = StepUntil([&] { return done > 0; }, 2);
        EXPECT_NEAR(t, row.seconds, 2 * kStep);
        EXPECT_EQ(piece->BlockViewOrNull(), nullptr);  // the shell went back
        // A little more time after the report would expose a second one.
        StepSeconds(0.1);
        EXPECT_EQ(done, 1);
        // About 0.35 seconds have passed since the clear. The jumbo explosion sounds at 0.4, so
        // the jumbo box is expected to have cued only PaperBox at this point.
        for (const char* clip : {"PaperBox", "JumboBlockExplotion", "nalbaki_explosion"})
            EXPECT_EQ(Cued(clip), row.sound && std::string(row.sound) == clip) << clip;
        // Lets that late jumbo sound come and go, so the next row's ClearCues removes it.
        StepSeconds(1);
    }
}

// The board view asks the goals before they count down, the piece after: the last piece of a
// goal still gets both its colour counter and its flight, and a later one neither.
TEST_F(PieceViews, TheLastPieceOfAGoalGetsItsCounterAndItsFlight) {
    // With a count of one, the first red piece completes the goal and the second finds nothing
    // left to collect.
    Start({"RRG"}, {LevelBuilder::Simple(BlockColor::Red)}, 1);
    struct Row {
        int x;
        int flights;
        int counters;
    };
    // Both cells are red. The first expects one flight and one counter, the second none of either.
    for (const Row& row : {Row{0, 1, 1}, Row{1, 0, 0}}) {
        SCOPED_TRACE(row.x);
        Cells::Cell& cell = *board->CellAt(row.x, 0);
        auto* block = cell.GetModule<Cells::Modules::BlockModule>();
        ASSERT_NE(block, nullptr);
        const int flights = Active("collect"), counters = Active("collect-counter");
        std::int32_t damage = 1;
        // Clearing goes through the module rather than its view, since the goal is counted down on
        // this path and the view alone would not show the order of the two steps.
        block->Clear(cell, damage, HitType::Direct, nullptr);
        EXPECT_EQ(Active("collect") - flights, row.flights);
        // The counter effect is not part of the clear itself; it is played by this separate call,
        // after the goal has already reached zero.
        view->PlayCollectCounter();
        EXPECT_EQ(Active("collect-counter") - counters, row.counters);
        StepSeconds(1.5);
    }
}

// The jumbo effect disappears within the Clear call, but the explosion is cued about 0.4 seconds
// later. Stepping 0.6 seconds leaves room for it.
TEST_F(PieceViews, AJumboPieceSoundsItsExplosionLater) {
    Start({"RG"});
    auto* piece = Piece(0, 0);
    piece->SetJumbo();
    ASSERT_NE(piece->JumboEffect(), nullptr);
    const double start = Platform::Time::realtimeSinceStartup();
    // Clear accepts an empty callback; the sound does not depend on someone waiting for the
    // report.
    piece->Clear(nullptr);
    EXPECT_EQ(piece->JumboEffect(), nullptr);
    StepSeconds(0.6);
    double at = 0;
    ASSERT_TRUE(Cued("JumboBlockExplotion", &at));
    // Both times must come from the same clock for the difference to mean anything, hence
    // realtimeSinceStartup for the start.
    EXPECT_NEAR(at - start, 0.4, 2 * kStep);
}

TEST_F(PieceViews, ADisposedPieceNeverReportsItsClear) {
    Start({"RG"});
    auto* piece = Piece(0, 0);
    int done = 0;
    piece->Clear([&] { ++done; });
    // A plain clear reports after about 0.25 seconds, so the piece is disposed while its report is
    // still pending. The second that follows goes well past that moment.
    StepSeconds(0.1);
    piece->Dispose();
    StepSeconds(1);
    EXPECT_EQ(done, 0);
}

TEST_F(PieceViews, FallsMovesAndTheMeterReportThroughTheShell) {
    Start({"RG", "YC"});
    auto* piece = Piece(0, 1);
    int falls = 0;
    // A fall onto the piece's own cell reports inside the call, without a single frame.
    piece->Fall(Cells::Point(0, 1), [&] { ++falls; }, -1);  // already there
    EXPECT_EQ(falls, 1);
    bool moved = false;
    // A move onto the own cell is different: it runs its full time and reports only at the end, so
    // callers may not count on an immediate answer.
    piece->MoveTo(Cells::Point(0, 1), [&] { moved = true; }, false);
    EXPECT_FALSE(moved);
    EXPECT_NEAR(StepUntil([&] { return moved; }), 0.13333334, kStep + 1e-4);

    bool fell = false;
    // A duration of zero does not mean an instant fall; it selects the default of 0.08 seconds.
    piece->Fall(Cells::Point(0, 0), [&] { fell = true; }, 0);
    EXPECT_NEAR(StepUntil([&] { return fell; }), 0.08, kStep + 1e-4);
    const auto at = piece->BlockViewOrNull()->sceneObject().position();
    // The piece is told cells and the shell stands in world space, so the landing spot is compared
    // through the board view's own conversion.
    const auto cell = view->CellToWorld(Cells::Point(0, 0));
    EXPECT_NEAR(at.x, cell.x, 1e-4);
    EXPECT_NEAR(at.y, cell.y, 1e-4);

    bool risen = false;
    piece->PlayMeterEffect([&] { risen = true; });
    EXPECT_NEAR(StepUntil([&] { return risen; }), 0.2, 2 * kStep);
    // The report comes at about 0.2 seconds, before the effect is necessarily over; the additional
    // half second covers the rest of it.
    StepSeconds(0.5);
    EXPECT_EQ(Active("meter-move"), 0);
}

TEST_F(PieceViews, ASweptMoveLeavesNoStreakOnceItsSparksAreDone) {
    Start({"RG", "YC"});
    Drawn::BlockObjectLayer* blocks = nullptr;
    // The layer is found by its type, not by its name.
    for (const auto& [name, layer] : view->Layers()->Layers())
        if (auto* b = dynamic_cast<Drawn::BlockObjectLayer*>(layer.get())) blocks = b;
    ASSERT_NE(blocks, nullptr);
    // One object carries the streak for both moves, so it has to stay on through the second
    // although the first ended in between.
    Platform::SceneObject* sweep = blocks->SweepObject();
    ASSERT_NE(sweep, nullptr);
    // Two sweeps, the second before the first is over: each streak ends after its own move and sparks.
    for (int round = 0; round < 2; ++round) {
        Piece(0, 1)->MoveTo(Cells::Point(round, 0), nullptr, true);
        EXPECT_TRUE(sweep->activeSelf()) << round;
        // 0.1 seconds is shorter than the 0.1333 a move takes, so the second sweep begins while
        // the first is still moving. In the second round 0.3 seconds is past the move, and the
        // streak is still on for its sparks.
        StepSeconds(round == 0 ? 0.1 : 0.3);
        EXPECT_TRUE(sweep->activeSelf()) << round;
    }
    // By now 0.5 seconds have passed since the second move began, and both the object and its
    // particles must be gone.
    StepSeconds(0.2);
    EXPECT_FALSE(sweep->activeSelf());
    for (auto* ps : sweep->GetComponentsInChildren<Platform::ParticleSystem>(true)) EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(PieceViews, LooksComeFromTheFirstViewsSpriteMapAndThePlantAnimates) {
    Start({"RG"});
    // The map is shared by all module views. Building another view with different data must leave
    // both its address and its size unchanged.
    const auto* map = Drawn::BlockModuleView::SpriteMap();
    ASSERT_NE(map, nullptr);
    const auto size = map->size();
    // A later look changes nothing.
    BlockViewDataBase other;
    Drawn::BlockModuleView later(nullptr, &other);
    EXPECT_EQ(Drawn::BlockModuleView::SpriteMap(), map);
    EXPECT_EQ(map->size(), size);
    EXPECT_NE(Drawn::BlockModuleView::CouponSprite(), nullptr);

    auto* piece = Piece(0, 0);
    auto* shell = piece->BlockViewOrNull();
    auto* sprite = shell->blockSprite.Get();
    const auto before = sprite->sprite;
    std::vector<std::string> errors;
    // The sink writes into a local vector, so it has to be removed again before the test ends.
    Tolme::Logging::GameLog::SetConsoleSink(
        [&](Tolme::Logging::GameLog::ConsoleOutput, std::string_view line) { errors.emplace_back(line); });
    // A kind with no sprite keeps the picture shown before and logs a line that names both the
    // kind and the board view.
    piece->SetBlockType(BlockType("no-such-kind", BlockColor::Red));
    Tolme::Logging::GameLog::SetConsoleSink(nullptr);
    EXPECT_EQ(sprite->sprite, before);
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& l) {
        return l.find("Could not found sprite for no-such-kind:") != std::string::npos && l.find("BoardView") != std::string::npos;
    }));

    // The plant has no still picture: the sprite object is switched off and a pooled animation
    // stands in. Going back to a simple colour must undo both.
    piece->SetBlockType(BlockType("plant", BlockColor::None));
    EXPECT_FALSE(sprite->sceneObject().activeSelf());
    EXPECT_EQ(Active("plant-animation"), 1);
    piece->SetBlockType(LevelBuilder::Simple(BlockColor::Green));
    EXPECT_TRUE(sprite->sceneObject().activeSelf());
    EXPECT_EQ(Active("plant-animation"), 0);
}

// Shells and effects go back to their pools, and the pools do not grow with the moves.
TEST_F(PieceViews, PoolsAreReusedOverManyMoves) {
    const char colours[] = "RGCPYO";
    std::vector<std::string> rows;
    for (int y = 0; y < 9; ++y) {
        std::string row;
        for (int x = 0; x < 9; ++x) row += colours[(x + 2 * y) % 6];
        rows.push_back(row);
    }
    rows[0] = "RRCRYORGC";  // one move to start with
    // A hidden row on top holds each column's spawner.
    rows.insert(rows.begin(), "#########");
    auto builder = LevelBuilder::FromRows(rows);
    for (int x = 0; x < 9; ++x) builder.Add<Cells::Modules::SpawnerModule>(x, 9)->Setup("spawner");
    level = builder.Build();
    for (BlockColor c : {BlockColor::Red, BlockColor::Green, BlockColor::Cyan, BlockColor::Purple, BlockColor::Yellow,
                         BlockColor::Orange}) {
        auto entry = std::make_shared<BlockViewData>();
        entry->blockType = LevelBuilder::Simple(c);
        level->blockTypes.push_back(entry);
    }
    auto goal = std::make_shared<BlockQuestView>();
    goal->blockViewData = std::make_shared<BlockViewData>();
    goal->blockViewData->blockType = LevelBuilder::Simple(BlockColor::Red);
    // Too large to be met in 200 moves, and the 1000 moves allowed below are not used up either,
    // so neither limit ends the run early.
    goal->count = 100000;
    level->questData.questDatas = {goal};
    level->questData.totalMoves = 1000;
    view = &MakeObject("BoardView").AddComponent<BoardView>();
    view->SetViewData(BuiltInLook(), nullptr);
    Editor::LevelPlayer player(*level, view, 11);
    // The player advances the board, and this hook steps the scene by the same frame time, which
    // keeps animations and the game in step.
    player.beforeFrame = [this] { Step(Editor::LevelPlayer::FrameTime); };
    ASSERT_TRUE(player.RunUntilRest());
    auto* blocks = dynamic_cast<Drawn::ObjectLayer*>(view->Layers()->GetLayer("Block"));
    ASSERT_NE(blocks, nullptr);
    const char* effects[] = {"simple-red", "simple-green", "simple-cyan", "simple-purple",
                             "simple-yellow", "simple-orange", "collect", "collect-counter"};
    // Entry 0 is the number of shells ever made, followed by one entry for each name in effects.
    // Entry i therefore belongs to effects[i - 1], and a pool not yet created counts as zero.
    auto sizes = [&] {
        std::vector<std::int32_t> out{blocks->Pool().CountAll};
        for (const char* id : effects) out.push_back(Drawn::EffectPools::Find(id) ? Drawn::EffectPools::Find(id)->CountAll : 0);
        return out;
    };
    // The first hundred moves let the pools grow to their working size; only what happens after
    // that is compared.
    auto warm = player.PlayAuto(100);
    ASSERT_TRUE(warm.error.empty()) << warm.error << " after " << warm.movesMade;
    const auto early = sizes();
    auto rest = player.PlayAuto(100);
    ASSERT_TRUE(rest.error.empty()) << rest.error;
    // movesMade counts from the player's start, not per call, so two runs of 100 give 200.
    EXPECT_EQ(rest.movesMade, 200);
    // The shells stay as they were; an effect pool grows only to the most one cascade shows at
    // once (a colour blast clears a whole colour), within its capacity, not with the moves.
    const auto late = sizes();
    EXPECT_EQ(late[0], early[0]);
    for (std::size_t i = 1; i < late.size(); ++i) EXPECT_LE(late[i], Drawn::EffectPools::kPoolCapacity) << effects[i - 1];
    StepSeconds(2);
    // A shell in use without a cell, or a cell without its shell, would make these two differ.
    EXPECT_EQ(blocks->Pool().CountActive(), blocks->ActiveCells());
    for (const char* id : effects)
        if (const auto* pool = Drawn::EffectPools::Find(id)) { EXPECT_EQ(pool->CountActive(), 0) << id; }
}

// A red piece sends a flight to each red lock quest, and each lock plays its impact where it
// stands when its own flight lands.
TEST_F(PieceViews, APieceFliesToEachLockQuestOfItsColour) {
    // The rows stand top first, so the lock at (0, 2) is in the row "RGC" and the one at (2, 0) in
    // "CRG". Two locks are red and the one in the middle is green.
    auto builder = LevelBuilder::FromRows({"RGC", "GYR", "CRG"});
    const Cells::Point locks[] = {{2, 0}, {0, 2}, {1, 1}};
    const BlockColor colours[] = {BlockColor::Red, BlockColor::Red, BlockColor::Green};
    for (int i = 0; i < 3; ++i) {
        auto* quest = builder.Add<Cells::Modules::LockQuestModule>(locks[i].x, locks[i].y);
        quest->id = "lock-goal";
        quest->layerName = "LockQuest";
        quest->order = 13;
    }
    view = &MakeObject("BoardView").AddComponent<BoardView>();
    view->SetViewData(BuiltInLook(), AudioPlayerForCues());
    level = builder.Build();
    // A pair ties a cell to its count and colour. The 3 given here is the text the lock shows
    // further down.
    for (int i = 0; i < 3; ++i) level->lockQuestPairs.push_back({3, locks[i], colours[i]});
    board = std::make_unique<Board>(*level, view);
    board->Update(static_cast<float>(kStep));
    PuzzleQuestData quests;
    quests.totalMoves = 10;
    QuestGiver::SetData(*board, view, quests);
    StepSeconds(2);
    // The locks are known to QuestGiver although the quest data above lists no goals.
    ASSERT_EQ(QuestGiver::LockQuests().size(), 3u);
    std::vector<Platform::Vector3> redLocks;
    // Only the first two entries are red. Their positions are kept to tell later which impact
    // belongs to which lock.
    for (int i = 0; i < 2; ++i) {
        auto* quest = board->CellAt(locks[i].x, locks[i].y)->GetModule<Cells::Modules::LockQuestModule>();
        auto* lockView = dynamic_cast<Drawn::LockModuleQuestView*>(quest->view.get());
        ASSERT_NE(lockView, nullptr);
        ASSERT_NE(lockView->Shell(), nullptr);
        EXPECT_EQ(lockView->Color(), BlockColor::Red) << "the lock shows its colour from the start";
        ASSERT_NE(lockView->ShellView(), nullptr);
        EXPECT_EQ(lockView->ShellView()->textMeshComponent->text(), "3");
        redLocks.push_back(lockView->Shell()->position());
    }
    // The pool could give only a number. Searching the scene gives the place of each impact as
    // well.
    auto impacts = [] {
        std::vector<Platform::Vector3> at;
        for (auto* e : SceneObject::FindObjectsOfType<Drawn::Effect>(false))
            if (e->id == "impact-lockQuest-red") at.push_back(e->sceneObject().position());
        return at;
    };
    auto* piece = Piece(1, 0);  // the bottom row is "CRG"
    ASSERT_NE(piece, nullptr);
    ASSERT_EQ(piece->ShownBlockType(), LevelBuilder::Simple(BlockColor::Red));
    const int flights = Active("collect");
    piece->Clear(nullptr);
    EXPECT_EQ(Active("collect") - flights, 2) << "one flight per red lock, none to the green one";
    EXPECT_TRUE(impacts().empty()) << "no lock reacts before its flight lands";
    // Waits until both impacts are visible together. Should that not happen within three seconds,
    // the size check below fails.
    StepUntil([&] { return impacts().size() == 2; }, 3);
    auto landed = impacts();
    ASSERT_EQ(landed.size(), 2u);
    for (const auto& lock : redLocks) {
        // Compared in x and y only; depth is left out.
        const bool hit = std::any_of(landed.begin(), landed.end(), [&](const Platform::Vector3& p) {
            return std::abs(p.x - lock.x) < 1e-4f && std::abs(p.y - lock.y) < 1e-4f;
        });
        EXPECT_TRUE(hit) << "a lock at " << lock.x << "," << lock.y << " played no impact";
    }
    EXPECT_EQ(Active("impact-lockQuest-green"), 0);
}

// The warning and its sound come each time a move leaves exactly five.
TEST_F(PieceViews, TheFiveMovesWarningComesEachTimeFiveAreLeft) {
    level = NineByNine(7);
    view = &MakeObject("BoardView").AddComponent<BoardView>();
    view->SetViewData(BuiltInLook(), AudioPlayerForCues());
    // The seed fixes the automatic moves, and the board starts with seven to spend.
    Editor::LevelPlayer player(*level, view, 3);
    player.beforeFrame = [this] { Step(Editor::LevelPlayer::FrameTime); };
    ASSERT_TRUE(player.RunUntilRest());
    // The cues are not cleared between rows, so this is a running total.
    auto warnings = [&] {
        int n = 0;
        for (const auto& c : audio->cues()) n += c.clip == "5MovesLeft";
        return n;
    };
    struct Row {
        int moves;        // automatic moves to play
        int addAfter;     // moves granted after them
        int warningsSeen; // "5MovesLeft" cues so far
    };
    // 7 -> 5 warns; 5 + 1 -> 5 warns again; 5 -> 4 does not.
    for (const Row& row : {Row{2, 1, 1}, Row{1, 0, 2}, Row{1, 0, 2}}) {
        auto played = player.PlayAuto(row.moves);
        ASSERT_TRUE(played.error.empty()) << played.error;
        EXPECT_EQ(warnings(), row.warningsSeen) << "after " << player.MovesTaken().size() << " moves";
        // Moves are granted after the check: at five left, one more makes six, and the next row's
        // single move comes down to five again.
        if (row.addAfter) player.GetBoard().AddMoves(row.addAfter);
    }
    // CountAll also includes effects already returned, so this holds even when the last warning
    // has left the screen.
    EXPECT_GE(Drawn::EffectPools::Find("move-warning")->CountAll, 1);
}

// The same seed on a fresh engine plays the same automatic moves on the drawn 9 x 9 board, also
// where a seeking booster finds no goal to aim at and picks any cell.
TEST_F(PieceViews, AnAutomaticRunRepeatsForItsSeed) {
    // Builds its own level, view and player and returns only the moves, so nothing but the list
    // passes from one run to the next.
    auto run = [this] {
        auto made = NineByNine(1000);
        auto& object = MakeObject("BoardView");
        auto& drawn = object.AddComponent<BoardView>();
        drawn.SetViewData(BuiltInLook(), nullptr);
        std::vector<std::pair<Cells::Point, Direction>> moves;
        {
            Editor::LevelPlayer player(*made, &drawn, 11);
            player.beforeFrame = [this] { Step(Editor::LevelPlayer::FrameTime); };
            auto outcome = player.PlayAuto(200);
            EXPECT_TRUE(outcome.error.empty()) << outcome.error;
            for (const auto& m : player.MovesTaken()) moves.emplace_back(m.position, m.direction);
            // The board is disposed while its player, view and level still exist.
            player.GetBoard().Dispose();
        }
        return moves;
    };
    const auto first = run();
    // The base versions are called directly, since this class's SetUp would reseed the shuffle
    // with 7 and the next line wants another seed.
    BoardLookTest::TearDown();
    BoardLookTest::SetUp();
    Drawn::ObjectLayer::ShuffleRandom().Reseed(99);  // another pop-in order
    const auto second = run();
    EXPECT_EQ(first.size(), 200u);
    // Length of the common beginning of both lists. It must reach all 200 moves, and when it does
    // not, it tells where the runs part.
    std::size_t same = 0;
    while (same < first.size() && same < second.size() && first[same] == second[same]) ++same;
    EXPECT_EQ(same, first.size()) << "the runs part after " << same << " moves";
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
