// The boot fills the app core's hooks from the folders above it: the purchase overlay holds taps
// back from scene objects, and the hub hears every launch mode the app stores.
#include "core/startup/core_hooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "core/ui/clickable_object.h"
#include "economy/purchase_input_overlay.h"
#include "main/app_bootstrap.h"
#include "platform/app/headless_host.h"
#include "platform/physics/colliders.h"
#include "platform/scene/scene_object.h"
#include "server/hub/nakama_controller_notify.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor::Platform;
using Quillmoor::AppLifeCycle::App;
using Quillmoor::Economy::PurchaseInputOverlay;
using Quillmoor::HomeDesign::Controllers::CoreHooks;
using Quillmoor::HomeDesign::Controllers::GameMode;
using Quillmoor::Utilities::ClickableObject;
using Quillmoor::Utilities::ClickableObjectSystem;

class CoreHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quillmoor::Main::InstallCoreHooks();
        ClickableObjectSystem::ResetForTests();
        App::ResetStatics();
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
    }
};

TEST_F(CoreHooksTest, PurchaseOverlayBlocksTapsOnSceneObjects) {
    HeadlessHost host({100, 100});
    auto& camObj = SceneObject::Create("Main Camera");
    camObj.SetTag("MainCamera");
    camObj.SetPosition({0, 0, -10});
    camObj.AddComponent<Camera>().orthographicSize = 5;
    auto& piece = SceneObject::Create("Piece");
    piece.AddComponent<BoxCollider2D>().size = {2, 2};
    std::string log;
    piece.AddComponent<ClickableObject>(false, std::vector<std::string>{}).Clicked.Subscribe([&] {
        log += "C";
    });
    auto tap = [&] {
        host.Press({50, 50});
        host.Step();
        host.Release();
        host.Step();
    };
    tap();
    EXPECT_EQ(log, "C");
    PurchaseInputOverlay::SetBlocksGameInput(true);
    tap();
    EXPECT_EQ(log, "C");
    PurchaseInputOverlay::SetBlocksGameInput(false);
    tap();
    EXPECT_EQ(log, "CC");

    // The real overlay: taps wait while it is up and through the frame after it went.
    auto lease = PurchaseInputOverlay::Show();
    tap();
    EXPECT_EQ(log, "CC");
    lease.Dispose();
    tap();  // pressed in the frame after the dismissal
    EXPECT_EQ(log, "CC");
    tap();
    EXPECT_EQ(log, "CCC");
}

TEST_F(CoreHooksTest, TheHubHearsEveryLaunchModeTheAppStores) {
    std::vector<GameMode> heard;
    ScopedConnection c = Quillmoor::Server::NakamaLaunchMode::LaunchModeChanged().Subscribe(
        [&](GameMode m) { heard.push_back(m); });
    App::SetBootstrapLaunchMode(GameMode::LocalHost);
    App app;
    app.SetMode(GameMode::Offline);
    EXPECT_EQ(heard, (std::vector<GameMode>{GameMode::LocalHost, GameMode::Offline}));
}

}  // namespace
