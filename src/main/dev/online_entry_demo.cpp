/*
 * Walks through paying for an online match without a player and prints each result. A component
 * that survives scene changes presses the loading screen's start button, waits for the hub's
 * connection, asks for the entry status, shows the confirmation, accepts it and waits for the
 * payment. Its optional tasks and the view pointer mark how far it has come, and done ends it
 * after success or failure.
 */
#include "main/dev/online_entry_demo.h"

#include <iostream>
#include <optional>

#include <nlohmann/json.hpp>

#include "main/dev/ads_demo.h"
#include "online/economy/online_entry_confirmation_view.h"
#include "online/economy/online_match3_entry_fee.h"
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

using Online::OnlineEntryConfirmationView;
using Online::OnlineMatch3EntryFee;

constexpr std::string_view kHomeScene = "MainMenu";
constexpr std::string_view kLoadingScene = "LoadingScene";
constexpr double kEntryDemoConnectWaitSeconds = 20;
constexpr double kAcceptAfterSeconds = 1;
constexpr double kAfterStartSeconds = 3;

class OnlineEntryDemo : public Platform::Component {
public:
    std::string matchId;

    // Stages are tested from last to first, because earlier markers stay set: view is still
    // non-null while the payment runs, so pay has to be checked before it.
    void Update() override {
        if (done) return;
        const double now = Platform::Time::realtimeSinceStartup();
        if (pay) {
            if (!pay->IsCompleted()) return;
            done = true;
            nlohmann::ordered_json line;
            line["paid"] = pay->Result().paid;
            line["error"] = pay->Result().error;
            std::cout << "online entry: " << line.dump() << std::endl;
            PrintEconomy(std::cout);
            return;
        }
        if (view) {
            // Goes through the dialog's own button, after a second on screen; the callback given
            // to Show then starts the payment. Waiting guards against pressing an answered dialog.
            if (now - shownAt >= kAcceptAfterSeconds && view->Waiting()) view->_acceptButton->Press();
            return;
        }
        if (status) {
            if (!status->IsCompleted()) return;
            if (!status->IsCompletedSuccessfully()) return Finish("status failed");
            const auto& reply = status->Result();
            // A reply without a price counts as 0 gems, and one without canEnter counts as a
            // refusal.
            const std::int32_t gems = reply.value("gemCost", 0);
            std::cout << "online entry status: " << reply.dump() << std::endl;
            if (!reply.value("canEnter", false)) return Finish("cannot enter now");
            auto& root = Platform::SceneTree::Require().InstantiatePrototype(OnlineEntryConfirmationView::PrototypeName);
            view = root.GetComponent<OnlineEntryConfirmationView>();
            shownAt = now;
            view->Show(gems, [this, gems](bool yes) {
                if (!yes) return Finish("declined");
                // The price shown in the dialog is recorded as approved before the payment starts.
                OnlineMatch3EntryFee::ApprovedGemCost = gems;
                pay = OnlineMatch3EntryFee::TryPayEntryAsync(matchId);
            });
            return;
        }
        auto* tree = Platform::SceneTree::Current();
        auto* scene = tree ? tree->GetActiveScene() : nullptr;
        if (!scene) return;
        // Once pressed, pressedAt is no longer negative, so the button is not pressed a second
        // time while the loading scene remains.
        if (scene->name() == kLoadingScene && pressedAt < 0) return PressStart(now);
        // The home scene, or a few seconds after the start button (a new player's story comes
        // first and waits for taps).
        if (scene->name() != kHomeScene && !(pressedAt >= 0 && now - pressedAt >= kAfterStartSeconds)) return;
        // The connection limit runs from here, not from launch: with homeSince at 15, the demo
        // gives up at 35 if the hub is still not connected.
        if (homeSince < 0) homeSince = now;
        auto* hub = Quillmoor::Nakama::NakamaController::Instance();
        if (!(hub && hub->IsConnected())) {
            if (now - homeSince >= kEntryDemoConnectWaitSeconds) Finish("not connected");
            return;
        }
        status = OnlineMatch3EntryFee::GetEntryStatusAsync();
    }

private:
    std::optional<Platform::Task<Online::Json>> status;
    std::optional<Platform::Task<OnlineMatch3EntryFee::PayResult>> pay;
    OnlineEntryConfirmationView* view = nullptr;
    double shownAt = 0;
    double homeSince = -1;
    double startShownFor = 0;
    double pressedAt = -1;
    bool done = false;

    void Finish(const char* why) {
        done = true;
        std::cout << "online entry: " << why << std::endl;
    }
    // The loading screen waits for its start button: pressed once it has shown for a second.
    void PressStart(double now) {
        auto* object = Platform::SceneObject::Find("LoadButton");
        auto* button = object ? object->GetComponent<Platform::UI::Button>() : nullptr;
        if (!button || !button->interactable()) {
            // A button that vanishes or is disabled starts the count again, so the second has to
            // be unbroken.
            startShownFor = 0;
            return;
        }
        startShownFor += Platform::Time::deltaTime();
        if (startShownFor < 1.0) return;
        pressedAt = now;
        button->Press();
    }
};

}  // namespace

void InstallOnlineEntryDemo(const std::string& matchId) {
    // The confirmation is created from its prototype later, so it must be registered by then; the
    // test avoids registering it twice.
    if (!Platform::Prototypes::Has(OnlineEntryConfirmationView::PrototypeName)) OnlineEntryConfirmationView::RegisterPrototype();
    auto& holder = Platform::SceneObject::Create("OnlineEntryDemo");
    // The holder has to outlive the change from the loading scene to the home scene, or the demo
    // would end midway.
    Platform::DontDestroyOnLoad(holder);
    holder.AddComponent<OnlineEntryDemo>().matchId = matchId;
}

}  // namespace Quillmoor::Main
