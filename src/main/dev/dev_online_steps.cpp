/*
 * Polls the home screen and the online screens for developer runs, one call per frame, without
 * blocking. DevHomeConnected answers first whether the home screen is up with a hub session;
 * DevOnlineScreens then reaches the online screens, and ReadDevSearch turns their state into lines
 * to print or a failure. Nothing is kept here between calls: the start time of the wait belongs to
 * the caller.
 */
#include "main/dev/dev_online_steps.h"

#include <cstdio>

#include "home_design/meta/meta_controller.h"
#include "home_ui/game_ui_manager.h"
#include "match3_view/windows/online_match3_menu.h"
#include "online/online_match3_controller.h"
#include "online/online_match3_state.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "platform/scene/scene_object.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Main {

OnlineUi::OnlineMatch3UiController* DevOnlineScreens() {
    auto* home = Platform::SceneObject::FindObjectOfType<HomeDesign::Ui_Menus::GameUiManager>(true);
    auto* menu = home ? home->OnlineMatch3Menu.Get() : nullptr;
    // Null while the home screen or its menu is missing, or when the menu's screens are of another
    // type, so callers must test the result.
    return menu ? dynamic_cast<OnlineUi::OnlineMatch3UiController*>(menu->Ui()) : nullptr;
}

DevHome DevHomeConnected(double now, double& homeAt, double limit) {
    auto* meta = HomeDesign::MetaController::Instance();
    if (!meta || meta->CurrentStateName() != HomeDesign::MetaController::PlayingName) return DevHome::Waiting;
    if (!Platform::SceneObject::FindObjectOfType<HomeDesign::Ui_Menus::GameUiManager>(true)) return DevHome::Waiting;
    // The caller passes a negative homeAt at first; the limit then counts from the first frame on
    // the home screen. With homeAt 12 and limit 20, NotConnected comes once now is past 32.
    if (homeAt < 0) homeAt = now;
    auto* hub = Quillmoor::Nakama::NakamaController::Instance();
    if (hub && hub->IsConnected() && hub->Session()) return DevHome::Connected;
    return now - homeAt > limit ? DevHome::NotConnected : DevHome::Waiting;
}

DevSearchOutcome ReadDevSearch(OnlineUi::OnlineMatch3UiController& ui, double seconds) {
    using Phase = Online::OnlineMatch3UiPhase;
    // Returned with joined false and failure empty, this means the search is still going and the
    // caller should ask again.
    DevSearchOutcome out;
    if (!ui.Controller()) return out;
    // A developer run takes any gem price.
    if (auto* question = ui.entryConfirmationView.Get(); question && question->Waiting()) question->Accept();
    auto& state = ui.Controller()->State();
    // An error phase counts only when no start is pending; while one is requested, the search is
    // still treated as running.
    if (ui.visiblePhase() == Phase::Error && !ui.startRequested()) {
        out.failure = "matchmaking failed: " + state.LastError;
        return out;
    }
    const auto& result = ui.lastMatchmakingResult();
    const bool handedOver = state.UiPhase == Phase::Waiting || state.UiPhase == Phase::Countdown || state.UiPhase == Phase::InGame;
    // The controller must hold the very match the search result names, so state left from another
    // match does not count as joined.
    if (!result || result->MatchId.empty() || state.MatchId != result->MatchId || !handedOver) return out;
    out.joined = true;
    char took[32];
    std::snprintf(took, sizeof took, "%.2f", seconds);
    const bool bots = result->Outcome == OnlineUi::MatchmakingOutcome::SoloWithBots;
    out.lines.push_back("matchmaking " + std::string(bots ? "bots " : "humans ") + result->MatchId + " after " + took + " s");
    const std::string me = ui.matchmakingHub.localUserId ? ui.matchmakingHub.localUserId() : std::string();
    // With no local id known, me is empty and the local player's name is listed too.
    if (result->PlayerDisplayNames)
        for (const auto& [id, name] : *result->PlayerDisplayNames)
            if (id != me) out.lines.push_back("opponent " + name);
    return out;
}

}  // namespace Quillmoor::Main
