// The drawn board: its tilemaps, layers, staged show, effects, tutorials, counters and input.

#include "core/audio/audio_player.h"
#include "core/logging/game_log.h"
#include "economy/purchase_input_overlay.h"
#include "match3/board/board.h"
#include "match3/editor/level_player.h"
#include "match3/level/level_loader.h"
#include "match3/modules/block_module.h"
#include "match3/puzzle/quest_giver.h"
#include "match3/views/board_view_data_loader.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/cell_view.h"
#include "match3/modules/restriction_module.h"
#include "match3_view/board/grid_click_detector.h"
#include "match3_view/board/layer_stack.h"
#include "match3_view/board/object_layer.h"
#include "match3_view/board/puzzle_camera.h"
#include "match3_view/board/tilemap_layer.h"
#include "match3_view/effects/collect_counter.h"
#include "match3_view/effects/effect.h"
#include "match3_view/effects/effect_pools.h"
#include "match3_view/look/look_prototypes.h"
#include "match3_view/module_views/booster_module_view.h"
#include "match3_view/module_views/object_module_views.h"
#include "match3_view/module_views/obstacle_module_views.h"
#include "match3_view/module_views/tile_module_views.h"
#include "platform/physics/pointer_over_ui.h"
#include "platform/render/camera.h"
#include "platform/time/time.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_tree.h"
#include "support/match3/level_builder.h"
#include "support/match3_view/board_look_fixture.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Drawn::BoardView;
using Drawn::LayerStack;
using Match3::Testing::LevelBuilder;
using Platform::SceneObject;
using Platform::Vector3;
using Tolme::Logging::GameLog;

// Rows are listed top first, so the last string is row y = 0. In {"RG", "#Y"} the hole "#" is cell
// (0,0), Y is (1,0) and G is (1,1).
std::unique_ptr<BoardData> Level(const std::vector<std::string>& rows) {
    auto level = LevelBuilder::FromRows(rows).Build();
    return level;
}

std::unique_ptr<BoardData> BuiltIn(const std::string& id) {
    auto loaded = Level::LevelLibrary::Load(id);
    EXPECT_TRUE(loaded.Ok()) << loaded.error;
    auto level = std::move(loaded.level);
    level->Deserialize(false);
    return level;
}

// A tile or shell view made by hand.
std::shared_ptr<Drawn::ModuleView> TileView(const std::string& layer, const std::string& id, int order = 0) {
    auto v = std::make_shared<Drawn::VisibleModuleView>(nullptr);
    // The layer name picks the layer that LayerStack::SetTile paints on, and the id picks the tile
    // within the look. An id the look does not know paints nothing.
    v->SetLayerName(layer);
    v->SetId(id);
    v->SetOrder(order);
    return v;
}

// Shared set-up for the tests below. It reseeds the shuffle before each test and, after it, puts
// back process-wide switches that a test may have left on, so that no test depends on the one run
// before it.
class DrawnBoard : public BoardLookTest {
protected:
    void SetUp() override {
        BoardLookTest::SetUp();
        // The pop-in order of object layers comes from this one shared random source. Without a
        // fixed seed the staged show would start its shells in a different order from run to run.
        Drawn::ObjectLayer::ShuffleRandom().Reseed(7);
    }
    void TearDown() override {
        // A test's console sink may hold a reference to a vector local to that test, which is gone
        // by now. It is taken away before the base teardown, so nothing logged there can reach it.
        GameLog::SetConsoleSink(nullptr);
        // The flag is static. A test that stops early while it is set would otherwise leave input
        // blocked for the next one.
        Economy::PurchaseInputOverlay::SetBlocksGameInput(false);
        BoardLookTest::TearDown();
    }

    // Gives the view its look and audio player but no board, so the layers do not exist until the
    // test calls SetBoardData. The component belongs to its scene object, and callers only borrow
    // the reference.
    BoardView& MakeView(Core::Modules::Audio::AudioPlayer* audioPlayer = nullptr) {
        auto& view = MakeObject("BoardView").AddComponent<BoardView>();
        view.SetViewData(BuiltInLook(), audioPlayer);
        return view;
    }
    Core::Modules::Audio::AudioPlayer& MakeAudioPlayer() {
        using Core::Modules::Audio::AudioPlayer;
        auto& tree = Platform::SceneTree::Require();
        // One test makes two players, so the prototype is registered only when the tree does not
        // have it yet.
        if (!tree.HasPrototype(AudioPlayer::PrototypeName))
            tree.RegisterPrototype(std::string(AudioPlayer::PrototypeName), &AudioPlayer::BuildPrototype);
        return *Platform::Instantiate(AudioPlayer::PrototypeName).GetComponent<AudioPlayer>();
    }
    // What the engine does before Show: the board's views.
    static void CreateViews(BoardView& view, Board& board) {
        for (std::int32_t x = 0; x < board.Width(); ++x)
            for (std::int32_t y = 0; y < board.Height(); ++y) view.CreateCellView(*board.CellAt(x, y));
    }
};

// ---- tilemaps ----

TEST_F(DrawnBoard, TheBoardTilemapsFollowTheLevel) {
    auto& view = MakeView();
    auto one = Level({"R"});
    // The layer stack is read only after this call, because the board data is what sets the view
    // up.
    view.SetBoardData(*one);
    auto* stack = view.Layers();
    auto* checker = dynamic_cast<Drawn::BaseCustomTilemap*>(stack->Checker())->Tilemap();
    auto* outline = dynamic_cast<Drawn::BaseCustomTilemap*>(stack->Outline())->Tilemap();
    // Cell (0,0) has an even x + y, so the checker paints it.
    EXPECT_TRUE(checker->HasTile({0, 0, 0}));
    EXPECT_TRUE(outline->HasTile({0, 0, 0}));
    EXPECT_TRUE(stack->Mask()->ActiveMasks().empty());
    const auto grey = checker->GetColor({0, 0, 0});
    EXPECT_FLOAT_EQ(grey.r, 0.5f);
    EXPECT_FLOAT_EQ(grey.a, 0.2f);
    EXPECT_EQ(checker->sortingOrder, 1);
    EXPECT_EQ(outline->sortingOrder, -1);
    EXPECT_EQ(outline->color, Drawn::kOutlineColor);
    EXPECT_FLOAT_EQ(outline->sceneObject().localPosition().y, -0.25f);

    // A hole: one mask, scaled so a border shows; the checker skips odd cells and the hole.
    auto holed = Level({"RG", "#Y"});
    // The second level goes into the same view, and the stack, checker and outline pointers taken
    // from the first are used again below. SetBoardData has to keep these objects and repaint
    // them, not replace them.
    view.SetBoardData(*holed);
    ASSERT_EQ(stack->Mask()->ActiveMasks().size(), 1u);
    SceneObject* mask = stack->Mask()->ActiveMasks()[0].Get();
    EXPECT_FLOAT_EQ(mask->localScale().x, Drawn::MaskTilemap::kMaskScale);
    const Vector3 hole = stack->CellToWorld(Cells::Point(0, 0));
    EXPECT_NEAR(mask->position().x, hole.x, 1e-4);
    EXPECT_NEAR(mask->position().y, hole.y, 1e-4);
    // By parity alone (0,0) would be painted, so only the hole explains the gap. (1,1) sums to 2
    // and is painted, while (1,0) sums to 1 and is skipped.
    EXPECT_FALSE(checker->HasTile({0, 0, 0}));  // the hole
    EXPECT_TRUE(checker->HasTile({1, 1, 0}));
    EXPECT_FALSE(checker->HasTile({1, 0, 0}));
    // Two by two cells less the one hole. Unlike the checker, the outline takes every cell that is
    // not a hole.
    EXPECT_EQ(outline->GetUsedTilesCount(), 3);
    // A tile layer draws outside the masks only.
    auto cellView = TileView("cell", "background-tile");
    // Setting a view is what brings its layer into being, so GetLayer is asked only afterwards.
    stack->SetTile(*cellView, 0, 0);
    auto* cells = dynamic_cast<Drawn::TilemapLayer*>(stack->GetLayer("cell"));
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->Tilemap()->maskInteraction, Platform::SpriteMaskInteraction::VisibleOutsideMask);
    EXPECT_EQ(cells->Tilemap()->color, Drawn::kCellLayerTint);
}

TEST_F(DrawnBoard, TheContinuousMaskCoversEverythingOutsideTheBoard) {
    auto& view = MakeView();
    auto level = Level({"RGB", "YCP"});
    view.SetBoardData(*level);
    view.ApplyPlayableClipMask(3, 2, nullptr);
    // This is a reference to the live list, not a copy, which is why the check after ClearClipMask
    // can read it again.
    const auto& masks = view.Layers()->Mask()->ActiveMasks();
    // Rows -7..-1 and 2..8 one run each (x -7..9), rows 0 and 1 two runs (-7..-1 and 3..9).
    ASSERT_EQ(masks.size(), 14u + 4u);
    int wide = 0, left = 0, right = 0;
    for (const auto& m : masks) {
        const float sx = m->localScale().x, sy = m->localScale().y;
        // Each run is one row high, with 0.002 added to its height.
        EXPECT_FLOAT_EQ(sy, 1.002f);
        const float centreX = m->localPosition().x;
        // A full row runs from x = -7 to 9, which is 17 cells, and the same 0.002 is added to its
        // width.
        if (std::fabs(sx - 17.002f) < 1e-4) ++wide;
        else if (std::fabs(sx - 7.002f) < 1e-4 && centreX < 0) ++left;
        else if (std::fabs(sx - 7.002f) < 1e-4) ++right;
    }
    EXPECT_EQ(wide, 14);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 2);
    view.ClearClipMask();
    EXPECT_TRUE(masks.empty());
    // Sizes no level could have are refused and change nothing.
    view.ApplyPlayableClipMask(3, 2, nullptr);
    // One past the largest side is the smallest width that must be refused. The 18 masks of the
    // call before have to survive, so the size is checked before the old masks are cleared.
    view.ApplyPlayableClipMask(Level::LevelLoader::kMaxSide + 1, 2, nullptr);
    EXPECT_EQ(view.Layers()->Mask()->ActiveMasks().size(), 18u);
}

TEST_F(DrawnBoard, ATileLayerCountsOnlyViewsWithAPaintedTile) {
    auto& view = MakeView();
    auto level = Level({"RG"});
    view.SetBoardData(*level);
    auto* stack = view.Layers();
    auto glass = TileView("glass", "glass1", 3);
    stack->SetTile(*glass, 0, 0);
    auto* layer = dynamic_cast<Drawn::TilemapLayer*>(stack->GetLayer("glass"));
    ASSERT_NE(layer, nullptr);
    // A view's order is not used as the sorting order as it stands: order 3 comes out as 6 here.
    EXPECT_EQ(layer->Tilemap()->sortingOrder, 6);
    EXPECT_EQ(layer->ActiveCells(), 1);
    // Painting a view that already has its tile must not count it twice, or the layer would never
    // get back to zero.
    layer->SetTile(0, 0, glass.get());  // a repaint
    EXPECT_EQ(layer->ActiveCells(), 1);
    auto later = TileView("glass", "glass2", 3);
    stack->SetTile(*later, 1, 0);
    EXPECT_EQ(later->Order(), 3);  // keeps its own order, on the same layer
    // The second view names the same layer, so it joins the existing one and the stack still holds
    // one.
    EXPECT_EQ(stack->Layers().size(), 1u);
    EXPECT_EQ(layer->ActiveCells(), 2);
    EXPECT_EQ(layer->GetTile(1, 0)->name, "glass2");

    auto unnamed = TileView("glass", "no-such-tile");
    // The count goes by view, not by cell. This view gets no tile and adds nothing, and "later"
    // still counts although its cell was set again.
    layer->SetTile(1, 0, unnamed.get());
    EXPECT_EQ(layer->ActiveCells(), 2);
    layer->Clear(unnamed.get());  // had no tile: does not count down
    EXPECT_EQ(layer->ActiveCells(), 2);
    // Clearing the same view twice counts down once: 2 becomes 1 here, and the same pair of calls
    // for "later" brings 1 to 0.
    layer->Clear(glass.get());
    layer->Clear(glass.get());
    EXPECT_EQ(layer->ActiveCells(), 1);
    // A cleared view keeps its last position. Only a view that was never set on the layer reports
    // None.
    EXPECT_EQ(layer->GetPosition(glass.get()), Cells::Point(0, 0));
    layer->Clear(later.get());
    layer->Clear(later.get());
    EXPECT_EQ(layer->ActiveCells(), 0);
    EXPECT_EQ(layer->GetPosition(TileView("glass", "x").get()), Cells::Point::None());

    // A layer that draws again fades in after a hide.
    layer->SetTile(0, 0, glass.get());
    layer->Hide();
    layer->Show(nullptr);
    // The fade takes one second, and the extra 0.05 s covers the frames at its edges. The null
    // callback above must be accepted too.
    StepSeconds(1.05);
    EXPECT_FLOAT_EQ(layer->Tilemap()->color.a, 1);

    // A sofa sits on its cell's transform.
    auto sofa = TileView("sofa", "sofa_rect");
    stack->SetTile(*sofa, 0, 0);
    auto* sofas = dynamic_cast<Drawn::TilemapLayer*>(stack->GetLayer("sofa"));
    const auto* look = BuiltInLook().layerViewData.FindTile("sofa_rect");
    // Offset and scale come from the look's entry for the tile id and are put on this one cell,
    // not on the whole tilemap. The z scale is expected to be 0.
    const auto t = sofas->Tilemap()->GetTransformMatrix({0, 0, 0});
    EXPECT_FLOAT_EQ(t.offset.x, look->offsetPosition[0]);
    EXPECT_FLOAT_EQ(t.scale.x, look->scale[0]);
    EXPECT_FLOAT_EQ(t.scale.z, 0);

    // Only tile and shell views have layers.
    auto odd = TileView("odd", "x");
    odd->SetType(static_cast<ModuleViewType>(2));
    EXPECT_THROW(stack->SetTile(*odd, 0, 0), std::out_of_range);
}

TEST_F(DrawnBoard, ObjectLayersPoolTheirShells) {
    auto& view = MakeView();
    auto level = Level({"RG"});
    view.SetBoardData(*level);
    auto* stack = view.Layers();
    // Unlike the hand-made tile views, a bucket view is drawn by a scene object of its own, the
    // shell, which an object layer lends to it from a pool.
    auto a = std::make_shared<Drawn::BucketModuleView>(nullptr);
    a->SetLayerName("BucketView");
    a->SetId("bucket");
    stack->SetTile(*a, 1, 0);
    auto* layer = dynamic_cast<Drawn::ObjectLayer*>(stack->GetLayer("BucketView"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->Parent()->name(), "BucketView-layer");
    EXPECT_EQ(layer->Pool().Name, "BucketView Pool");
    // The count staying at 1 shows that SetTile used the warmed shell and did not build a second.
    EXPECT_EQ(layer->Pool().CountAll, 1);  // one warmed, now handed out
    ASSERT_NE(a->Shell(), nullptr);
    EXPECT_EQ(a->Shell()->name(), "bucket(1,0)");
    EXPECT_EQ(a->Shell()->layer(), Drawn::kBoardRenderLayer);
    // A view that already holds a shell cannot be set again. It has to be cleared first, or its
    // first shell would be lost to the pool.
    EXPECT_THROW(layer->SetTile(1, 0, a.get()), std::logic_error);
    // Dispose is refused here while one shell is still handed out.
    EXPECT_THROW(layer->Dispose(), std::logic_error);
    // An object layer has shells and no tiles, so asking for a tile is an error rather than an
    // empty answer.
    EXPECT_THROW(layer->GetTile(0, 0), std::logic_error);
    auto never = std::make_shared<Drawn::BucketModuleView>(nullptr);
    // Clearing a view that never got a shell is allowed and leaves the count alone.
    layer->Clear(never.get());
    EXPECT_EQ(layer->ActiveCells(), 1);
    // The second clear must not return the shell again. The pool would otherwise hold one shell
    // twice and lend it to two views.
    layer->Clear(a.get());
    layer->Clear(a.get());
    EXPECT_EQ(layer->ActiveCells(), 0);
    EXPECT_EQ(layer->Pool().CountInactive(), 1);
    // The "BucketView" layer is a plain object layer. BlockObjectLayer is a separate kind that
    // this name does not select.
    EXPECT_EQ(dynamic_cast<Drawn::BlockObjectLayer*>(layer), nullptr);
}

TEST_F(DrawnBoard, AHiddenCellGetsViewsForItsObstaclesButNoneForItsBlock) {
    auto& view = MakeView();
    auto level = Level({"RG"});
    view.SetBoardData(*level);
    Drawn::CellView cellView(*view.Layers(), view.GetBlockViewData());
    Cells::Modules::BlockModule block;
    block.blockType = LevelBuilder::Simple(BlockColor::Red);
    block.layerName = "Block";
    Cells::Modules::GlassModule glass;
    glass.layerName = "glass";
    glass.id = "glass1";
    // The last argument says whether the cell is visible. The null entry in the list has to be
    // skipped, and the glass after it must still get its view.
    cellView.AddModuleView(Cells::Point(0, 0), {&block, nullptr, &glass}, false);
    EXPECT_EQ(block.view, nullptr);
    ASSERT_NE(glass.view, nullptr);
    EXPECT_EQ(glass.view->Layer(), view.Layers()->GetLayer("glass"));
    cellView.AddModuleView(Cells::Point(1, 0), {&block}, true);
    ASSERT_NE(block.view, nullptr);
    const auto before = block.view;
    // EnsureModuleView only fills a gap. Replacing the view here would leave the first one's shell
    // on the layer.
    cellView.EnsureModuleView(Cells::Point(1, 0), &block);  // has one already
    EXPECT_EQ(block.view, before);
    // The modules are locals of this test, so their views are let go while the modules still
    // exist.
    block.view->Dispose();
    glass.view->Dispose();
}

// ---- staged show ----

TEST_F(DrawnBoard, TheBoardFadesInThenPopsItsShellsIn) {
    auto& player = MakeAudioPlayer();
    auto& view = MakeView(&player);
    auto data = Level({"RGY", "CPR"});
    Board board(*data, &view);
    // CreateCellView is called by the board itself here. Without this first update there would be
    // no shells to show.
    board.Update(static_cast<float>(kStep));  // the create state builds the views
    int shown = 0;
    // The engine made and showed the board; run the shown board from a fresh show.
    view.Show([&] { ++shown; });
    auto* cells = dynamic_cast<Drawn::TilemapLayer*>(view.Layers()->GetLayer("cell"));
    auto* blocks = dynamic_cast<Drawn::ObjectLayer*>(view.Layers()->GetLayer("Block"));
    ASSERT_NE(blocks, nullptr);
    if (cells) {
        EXPECT_FLOAT_EQ(cells->Tilemap()->color.a, 0);
    }
    // The engine's own show may already have sounded cues. Clearing them makes the "BoardStart"
    // found below belong to the second show, which is timed from shownAt.
    audio->ClearCues();
    const double shownAt = Platform::Time::realtimeSinceStartup();
    // Returns the seconds stepped, at most 3. With no cell layer the condition holds at once and
    // the fade is not checked.
    const double fade = StepUntil([&] { return !cells || cells->Tilemap()->color.a >= 1; }, 3);
    if (cells) {
        EXPECT_NEAR(fade, 1.0, 2 * kStep);
    }
    // Shells start at scale 0 one frame apart, and land at 1 after 0.7 s each.
    Step();
    // Counts the shells that have begun but not landed: active, with a scale still below 1. Seeing
    // one to three of the six shows that they start in turn and not all together.
    int started = 0;
    for (std::int32_t x = 0; x < 3; ++x)
        for (std::int32_t y = 0; y < 2; ++y)
            if (auto* shell = blocks->ObjectOf(board.CellAt(x, y)->GetModule<Cells::Modules::BlockModule>()->view.get()))
                started += shell->activeSelf() && shell->localScale().x < 1 ? 1 : 0;
    EXPECT_GE(started, 1);
    EXPECT_LE(started, 3);
    EXPECT_EQ(shown, 0);
    // Six shells starting one frame apart, 0.7 s for the last one to land, and one spare frame.
    StepSeconds(0.7 + 6 * kStep + kStep);
    EXPECT_EQ(shown, 1);
    StepSeconds(1);
    // Another second passes to show that the callback runs once and is not repeated.
    EXPECT_EQ(shown, 1);
    // "BoardStart" sounds 0.2 s after the last tile layer has faded in.
    auto start = std::find_if(audio->cues().begin(), audio->cues().end(),
                              [](const Platform::AudioCue& c) { return c.clip == "BoardStart"; });
    ASSERT_NE(start, audio->cues().end());
    EXPECT_NEAR(start->time - shownAt, 1.0 + LayerStack::kBoardStartDelay, 3 * kStep);

    // A hide during the show: no callback, no more pairs.
    view.Show([&] { shown += 10; });
    // At 1.1 s the one-second fade is over and the shells are popping in, so the hide falls in the
    // middle of the second stage.
    StepSeconds(1.1);
    view.Hide();
    StepSeconds(2);
    EXPECT_EQ(shown, 1);
    view.Show([&] { shown += 100; });
    // A new show replaces the one under way, and the callback of the replaced show is dropped. The
    // total is 1 + 1000 = 1001; had both run it would be 1101.
    view.Show([&] { shown += 1000; });
    StepSeconds(3);
    EXPECT_EQ(shown, 1001);
    board.Dispose();
}

TEST_F(DrawnBoard, ThePopInOrderReplaysForASeed) {
    auto& view = MakeView();
    auto level = Level({"RGYC"});
    view.SetBoardData(*level);
    std::vector<std::shared_ptr<Drawn::BucketModuleView>> views;
    // The vector keeps the views alive, as the layer is used through raw pointers and references
    // here.
    for (int x = 0; x < 4; ++x) {
        views.push_back(std::make_shared<Drawn::BucketModuleView>(nullptr));
        views.back()->SetLayerName("BucketView");
        views.back()->SetId("b" + std::to_string(x));
        view.Layers()->SetTile(*views.back(), x, 0);
    }
    auto* layer = dynamic_cast<Drawn::ObjectLayer*>(view.Layers()->GetLayer("BucketView"));
    // Replays one whole show for a seed and returns the ids in the order their shells became
    // active. The reseed comes before Hide and Show, so the shuffle draws from the start of the
    // sequence each time.
    auto order = [&](std::int32_t seed) {
        Drawn::ObjectLayer::ShuffleRandom().Reseed(seed);
        layer->Hide();
        int shown = 0;
        layer->Show([&] { ++shown; });
        std::vector<std::string> started;
        // Looks at the shells before each step, so the piece started by Show itself is seen as
        // well. The limit of ten frames ends the loop if a shell never starts.
        for (int frame = 0; frame < 10 && started.size() < 4; ++frame) {
            for (auto& v : views)
                if (v->Shell()->activeSelf() &&
                    std::find(started.begin(), started.end(), v->Id()) == started.end())
                    started.push_back(v->Id());
            Step();
        }
        // Longer than the 0.7 s pop, so the last shell has landed and the callback is due.
        StepSeconds(1);
        EXPECT_EQ(shown, 1);
        EXPECT_FLOAT_EQ(views[0]->Shell()->localScale().x, 1);
        return started;
    };
    const auto first = order(11);
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(order(11), first);

    // The first piece popping in is cleared at once: that only counts down, and the show still
    // waits for the others.
    int shown = 0;
    layer->Hide();
    layer->Show([&] { ++shown; });
    // Show starts its first shell without waiting for a frame, so one is active already. The seed
    // decides which.
    auto popping = std::find_if(views.begin(), views.end(), [](const auto& v) { return v->Shell()->activeSelf(); });
    ASSERT_NE(popping, views.end());
    layer->Clear(popping->get());
    Step();
    EXPECT_EQ(shown, 0);
    StepSeconds(1);
    EXPECT_EQ(shown, 1);
    // Four views less the one cleared. Setting it again below brings the count back to four.
    EXPECT_EQ(layer->ActiveCells(), 3);
    layer->SetTile(0, 0, popping->get());

    // A hide stops the rest for good.
    layer->Show([&] { shown += 10; });
    layer->Hide();
    StepSeconds(2);
    EXPECT_EQ(shown, 1);

    // A watched view dropped without being disposed gives its shell back.
    auto watched = std::make_shared<Drawn::BucketModuleView>(nullptr);
    watched->SetLayerName("BucketView");
    // Cell (0,0) is taken already. An object layer does not mind two views on one cell and simply
    // counts both, giving five.
    view.Layers()->SetTile(*watched, 0, 0);
    layer->Watch(watched);
    EXPECT_EQ(layer->ActiveCells(), 5);
    const int inactive = layer->Pool().CountInactive();
    // This is the last owner. Watch must hold the view weakly, or it would never die and the layer
    // could not notice, on the next frame, that its shell is free.
    watched.reset();
    Step();
    EXPECT_EQ(layer->ActiveCells(), 4);
    EXPECT_EQ(layer->Pool().CountInactive(), inactive + 1);
}

// ---- effects ----

TEST_F(DrawnBoard, EffectsComeFromSharedPoolsAndGoBack) {
    std::vector<std::string> lines;
    GameLog::SetConsoleSink([&](GameLog::ConsoleOutput, std::string_view text) { lines.emplace_back(text); });
    auto& first = MakeView();
    auto& second = MakeView();
    auto level = Level({"RG"});
    first.SetBoardData(*level);
    second.SetBoardData(*level);
    const auto* pool = Drawn::EffectPools::Find("hammer");
    ASSERT_NE(pool, nullptr);
    // Two views have been set up with this look, yet the pool was warmed once, so they share it.
    EXPECT_EQ(pool->CountAll, BuiltInLook().layerViewData.FindEffect("hammer")->poolWarmUpCount);
    // A later look with another template of the id changes nothing.
    auto& third = MakeObject("Third").AddComponent<BoardView>();
    BoardViewData other = BuiltInLook();
    // Only the warm-up count differs in this copied look. If the pool were rebuilt or warmed
    // again, its address or its total would change.
    for (auto& e : other.layerViewData.effects)
        if (e.id == "hammer") e.poolWarmUpCount = 9;
    third.SetViewData(other, nullptr);
    third.SetBoardData(*level);
    EXPECT_EQ(Drawn::EffectPools::Find("hammer"), pool);
    EXPECT_EQ(pool->CountAll, BuiltInLook().layerViewData.FindEffect("hammer")->poolWarmUpCount);

    int cleared = 0;
    // An effect the look lacks is logged and its callback runs at once, since whoever plays it may
    // be waiting for the end.
    first.PlayEffect(Cells::Point(0, 0), "no-such-effect", [&] { ++cleared; });
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Could not find no-such-effect effect at") != std::string::npos &&
               l.find("Match3") != std::string::npos;
    }));

    Drawn::Effect* hammer = first.PlayEffect("hammer", Vector3{});
    ASSERT_NE(hammer, nullptr);
    // Each stack keeps a list of the effects it handed out. The pool is shared, so without that
    // list one board could take back an effect still playing on another.
    EXPECT_FALSE(second.Layers()->ReleaseEffect(hammer));  // not handed out by that stack
    const int inactive = pool->CountInactive();
    EXPECT_TRUE(first.Layers()->ReleaseEffect(hammer));
    // The second release is refused, so the pool gets the effect back once: inactive + 1, not + 2.
    EXPECT_FALSE(first.Layers()->ReleaseEffect(hammer));
    EXPECT_EQ(pool->CountInactive(), inactive + 1);

    // A played effect goes back by itself.
    first.PlayEffect(Cells::Point(1, 0), "hammer", [&] { ++cleared; });
    EXPECT_EQ(first.Layers()->OwnedEffects(), 1u);
    StepSeconds(5);
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(first.Layers()->OwnedEffects(), 0u);
    // The inactive count was read while the first hammer was out, so inactive + 1 again means that
    // every hammer is home.
    EXPECT_EQ(pool->CountInactive(), inactive + 1);

    // The end of a level drops the handlers before releasing.
    first.PlayEffect(Cells::Point(1, 0), "hammer", [&] { cleared += 100; });
    // Disposing with an effect in flight still returns it to the pool, but its callback must not
    // reach a level that has ended: cleared stays 2 instead of 102.
    first.Dispose();
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(first.Layers()->OwnedEffects(), 0u);
    EXPECT_NE(first.GridObject(), nullptr);  // the grid and the layers stay
}

TEST_F(DrawnBoard, OnlineTrackingWaitsForEveryStartedEffect) {
    auto& view = MakeView();
    auto level = Level({"RG"});
    view.SetBoardData(*level);
    // Started before the switch is on, so it is not tracked, even though it is still playing when
    // tracking begins.
    view.PlayEffect(Cells::Point(0, 0), "hammer", nullptr);
    EXPECT_FALSE(view.HasPendingOnlineVisualEffects());
    view.SetWaitForEffectVisualCompletion(true);
    view.PlayEffect(Cells::Point(0, 0), "hammer", nullptr);
    view.PlayTravelEffect(Cells::Point(0, 0), Cells::Point(1, 0), "trail", nullptr);
    EXPECT_TRUE(view.HasPendingOnlineVisualEffects());
    // The flag must stay up for some time. Zero would mean that the effects were counted as done
    // the moment they started.
    EXPECT_GT(StepUntil([&] { return !view.HasPendingOnlineVisualEffects(); }, 10), 0);
    view.Reshuffle();  // never tracked
    EXPECT_FALSE(view.HasPendingOnlineVisualEffects());
}

TEST_F(DrawnBoard, FlightsCallBackOnceAndAMissingFlightAtOnce) {
    auto& view = MakeView();
    auto level = Level({"RG"});
    view.SetBoardData(*level);
    int landed = 0;
    view.PlayBucketBlockEffect(Cells::Point(0, 0), Cells::Point(1, 0), LevelBuilder::Simple(BlockColor::Red),
                               [&] { ++landed; });
    view.PlayFlowerBlockEffect(Cells::Point(0, 0), Cells::Point(1, 0), LevelBuilder::Simple(BlockColor::Green),
                               [&] { ++landed; });
    // Both flights are still in the air. The callbacks belong to the landing, not to the call.
    EXPECT_EQ(landed, 0);
    StepSeconds(5);
    EXPECT_EQ(landed, 2);
    EXPECT_EQ(view.Layers()->OwnedEffects(), 0u);

    // A look without the flights: the engine is not kept waiting.
    Quillmoor::Testing::ResetAllStatics();
    auto& bare = MakeObject("Bare").AddComponent<BoardView>();
    BoardViewData look = BuiltInLook();
    look.layerViewData.effects.clear();
    bare.SetViewData(look, nullptr);
    bare.SetBoardData(*level);
    bare.PlayBucketBlockEffect(Cells::Point(0, 0), Cells::Point(1, 0), LevelBuilder::Simple(BlockColor::Red),
                               [&] { ++landed; });
    bare.PlayFlowerBlockEffect(Cells::Point(0, 0), Cells::Point(1, 0), LevelBuilder::Simple(BlockColor::Red),
                               [&] { ++landed; });
    bare.Reshuffle();
    // No step has been taken since the calls, so the two extra callbacks ran inside them: 2 + 2 =
    // 4. Reshuffle must also get by without its effect.
    EXPECT_EQ(landed, 4);
}

// ---- the view ----

TEST_F(DrawnBoard, BeforeSetUpAndBadSizes) {
    auto& view = MakeView();
    // With no board set there is no grid to ask, so positions fall back to zero and the cell size
    // to one by one. The calls that follow have to do nothing.
    EXPECT_EQ(view.CellToWorld(Cells::Point(3, 4)), (Vector3{}));
    EXPECT_EQ(view.CellSize(), (Platform::Vector2{1, 1}));
    view.ApplyPlayableClipMask(3, 3, nullptr);
    view.ClearClipMask();
    view.ReleaseFingerBoosterEffect();
    EXPECT_FALSE(view.Initialized());
    EXPECT_EQ(view.sceneObject().layer(), Drawn::kBoardRenderLayer);

    BoardData huge;
    huge.width = Level::LevelLoader::kMaxSide + 1;
    huge.height = 2;
    // Only the width is over the limit, which is enough to refuse the board. The view stays
    // uninitialized and can still take a good level afterwards.
    view.SetBoardData(huge);
    EXPECT_FALSE(view.Initialized());
    auto level = Level({"RG"});
    view.SetBoardData(*level);
    EXPECT_TRUE(view.Initialized());
    EXPECT_EQ(view.GridObject()->name(), "_grid");
    EXPECT_EQ(view.GridObject()->layer(), Drawn::kBoardRenderLayer);
    huge.height = 100000;
    view.SetBoardData(huge);
    // A refused board leaves the earlier one in place, so the settings still say width 2.
    EXPECT_EQ(view.Settings().width, 2);
}

TEST_F(DrawnBoard, TheFirstAudioPlayerStaysWhileItLives) {
    auto& first = MakeAudioPlayer();
    auto& second = MakeAudioPlayer();
    MakeView(&first);
    MakeView(&second);
    // The audio player is shared by all board views, and the second view's player does not
    // displace a living one.
    EXPECT_EQ(BoardView::SharedAudioPlayer(), &first);
    Platform::DestroyImmediate(first.sceneObject());
    // The shared player is replaced when a view is next given one, so a new view is made after the
    // first player is destroyed.
    MakeView(&second);
    EXPECT_EQ(BoardView::SharedAudioPlayer(), &second);
}

TEST_F(DrawnBoard, CollectCountersAddUpPerColour) {
    auto& view = MakeView();
    auto level = Level({"RR", "GG"});
    view.SetBoardData(*level);
    Board board(*level, nullptr);
    // Two kinds of one colour are goals.
    const BlockType red = LevelBuilder::Simple(BlockColor::Red);
    const BlockType redMeter(BlockIDs::Meter, BlockColor::Red);
    PuzzleQuestData goals;
    for (const auto& type : {red, redMeter}) {
        auto goal = std::make_shared<BlockQuestView>();
        goal->blockViewData = std::make_shared<BlockViewData>();
        goal->blockViewData->blockType = type;
        goal->count = 10;
        goals.questDatas.push_back(goal);
    }
    goals.totalMoves = 10;
    // The goals are kept in static state, which is why the test ends with QuestGiver::Dispose.
    QuestGiver::SetData(board, nullptr, goals);
    Cells::Modules::BlockModule a, b, ignored, other;
    a.blockType = red;
    a.Count = 2;
    a.hitPosition = Cells::Point(0, 0);
    b.blockType = redMeter;
    b.Count = 3;
    b.hitPosition = Cells::Point(1, 1);
    ignored.blockType = red;
    // Red is a goal, but this flag keeps the piece out of the sum. The green piece below is left
    // out because no goal has its colour.
    ignored.IgnoreQuestBySquareMatch = true;
    other.blockType = LevelBuilder::Simple(BlockColor::Green);
    // Raises the cleared event by hand, in this order. Red gets 2 + 3 = 5, and the last counted
    // hit is b's at (1,1), which is where the counter is drawn.
    for (auto* m : {&a, &b, &ignored, &other}) Cells::Modules::BaseModule::Cleared().Raise(m);
    // Tracking has to be on before the counter plays, or TrackedOnlineEffects would not see it.
    view.SetWaitForEffectVisualCompletion(true);
    view.PlayCollectCounter();
    ASSERT_EQ(view.TrackedOnlineEffects(), 1u);  // one counter, for red
    auto* counters = Drawn::EffectPools::Find("collect-counter");
    ASSERT_NE(counters, nullptr);
    const Vector3 later = view.CellToWorld(Cells::Point(1, 1));
    bool found = false;
    for (auto* e : Platform::SceneObject::FindObjectsOfType<Drawn::CollectCounter>(false)) {
        found = true;
        EXPECT_NEAR(e->sceneObject().position().x, later.x, 1e-4);
        ASSERT_TRUE(e->text);
        EXPECT_NE(e->text->text().find("5"), std::string::npos) << e->text->text();
    }
    EXPECT_TRUE(found);
    // The first call used up the sums, so this one starts no counter and the tracked number stays
    // at 1.
    view.PlayCollectCounter();  // emptied
    EXPECT_EQ(view.TrackedOnlineEffects(), 1u);
    QuestGiver::Dispose();
    board.Dispose();
}

TEST_F(DrawnBoard, Level41ShowsItsTwoStepsOnTheBoard) {
    auto& view = MakeView();
    std::vector<std::pair<bool, int>> changes;
    view.TutorialStateChanged.Subscribe([&](bool started, std::int32_t step) { changes.emplace_back(started, step); });

    auto plain = BuiltIn("1");
    view.SetBoardData(*plain);
    // A level without tutorials raises no event and puts no limit on swaps.
    view.ShowNextTutorial();
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(view.HasTutorial());
    EXPECT_TRUE(view.IsValidSwap(Cells::Point(3, 3), Direction::Left));

    auto level = BuiltIn("41");
    ASSERT_EQ(level->boardTutorialPrefabs.size(), 2u);
    view.SetBoardData(*level);
    view.ShowNextTutorial();
    ASSERT_EQ(changes.size(), 1u);
    // The event carries whether a tutorial started and the step number, counted from 0.
    EXPECT_EQ(changes[0], std::make_pair(true, 0));
    ASSERT_TRUE(view.HasTutorial());
    EXPECT_EQ(view.Tutorials().Current()->sceneObject().parent(), view.GridObject());
    EXPECT_EQ(view.Tutorials().Current()->sceneObject().layer(), Drawn::kBoardRenderLayer);
    // OK moves from step 0 to step 1. No event is raised between steps, which is why the whole run
    // ends with just two changes.
    EXPECT_TRUE(view.Tutorials().PressOk());
    ASSERT_TRUE(view.HasTutorial());
    // While this step is up, swaps are limited to the one it teaches: (0,1) to the right. The same
    // cell to the left is refused, and so is a right swap elsewhere.
    EXPECT_TRUE(view.IsValidSwap(Cells::Point(0, 1), Direction::Right));
    // Its arrow is drawn on that cell, pointing right.
    auto arrows = view.Tutorials().Current()->sceneObject().GetComponentsInChildren<Platform::SpriteRenderer>(true);
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_NE(arrows[0]->sprite, nullptr);
    EXPECT_NEAR(arrows[0]->sceneObject().position().x, view.CellToWorld(Cells::Point(0, 1)).x, 1e-4);
    EXPECT_NEAR(arrows[0]->sceneObject().position().y, view.CellToWorld(Cells::Point(0, 1)).y, 1e-4);
    EXPECT_FALSE(view.IsValidSwap(Cells::Point(0, 1), Direction::Left));
    EXPECT_FALSE(view.IsValidSwap(Cells::Point(2, 2), Direction::Right));
    view.ShowNextTutorial();  // the last step hides
    EXPECT_FALSE(view.HasTutorial());
    ASSERT_EQ(changes.size(), 2u);
    // The closing event carries 2, the number of steps done, and not the index of the last step.
    EXPECT_EQ(changes[1], std::make_pair(false, 2));
    view.Dispose();
}

// ---- input ----

TEST_F(DrawnBoard, PressesBecomeBoardCells) {
    auto& cameraObject = MakeObject("cam");
    cameraObject.SetTag(Drawn::kMatch3CameraTag);
    cameraObject.SetLocalPosition({0, 0, -10});
    auto& camera = cameraObject.AddComponent<Platform::Camera>();
    camera.orthographicSize = 8;
    auto& view = MakeView();
    auto level = Level({"RGY", "CPR"});
    view.SetBoardData(*level);
    std::vector<Cells::Point> clicks;
    std::vector<std::pair<float, float>> releases;
    IGridClickDetector::OnClick().Subscribe([&](Cells::Point p) { clicks.push_back(p); });
    IGridClickDetector::OnPointerReleased().Subscribe([&](float dx, float dy) { releases.emplace_back(dx, dy); });
    // Turns a cell into a screen point through the same camera that the detector uses, so the rows
    // below do not depend on the screen size.
    auto screenOf = [&](Cells::Point p) {
        const Vector3 s = camera.WorldToScreenPoint(view.CellToWorld(p));
        return Platform::Vector2{s.x, s.y};
    };
    // The detector finds its camera while the frame runs, so one step is needed before asking for
    // it.
    Step();
    EXPECT_EQ(Drawn::GridClickDetector::BoardCamera(), &camera);  // found by its tag

    // One input case: what it is called in a failure message, the host input to play, and the
    // clicks and the number of releases expected from it.
    struct Row {
        const char* what;
        std::function<void()> act;
        std::vector<Cells::Point> clicks;
        std::size_t releases;
    };
    const std::vector<Row> rows = {
        {"a press and release in one frame",
         [&] {
             // Clicks are raised by the press, not the release. With both in one frame, neither
             // may swallow the other.
             host().Press(screenOf(Cells::Point(1, 0)));
             host().Release();
         },
         {Cells::Point(1, 0)}, 1},
        {"a tap above the top row",
         [&] {
             // The board has rows 0 and 1 only. The detector reports the cell all the same and
             // leaves it to the listener to judge whether it is on the board.
             host().Press(screenOf(Cells::Point(0, 3)));
             host().Release();
         },
         {Cells::Point(0, 3)}, 1},
        {"a cancelled touch",
         [&] {
             host().Press(screenOf(Cells::Point(0, 0)), 1);
             Step();
             // The click was already sent at the press. After the cancel, the later release of the
             // same touch has no press to belong to and is not reported.
             host().Cancel(1);
             Step();
             host().Release(1);
         },
         {Cells::Point(0, 0)}, 0},
        {"the purchase overlay drops a press in progress",
         [&] {
             host().Press(screenOf(Cells::Point(2, 1)));
             Step();
             // One frame with the overlay up is enough to drop the press for good. The overlay is
             // gone again before the release, yet no release is reported.
             Economy::PurchaseInputOverlay::SetBlocksGameInput(true);
             Step();
             Economy::PurchaseInputOverlay::SetBlocksGameInput(false);
             host().Release();
         },
         {Cells::Point(2, 1)}, 0},
        {"a press on the UI",
         [&] {
             Platform::PointerOverUi::SetQuery([](Platform::Vector2) { return true; });
             host().Press(screenOf(Cells::Point(1, 1)));
             Step();
             // The pointer no longer counts as over the UI when it is released. What matters is
             // where the press began, so there is still neither click nor release.
             Platform::PointerOverUi::SetQuery(nullptr);
             host().Release();
         },
         {}, 0},
    };
    for (const auto& row : rows) {
        clicks.clear();
        releases.clear();
        row.act();
        Step();
        Step();
        EXPECT_EQ(clicks, row.clicks) << row.what;
        EXPECT_EQ(releases.size(), row.releases) << row.what;
    }
    // The release reports the drag from the press.
    clicks.clear();
    releases.clear();
    host().Press({100, 200});
    Step();
    host().Move({130, 180});
    // Move and release fall in one frame, so the release has to use the newest position: 130 - 100
    // = 30 and 180 - 200 = -20, in screen units and not in cells.
    host().Release();
    Step();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_FLOAT_EQ(releases[0].first, 30);
    EXPECT_FLOAT_EQ(releases[0].second, -20);

    // The shared camera comes first, then the main one.
    auto& other = MakeObject("main").AddComponent<Platform::Camera>();
    other.sceneObject().SetTag("MainCamera");
    // With the shared camera taken away, the camera tagged "MainCamera" is used, although the one
    // with the board's tag is still in the scene.
    IGridClickDetector::SetCamera(nullptr);
    EXPECT_EQ(Drawn::GridClickDetector::BoardCamera(), &other);
    IGridClickDetector::SetCamera(&camera);
    EXPECT_EQ(Drawn::GridClickDetector::BoardCamera(), &camera);
}

// ---- the engine on the drawn view ----

TEST_F(DrawnBoard, BuiltInLevelsPlayOnTheDrawnView) {
    auto& view = MakeView();
    // Both levels run on the same view, so anything the first leaves on the layers would show up
    // in the second's counts.
    for (const char* id : {"5", "12"}) {
        auto level = BuiltIn(id);
        Editor::LevelPlayer player(*level, &view, 3);
        // Steps the drawn side by the engine's own frame time before each engine frame. Falls,
        // effects and callbacks then advance together with the board.
        player.beforeFrame = [this] { Step(Editor::LevelPlayer::FrameTime); };
        ASSERT_TRUE(player.RunUntilRest(2000)) << id;
        const auto outcome = player.PlayAuto(4);
        EXPECT_TRUE(outcome.error.empty()) << id << ": " << outcome.error;
        EXPECT_GE(outcome.movesMade, 1) << id;
        // Every piece on the board has its shell on its cell; cleared pieces left none behind.
        Step();
        auto& board = player.GetBoard();
        auto* blocks = dynamic_cast<Drawn::ObjectLayer*>(view.Layers()->GetLayer("Block"));
        ASSERT_NE(blocks, nullptr);
        int pieces = 0;
        for (std::int32_t x = 0; x < board.Width(); ++x)
            for (std::int32_t y = 0; y < board.Height(); ++y) {
                auto* block = board.CellAt(x, y)->GetModule<Cells::Modules::BlockModule>();
                // Holes, empty cells and hidden cells have no shell to look for, so they are not
                // counted as pieces either.
                if (!block || !block->view || !board.CellAt(x, y)->IsVisible) continue;
                ++pieces;
                SceneObject* shell = blocks->ObjectOf(block->view.get());
                ASSERT_NE(shell, nullptr) << id << " " << x << "," << y;
                EXPECT_NEAR(shell->position().x, view.CellToWorld(Cells::Point(x, y)).x, 1e-4) << id;
                EXPECT_NEAR(shell->position().y, view.CellToWorld(Cells::Point(x, y)).y, 1e-4) << id;
            }
        // The loop above proves that no shell is missing, and this proves that there is none too
        // many: a shell left by a cleared piece would make the layer's count larger than the
        // pieces found.
        EXPECT_EQ(blocks->ActiveCells(), pieces) << id;
    }
    // After both levels, each effect that was played has gone back to its pool.
    EXPECT_EQ(view.Layers()->OwnedEffects(), 0u);
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
