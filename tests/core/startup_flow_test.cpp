// The preload and loading scenes on the headless engine with scripted neighbour services: errors
// inside a state, a gate that refuses entry, the debug ids, and the display-name rules.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/app/app.h"
#include "core/content/asset_loader.h"
#include "core/content/character_cache.h"
#include "core/controllers/controller.h"
#include "core/startup/loading_controller.h"
#include "core/startup/loading_window.h"
#include "core/startup/player_display_name.h"
#include "core/startup/preload_controller.h"
#include "core/startup/startup_error_panel.h"
#include "core/startup/startup_scenes.h"
#include "core/startup/startup_services.h"
#include "core/ui/ui_prototypes.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "support/core/startup_fixture.h"

namespace Quillmoor::HomeDesign::Controllers {
namespace {

using namespace Platform;
using GUI::LoadingWindow;

class ScriptedProfile : public StartupProfileServices {
public:
    int loadFailures = 0;
    int loads = 0;
    bool hasProfile = false;
    void LoadProfile(Core::DI::IContext&, std::function<void()> onLoaded) override {
        ++loads;
        if (loadFailures > 0) {
            --loadFailures;
            throw std::runtime_error("profile file unreadable");
        }
        onLoaded();
    }
    bool HasProfile(Core::DI::IContext&) const override { return hasProfile; }
    std::string ProfileId(Core::DI::IContext&) const override { return "p-1"; }
};

class ScriptedServer : public StartupServerServices {
public:
    std::deque<bool> forcedUpdateAnswers;
    bool IsForceUpdateBlockingGameplay() const override {
        auto& q = const_cast<std::deque<bool>&>(forcedUpdateAnswers);
        if (q.empty()) return false;
        bool answer = q.front();
        q.pop_front();
        return answer;
    }
    std::string AdvertisingId() const override { return "ad-1"; }
};

class StartupFlowTest : public Testing::StartupFixture {
protected:

    void BootAtPreload() {
        StartupScenes::Register(scenes(), {});
        scenes().LoadScene(StartupScenes::Preload);
    }
    bool ActiveIs(std::string_view name) {
        Scene* s = SceneManager::GetActiveScene();
        return s && s->name() == name;
    }
    template <typename Pred>
    bool RunUntil(Pred pred, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            Step();
        }
        return pred();
    }
    LoadingWindow* Window() { return SceneObject::FindObjectOfType<LoadingWindow>(false); }
    bool StartButtonReady() {
        LoadingWindow* w = Window();
        return w && w->startButtonVisible() && w->startButtonInteractable();
    }
};

TEST_F(StartupFlowTest, ErrorInsideAStateIsShownWithARetryThatContinuesTheStartUp) {
    auto profile = std::make_shared<ScriptedProfile>();
    profile->loadFailures = 1;
    StartupServices::Install(profile, nullptr);
    BootAtPreload();
    ASSERT_TRUE(RunUntil([] { return StartupErrorPanel::IsShown(); }, 300));
    EXPECT_NE(StartupErrorPanel::Current()->lastError().find("profile file unreadable"), std::string::npos);
    EXPECT_TRUE(ActiveIs(StartupScenes::Preload));
    RunFrames(30);
    EXPECT_TRUE(ActiveIs(StartupScenes::Preload)) << "a failed step must not go on by itself";

    StartupErrorPanel::Current()->Retry();
    ASSERT_TRUE(RunUntil([&] { return StartButtonReady(); }, 600));
    EXPECT_EQ(profile->loads, 2);
    auto ctx = Core::Controllers::Controller::Context;
    ASSERT_TRUE(ctx);
    EXPECT_EQ(ctx->AllModules().size(), 4u) << "the retry registers nothing twice";
    RunFrames(2);  // the start handler joins on the update after the button shows
    Window()->loadButton->Press();
    EXPECT_TRUE(RunUntil([&] { return ActiveIs(StartupScenes::MainMenu); }, 120));
}

TEST_F(StartupFlowTest, StartButtonIsUsableAgainWhenAGateRefusesEntry) {
    auto profile = std::make_shared<ScriptedProfile>();
    auto server = std::make_shared<ScriptedServer>();
    // Press: open; entering: a forced update has come in; second press and entering: open.
    server->forcedUpdateAnswers = {false, true, false, false};
    StartupServices::Install(profile, server);
    BootAtPreload();
    ASSERT_TRUE(RunUntil([&] { return StartButtonReady(); }, 900));
    RunFrames(2);
    LoadingWindow* window = Window();
    window->loadButton->Press();
    RunFrames(5);
    EXPECT_TRUE(ActiveIs(StartupScenes::Loading));
    EXPECT_TRUE(window->startButtonInteractable());
    window->loadButton->Press();
    EXPECT_TRUE(RunUntil([&] { return ActiveIs(StartupScenes::MainMenu); }, 120));
    EXPECT_TRUE(server->forcedUpdateAnswers.empty());
}

TEST_F(StartupFlowTest, PreloadBarAndFirstRunMarkers) {
    BootAtPreload();
    Step();
    auto* controller = SceneObject::FindObjectOfType<PreloadController>(true);
    ASSERT_NE(controller, nullptr);
    EXPECT_NEAR(controller->progressFill(), 0.3f, 0.02f);
    ASSERT_TRUE(RunUntil([&] { return ActiveIs(StartupScenes::Loading); }, 600));
    for (const char* key : {"Technical:Launch:FirstTime:PreloadLoadingStart", "Technical:Launch:FirstTime:PreloadLoadingFinished"})
        EXPECT_EQ(PlayerPrefs::GetInt(key, 0), 1) << key;
    EXPECT_TRUE(PlayerPrefs::HasKey("StartTime"));
}

TEST_F(StartupFlowTest, DebugIdsShowOnlyInDevelopmentBuilds) {
    auto profile = std::make_shared<ScriptedProfile>();
    profile->hasProfile = true;
    StartupServices::Install(profile, std::make_shared<ScriptedServer>());
    BootAtPreload();
    ASSERT_TRUE(RunUntil([&] { return StartButtonReady(); }, 900));
    // The bar reached loaded/total = 1 and made way for the start button.
    EXPECT_FLOAT_EQ(Window()->loadProgress->normalizedValue(), 1.0f);
    EXPECT_FALSE(Window()->loadProgress->sceneObject().activeSelf());
    SceneObject* debug = SceneObject::Find("DebugCanvas/DebugIDText");
#if defined(QUILLMOOR_DEV_BUILD)
    ASSERT_NE(debug, nullptr);
    EXPECT_EQ(debug->GetComponent<UI::TextLabel>()->text(), "p-1\nad-1\n" + Loading::LoadingController::AppVersion());
#else
    EXPECT_TRUE(debug == nullptr || !debug->activeInHierarchy());
#endif
}

TEST(PlayerDisplayNameTest, NormalizesBlankInvisibleAndLongNames) {
    const std::string a79(79, 'a');
    const struct {
        std::string in, out;
    } cases[] = {
        {"", "Glimmark"},
        {"   \t ", "Glimmark"},
        {"\u200C\u200B\u00AD", "Glimmark"},
        {"  Shirin  ", "Shirin"},
        {"\u0645\u06CC\u200C\u0631\u0648\u062F", "\u0645\u06CC\u200C\u0631\u0648\u062F"},
        {std::string(85, 'x'), std::string(80, 'x')},
        {a79 + "\U0001F600", a79},  // a pair that would straddle unit 80 is dropped
        {"abc" + std::string(77, ' ') + "xyz", "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(PlayerDisplayName::Normalize(c.in), c.out) << c.in;
}

// Names with plain ends are handed back whole; any other end is decoded and trimmed by code point.
TEST(PlayerDisplayNameTest, TrimsUnicodeSpaceAtEitherEndOnly) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"Shirin", "Shirin"},
        {"a  b", "a  b"},
        {"x", "x"},
        {"\u00A0Shirin", "Shirin"},
        {"Shirin\u3000", "Shirin"},
        {" \u2003a\u202F", "a"},
        {"\u0645\u06CC ", "\u0645\u06CC"},
        {"a\n", "a"},
        {"\u2028", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PlayerDisplayName::Trim(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace Quillmoor::HomeDesign::Controllers

namespace Quillmoor::HomeDesign::Controllers {
namespace {

// The loading window keeps a message box of its own: OK and close each report once with the tag
// and close the box.
TEST_F(StartupFlowTest, LoadingWindowsMessageBoxReportsItsButtons) {
    SceneObject& root = SceneObject::Create("LoadingWindow");
    LoadingWindow::BuildPrototype(root);
    AlertBox* box = root.GetComponent<LoadingWindow>()->_alertBox.Get();
    ASSERT_NE(box, nullptr);
    box->Init();
    std::vector<std::string> seen;
    ScopedConnection ok = box->OKBtnClicked.Subscribe([&](const std::string& tag) { seen.push_back("ok:" + tag); });
    ScopedConnection close = box->CloseBtnClicked.Subscribe([&](const std::string& tag) { seen.push_back("close:" + tag); });
    box->SetText("نسخهٔ تازه آمده", AlertType::Info, "", "خبر خوب", false);
    box->Open();
    box->_okBtn->Press();
    EXPECT_FALSE(box->sceneObject().activeSelf());
    box->Open();
    box->_closeBtn->Press();
    EXPECT_EQ(seen, (std::vector<std::string>{"ok:", "close:"}));
    EXPECT_EQ(box->shownHeader(), "خبر خوب");
}

}  // namespace
}  // namespace Quillmoor::HomeDesign::Controllers
