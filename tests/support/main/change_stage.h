#pragma once
// A stage change during play, followed to the home screen of the new room: the loading screen's
// intro skipped (it only entertains), a first visit's dialogues tapped through as a player would.

#include <string>

#include "core/startup/startup_scene_parts.h"
#include "home_design/meta/meta_states.h"
#include "home_design/ui/home_ui_hub.h"
#include "home_ui/game_ui_manager.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"

namespace Quillmoor::Main::TestBoot {

// Whether the meta controller plays `title`'s room with the icon layer up and no dialogue over it.
inline bool PlaysStage(const std::string& title) {
    using HomeDesign::Ui_Menus::GameUiManager;
    auto* meta = HomeDesign::MetaController::Instance();
    if (!meta || meta->CurrentStateName() != HomeDesign::MetaController::PlayingName) return false;
    const auto* data = meta->FindStage(title);
    const auto& profile = meta->_profile;
    if (!data || !profile || !profile->State || profile->State->LatestLoadedLevel.value_or("") != title) return false;
    Platform::Scene* active = Platform::SceneManager::GetActiveScene();
    if (!active || active->name() != data->Address.value_or("")) return false;
    auto* hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
    auto shown = [](const Platform::Component* c) { return c && c->sceneObject().activeInHierarchy(); };
    return hub && shown(hub->SceneUiController.Get()) && !shown(hub->DlgUiController.Get());
}

// Frames until `title` is played (see PlaysStage); false when it never is.
inline bool SettleInStage(Platform::HeadlessHost& host, const std::string& title, int maxFrames = 3000) {
    using HomeDesign::Ui_Menus::GameUiManager;
    auto shown = [](const Platform::Component* c) { return c && c->sceneObject().activeInHierarchy(); };
    for (int i = 0; i < maxFrames; ++i) {
        if (PlaysStage(title)) return true;
        auto* meta = HomeDesign::MetaController::Instance();
        if (meta)
            if (auto* screen = meta->_loadingScreen.Get())
                if (auto* intro = screen->characterIntro(); intro && !intro->IsFinished()) intro->SkipIntro();
        auto* hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
        if (hub && shown(hub->DlgUiController.Get())) {
            host.Tap({360, 640});
            host.RunFrames(6);
        }
        host.Step();
    }
    return PlaysStage(title);
}

// Starts the change to `title` from the playing state. `fromStageList`: as the stage list's enter
// button does it (a first opening with a starting video plays the video first); otherwise the
// room loads at once.
inline bool StartStageChange(const std::string& title, bool fromStageList) {
    auto* meta = HomeDesign::MetaController::Instance();
    if (!meta || meta->CurrentStateName() != HomeDesign::MetaController::PlayingName) return false;
    const auto* data = meta->FindStage(title);
    if (!data) return false;
    const Profile::StageData copy = *data;
    if (fromStageList) {
        HomeDesign::HomeUiHub* hub = HomeDesign::HomeUiHub::Installed();
        if (!hub) return false;
        hub->_levelWidget_EnterButtonClicked.Raise(copy);
    } else {
        meta->Playing().ChangeStage(copy);
    }
    return true;
}

inline bool ChangeStage(Platform::HeadlessHost& host, const std::string& title, bool fromStageList) {
    return StartStageChange(title, fromStageList) && SettleInStage(host, title);
}

}  // namespace Quillmoor::Main::TestBoot
