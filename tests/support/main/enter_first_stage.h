#pragma once
// Frames up to the stage the meta controller plays, with a first visit's opening dialogues tapped
// through as a player would, until the icon layer shows with no dialogue over it.

#include "home_design/meta/meta_controller.h"
#include "home_design/ui/home_ui_hub.h"
#include "home_ui/game_ui_manager.h"
#include "platform/app/headless_host.h"

namespace Quillmoor::Main::TestBoot {

inline void EnterFirstStage(Platform::HeadlessHost& host, int maxFrames = 4000) {
    using HomeDesign::Ui_Menus::GameUiManager;
    auto shown = [](const Platform::Component* c) { return c && c->sceneObject().activeInHierarchy(); };
    for (int i = 0; i < maxFrames; ++i) {
        auto* meta = HomeDesign::MetaController::Instance();
        auto* hub = dynamic_cast<GameUiManager*>(HomeDesign::HomeUiHub::Installed());
        if (hub && shown(hub->DlgUiController.Get())) {
            host.Tap({360, 640});
            host.RunFrames(6);
        }
        if (meta && meta->CurrentStateName() == HomeDesign::MetaController::PlayingName && hub &&
            shown(hub->SceneUiController.Get()) && !shown(hub->DlgUiController.Get()))
            break;
        host.Step();
    }
    host.RunFrames(2);
}

}  // namespace Quillmoor::Main::TestBoot
