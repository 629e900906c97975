/*
 * Presses the home screen's online button once and reports whether the overlay opened. A
 * persistent component polls each frame through two phases: before the press it waits for the main
 * menu and the connection, after it for the overlay or a time limit.
 */
#include "main/dev/open_online.h"

#include <iostream>

#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/online_router.h"
#include "home_ui/standin_online_overlay_host.h"
#include "platform/scene/component.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/time/time.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Main {

namespace {

using HomeDesign::Ui_Menus::GameUiManager;
using HomeDesign::Ui_Menus::OnlineMatch3OverlayHost;

constexpr double kOpenOnlineConnectWaitSeconds = 20;
constexpr double kSettleSeconds = 3;

class OnlineOpener : public Platform::Component {
public:
    void Update() override {
        if (reported) return;
        const double now = Platform::Time::realtimeSinceStartup();
        if (pressedAt >= 0) {
            // An open overlay is reported at once, a closed one only when the time is up: pressed
            // at 12.0, it may print "opened" at 12.4 or "not opened" from 15.0.
            if (OnlineMatch3OverlayHost::IsOpen() || now - pressedAt >= kSettleSeconds) {
                reported = true;
                std::cout << (OnlineMatch3OverlayHost::IsOpen() ? "online: opened" : "online: not opened")
                          << std::endl;
            }
            return;
        }
        auto* tree = Platform::SceneTree::Current();
        auto* scene = tree ? tree->GetActiveScene() : nullptr;
        if (!scene || scene->name() != "MainMenu") return;
        auto* home = Platform::SceneObject::FindObjectOfType<GameUiManager>(true);
        if (!home) return;
        // The connection wait is counted from the first sight of the home screen, so slow loading
        // does not use it up.
        if (homeSince < 0) homeSince = now;
        auto* hub = Quillmoor::Nakama::NakamaController::Instance();
        const bool connected = hub && hub->IsConnected();
        // Without a hub there is nothing to wait for, and the button is pressed straight away.
        if (!connected && hub && now - homeSince < kOpenOnlineConnectWaitSeconds) return;
        pressedAt = now;
        home->Router<HomeDesign::Ui_Menus::OnlineRouter>().SceneUiController_OnlineMultiplayerBtnPressed();
    }

private:
    // Negative means not yet happened, since 0 is a possible time.
    double homeSince = -1;
    double pressedAt = -1;
    bool reported = false;
};

}  // namespace

void InstallOnlineOpener(Platform::SceneObject& persistent) { persistent.AddComponent<OnlineOpener>(); }

}  // namespace Quillmoor::Main
