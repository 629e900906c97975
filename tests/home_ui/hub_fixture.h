/*
 * Gives the hub tests a common start: a test gets reset statics and a loaded scene named Home,
 * then calls MakeHub, or Build when it must run Init itself. The photo-mode and purchase-overlay
 * flags are static, so they are cleared both before and after a test and cannot carry over into
 * the next one. ScriptedChallenges and MakeProfile supply the data that tests hand to the hub
 * through SetProfile and SetState.
 */
#pragma once
// A home UI hub built from its own prototype in a headless scene, with a profile that holds a
// wallet and a game state, and a challenge module whose event statuses a test sets.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "economy/purchase_input_overlay.h"
#include "economy/wallet.h"
#include "home_design/challenge_module.h"
#include "home_design/ui/standin_home_ui_records.h"
#include "home_ui/game_ui_manager.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "support/headless_fixture.h"

namespace Quillmoor::HomeUiTests {

using namespace Quillmoor::HomeDesign;
using namespace Quillmoor::HomeDesign::Ui_Menus;
using Platform::SceneObject;

class ScriptedChallenges : public ChallengeModule {
public:
    std::map<std::int64_t, ChallengeState> statuses;
    // An id without an entry reads as NotEligible, so changing or leaving out an entry in statuses
    // is enough to steer the hub.
    ChallengeState GetStatus(const ChallengeEventData& event, Profile::PlayerProfileV3*) override {
        auto it = statuses.find(event.Id);
        return it == statuses.end() ? ChallengeState::NotEligible : it->second;
    }
    // Events keep the order of the Add calls, which matters where the last match wins. The
    // returned pointer is the listed object itself, so a test can compare addresses.
    std::shared_ptr<ChallengeEventData> Add(std::int64_t id, std::string name, ChallengeState state) {
        auto event = std::make_shared<ChallengeEventData>();
        event->Id = id;
        event->Name = std::move(name);
        challengeEvents.push_back(event);
        statuses[id] = state;
        return event;
    }
};

inline std::shared_ptr<Profile::PlayerProfileV3> MakeProfile() {
    auto p = std::make_shared<Profile::PlayerProfileV3>();
    p->Wallet = std::make_shared<Economy::Wallet>();
    p->State = std::make_shared<Profile::GameState>();
    return p;
}

class HubFixture : public Testing::HeadlessFixture {
protected:
    Platform::HeadlessOptions Options() const override {
        Platform::HeadlessOptions o;
        o.step = 0.1;
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        GameUiManager::ResetStatics();
        FinalPhotoSequence::SetPhotoModeActive(false);
        Economy::PurchaseInputOverlay::SetBlocksGameInput(false);
        scenes().RegisterScene("Home", [](Platform::Scene&) {});
        scenes().LoadScene("Home");
    }
    void TearDown() override {
        Economy::PurchaseInputOverlay::SetBlocksGameInput(false);
        FinalPhotoSequence::SetPhotoModeActive(false);
        HeadlessFixture::TearDown();
    }

    // The hub built and set up; `skip` leaves windows out of its prototype.
    GameUiManager& MakeHub(const std::vector<std::string>& skip = {}) {
        GameUiManager& hub = Build(skip);
        hub.Init();
        return hub;
    }
    // Stops before Init, so a test can watch Init throw.
    GameUiManager& Build(const std::vector<std::string>& skip = {}) {
        SceneObject& root = MakeObject("GameUiManager");
        GameUiManager::BuildPrototypeWithout(root, skip);
        return *root.GetComponent<GameUiManager>();
    }
    // A null window counts as not showing, and so does an active window under an inactive parent.
    bool Showing(const Core::Modules::GUI::Window* w) const {
        return w && w->sceneObject().activeInHierarchy();
    }
};

}  // namespace Quillmoor::HomeUiTests
