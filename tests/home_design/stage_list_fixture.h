/*
 * Runs asset loading over real HTTP inside a headless engine, with the server in the same process
 * as the test. A test first calls Publish to put a file and the updated catalogue on the server,
 * then uses the loader or the system, and calls StepUntil to run frames until the answer is in.
 * SetUp chains client, content source, system and loader, and installs the hub member as the
 * global home hub. TearDown clears that global pointer first and then releases the chain from the
 * loader downwards.
 */
#pragma once
// Stage cards over a content server on 127.0.0.1: the loopback HTTP test server holds a catalogue
// with one challenge room, a loader reads it (its waits are frames, not sleeps), a home UI hub
// stand-in holds the message box, and the game clock is fake.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "core/content/asset_loader.h"
#include "core/startup/startup_scene_parts.h"
#include "economy/wallet.h"
#include "home_design/ui/home_ui_hub.h"
#include "platform/content/content_system.h"
#include "platform/device/device.h"
#include "platform/files/file_io.h"
#include "platform/net/http_client.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/time/clock.h"
#include "platform/tween/tween.h"
#include "profile/player_profile.h"
#include "support/headless_fixture.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

namespace Quillmoor::Testing {

// Only the message box is real; everything else answers as empty.
class AlertOnlyHub : public HomeDesign::HomeUiHub {
public:
    Platform::Ref<HomeDesign::Controllers::AlertBox> box;
    // Counts calls of OpenAlertBox, whatever the argument. GoogleTest makes a new fixture object
    // for each test, so it starts at 0.
    int opened = 0;
    HomeDesign::Controllers::AlertBox* GetAlertBox() const override { return box.Get(); }
    HomeDesign::DlgUiController* GetDlgUiController() const override { return nullptr; }
    HomeDesign::LevelSelectionCanvas* GetLevelSelection() const override { return nullptr; }
    HomeDesign::HomeEditorCanvas* GetHomeEditorCanvas() const override { return nullptr; }
    Core::Modules::GUI::Window* FindWindow(std::string_view) const override { return nullptr; }
    void SetData(const Profile::GameData*, const std::vector<Profile::StageData>&,
                 Core::Modules::Audio::AudioPlayer*, Core::AssetStreaming::AssetLoader*) override {}
    void SetProfile(Profile::PlayerProfileV3*) override {}
    void SetState(Profile::PlayerProfileV3*, HomeDesign::ChallengeModule*, Economy::EnergyModule*,
                  HomeDesign::TutorialSegment*, const std::vector<HomeDesign::SocialActionData>*,
                  bool) override {}
    void SetBlueprintImage(std::shared_ptr<Platform::UI::UiSprite>) override {}
    void BindGameplayCamera(Platform::Camera*) override {}
    void OpenSceneUiController() override {}
    void OpenDarkBg(std::int32_t) override {}
    void CloseDarkBg(std::int32_t) override {}
    void OpenAlertBox(std::int32_t) override { ++opened; }
    void SuppressSceneUiIconReplay() override {}
};

class StageListFixture : public HeadlessFixture {
protected:
    Tests::HttpTestServer server;
    // Declared before the system and the loader, so it is destroyed after them; the content source
    // is given its address.
    Platform::Net::HttpClient client;
    TestSupport::TempDir cache{"quill-stages"};
    // The running catalogue: Publish appends to its entries and serves the whole document again.
    nlohmann::json catalog = {{"version", 1}, {"entries", nlohmann::json::array()}};
    std::shared_ptr<Platform::Content::ContentSystem> system;
    std::shared_ptr<Core::AssetStreaming::AssetLoader> loader;
    std::shared_ptr<Platform::RecordingDevice> device = std::make_shared<Platform::RecordingDevice>();
    std::shared_ptr<Platform::FakeClock> clock;
    AlertOnlyHub hub;
    std::shared_ptr<Profile::PlayerProfileV3> profile = std::make_shared<Profile::PlayerProfileV3>();

    Platform::HeadlessOptions Options() const override {
        Platform::HeadlessOptions o;
        // Equal to the default dt of StepUntil, so both ways of running frames advance by the same
        // amount.
        o.step = 0.1;
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        Core::AssetStreaming::AssetLoader::ResetForTests();
        Platform::Device::Use(device);
        // A fixed UTC instant keeps time-dependent results the same whenever the test runs.
        clock = Platform::Clock::InstallFake(
            Platform::DateTime(2027, 3, 1, 12, 0, 0, Platform::DateTimeKind::Utc));
        profile->Wallet = std::make_shared<Economy::Wallet>();
        profile->State = std::make_shared<Profile::GameState>();
        auto& boxObject = MakeObject("AlertBox");
        // The box is set before the hub is installed, so code that finds the hub also finds its
        // message box.
        hub.box = &boxObject.AddComponent<HomeDesign::Controllers::AlertBox>();
        HomeDesign::HomeUiHub::Install(&hub);
        system = std::make_shared<Platform::Content::ContentSystem>(
            std::make_shared<Platform::Content::HttpContentSource>(server.BaseUrl(), &client), cache.Path());
        loader = std::make_shared<Core::AssetStreaming::AssetLoader>(system);
        // The requested delay is ignored: a wait of any length costs one frame, which keeps
        // retries and polls short.
        loader->SetDelayFunction([](int) { return Platform::DelayFrames(1); });
    }
    void TearDown() override {
        // The hub is a member of this fixture, so the global pointer to it must go before the
        // fixture does.
        HomeDesign::HomeUiHub::Install(nullptr);
        Platform::TweenManager::ResetDefault();
        // The loader goes before the engine, whose frames its waits count.
        loader.reset();
        // The loader was built with a shared pointer to the system, so it is released first and
        // this reset comes after it.
        system.reset();
        HeadlessFixture::TearDown();
        Quillmoor::Testing::ResetAllStatics();
    }

    // Size and hash are computed from the body, so the entry matches the bytes served. The file is
    // set before the catalogue, so the server does not list a file it cannot yet deliver.
    // Publishing a key twice appends a second entry and does not replace the first.
    void Publish(const std::string& key, const std::string& file, const std::string& body) {
        catalog["entries"].push_back({{"key", key},
                                      {"type", "bytes"},
                                      {"file", file},
                                      {"size", body.size()},
                                      {"sha256", Platform::Content::Sha256Hex(body.data(), body.size())},
                                      {"labels", nlohmann::json::array()},
                                      {"dependencies", nlohmann::json::array()}});
        server.SetFile(file, body);
        server.SetFile("catalog.json", catalog.dump());
    }

    // Frames until `done` holds (or ten seconds of real time pass); the network answers meanwhile.
    template <typename F>
    bool StepUntil(F done, double dt = 0.1) {
        // The limit uses the steady clock, because the game clock is fake and cannot measure how
        // long the network really takes.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The condition is tested before the first frame, so one that already holds costs no
        // frame.
        while (!done() && std::chrono::steady_clock::now() < end) {
            Step(dt);
            // Leaves the server time to answer. At a millisecond or more a turn, ten seconds allow
            // at most 10,000 frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so a condition met in the last frame counts and a timeout gives false.
        // The callable therefore runs again after it has held and should have no side effects.
        return done();
    }
};

}  // namespace Quillmoor::Testing
