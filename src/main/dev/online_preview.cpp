/*
 * Puts one chosen online screen up by itself. The scene builder creates the online root and a
 * small component, which waits until the root's UI controller exists and then drives it a single
 * time. The lobby needs no action, the search goes through the ordinary matchmaking call, and the
 * in-game screen gets a match state written by hand.
 */
#include "main/dev/online_preview.h"

#include "online/online_match3_controller.h"
#include "online/root/online_match3_root.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "platform/app/engine.h"
#include "platform/scene/component.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"

namespace Quillmoor::Main {

namespace {

using OnlineUi::OnlineMatch3UiController;
using Phase = Online::OnlineMatch3UiPhase;

class OnlinePreview : public Platform::Component {
public:
    OnlinePreviewScreen screen = OnlinePreviewScreen::Lobby;

    // The screens may not be built on the first frame, so this looks again each frame and sets
    // shown only once both the UI and its controller are there.
    void Update() override {
        if (shown) return;
        auto* ui = Platform::SceneObject::FindObjectOfType<OnlineMatch3UiController>(true);
        if (!ui || !ui->Controller()) return;
        shown = true;
        auto& state = ui->Controller()->State();
        switch (screen) {
        case OnlinePreviewScreen::Lobby: break;
        case OnlinePreviewScreen::Search: ui->StartMatchmaking(2); break;
        case OnlinePreviewScreen::InGame:
            // The state is filled before ShowPhase, so the screen opens with both players known.
            // The local player has the first seat and the turn, and leads 120 to 95 on the way to
            // 500.
            state.MatchId = "preview";
            state.GamePhase = "playing";
            state.UiPhase = Phase::InGame;
            // Two players: the match display draws their cards from the state every frame.
            state.LocalPlayerId = "preview-me";
            state.PlayerOrder = {"preview-me", "preview-rival"};
            state.CurrentPlayerId = "preview-me";
            state.PlayerLabels["preview-me"] = "شما";
            state.PlayerLabels["preview-rival"] = "حریف";
            state.Scores["preview-me"] = 120;
            state.Scores["preview-rival"] = 95;
            state.TargetScore = 500;
            ui->ShowPhase(Phase::InGame);
            break;
        }
    }

private:
    bool shown = false;
};

}  // namespace

std::optional<OnlinePreviewScreen> ParseOnlinePreviewScreen(const std::string& text) {
    if (text == "lobby") return OnlinePreviewScreen::Lobby;
    if (text == "search") return OnlinePreviewScreen::Search;
    if (text == "ingame") return OnlinePreviewScreen::InGame;
    return std::nullopt;
}

void RegisterOnlinePreviewScene(Platform::Engine& engine, OnlinePreviewScreen screen) {
    // The screen is captured by value because the builder runs after this function has returned.
    engine.scenes().RegisterScene(kOnlinePreviewScene, [screen](Platform::Scene& scene) {
        Online::OnlineMatch3Root::RegisterPrototype();
        Platform::Instantiate(std::string_view(Online::OnlineMatch3Root::PrototypeName));
        scene.CreateObject("OnlinePreview").AddComponent<OnlinePreview>().screen = screen;
    });
}

}  // namespace Quillmoor::Main
