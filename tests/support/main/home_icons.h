#pragma once
// Steps a booted home game until its icons show: a visit's dialogue lines are tapped through and
// the challenge pop-up or stage list, which a running challenge opens over the dialogue on every
// later visit, is closed.

#include "home_ui/game_ui_manager.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Main::TestBoot {

inline bool StepToHomeIcons(Platform::HeadlessHost& host, HomeDesign::Ui_Menus::GameUiManager& hub, int settleFrames) {
    auto shown = [](const Platform::Component* c) { return c && c->sceneObject().activeInHierarchy(); };
    for (int frame = 0; frame < 4000 && !shown(hub.SceneUiController.Get()); ++frame) {
        if (shown(hub.EventPopUp.Get()) || shown(hub.LevelSelection.Get())) {
            host.BackKey();
            host.RunFrames(6);
        } else if (shown(hub.DlgUiController.Get())) {
            host.Tap({360, 640});
            host.RunFrames(6);
        }
        host.Step();
    }
    host.RunFrames(settleFrames);
    return shown(hub.SceneUiController.Get());
}

}  // namespace Quillmoor::Main::TestBoot
