/*
 * Exercises the app's launch settings, mode switching, platform events and Android fullscreen hook
 * against real files and a headless host. The fixture writes JSON records under a temporary root,
 * points the resource and data paths at it, and resets the process-wide statics on both sides of
 * each test, because much of the tested state is reached through static calls. Event tests create
 * the host first, then bind the platform events, then step frames so that host changes come out as
 * static events.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/app/android_fullscreen.h"
#include "core/app/app.h"
#include "core/app/game_time.h"
#include "core/di/context.h"
#include "core/startup/core_hooks.h"
#include "platform/app/headless_host.h"
#include "platform/files/app_paths.h"
#include "platform/resources/resources.h"
#include "support/reset_statics.h"

namespace fs = std::filesystem;
using Quillmoor::AppLifeCycle::App;
using Quillmoor::AppLifeCycle::GameMode;

namespace {

class AppLifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quillmoor::Testing::ResetAllStatics();
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process share the name, so they rely on TearDown deleting the
        // directory.
        root_ = fs::temp_directory_path() / ("app_settings_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "records/AppSettings");
        Write("Offline", R"({"mode": "Offline", "connectionInfo": {"Address": "offline", "Port": 0, "RetryCount": 2, "RetryInterval": 1.5}})");
        // This record gives the mode as a number and leaves out the retry fields, while the other
        // one names its mode. Both must load for the count of 2 checked later.
        Write("RemoteHost", R"({"mode": 1, "connectionInfo": {"Address": "game.example.org", "Port": 9339}})");
        Quillmoor::Platform::Resources::SetAssetRoot(root_);
        Quillmoor::Platform::AppPaths::Configure(root_ / "data");
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        fs::remove_all(root_);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(root_ / "records/AppSettings" / (name + ".json")) << text;
    }
    fs::path root_;
};

TEST_F(AppLifecycleTest, FirstAppIsTheInstanceAndRaisesAppInitOnce) {
    int inits = 0;
    // Subscribed before the first App is constructed, since construction is what raises the event.
    Quillmoor::Platform::ScopedConnection c = App::AppInit().Subscribe([&] { ++inits; });
    App first;
    App second;
    EXPECT_EQ(App::Instance(), &first);
    EXPECT_EQ(inits, 1);
}

TEST_F(AppLifecycleTest, LoadReadsSettingsOnceAndSetModeKeepsPreviousWhenMissing) {
    App app;
    int callbacks = 0;
    app.Load([&](auto&) { ++callbacks; });
    EXPECT_EQ(app.AllSettings().size(), 2u);
    // Written after the first load, so a count that stays at 2 shows the second Load did not read
    // the directory again. It also leaves Match3 without loaded settings for the SetMode call
    // below.
    Write("Match3", R"({"mode": "Match3"})");
    app.Load([&](auto&) { ++callbacks; });  // at once, no reload
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(app.AllSettings().size(), 2u);

    std::vector<GameMode> notified;
    Quillmoor::HomeDesign::Controllers::CoreHooks::InstallLaunchModeListener([&](GameMode m) { notified.push_back(m); });
    EXPECT_FALSE(app.Settings().has_value());
    app.SetMode(GameMode::LocalHost);  // no record: stays absent
    EXPECT_FALSE(app.Settings().has_value());
    app.SetMode(GameMode::Offline);
    ASSERT_TRUE(app.Settings().has_value());
    EXPECT_EQ(app.Settings()->connectionInfo.RetryCount, 2);
    EXPECT_FLOAT_EQ(app.Settings()->connectionInfo.RetryInterval, 1.5f);
    app.SetMode(GameMode::Match3);  // no record loaded: keeps Offline's
    EXPECT_EQ(app.Settings()->mode, GameMode::Offline);
    EXPECT_EQ(App::CurrentLaunchMode(), GameMode::Match3);
    // The listener hears of each SetMode call, including the two for modes that have no loaded
    // settings.
    EXPECT_EQ(notified, (std::vector<GameMode>{GameMode::LocalHost, GameMode::Offline, GameMode::Match3}));
}

TEST_F(AppLifecycleTest, PlatformEventsBecomeStaticEvents) {
    Quillmoor::Platform::HeadlessHost host;
    App::BindPlatformEvents();
    std::vector<std::string> seen;
    // Declared after the vector, so it is destroyed first, while the target of the handlers still
    // exists.
    Quillmoor::Platform::ConnectionBag bag;
    bag += App::Focus().Subscribe([&] { seen.push_back("focus"); });
    bag += App::UnFocus().Subscribe([&] { seen.push_back("unfocus"); });
    bag += App::LowMemory().Subscribe([&] { seen.push_back("low"); });
    bag += App::Quitting().Subscribe([&] { seen.push_back("quit"); });
    // Each change gets its own frame, so the expected order does not depend on how events within
    // one frame would be sorted.
    host.SetFocus(false);
    host.Step();
    host.SetFocus(true);
    host.Step();
    host.SendLowMemory();
    host.Step();
    host.RequestQuit();
    host.Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"unfocus", "focus", "low", "quit"}));
}

TEST_F(AppLifecycleTest, ProfilePathsAndClock) {
    EXPECT_TRUE(App::ProfilePath().ends_with("/wexor.users.profile"));
    EXPECT_TRUE(App::ProfilePathBackup2().ends_with("/wexor.users.profile.backup2"));
    EXPECT_EQ(Quillmoor::Timers::GameTime::ElapsedTime(), 0);
    EXPECT_EQ(Quillmoor::Timers::GameTime::Now().Kind(), Quillmoor::Platform::DateTimeKind::Utc);
}

// Stands in for the native side: the flag decides whether an activity is available, and the method
// names are copied into strings so they outlive the caller's views.
struct FakeBridge : Tolme::Platform::Android::AndroidFullscreenBridge::Backend {
    bool activity = false;
    std::vector<std::string> calls;
    bool HasActivity() override { return activity; }
    void CallStatic(std::string_view m) override { calls.emplace_back(m); }
};

TEST_F(AppLifecycleTest, FullscreenRetriesTheBridgeOnFocusAndShutsDownOnQuit) {
    using namespace Tolme::Platform::Android;
    Quillmoor::Platform::HeadlessHost host;
    App::BindPlatformEvents();
    AndroidFullscreenService::ResetForTests();
    auto bridge = std::make_shared<FakeBridge>();
    AndroidFullscreenBridge::SetBackend(bridge);
    AndroidFullscreenService::Initialize();
    EXPECT_FALSE(AndroidFullscreenService::IsNativeReady());
    // The activity appears only after Initialize has run without one. Regaining focus must then
    // repeat the attempt, and the exact call list shows that the first attempt never reached the
    // bridge.
    bridge->activity = true;
    host.SetFocus(false);
    host.Step();
    host.SetFocus(true);
    host.Step();
    EXPECT_TRUE(AndroidFullscreenService::IsNativeReady());
    EXPECT_EQ(bridge->calls, (std::vector<std::string>{"initialize", "applyImmersiveFullscreen"}));
    host.RequestQuit();
    host.Step();
    EXPECT_FALSE(AndroidFullscreenService::IsInitialized());
    EXPECT_EQ(bridge->calls.back(), "dispose");
    AndroidFullscreenService::ResetForTests();
}

}  // namespace
