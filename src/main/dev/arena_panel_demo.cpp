#include "main/dev/arena_panel_demo.h"

#include <cstdint>
#include <iostream>
#include <optional>
#include <string>

#include "online_ui/arenas/online_board_selection_panel.h"
#include "platform/scene/component.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/time/time.h"
#include "platform/ui/selectable.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Main {

namespace {

constexpr std::string_view kHomeScene = "MainMenu";
constexpr std::string_view kLoadingScene = "LoadingScene";
constexpr double kArenaDemoConnectWaitSeconds = 20;
constexpr double kAfterStartSeconds = 3;

class ArenaPanelDemo : public Platform::Component {
public:
    void Update() override {
        if (printed) return;
        if (result) {
            if (!result->IsCompleted()) return;
            printed = true;
            const auto value = result->IsCompletedSuccessfully() ? result->Result() : std::nullopt;
            if (!value)
                std::cout << "arena panel: none" << std::endl;
            else if (*value == 0)
                std::cout << "arena panel: declined" << std::endl;
            else
                std::cout << "arena panel: " << *value << std::endl;
            return;
        }
        auto* tree = Platform::SceneTree::Current();
        auto* scene = tree ? tree->GetActiveScene() : nullptr;
        if (!scene) return;
        const double now = Platform::Time::realtimeSinceStartup();
        if (scene->name() == kLoadingScene && !startPressed) {
            PressStartOnce(now);
            return;
        }
        // The home scene, or a few seconds after the start button (a new player's story comes
        // first and waits for taps).
        const bool home = scene->name() == kHomeScene;
        if (!home && !(startPressed && now - pressedAt >= kAfterStartSeconds)) return;
        if (homeSince < 0) homeSince = now;
        auto* hub = Quillmoor::Nakama::NakamaController::Instance();
        if (!(hub && hub->IsConnected()) && now - homeSince < kArenaDemoConnectWaitSeconds) return;
        result = OnlineUi::OnlineBoardSelectionPanel::ShowAsync(sceneObject(), nullptr, std::nullopt);
    }

private:
    std::optional<Platform::Task<std::optional<std::int32_t>>> result;
    double homeSince = -1;
    double startShownFor = 0;
    bool startPressed = false;
    double pressedAt = 0;

    // The loading screen waits for its start button: pressed once it has shown for a second.
    void PressStartOnce(double now) {
        if (startPressed) return;
        auto* object = Platform::SceneObject::Find("LoadButton");
        auto* button = object ? object->GetComponent<Platform::UI::Button>() : nullptr;
        if (!button || !button->interactable()) {
            startShownFor = 0;
            return;
        }
        startShownFor += Platform::Time::deltaTime();
        if (startShownFor < 1.0) return;
        startPressed = true;
        pressedAt = now;
        button->Press();
    }
    bool printed = false;
};

}  // namespace

void InstallArenaPanelDemo() {
    if (!Platform::Prototypes::Has(OnlineUi::OnlineBoardSelectionPanel::PrototypeName))
        OnlineUi::OnlineBoardSelectionPanel::RegisterPrototype();
    auto& holder = Platform::SceneObject::Create("ArenaPanelDemo");
    Platform::DontDestroyOnLoad(holder);
    holder.AddComponent<ArenaPanelDemo>();
}

}  // namespace Quillmoor::Main
