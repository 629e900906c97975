/*
 * Wires a temporary profile, a dependency context, the meta hooks and three registered rooms on
 * top of the base fixture, but leaves the controller itself unmade. A test first changes the
 * player, the hooks or the published content, then calls Start or StartAndPlay, which makes the
 * controller and steps frames until the wanted state. The hooks, the controllers' Context and the
 * service singletons are process-wide, so SetUp begins from cleared ones and TearDown clears them
 * again. What happened is read back from the entered states, the build counts and the profile
 * folder.
 */
#pragma once
// The meta controller over small rooms: "Level_1" and "Level_2" are built-in scenes with a bare
// Stage (and a tutorial in the first), "Challenge_1" is served by the loopback content server,
// the profile lives in a temporary folder and the hub is the message-box-only stand-in.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/controllers/controller.h"
#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "economy/energy/energy_module.h"
#include "economy/payment/iap_services.h"
#include "home_design/meta/meta_controller.h"
#include "home_design/meta/meta_states.h"
#include "home_design/stage/stage.h"
#include "home_design/stage_records.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "match3/puzzle/puzzle_controller.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/cloud/connectivity_service.h"
#include "stage_list_fixture.h"

namespace Quillmoor::Testing {

class MetaFixture : public StageListFixture {
protected:
    std::shared_ptr<Core::DI::Context> context;
    std::shared_ptr<Profile::ProfileModule> profiles;
    std::shared_ptr<Profile::PlayerProfileV3> player;
    std::filesystem::path dataDir;
    // State names in the order they were entered, recorded from the moment Start subscribes.
    std::vector<std::string> entered;
    Platform::ScopedConnection enteredWatch;

    void SetUp() override {
        StageListFixture::SetUp();
        HomeDesign::MetaController::ResetStatics();
        // The rooms replace the scene: the message box stays, as the hub does.
        Platform::DontDestroyOnLoad(hub.box->sceneObject());
        dataDir = cache.Path() / "profile";
        std::filesystem::create_directories(dataDir);
        Profile::ProfileEnvironment env;
        env.dataDir = dataDir;
        env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
        // A fixed device id keeps the profile independent of the machine that runs the test.
        env.deviceUid = [] { return std::string("meta-device"); };
        profiles = std::make_shared<Profile::ProfileModule>(env);
        player = profiles->Create();
        profiles->BindWallet();
        context = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
        context->AddInstance(profiles);
        context->AddInstance(loader);
        Core::Controllers::Controller::Context = context;
        auto& hooks = HomeDesign::MetaHooks::Current();
        // Everything a former test hooked is dropped before the hub hook goes in, so a test must
        // set its own hooks after SetUp and before Start.
        hooks = {};
        hooks.openHub = [this]() -> HomeDesign::HomeUiHub* { return &hub; };
        for (const char* room : {"Level_1", "Level_2", "Challenge_1"})
            scenes().RegisterScene(room, [this, room](Platform::Scene& scene) {
                auto& root = scene.CreateObject(std::string(room) + "_Root");
                root.AddComponent<HomeDesign::Stage>();
                if (std::string(room) == "Level_1") root.CreateChild("Tutorial").AddComponent<HomeDesign::TutorialSegment>();
                ++built[room];
            });
        HomeDesign::RegisterMetaPrototypes();
    }
    void TearDown() override {
        // The subscription writes into this fixture, so it is cut before the controller is
        // destroyed.
        enteredWatch.Disconnect();
        // Destroyed at once and before the hooks are cleared, so the controller never runs against
        // empty hooks or reset statics.
        if (auto* meta = HomeDesign::MetaController::Instance()) Platform::DestroyImmediate(meta->sceneObject());
        HomeDesign::MetaHooks::Current() = {};
        HomeDesign::MetaController::ResetStatics();
        // The playing stage made them; the next test starts without.
        Nakama::CloudSyncCoordinator::DestroyInstance();
        Networking::ConnectivityService::DestroyInstance();
        Payment::IapServiceRegistry::SetEnergyRewards(nullptr);
        Core::Controllers::Controller::Context.reset();
        context.reset();
        StageListFixture::TearDown();
    }

    HomeDesign::MetaController& Start() {
        auto& meta = MakeObject("Meta").AddComponent<HomeDesign::MetaController>();
        // Subscribed after AddComponent returns, so a state entered during that call would not be
        // in the list.
        enteredWatch = meta.StateEntered.Subscribe([this](const std::string& s) { entered.push_back(s); });
        return meta;
    }
    // Frames until the machine reaches `state`.
    bool RunUntilState(HomeDesign::MetaController& meta, const std::string& state) {
        return StepUntil([&] { return meta.CurrentStateName() == state; });
    }
    HomeDesign::MetaController& StartAndPlay() {
        auto& meta = Start();
        // EXPECT, since ASSERT cannot be used in a function that returns a value; on failure the
        // test goes on with a controller in another state, whose name is printed.
        EXPECT_TRUE(RunUntilState(meta, HomeDesign::MetaController::PlayingName)) << meta.CurrentStateName();
        return meta;
    }
    // A scene entry of the content server: its record names a scene registered here.
    void PublishScene(const std::string& key, const std::string& file, const std::string& sceneName) {
        // Size and hash are both taken from this one string, so the entry always matches the bytes
        // served. Each call appends to the catalogue and serves it anew, so earlier entries stay.
        const std::string body = nlohmann::json{{"scene", sceneName}}.dump();
        catalog["entries"].push_back({{"key", key},
                                      {"type", "scene"},
                                      {"file", file},
                                      {"size", body.size()},
                                      {"sha256", Platform::Content::Sha256Hex(body.data(), body.size())},
                                      {"labels", nlohmann::json::array()},
                                      {"dependencies", nlohmann::json::array()}});
        server.SetFile(file, body);
        server.SetFile("catalog.json", catalog.dump());
    }
    // The profile's files are removed, so the next save shows.
    void ForgetSaves() {
        std::filesystem::remove_all(dataDir);
        // The folder is made again because is_empty throws on a path that does not exist.
        std::filesystem::create_directories(dataDir);
    }
    bool Saved() const { return !std::filesystem::is_empty(dataDir); }

    // How many times each room's scene was built, by room name; a room never built has no entry.
    std::map<std::string, int> built;
};

}  // namespace Quillmoor::Testing
