/*
 * Assembles one online match object and connects its parts to a single session controller. Build
 * adds the controller before the level board, presenter, input binding, watchdog, quick chat and
 * developer overlay, because each of them is handed that controller. Data for the replay flows
 * back through a callback: when the level board reports its presentation board ready, the
 * presenter's applier is configured with it. The root keeps its parts as scene Refs, which the
 * accessors resolve on each call.
 */
#include "online/root/online_match3_root.h"

#include <memory>

#include "match3_view/board/board_view.h"
#include "online/input/online_match3_debug_hud.h"
#include "online/input/online_match3_input_binding.h"
#include "online/network/online_match3_network_client.h"
#include "online/online_match3_controller.h"
#include "online/presentation/online_block_type_registry.h"
#include "online/presentation/online_board_view.h"
#include "online/presentation/online_match3_level_board.h"
#include "online/quick_chat/online_quick_chat_view.h"
#include "online/recovery/online_match3_watchdog.h"
#include "online/replay/online_turn_presenter.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"

namespace Quillmoor::Online {

OnlineMatch3Controller* OnlineMatch3Root::Controller() const { return _controller.Get(); }
OnlineMatch3LevelBoard* OnlineMatch3Root::LevelBoard() const { return _level.Get(); }
OnlineTurnPresenter* OnlineMatch3Root::Presenter() const { return _presenter.Get(); }
OnlineMatch3InputBinding* OnlineMatch3Root::Binding() const { return _binding.Get(); }
OnlineMatch3DebugHud* OnlineMatch3Root::DebugHud() const { return _hud.Get(); }
OnlineQuickChatView* OnlineMatch3Root::QuickChat() const { return _quickChat.Get(); }
Match3::View::Drawn::BoardView* OnlineMatch3Root::BoardView() const { return _boardView.Get(); }

void OnlineMatch3Root::RegisterPrototype() {
    if (Platform::Prototypes::Has(PrototypeName)) return;
    Platform::Prototypes::Register(PrototypeName, [](Platform::SceneObject& root) { Build(root); });
}

void OnlineMatch3Root::Build(Platform::SceneObject& root) {
    root.SetName(ObjectName);
    auto& self = root.AddComponent<OnlineMatch3Root>();
    auto& drawn = root.CreateChild("BoardView").AddComponent<Match3::View::Drawn::BoardView>();
    self._boardView = &drawn;

    // Each root gets a network client of its own, created here and handed to the controller.
    auto& controller = root.AddComponent<OnlineMatch3Controller>(std::make_shared<OnlineMatch3NetworkClient>());
    self._controller = &controller;
    OnlineBlockTypeRegistry::Configure(controller.LevelConfig(), controller.BoardViewData());

    auto& level = root.AddComponent<OnlineMatch3LevelBoard>();
    // The board view is in place before Attach, so the level board already has something to draw
    // on when it meets the controller.
    level.SetBoardView(std::make_shared<DrawnOnlineBoardView>(drawn));
    level.Attach(controller);
    self._level = &level;

    auto& presenter = root.AddComponent<OnlineTurnPresenter>();
    presenter.Bind(controller);
    self._presenter = &presenter;
    // The callback captures a Ref instead of a pointer, so a call that comes after the presenter
    // is gone does nothing. The applier receives the addresses of board and look.
    Platform::Ref<OnlineTurnPresenter> replay(&presenter);
    level.presentationBoardReady = [replay](OnlinePresentationBoard& board, const Match3::View::BoardViewData& look) {
        if (auto* p = replay.Get()) p->Applier().Configure(&board, &look);
    };

    auto& binding = root.AddComponent<OnlineMatch3InputBinding>();
    // Needs the level board and the presenter as well as the controller, so it has to follow all
    // three.
    binding.Bind(controller, &level, &presenter);
    self._binding = &binding;

    root.AddComponent<OnlineMatch3Watchdog>().Bind(controller);

    // The in-game part: a screen canvas over the board with the quick chat.
    Platform::SceneObject& inGame = root.CreateChild("InGame");
    Platform::UI::EnsureRectTransform(inGame);
    auto& canvas = inGame.AddComponent<Platform::UI::Canvas>();
    canvas.SetRenderMode(Platform::UI::RenderMode::ScreenSpaceOverlay);
    auto& scaler = inGame.AddComponent<Platform::UI::CanvasScaler>();
    scaler.uiScaleMode = Platform::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    scaler.matchWidthOrHeight = 0.5f;
    inGame.AddComponent<Platform::UI::GraphicRaycaster>();
    auto& chat = OnlineQuickChatView::Build(inGame);
    chat.Bind(controller);
    self._quickChat = &chat;

    auto& hud = root.AddComponent<OnlineMatch3DebugHud>();
    hud.SetController(&controller);
    self._hud = &hud;

    // Runs last so that an extension finds every built-in part already on the root. An empty
    // function is skipped, since calling one would throw.
    if (auto& extend = Extension()) extend(root);
}

}  // namespace Quillmoor::Online
