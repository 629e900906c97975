// The obstacles on the drawn board: tiles that repaint and erase with their sounds, effects and
// goal flights, and the shell obstacles' pictures, states and clears.

#include "core/audio/audio_player.h"
#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/modules/feature_modules.h"
#include "match3/puzzle/quest_giver.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/layer_stack.h"
#include "match3_view/effects/effect.h"
#include "match3_view/effects/effect_pools.h"
#include "match3_view/look/look_sprites.h"
#include "match3_view/module_views/obstacle_module_views.h"
#include "match3_view/module_views/tile_module_views.h"
#include "match3_view/pieces/obstacle_shells.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "support/match3/level_builder.h"
#include "support/match3_view/board_look_fixture.h"

#include <gtest/gtest.h>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Drawn::BoardView;
using Match3::Testing::LevelBuilder;
using Platform::SceneObject;

class ObstacleViews : public BoardLookTest {
protected:
    // The order matters: the board goes first, then the views its layers were holding, then the
    // engine underneath. The null check covers a test that ends before Start has built a board.
    void TearDown() override {
        if (board) board->Dispose();
        board.reset();
        kept.clear();
        BoardLookTest::TearDown();
    }
    // A 5 x 5 board of pieces, with cell goals by tile name.
    void Start(std::vector<std::string> cellGoals = {}) {
        using Core::Modules::Audio::AudioPlayer;
        // The prototype is registered only when the tree lacks it, so an existing registration is
        // left alone.
        auto& tree = Platform::SceneTree::Require();
        if (!tree.HasPrototype(AudioPlayer::PrototypeName))
            tree.RegisterPrototype(std::string(AudioPlayer::PrototypeName), &AudioPlayer::BuildPrototype);
        auto* player = Platform::Instantiate(AudioPlayer::PrototypeName).GetComponent<AudioPlayer>();
        view = &MakeObject("BoardView").AddComponent<BoardView>();
        // The view gets its look and its audio player before the board is built on it. The level
        // is kept as a member because the board is constructed from a reference to it.
        view->SetViewData(BuiltInLook(), player);
        level = LevelBuilder::FromRows({"RGCYR", "GCYRG", "CYRGC", "YRGCY", "RGCYR"}).Build();
        board = std::make_unique<Board>(*level, view);
        board->Update(static_cast<float>(kStep));
        PuzzleQuestData quests;
        for (const auto& name : cellGoals) {
            auto goal = std::make_shared<CellQuestView>();
            goal->tileName = name;
            // Five are wanted of each goal, so the single flights in these tests cannot complete
            // one and it stays live.
            goal->count = 5;
            quests.questDatas.push_back(goal);
        }
        quests.totalMoves = 10;
        QuestGiver::SetData(*board, view, quests);
        // Two seconds let the opening of the board play out. The cues are then cleared, so a test
        // counts only the sounds it causes itself.
        StepSeconds(2);
        audio->ClearCues();
    }
    // Draws the view on its layer at the cell.
    template <typename V>
    V& Place(V& v, const std::string& layerName, const std::string& id, int x, int y) {
        // Name and id come first, because SetTile draws the view from them. The layer is attached
        // last, so that later repaints and clears have somewhere to go.
        v.SetLayerName(layerName);
        v.SetId(id);
        view->Layers()->SetTile(v, x, y);
        v.SetLayer(view->Layers()->GetLayer(layerName));
        return v;
    }
    // A missing pool counts as zero, so an id that has no pool needs no special case. Callers
    // often compare before and after, since earlier effects can still be running.
    static std::int32_t Active(const std::string& id) {
        const auto* pool = Drawn::EffectPools::Find(id);
        return pool ? pool->CountActive() : 0;
    }
    int Cued(const std::string& clip) const {
        int n = 0;
        for (const auto& c : audio->cues()) n += c.clip == clip;
        return n;
    }
    // An empty cell gives an empty string, which is also how the test tables write an erased tile.
    std::string TileAt(const std::string& layerName, int x, int y) const {
        const CellTile* tile = view->Layers()->GetLayer(layerName)->GetTile(x, y);
        return tile ? tile->name : "";
    }
    // The newest live "collect" flight's start.
    static Drawn::Effect* LiveEffect(const std::string& id) {
        // Takes the first live effect with this id in the order the search returns them, or null
        // when there is none.
        for (auto* e : SceneObject::FindObjectsOfType<Drawn::Effect>(false))
            if (e->id == id) return e;
        return nullptr;
    }

    // The views live until the board has gone: its layers still hold them.
    template <typename V, typename... A>
    V& New(A&&... args) {
        auto v = std::make_shared<V>(std::forward<A>(args)...);
        // The shared pointer stored here is what keeps the returned reference valid, until
        // TearDown empties the list.
        kept.push_back(v);
        return *v;
    }

    // Not owned: the component belongs to its scene object. Of the members below, the level is
    // declared before the board and so is destroyed after it.
    BoardView* view = nullptr;
    std::unique_ptr<BoardData> level;
    std::unique_ptr<Board> board;
    std::vector<std::shared_ptr<IModuleView>> kept;
};

// Each row lowers one tile by a layer. Every hit gives one sound and one effect, but only a hit
// that reaches health 0 on a tile with a live goal also starts a flight and a counter effect.
TEST_F(ObstacleViews, RestrictionsRepaintSoundAndFlyTheirLastLayerToALiveGoal) {
    Start({"glass1"});
    struct Row {
        const char* name;
        const char* idBefore;
        const char* idAfter;
        int health;
        const char* tileAfter;  // "" erased
        int flights;
    };
    const Row rows[] = {
        {"glass 2 to 1", "glass2", "glass1", 1, "glass1", 0},
        {"glass 1 to 0, a live goal", "glass1", "glass0", 0, "", 1},
        {"wood 2 to 1, no goal", "wood2", "wood1", 1, "wood1", 0},
        {"wood 1 to 0, no goal", "wood1", "wood0", 0, "", 0},
    };
    int x = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops the final digit, so "glass2" gives "glass". That one word then serves as layer
        // name, sound clip and effect id.
        const std::string kind = std::string(row.idBefore).substr(0, std::string(row.idBefore).size() - 1);
        auto& v = Place(New<Drawn::RestrictionView>(nullptr), kind, row.idBefore, x, 0);
        EXPECT_EQ(TileAt(kind, x, 0), row.idBefore);
        // Counts taken before the hit, so the checks below see only what this row adds.
        const int flights = Active("collect"), counters = Active("collect-counter"), effects = Active(kind);
        audio->ClearCues();
        v.SetHealth(Cells::Point(x, 0), row.idAfter, row.health);
        EXPECT_EQ(TileAt(kind, x, 0), row.tileAfter);
        Step();  // sounds start on the next frame
        EXPECT_EQ(Cued(kind), 1);
        EXPECT_EQ(Active(kind) - effects, 1);
        EXPECT_EQ(Active("collect") - flights, row.flights);
        EXPECT_EQ(Active("collect-counter") - counters, row.flights);
        if (row.flights) {
            Drawn::Effect* flight = LiveEffect("collect");
            ASSERT_NE(flight, nullptr);
            auto* sprite = flight->GetComponent<Platform::SpriteRenderer>();
            ASSERT_NE(sprite, nullptr);
            // The goal is named after the last layer, glass1. The flying sprite is therefore
            // looked up under that id and not under glass0, the id passed with the hit.
            const CellTile* tile = BuiltInLook().layerViewData.FindTile("glass1");
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(sprite->sprite, Drawn::LookSprites::Get(tile->questSprite)) << "the tile's goal sprite flies";
        }
        // Each row gets its own cell, and the pause lets its effects play before the next row is
        // measured.
        ++x;
        StepSeconds(1.5);
    }
    auto& wall = New<Drawn::RestrictionView>(nullptr);
    Place(wall, "IronWall", "iron-wall1", 4, 4);
    const int iron = Active("iron");
    // The effect id is given directly here and differs from the layer name: "iron" against
    // "IronWall".
    wall.PlayEffect(Cells::Point(4, 4), "iron");
    EXPECT_EQ(Active("iron") - iron, 1);
}

TEST_F(ObstacleViews, ChainsBreakParquetSoundsAndSofasFlyFromTheirMiddle) {
    Start({"sofa_square", "sofa_rect"});
    auto& chain = New<Drawn::LockModuleView>(nullptr);
    Place(chain, "lock-tile", "lock-tile", 1, 1);
    ASSERT_EQ(TileAt("lock-tile", 1, 1), "lock-tile");
    int done = 0;
    // The effect starts inside the call and the sound comes a frame later, while the callback
    // waits. By the time it has run once, the tile has gone from the layer.
    chain.Clear(Cells::Point(1, 1), [&] { ++done; });
    EXPECT_EQ(Active("chain-unlock"), 1);
    Step();
    EXPECT_EQ(Cued("chain-break"), 1);
    EXPECT_EQ(done, 0);
    StepUntil([&] { return done > 0; }, 3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(TileAt("lock-tile", 1, 1), "");

    auto& parquet = New<Drawn::ParquetModuleView>(nullptr);
    Place(parquet, "Parquet", "parquet", 2, 2);
    parquet.PlayEffect(Cells::Point(2, 2));
    EXPECT_EQ(Active("parquet"), 1);

    // A sofa's goal flight needs an active board. The flag is static, so it holds for both rows
    // until it is switched off below.
    Board::SetIsActive(true);
    struct Row {
        Cells::Point size;
        const char* goal;
        Cells::Point from;  // relative to the anchor
    };
    // Both offsets equal half the size rounded down, with y subtracted. From the anchor at 1,3 the
    // 2 by 2 sofa flies from 2,2, and the 3 by 1 sofa from 2,3.
    for (const Row& row : {Row{{2, 2}, "sofa_square", {1, -1}}, Row{{3, 1}, "sofa_rect", {1, 0}}}) {
        SCOPED_TRACE(row.goal);
        BoardModules::SofaModule module;
        module.size = row.size;
        auto& sofa = New<Drawn::SofaView>(&module);
        EXPECT_EQ(sofa.aspectId, row.goal);
        Place(sofa, "Sofa", row.goal, 1, 3);
        const int flights = Active("collect");
        audio->ClearCues();
        int called = 0;
        sofa.Clear([&] { ++called; });
        EXPECT_EQ(Active("collect") - flights, 1);
        Step();
        EXPECT_EQ(Cued("ReleaseSofa"), 1);
        Drawn::Effect* flight = LiveEffect("collect");
        ASSERT_NE(flight, nullptr);
        const auto from = view->Layers()->CellToWorld(Cells::Point(1 + row.from.x, 3 + row.from.y));
        EXPECT_NEAR(flight->sceneObject().position().x, from.x, 1e-4);
        EXPECT_NEAR(flight->sceneObject().position().y, from.y, 1e-4);
        EXPECT_EQ(TileAt("Sofa", 1, 3), "");
        // Two more seconds give a late callback time to arrive, so the zero count rules out a
        // delayed report as well as an immediate one.
        StepSeconds(2);
        EXPECT_EQ(called, 0) << "a sofa clear never calls back";
    }
    // Not while the board is idle.
    Board::SetIsActive(false);
    BoardModules::SofaModule idle;
    idle.size = {2, 2};
    auto& sofa = New<Drawn::SofaView>(&idle);
    Place(sofa, "Sofa", "sofa_square", 1, 3);
    const int flights = Active("collect");
    // With the board idle no flight is added. A null callback is accepted here, as a sofa clear
    // does not call it.
    sofa.Clear(nullptr);
    EXPECT_EQ(Active("collect"), flights);
}

TEST_F(ObstacleViews, BucketsShowTheirColourAndHealthAndKeepTheirShell) {
    Start();
    auto& bucket = New<Drawn::BucketModuleView>(nullptr);
    Place(bucket, "BucketView", "bucket1", 2, 2);
    ASSERT_NE(bucket.ShellView(), nullptr);
    // Follows the bucket copy to its renderer and returns null if either is missing, so an absent
    // picture compares unequal to a loaded sprite instead of crashing.
    auto shown = [&]() -> std::shared_ptr<Platform::Sprite> {
        SceneObject* copy = bucket.ShellView()->currentBucket.Get();
        auto* r = copy ? copy->GetComponent<Platform::SpriteRenderer>() : nullptr;
        return r ? r->sprite : nullptr;
    };
    // Colour and health together name the picture: red at 2 is "bucket-red-2", cyan at 3 is
    // "bucket-cyan-3". The last argument decides whether the active effect plays.
    bucket.SetHealth(BlockColor::Red, 2, false);
    EXPECT_EQ(shown(), Drawn::LookSprites::Get("bucket-red-2"));
    EXPECT_EQ(Active("bucket-active"), 0);
    bucket.SetHealth(BlockColor::Cyan, 3, true);
    EXPECT_EQ(shown(), Drawn::LookSprites::Get("bucket-cyan-3"));
    EXPECT_EQ(Active("bucket-active"), 1);
    bucket.SetHealth(BlockColor::Red, 9, false);
    EXPECT_EQ(bucket.ShellView()->currentBucket.Get(), nullptr) << "no picture for it: nothing shown";
    int done = 0;
    // The bucket reports within the call yet keeps its shell, unlike the candle and the quest
    // lock, which drop theirs on clear.
    bucket.Clear([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_NE(bucket.Shell(), nullptr) << "the shell stays until the view goes";
}

TEST_F(ObstacleViews, CandlesLightOnceAndClearOnTheirEffect) {
    Start();
    auto& candle = New<Drawn::CandleModuleView>(nullptr);
    Place(candle, "CandleView", "candle_off", 3, 3);
    Drawn::CandleView* shell = candle.ShellView();
    ASSERT_NE(shell, nullptr);
    candle.SetState(true);
    // The repeated call must change nothing: one cue is expected for the two. Once lit, the
    // separate lit object is shown and the candle's own renderer is off.
    candle.SetState(true);
    Step();
    EXPECT_EQ(Cued("candle-on"), 1);
    EXPECT_TRUE(shell->candleOn->activeSelf());
    EXPECT_FALSE(shell->spriteRenderer->enabled());
    int done = 0;
    // The shell is given up at once, so the pointer taken earlier must not be used from here on.
    // The callback comes later, while the effect is playing or when it ends.
    candle.Clear([&] { ++done; });
    EXPECT_EQ(candle.Shell(), nullptr);
    EXPECT_EQ(Active("clear-candle"), 1);
    EXPECT_EQ(done, 0);
    StepUntil([&] { return done > 0; }, 3);
    EXPECT_EQ(done, 1);
}

TEST_F(ObstacleViews, CannonsTurnToTheirSideAndFireAlongTheirCells) {
    Start();
    struct Row {
        Direction side;
        float degrees;
    };
    // The unturned picture belongs to the left side, and the other sides are turned from it.
    // Angles are compared as they were set, so the top is -90 and not 270.
    for (const Row& row : {Row{Direction::Top, -90}, Row{Direction::Left, 0}, Row{Direction::Bottom, 90},
                           Row{Direction::Right, 180}}) {
        Cells::Modules::CannonModule module;
        module.direction = row.side;
        auto& cannon = New<Drawn::CannonModuleView>(&module);
        Place(cannon, "Spotlight-Cannon", "cannon", 0, 0);
        ASSERT_NE(cannon.ShellView(), nullptr);
        EXPECT_FLOAT_EQ(cannon.ShellView()->sceneObject().localEulerAngles().z, row.degrees) << ToString(row.side);
        // Frees the cell, because the next row places its cannon on the same one.
        cannon.Dispose();
    }
    Cells::Modules::CannonModule module;
    module.direction = Direction::Left;
    auto& cannon = New<Drawn::CannonModuleView>(&module);
    Place(cannon, "Spotlight-Cannon", "cannon", 0, 2);
    std::vector<Cells::Cell*> cells;
    // The cannon stands at 0,2 on the left side, so the cells run from x 1 to 4, in the order the
    // ball passes them.
    for (int x = 1; x <= 4; ++x) cells.push_back(board->CellAt(x, 2));
    std::vector<double> passed;
    double t = 0;
    cannon.Fire(cells, [&](Cells::Cell*) { passed.push_back(t); });
    EXPECT_EQ(Active("cannon-fire-animation"), 1);
    while (passed.size() < 4 && t < 3) {
        // Time advances after the step, so each pass is logged with the time its frame began. That
        // shifts all entries alike and leaves the gaps intact. At 60 steps a second, a 0.03 s gap
        // lasts one or two frames, 0.017 or 0.033 s, both within the tolerance. The 3 s limit
        // keeps a stalled shot from looping forever.
        Step();
        t += kStep;
    }
    ASSERT_EQ(passed.size(), 4u);
    // At a 1/60 s step, 0.03 s apart is every second frame or so.
    for (std::size_t i = 1; i < passed.size(); ++i) EXPECT_NEAR(passed[i] - passed[i - 1], 0.03, kStep);
    ASSERT_NE(cannon.Ball(), nullptr);
    int ended = 0;
    // The ball is still out after the last cell. ShowFireEnd plays for about 0.2 s before it
    // reports, and FireComplete then returns the ball to its pool, so the calls go in this order.
    cannon.ShowFireEnd([&] { ++ended; });
    const double end = StepUntil([&] { return ended > 0; }, 1);
    EXPECT_NEAR(end, 0.2, 2 * kStep);
    const int balls = Active("cannon-ball");
    cannon.FireComplete();
    EXPECT_EQ(Active("cannon-ball"), balls - 1) << "the ball goes back";
}

TEST_F(ObstacleViews, LockQuestsCountShakeAndBreakInTheirColour) {
    Start();
    struct Row {
        BlockColor color;
        const char* colour;
        const char* sprite;
    };
    int x = 0;
    // Without a colour the effect names still carry a word, "none", while the sprite name drops
    // its suffix altogether: "lock-goal" and not "lock-goal-none".
    for (const Row& row : {Row{BlockColor::Red, "red", "lock-goal-red"}, Row{BlockColor::None, "none", "lock-goal"}}) {
        SCOPED_TRACE(row.colour);
        auto& lock = New<Drawn::LockModuleQuestView>(nullptr);
        Place(lock, "LockQuest", "lock-goal", x++, 4);
        Drawn::LockQuestView* shell = lock.ShellView();
        ASSERT_NE(shell, nullptr);
        // The colour is set before anything is played, because it selects both the sprite and the
        // names of the collect and clear effects.
        lock.SetColor(row.color);
        lock.SetCount(7);
        EXPECT_EQ(shell->textMeshComponent->text(), "7");
        EXPECT_EQ(shell->spriteRenderer->sprite, Drawn::LookSprites::Get(row.sprite));
        const std::string impact = std::string("impact-lockQuest-") + row.colour;
        lock.PlayCollectEffect();
        EXPECT_EQ(Active(impact), 1);
        SceneObject& count = shell->textMeshComponent->sceneObject();
        // Samples the shake midway, where a change on either axis is enough. At 0.55 s in total
        // the text must be back at its starting scale, so repeated hits cannot leave it enlarged
        // or shrunk.
        StepSeconds(0.15);
        const auto mid = count.localScale();
        EXPECT_FALSE(mid.x == shell->startScale.x && mid.y == shell->startScale.y) << "shaking";
        StepSeconds(0.4);
        EXPECT_NEAR(count.localScale().x, shell->startScale.x, 1e-4);
        EXPECT_NEAR(count.localScale().y, shell->startScale.y, 1e-4);
        audio->ClearCues();
        int done = 0;
        lock.Clear([&] { ++done; });
        EXPECT_EQ(lock.Shell(), nullptr);
        EXPECT_EQ(Active(std::string("clear-lockQuest-") + row.colour), 1);
        EXPECT_EQ(done, 0);
        Step();
        EXPECT_EQ(Cued("chain-lock-break"), 1);
        StepUntil([&] { return done > 0; }, 3);
        EXPECT_EQ(done, 1);
        StepSeconds(1);
    }
    auto& exit = New<Drawn::ExitModuleView>(nullptr);
    Place(exit, "exit-tile", "exit-tile", 4, 0);
    ASSERT_NE(exit.Shell(), nullptr);
    int done = 0;
    // The exit clears without waiting: it reports within the call and drops its shell.
    exit.Clear([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_EQ(exit.Shell(), nullptr);
}

// Authoring mistakes: a clear whose effect the pools lack reports at once.
TEST_F(ObstacleViews, ClearsWithoutTheirEffectReportAtOnce) {
    Start();
    auto& candle = New<Drawn::CandleModuleView>(nullptr);
    Place(candle, "CandleView", "candle_off", 3, 3);
    auto& chain = New<Drawn::LockModuleView>(nullptr);
    Place(chain, "lock-tile", "lock-tile", 1, 1);
    auto& lock = New<Drawn::LockModuleQuestView>(nullptr);
    Place(lock, "LockQuest", "lock-goal", 0, 4);
    lock.SetColor(static_cast<BlockColor>(9));  // names an effect nobody made
    // The pools are emptied only after all three views are placed, so just the clears meet the
    // missing effects. No frame is stepped before the check, so a clear that waited for an effect
    // would leave the count below 3.
    Drawn::EffectPools::Reset();
    int done = 0;
    candle.Clear([&] { ++done; });
    chain.Clear(Cells::Point(1, 1), [&] { ++done; });
    lock.Clear([&] { ++done; });
    EXPECT_EQ(done, 3);
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
