// The local player's move on the drawn online board, by injected touches: the swap plays at
// once, reaches the socket as one command and is taken back when the server refuses it.

#include <gtest/gtest.h>

#include <memory>

#include "match3/modules/block_module.h"
#include "match3/modules/booster_module.h"
#include "match3_view/board/board_view.h"
#include "online/input/online_child_lookup.h"
#include "online/input/online_match3_debug_hud.h"
#include "online/input/online_match3_input_binding.h"
#include "online/online_match3_controller.h"
#include "online/presentation/online_board_view.h"
#include "online/presentation/online_match3_gameplay_presentation.h"
#include "online/presentation/online_match3_level_board.h"
#include "online/replay/online_turn_presenter.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/util/event.h"
#include "support/match3_view/board_look_fixture.h"
#include "support/online/framed_online_board.h"
#include "support/online/recording_match_network_client.h"

namespace Quillmoor::Online {
namespace {

using Bridge = Match3::Cells::Modules::BoosterPointerRoutingBridge;

// Fixture for tests on the drawn board. Open builds the scene and must run before anything that
// reads scene, presenter or binding, which are null until then; the child lookup test never calls
// it and works on bare scene objects. Touches enter through the host, pass the binding and the
// controller, and end as commands recorded by the network double, which answers only when a test
// injects an event.
class InputBoard : public Match3::View::Testing::BoardLookTest {
protected:
    // Exit runs before the base teardown, while the scene is still alive: the scene member goes
    // only when the fixture object itself is destroyed. It also runs after the test that never
    // opened a board.
    void TearDown() override {
        OnlineMatch3GameplayPresentation::Exit();
        BoardLookTest::TearDown();
    }

    // The framed masked board on my turn, with the presenter and the input binding in place.
    void Open() {
        scene = std::make_unique<Testing::FramedOnlineBoard>();
        auto& root = scene->controller->sceneObject();
        presenter = &root.AddComponent<OnlineTurnPresenter>();
        presenter->Bind(*scene->controller);
        OnlineTurnPresenter* p = presenter;
        // Installed before the first Sync, so that a board made ready by that snapshot already
        // finds the applier. The lambda holds the presenter pointer by value and does not depend
        // on the fixture.
        scene->level->presentationBoardReady = [p](OnlinePresentationBoard& board,
                                                   const Match3::View::BoardViewData& look) {
            p->Applier().Configure(&board, &look);
        };
        binding = &root.AddComponent<OnlineMatch3InputBinding>();
        binding->Bind(*scene->controller, scene->level, presenter);
        // Version 3 is what the swap must later quote as expectedStateVersion. The player on turn
        // is overwritten with "me", because the gate stays closed on the rival's turn.
        Json snapshot = Testing::FramedOnlineBoard::Snapshot(3);
        snapshot["currentPlayerId"] = "me";
        scene->Sync(snapshot);
        bool shown = false;
        scene->drawn->Show([&] { shown = true; });
        ASSERT_GE(StepUntil([&] { return shown; }, 5), 0);
        StepSeconds(0.5);
        // Drops whatever opening the board sent, so a later count of 1 means the swipe alone.
        scene->network->sent.clear();
        scene->network->attempted.clear();
    }
    // Goes through the scene's own camera, so an injected touch lands where the cell is drawn
    // whatever the framing.
    Platform::Vector2 ScreenOf(std::int32_t x, std::int32_t y) const {
        const auto s = scene->camera->WorldToScreenPoint(scene->drawn->CellToWorld({x, y}));
        return {s.x, s.y};
    }
    // A finger from the cell to the one above it.
    void SwipeUp(std::int32_t x, std::int32_t y) {
        // A step follows the press, the move and the release, so they are handled as three
        // separate moments of one gesture.
        host().Press(ScreenOf(x, y));
        Step();
        host().Move(ScreenOf(x, y + 1));
        Step();
        host().Release();
        Step();
    }
    // A cell without a block reads as type 0.
    std::int32_t TypeAt(std::int32_t x, std::int32_t y) const {
        return scene->level->PresentationBoard()->GetBlockTypeId(x, y).value_or(0);
    }

    std::unique_ptr<Testing::FramedOnlineBoard> scene;
    OnlineTurnPresenter* presenter = nullptr;
    OnlineMatch3InputBinding* binding = nullptr;
};

TEST_F(InputBoard, AnInjectedSwipePlaysAtOnceIsSentAndIsTakenBackOnRejection) {
    Open();
    auto* controller = scene->controller;
    ASSERT_TRUE(controller->InputGate().Enabled());
    // The two blocks must differ in type, or the exchange and its roll-back could not be told
    // apart from no change at all.
    const std::int32_t below = TypeAt(4, 3), above = TypeAt(4, 4);
    ASSERT_NE(below, above);

    SwipeUp(4, 3);
    ASSERT_EQ(scene->network->sent.size(), 1u);
    const auto& swap = scene->network->sent[0];
    EXPECT_EQ(swap.type, "swap");
    EXPECT_EQ((std::vector<std::int32_t>{swap.fromX, swap.fromY, swap.toX, swap.toY}),
              (std::vector<std::int32_t>{4, 3, 4, 4}));
    EXPECT_EQ(swap.expectedStateVersion, 3);
    EXPECT_TRUE(presenter->Applier().IsOptimisticSwapVisualActive()) << "played before any answer";
    EXPECT_FALSE(controller->InputGate().Enabled());
    StepSeconds(0.6);
    EXPECT_EQ(TypeAt(4, 3), above);
    EXPECT_EQ(TypeAt(4, 4), below);

    // The rejection carries the id of the command just sent, since one for another command is
    // ignored. Version 4 is one above the board's 3.
    Json rejected = {{"type", "swap_rejected"}, {"stateVersion", 4}, {"commandId", swap.commandId},
                     {"currentPlayerId", "me"}};
    // Taken before the rejection, so an equal count afterwards shows the swap was undone on the
    // existing board and not by building a new one.
    const int rebuilds = controller->SnapshotRebuildCount();
    scene->network->Inject(rejected);
    StepSeconds(1);
    EXPECT_EQ(TypeAt(4, 3), below) << "taken back";
    EXPECT_EQ(TypeAt(4, 4), above);
    EXPECT_EQ(controller->SnapshotRebuildCount(), rebuilds);
    EXPECT_TRUE(controller->InputGate().Enabled()) << "my turn again";

    // A swipe from a playable cell out of the mask sends nothing.
    SwipeUp(4, Testing::FramedOnlineBoard::MaxY);
    // Still 1, from the accepted swipe: a move from row MaxY to MaxY + 1 leaves the mask and adds
    // no command.
    EXPECT_EQ(scene->network->sent.size(), 1u);
}

TEST_F(InputBoard, SnapshotsNeverDoubleAHandlerAndLeavingFreesTheOfflineBoard) {
    Open();
    auto* controller = scene->controller;
    Json snapshot = Testing::FramedOnlineBoard::Snapshot(4);
    snapshot["currentPlayerId"] = "me";
    scene->Sync(snapshot);
    // The baseline is read after a repeated snapshot, so it already includes whatever a resync
    // subscribes. Fifty more, versions 5 to 54, must leave it unchanged; one leaked handler per
    // snapshot would raise it by 50.
    const auto afterOne = Platform::LiveSubscriptionCount();
    for (int v = 5; v < 55; ++v) {
        snapshot["stateVersion"] = v;
        snapshot["turnNumber"] = v;
        scene->Sync(snapshot);
    }
    EXPECT_EQ(Platform::LiveSubscriptionCount(), afterOne);
    EXPECT_EQ(controller->InputGate().BlockSwapHandlerCount(), 35u) << "5 x 7 playable cells";
    ASSERT_TRUE(Bridge::OnlinePress);

    // Destroying the binding alone must empty the static bridge, which outlives the scene and
    // would otherwise go on routing booster input to the online board. The pointer is nulled
    // because the component is gone.
    Platform::DestroyImmediate(*binding);
    binding = nullptr;
    EXPECT_FALSE(Bridge::OnlinePress);
    EXPECT_FALSE(Bridge::OnlineSwap);
}

// The tree is root, then panel with hidden below it, then later. Depth first, hidden comes before
// later; breadth first would reach later sooner, so the first expectation fixes the order as well
// as the name match.
TEST_F(InputBoard, ChildLookupFindsTheFirstNamedObjectWithTheComponentInHierarchyOrder) {
    auto& root = Platform::SceneObject::Create("OnlineUiRoot");
    auto& panel = Platform::SceneObject::Create("InGamePanel");
    panel.SetParent(&root);
    auto& hidden = Platform::SceneObject::Create("QuickChatHolder");
    hidden.SetParent(&panel);
    hidden.SetActive(false);
    auto& later = Platform::SceneObject::Create("quickchatView");
    later.SetParent(&root);
    auto& hudOnHidden = hidden.AddComponent<OnlineMatch3DebugHud>();
    later.AddComponent<OnlineMatch3DebugHud>();

    EXPECT_EQ(FindChildComponent<OnlineMatch3DebugHud>(&root, "QUICKCHAT"), &hudOnHidden)
        << "inactive and first in hierarchy order, any case";
    EXPECT_EQ(FindChildComponent<OnlineMatch3DebugHud>(&root, "panel"), nullptr) << "the name without the component";
    EXPECT_EQ(FindChildComponent<OnlineMatch3DebugHud>(&root, "missing"), nullptr);
    // "ui" also occurs inside "Quick", so the two chat objects match this name too. The root wins
    // because the search starts with it.
    auto& rootHud = root.AddComponent<OnlineMatch3DebugHud>();
    EXPECT_EQ(FindChildComponent<OnlineMatch3DebugHud>(&root, "ui"), &rootHud) << "the root itself counts";
    EXPECT_EQ(FindChildComponent<OnlineMatch3DebugHud>(nullptr, "ui"), nullptr);
}

}  // namespace
}  // namespace Quillmoor::Online
