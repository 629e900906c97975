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
            state.MatchId = "preview";
            state.GamePhase = "playing";
            state.UiPhase = Phase::InGame;
            ui->ShowPhase(Phase::InGame);
            // What the match display writes once a match runs: the Persian turn counter and the
            // two players' cards.
            ui->EnsurePersianTurnCounter();
            if (ui->turnCounterText) ui->turnCounterText->SetText("8 / 20");
            ShowCard(ui->localPlayerCorner.get(), "شما", "امتیاز 120 / 500");
            ShowCard(ui->opponentPlayerCorner.get(), "حریف", "امتیاز 95 / 500");
            for (auto* extra : {ui->thirdPlayerCorner.get(), ui->fourthPlayerCorner.get()})
                if (extra) extra->SetVisible(false);
            break;
        }
    }

private:
    static void ShowCard(OnlineUi::OnlineMatch3InGamePlayerCornerView* card, const char* name, const char* score) {
        if (!card) return;
        card->SetVisible(true);
        if (auto* label = card->nameText.Get()) label->SetText(name);
        if (auto* label = card->scoreText.Get()) label->SetText(score);
    }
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
    engine.scenes().RegisterScene(kOnlinePreviewScene, [screen](Platform::Scene& scene) {
        Online::OnlineMatch3Root::RegisterPrototype();
        Platform::Instantiate(std::string_view(Online::OnlineMatch3Root::PrototypeName));
        scene.CreateObject("OnlinePreview").AddComponent<OnlinePreview>().screen = screen;
    });
}

}  // namespace Quillmoor::Main
