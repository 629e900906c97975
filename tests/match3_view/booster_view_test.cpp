// The booster's view on the drawn board: swipe or tap by the board's threshold, its moves and
// selection, its looks by type, and its hits reporting once their counted effects have cleared.

#include "match3/modules/block_module.h"
#include "match3/modules/booster_module.h"
#include "match3/board/board.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/layer_stack.h"
#include "match3_view/effects/effect.h"
#include "match3_view/effects/effect_pools.h"
#include "match3_view/module_views/booster_module_view.h"
#include "match3_view/pieces/block_view.h"
#include "match3_view/pieces/booster_view.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "support/match3/level_builder.h"
#include "support/match3_view/board_look_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quillmoor::Match3::View::Testing {
namespace {

using Cells::Modules::BoosterType;
using Drawn::BoardView;
using Match3::Testing::LevelBuilder;
using Platform::SceneObject;

class BoosterViews : public BoardLookTest {
protected:
    void TearDown() override {
        if (board) board->Dispose();
        board.reset();
        BoardLookTest::TearDown();
    }
    // A board whose views are all drawn; boosters from the builder's letters.
    void Start(const std::vector<std::string>& rows) {
        view = &MakeObject("BoardView").AddComponent<BoardView>();
        view->SetViewData(BuiltInLook(), nullptr);
        level = LevelBuilder::FromRows(rows).Build();
        board = std::make_unique<Board>(*level, view);
        board->Update(static_cast<float>(kStep));
        StepSeconds(2);  // the show
    }
    Drawn::BoosterModuleView* BoosterAt(int x, int y) {
        auto* m = board->CellAt(x, y)->GetModule<Cells::Modules::BoosterModule>();
        return m ? dynamic_cast<Drawn::BoosterModuleView*>(m->view.get()) : nullptr;
    }
    static std::int32_t Active(const char* id) {
        const auto* pool = Drawn::EffectPools::Find(id);
        return pool ? pool->CountActive() : 0;
    }

    BoardView* view = nullptr;
    std::unique_ptr<BoardData> level;
    std::unique_ptr<Board> board;
};

// Releases are answered by the drag's length: 80 px offline, 16 px on the online board without
// its camera, and 0.22 of the on-screen cell (within 8 and 28 px) with it.
TEST_F(BoosterViews, ASwipeNeedsTheBoardsThreshold) {
    RecordingBoardLayer layer;  // one world unit per cell
    auto& cameraObject = MakeObject("OnlineCamera");
    cameraObject.SetLocalPosition({0, 0, -10});
    auto& camera = cameraObject.AddComponent<Platform::Camera>();
    struct Row {
        const char* name;
        bool online;
        float cellPixels;  // 0: no online camera
        float drag;
        Direction dx;      // Right, or Center for no movement
        bool swap;
    };
    const Row rows[] = {
        {"offline 79", false, 0, 79, Direction::Right, false},
        {"offline 80", false, 0, 80, Direction::Right, true},
        {"offline none", false, 0, 0, Direction::Center, false},
        {"online no camera 15", true, 0, 15, Direction::Right, false},
        {"online no camera 16", true, 0, 16, Direction::Right, true},
        {"online 100 px cells 21.5", true, 100, 21.5f, Direction::Right, false},
        {"online 100 px cells 22.5", true, 100, 22.5f, Direction::Right, true},
        {"online 20 px cells 7.5", true, 20, 7.5f, Direction::Right, false},
        {"online 20 px cells 8.5", true, 20, 8.5f, Direction::Right, true},
        {"online 200 px cells 27.5", true, 200, 27.5f, Direction::Right, false},
        {"online 200 px cells 28.5", true, 200, 28.5f, Direction::Right, true},
        {"online none", true, 0, 0, Direction::Center, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Cells::Modules::BoosterModule module;
        module.SuppressOfflinePointerRouting = row.online;
        Drawn::BoosterModuleView booster(&module);
        booster.SetLayer(&layer);
        booster.SetCellPosition(Cells::Point(2, 3));
        if (row.cellPixels > 0) {
            camera.orthographicSize = 1280.0f / (2 * row.cellPixels);
            Drawn::OnlineBoardCamera::match3Camera = &camera;
        } else {
            Drawn::OnlineBoardCamera::match3Camera.Reset();
        }
        if (row.online && row.cellPixels > 0) {
            EXPECT_NEAR(booster.SwipeThreshold(), std::clamp(0.22f * row.cellPixels, 8.0f, 28.0f), 1e-3f);
        }
        if (row.online && row.cellPixels == 0) { EXPECT_FLOAT_EQ(booster.SwipeThreshold(), 16); }
        int presses = 0;
        std::vector<Direction> swaps;
        auto p = booster.PressRequest.Subscribe([&] { ++presses; });
        auto s = booster.SwapRequest.Subscribe([&](Direction d) { swaps.push_back(d); });
        booster.OnPressed({300, 400});
        booster.OnReleased({300 + row.drag, 400});
        EXPECT_EQ(presses, row.swap ? 0 : 1);
        EXPECT_EQ(swaps, row.swap ? std::vector<Direction>{row.dx} : std::vector<Direction>{});
    }
    Drawn::OnlineBoardCamera::match3Camera.Reset();
}

TEST_F(BoosterViews, MovesSquashAcrossReportOnceAndSelectionScales) {
    Start({"HRG", "GYC"});
    auto* booster = BoosterAt(0, 1);
    ASSERT_NE(booster, nullptr);
    SceneObject* shell = booster->Shell();
    ASSERT_NE(shell, nullptr);
    ASSERT_NE(booster->BoosterViewOrNull(), nullptr);
    ASSERT_NE(booster->BoosterViewOrNull()->boosterGo.Get(), nullptr) << "the horizontal look is shown";

    int done = 0;
    booster->MoveTo(Cells::Point(0, 1), [&] { ++done; }, false);
    EXPECT_EQ(done, 1) << "onto its own cell: at once";
    EXPECT_EQ(booster->CellPosition(), Cells::Point(0, 1));

    booster->MoveTo(Cells::Point(1, 1), [&] { ++done; }, false);
    EXPECT_FLOAT_EQ(shell->localScale().x, 1);
    EXPECT_FLOAT_EQ(shell->localScale().y, 0.9f) << "a sideways move squashes the height";
    const double t = StepUntil([&] { return done == 2; }, 1);
    EXPECT_NEAR(t, Drawn::BoosterModuleView::MoveDuration, 2 * kStep);
    EXPECT_FLOAT_EQ(shell->localScale().y, 1);
    EXPECT_EQ(booster->CellPosition(), Cells::Point(1, 1));

    // A move stopped by a newer one reports once, as stopped; the newer one reports on its own.
    booster->MoveTo(Cells::Point(1, 0), [&] { ++done; }, false);
    EXPECT_FLOAT_EQ(shell->localScale().x, 0.9f) << "a vertical move squashes the width";
    StepSeconds(0.05);
    booster->MoveTo(Cells::Point(1, 1), [&] { ++done; }, false);
    EXPECT_EQ(done, 3);
    StepSeconds(0.5);
    EXPECT_EQ(done, 4);
    EXPECT_FLOAT_EQ(shell->localScale().x, 1);

    booster->SetSelected(true);
    EXPECT_FLOAT_EQ(shell->localScale().x, 1.15f);
    booster->SetSelected(false);
    EXPECT_FLOAT_EQ(shell->localScale().x, 1);

    // Without a shell or a layer: at once, and the stored cell stays.
    Drawn::BoosterModuleView bare(nullptr);
    bare.MoveTo(Cells::Point(4, 4), [&] { ++done; }, false);
    EXPECT_EQ(done, 5);
    EXPECT_EQ(bare.CellPosition(), Cells::Point(0, 0));
}

TEST_F(BoosterViews, LooksFollowTheTypeAndAnUnknownTypeShowsNothing) {
    Start({"HRG", "GYC"});
    auto* booster = BoosterAt(0, 1);
    ASSERT_NE(booster, nullptr);
    Drawn::BoosterView* look = booster->BoosterViewOrNull();
    ASSERT_NE(look, nullptr);
    SceneObject* horizontal = look->boosterGo.Get();
    ASSERT_NE(horizontal, nullptr);
    booster->SetType(BoosterType::Vertical);
    SceneObject* vertical = look->boosterGo.Get();
    ASSERT_NE(vertical, nullptr);
    EXPECT_NE(vertical, horizontal);
    EXPECT_FALSE(horizontal->activeSelf()) << "the old look went back to its pool";
    booster->SetType(BoosterType::Horizontal);
    EXPECT_EQ(look->boosterGo.Get(), horizontal) << "and is reused";

    look->types.pop_back();  // the look lacks the last type now
    const auto missing = static_cast<BoosterType>(static_cast<int>(BoosterType::Hammer));
    look->types.erase(std::remove(look->types.begin(), look->types.end(), missing), look->types.end());
    booster->SetType(missing);
    EXPECT_EQ(look->boosterGo.Get(), nullptr);
    booster->SetType(missing);
    EXPECT_EQ(look->boosterGo.Get(), nullptr);
}

// Each hit waits for the effects it counted; effects the pools lack count nothing.
TEST_F(BoosterViews, HitsReportWhenTheirCountedEffectsHaveCleared) {
    Start({"HRGCY", "GYCRG", "CRGYC", "YGCRG", "RCYGC"});
    struct Row {
        const char* name;
        BoosterType type;
        std::string trail;
        std::vector<Cells::Point> targets;
        BlockType target;
        const char* waitsFor;  // the effect whose clear ends the hit; nullptr: at once
        int counted;           // effects counted at the start
    };
    const Row rows[] = {
        {"horizontal", BoosterType::Horizontal, "", {}, {}, "horizontal", 1},
        {"vertical", BoosterType::Vertical, "", {}, {}, "vertical", 1},
        {"cross", BoosterType::Cross, "", {}, {}, "cross", 1},
        {"hammer", BoosterType::Hammer, "", {}, {}, nullptr, 0},
        {"rainbow without a trail", BoosterType::Rainbow, "", {{1, 1}}, LevelBuilder::Simple(BlockColor::Red), nullptr, 0},
        {"rainbow", BoosterType::Rainbow, "trail", {{1, 1}, {2, 2}}, LevelBuilder::Simple(BlockColor::Red), "trail", 3},
        {"rainbow, unknown trail", BoosterType::Rainbow, "no-such-trail", {{1, 1}}, BlockType(), nullptr, 0},
        {"star without a trail", BoosterType::Square, "", {{1, 1}}, {}, "star-start", 1},
        {"jumbo on red", BoosterType::Explosion, "", {}, LevelBuilder::Simple(BlockColor::Red), "simple-red-jumbo", 1},
        {"jumbo on nothing", BoosterType::Explosion, "", {}, BlockType::None(), "jumbo", 1},
        {"bomb", BoosterType::Bomb, "", {}, {}, "chaghbombexplosion", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Cells::Modules::BoosterModule module;
        Drawn::BoosterModuleView booster(&module);
        booster.SetLayerName("BoosterView");
        view->Layers()->GetLayer("BoosterView")->SetTile(0, 0, &booster);
        booster.SetLayer(view->Layers()->GetLayer("BoosterView"));
        booster.SetType(row.type);
        booster.blockType = row.target;
        ASSERT_NE(booster.Shell(), nullptr);
        const int before = row.waitsFor ? Active(row.waitsFor) : 0;
        int done = 0;
        booster.Hit(row.trail, Cells::Point(0, 0), row.targets, [&] { ++done; });
        EXPECT_EQ(booster.Shell(), nullptr) << "the hit frees the shell";
        EXPECT_EQ(booster.BoosterViewOrNull(), nullptr);
        EXPECT_EQ(booster.EffectCounter(), row.counted);
        if (!row.waitsFor) {
            EXPECT_EQ(done, 1);
        } else {
            EXPECT_EQ(done, 0);
            EXPECT_GT(Active(row.waitsFor), before);
            StepUntil([&] { return done > 0; }, 3);
            EXPECT_EQ(done, 1);
        }
        StepSeconds(1.5);
        EXPECT_EQ(done, 1) << "once";
    }
}

TEST_F(BoosterViews, AStarReportsAfterItsLastLanding) {
    Start({"HRGCY", "GYCRG", "CRGYC", "YGCRG", "RCYGC"});
    Cells::Modules::BoosterModule module;
    Drawn::BoosterModuleView booster(&module);
    booster.SetLayerName("BoosterView");
    auto* layer = view->Layers()->GetLayer("BoosterView");
    layer->SetTile(0, 0, &booster);
    booster.SetLayer(layer);
    booster.SetType(BoosterType::Square);
    int done = 0;
    int endsSeen = 0;
    booster.Hit("star-trail", Cells::Point(0, 0), {{1, 1}, {2, 2}, {3, 3}}, [&] {
        ++done;
        endsSeen = Active("star-end");
    });
    EXPECT_EQ(Active("star-start"), 1);
    StepUntil([&] { return Active("star-end") == 3; }, 3);
    EXPECT_EQ(Active("star-end"), 3) << "each trail lands as a star end";
    EXPECT_EQ(done, 0);
    StepUntil([&] { return done > 0; }, 3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(booster.EffectCounter(), 0);
    (void)endsSeen;
}

TEST_F(BoosterViews, ABombHandsBackLooseJumbosAndADisposedHitNeverReports) {
    Start({"HRGCY", "GYCRG", "CRGYC"});
    auto* layer = view->Layers()->GetLayer("BoosterView");
    // A loose jumbo on the board, and one inside a piece.
    auto* loose = dynamic_cast<Drawn::Effect*>(layer->PlayEffect({0, 0, 0}, "jumbo"));
    ASSERT_NE(loose, nullptr);
    auto* piece = board->CellAt(1, 0)->GetModule<Cells::Modules::BlockModule>();
    ASSERT_NE(piece, nullptr);
    auto* pieceView = dynamic_cast<View::IBlockModuleView*>(piece->view.get());
    ASSERT_NE(pieceView, nullptr);
    pieceView->SetJumbo();
    ASSERT_EQ(Active("jumbo"), 2);

    Cells::Modules::BoosterModule module;
    Drawn::BoosterModuleView bomb(&module);
    bomb.SetLayerName("BoosterView");
    layer->SetTile(1, 1, &bomb);
    bomb.SetLayer(layer);
    bomb.SetType(BoosterType::Bomb);
    int done = 0;
    bomb.Hit("", Cells::Point(1, 1), {}, [&] { ++done; });
    EXPECT_EQ(Active("jumbo"), 1) << "only the piece's jumbo stays";
    EXPECT_FALSE(loose->sceneObject().activeSelf());
    EXPECT_EQ(Active("chaghbombexplosion"), 1);
    bomb.Dispose();
    StepSeconds(2);
    EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace Quillmoor::Match3::View::Testing
