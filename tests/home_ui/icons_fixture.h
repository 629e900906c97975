#pragma once
// The hub with its drawn icon layer, a profile at a chosen level, a fake clock and connectivity
// the test switches; the receipt store is a memory store the test fills.

#include <memory>

#include "core/app/app.h"
#include "home_ui/hub_fixture.h"
#include "home_ui/icons/online_wallet_feedback.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "home_ui/social/social_action_remote_loader.h"
#include "platform/time/clock.h"
#include "profile/game_data.h"
#include "server/cloud/connectivity_service.h"

namespace Quillmoor::HomeUiTests {

class IconsFixture : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        clock = Platform::Clock::InstallFake(Platform::DateTime(2025, 3, 1, 12, 0, 0, Platform::DateTimeKind::Utc));
        store = std::make_shared<OnlineWalletFeedback::MemoryStore>();
        OnlineWalletFeedback::UseStore(store);
        Social::SocialActionRemoteLoader::ResetForTests();
        AppLifeCycle::App::SetBootstrapLaunchMode(AppLifeCycle::GameMode::RemoteHost);
        profile = MakeProfile();
    }
    void TearDown() override {
        hub = nullptr;
        Networking::ConnectivityService::DestroyInstance();
        AppLifeCycle::App::SetBootstrapLaunchMode(AppLifeCycle::GameMode::None);
        OnlineWalletFeedback::UseStore(nullptr);
        HubFixture::TearDown();
        Platform::Clock::ResetForTests();
    }

    void SetOnline(bool online) {
        auto& service = Networking::ConnectivityService::EnsureExists();
        if (online)
            service.NotifySyncSucceeded();
        else
            service.NotifyNetworkLost();
    }

    // The hub set up for the profile at `level` and the icon layer opened by the home return.
    SceneUiController& Ready(int level, bool challenge = false, bool randomLevel = false) {
        if (!hub) hub = &MakeHub();
        profile->State->LastMatch3LevelWon = level;
        hub->SetProfile(profile.get());
        hub->SetState(profile.get(), nullptr, nullptr, nullptr, nullptr, randomLevel);
        SceneUiController& layer = *hub->SceneUiController;
        if (challenge) layer.UpdateData(nullptr, true, randomLevel);
        hub->OpenSceneUiController();
        RunFrames(2);
        return layer;
    }
    SceneUiController& icons() { return *hub->SceneUiController; }

    template <typename T>
    static bool Shown(const Platform::Ref<T>& ref) {
        return ref && ref->sceneObject().activeInHierarchy();
    }
    // Advances game and engine time together.
    void Advance(double seconds, double step = 0.1) {
        for (double t = 0; t < seconds - 1e-9; t += step) {
            clock->AdvanceSeconds(step);
            Step(step);
        }
    }

    std::shared_ptr<Platform::FakeClock> clock;
    std::shared_ptr<OnlineWalletFeedback::MemoryStore> store;
    std::shared_ptr<Profile::PlayerProfileV3> profile;
    GameUiManager* hub = nullptr;
};

}  // namespace Quillmoor::HomeUiTests
