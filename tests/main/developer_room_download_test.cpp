// `--room Challenge_1` through the home screen: the room is not on the device, so the meta
// controller downloads it from the content server (the loopback one here, serving the content
// folder shipped with the game) and enters it, whatever its event's dates say.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "home_design/meta/meta_states.h"
#include "home_design/stage/stage.h"
#include "home_ui/game_ui_manager.h"
#include "main/home_stage_entry.h"
#include "main/app_bootstrap.h"
#include "platform/app/headless_host.h"
#include "platform/content/content_system.h"
#include "platform/net/http_client.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"
#include "support/http_test_server.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;
using HomeDesign::MetaController;

class DeveloperRoomDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("glimmark-devroom-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        ResetStatics();
        // Every file of the shipped content folder, served as a content server would.
        const auto root = Resources::AssetRoot() / "content";
        std::ifstream in(root / "catalog.json");
        const std::string catalog((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        server.SetFile("catalog.json", catalog);
        const auto parsed = nlohmann::json::parse(catalog);
        for (const auto& entry : parsed["entries"]) {
            const std::string file = entry["file"];
            std::ifstream body(root / file, std::ios::binary);
            server.SetFile(file, std::string((std::istreambuf_iterator<char>(body)), std::istreambuf_iterator<char>()));
        }
        Content::ContentSystem::Use(std::make_shared<Content::ContentSystem>(
            std::make_shared<Content::HttpContentSource>(server.BaseUrl(), &client), dir / "content-cache"));
    }
    void TearDown() override {
        host.reset();
        Core::Controllers::Controller::Context.reset();
        Content::ContentSystem::ResetForTests();
        ResetStatics();
        std::filesystem::remove_all(dir);
    }
    static void ResetStatics() {
        Quillmoor::Testing::ResetAllStatics();
    }

    Tests::HttpTestServer server;
    Net::HttpClient client;
    std::filesystem::path dir;
    std::unique_ptr<HeadlessHost> host;
};

TEST_F(DeveloperRoomDownloadTest, DownloadableRoomIsFetchedAndEnteredThroughTheMetaController) {
    host = std::make_unique<HeadlessHost>();
    CommandLineOptions options;
    options.headless = true;
    options.dataDir = (dir / "data").string();
    options.developer["--auto-start"] = "1";
    options.developer["--room"] = "Challenge_1";
    DefaultGameSetup(host->engine(), options);  // as the program starts
    MetaController* meta = nullptr;
    // The server answers on its own threads: frames go on until the room is played, in real time.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
        host->Step();
        meta = MetaController::Instance();
        if (meta && meta->CurrentStateName() == MetaController::PlayingName) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(meta, nullptr);
    ASSERT_EQ(meta->CurrentStateName(), MetaController::PlayingName);
    // It came through the loading state's download, with no prompt, from the server.
    auto& loading = meta->Loading();
    ASSERT_TRUE(loading.targetStageData());
    EXPECT_EQ(loading.targetStageData()->Title, "Challenge_1");
    EXPECT_EQ(loading.prompts(), 0);
    EXPECT_FLOAT_EQ(loading.downloadProgressPercent(), 1.0f);
    EXPECT_EQ(server.RequestCount("rooms/Challenge_1/scene.json"), 1);
    EXPECT_EQ(server.RequestCount("rooms/Challenge_1/backdrop.svg"), 1);
    // The room is the entered stage, and the one remembered.
    HomeDesign::Stage* stage = meta->_currentStage.Get();
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->sceneObject().scene().name(), "Challenge_1");
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Challenge_1");
    auto profiles = Core::Controllers::Controller::Context->Get<Profile::ProfileModule>();
    EXPECT_EQ(profiles->GetLatestActiveProfile()->State->LatestLoadedLevel, "Challenge_1");
}

}  // namespace
}  // namespace Quillmoor::Main
