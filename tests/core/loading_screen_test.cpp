// The loading window (hints, download bar and caption, the character intro and its waits), the
// preload intro that ends on an opaque cover, and the splash scene's first-launch marker.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/startup/scene_crossfade_overlay.h"
#include "core/startup/startup_scene_parts.h"
#include "platform/prefs/player_prefs.h"
#include "platform/scene/scene.h"
#include "platform/tween/tween.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "support/headless_fixture.h"

namespace {

using namespace Quillmoor;
using namespace Quillmoor::Platform;
using HomeDesign::Controllers::LoadingCharacterIntroController;
using HomeDesign::Controllers::LoadingScreen;
using HomeDesign::Controllers::PreloadAnimation;
using HomeDesign::Controllers::SplashScreenAnalytic;
using Utilities::SceneCrossfadeOverlay;

class LoadingScreenTest : public Testing::HeadlessFixture {
protected:
    HeadlessOptions Options() const override {
        HeadlessOptions o;
        o.step = 0.02;
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        auto& access = LoadingScreen::Profile();
        access.get = [this](const std::string& key) -> std::optional<std::int32_t> {
            auto it = ints.find(key);
            return it == ints.end() ? std::nullopt : std::optional<std::int32_t>(it->second);
        };
        access.set = [this](const std::string& key, std::int32_t v) { ints[key] = v; };
    }
    void TearDown() override {
        LoadingScreen::Profile() = {};
        HeadlessFixture::TearDown();
        TweenManager::ResetDefault();
    }
    LoadingScreen& Make() {
        SceneObject& root = MakeObject("LoadingScreen");
        LoadingScreen::BuildPrototype(root);
        root.SetActive(false);
        auto& screen = *root.GetComponent<LoadingScreen>();
        screen.Init();
        return screen;
    }
    void Run(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds / 0.02 + 0.5); i < n; ++i) Step();
    }
    std::string Caption(LoadingScreen& s) { return s._downloadProgressText->text(); }
    bool BarShown(LoadingScreen& s) { return s._loadingBar->sceneObject().parent()->activeSelf(); }
    std::map<std::string, std::int32_t> ints;
};

TEST_F(LoadingScreenTest, HintsRotateFromTheFirstAcrossOpenings) {
    LoadingScreen& screen = Make();
    for (std::size_t expected : {0u, 1u, 2u, 0u}) {
        screen.Open();
        EXPECT_EQ(screen._hintImage->sprite(), screen._hintSprites[expected]);
        EXPECT_EQ(ints[LoadingScreen::HintIndexKey], static_cast<std::int32_t>(expected));
        screen.Open();  // already open: no new hint
        EXPECT_EQ(ints[LoadingScreen::HintIndexKey], static_cast<std::int32_t>(expected));
        screen.Close();
        Run(0.5);
    }
}

TEST_F(LoadingScreenTest, ABarJumpingToFullTakesFourSecondsForTenMegabytes) {
    LoadingScreen& screen = Make();
    screen.Open();
    screen.SetDownloadSize(10'000'000);
    EXPECT_FLOAT_EQ(screen.progressBarFillSpeed(), 0.25f);
    screen.SetDownloadPercent(1);
    Run(2.0);
    EXPECT_TRUE(BarShown(screen));
    EXPECT_NEAR(screen.DownloadPercent(), 0.5f, 0.02f);
    const std::string caption = Caption(screen);
    EXPECT_EQ(caption.rfind(LoadingScreen::DownloadingText, 0), 0u) << caption;
    const int shown = std::stoi(caption.substr(std::string(LoadingScreen::DownloadingText).size()));
    EXPECT_EQ(shown, static_cast<int>(screen.DownloadPercent() * 100));
    Run(1.9);
    EXPECT_LT(screen.DownloadPercent(), 1.0f);
    Run(0.2);
    EXPECT_FLOAT_EQ(screen.DownloadPercent(), 1.0f);
    Step();
    EXPECT_EQ(Caption(screen), LoadingScreen::LoadingText);
    EXPECT_FLOAT_EQ(screen._loadingBar->fillAmount(), 1.0f);

    // A new download starts its bar empty; none (or a negative size) hides the bar.
    screen.SetDownloadSize(5'000'000);
    EXPECT_FLOAT_EQ(screen.DownloadPercent(), 0.0f);
    for (std::int64_t none : {std::int64_t{0}, std::int64_t{-5}}) {
        screen.SetDownloadSize(none);
        EXPECT_FALSE(BarShown(screen));
        Step();
        EXPECT_FALSE(BarShown(screen));
        EXPECT_EQ(Caption(screen), LoadingScreen::LoadingText);
    }
}

TEST_F(LoadingScreenTest, IntroRidesFiveAndAHalfSecondsWithTwoBobCycles) {
    LoadingScreen& screen = Make();
    LoadingCharacterIntroController& intro = *screen.characterIntro();
    EXPECT_NEAR(intro.SequenceDuration(), 5.52f, 1e-4f);
    EXPECT_EQ(intro.IdleBobLoops(), 2);
    int finished = 0;
    auto sub = intro.IntroFinished.Subscribe([&] { ++finished; });
    screen.Open();
    EXPECT_TRUE(intro.IsPlaying());
    Run(5.4);
    EXPECT_FALSE(intro.IsFinished());
    EXPECT_EQ(finished, 0);
    Run(0.2);
    EXPECT_TRUE(intro.IsFinished());
    EXPECT_FALSE(intro.IsPlaying());
    EXPECT_EQ(finished, 1);
    const Vector2 end = intro._characterRoot->anchoredPosition();
    EXPECT_NEAR(end.x, -1400, 0.5);
    // After the ride a wait ends at once.
    EXPECT_TRUE(screen.WaitForIntroAsync().IsCompleted());
}

TEST_F(LoadingScreenTest, ClosingDuringTheRideEndsItAndEveryWait) {
    LoadingScreen& screen = Make();
    LoadingCharacterIntroController& intro = *screen.characterIntro();
    screen.Open();
    Run(1.0);
    Task<bool> first = screen.WaitForIntroAsync();
    Task<bool> second = screen.WaitForIntroAsync();
    EXPECT_TRUE(intro.IsPlaying()) << "a wait joins the running ride";
    EXPECT_FALSE(first.IsCompleted());
    screen.Close();
    Step();
    EXPECT_TRUE(intro.IsFinished());
    EXPECT_NEAR(intro._characterRoot->anchoredPosition().x, -1400, 0.01);
    ASSERT_TRUE(first.IsCompleted());
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_TRUE(first.Result());
}

TEST_F(LoadingScreenTest, DisablingStopsTheRideWithoutFinishingIt) {
    LoadingScreen& screen = Make();
    LoadingCharacterIntroController& intro = *screen.characterIntro();
    screen.Open();
    Run(0.5);
    Task<bool> wait = intro.PlayIntroAsync();
    intro.sceneObject().SetActive(false);
    Step();
    EXPECT_FALSE(intro.IsPlaying());
    EXPECT_FALSE(intro.IsFinished());
    ASSERT_TRUE(wait.IsCompleted());
    EXPECT_FALSE(wait.Result());
}

TEST_F(LoadingScreenTest, AWindowWithoutAnIntroNeverWaits) {
    SceneObject& root = MakeObject("Bare");
    UI::EnsureRectTransform(root);
    auto& screen = root.AddComponent<LoadingScreen>();
    screen.Init();
    EXPECT_TRUE(screen.WaitForIntroAsync().IsCompleted());
}

TEST_F(LoadingScreenTest, PreloadIntroCompletesOnlyOnceTheCoverIsOpaque) {
    SceneObject& canvas = MakeObject("Canvas");
    UI::EnsureRectTransform(canvas).Stretch();
    canvas.AddComponent<UI::Canvas>();
    auto picture = [&](const char* name) -> UI::RectTransform& {
        UI::RectTransform& rt = UI::EnsureRectTransform(canvas.CreateChild(name));
        rt.SetSizeDelta({100, 100});
        rt.sceneObject().AddComponent<UI::Image>();
        return rt;
    };
    UI::RectTransform& logo = picture("Logo");
    UI::RectTransform& kelvra = picture("Kelvra");
    UI::RectTransform& ring = picture("Ring");
    auto& bg = *picture("Background").sceneObject().GetComponent<UI::Image>();
    SceneObject& holder = canvas.CreateChild("Animation");
    holder.SetActive(false);
    auto& animation = holder.AddComponent<PreloadAnimation>();
    animation.logo = &logo;
    animation.kelvra = &kelvra;
    animation.ringLightCamera = &ring;
    animation.backGround = &bg;
    int completed = 0;
    auto sub = animation.IntroCompleted.Subscribe([&] { ++completed; });
    holder.SetActive(true);
    Run(PreloadAnimation::IntroDuration + 0.2);
    EXPECT_FALSE(animation.IsComplete());
    Run(0.35 + 0.75 + 0.2);
    EXPECT_TRUE(animation.IsComplete());
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(SceneCrossfadeOverlay::IsFullyOpaque());
    EXPECT_FLOAT_EQ(logo.sceneObject().localScale().x, 0.98f);
}

TEST_F(LoadingScreenTest, SplashMarkerIsWrittenOnce) {
    PlayerPrefs::ResetForTests();
    MakeObject("First").AddComponent<SplashScreenAnalytic>();
    Step();
    EXPECT_EQ(PlayerPrefs::GetInt(SplashScreenAnalytic::FirstLaunchKey), 1);
    PlayerPrefs::SetInt(SplashScreenAnalytic::FirstLaunchKey, 7);
    MakeObject("Second").AddComponent<SplashScreenAnalytic>();
    Step();
    EXPECT_EQ(PlayerPrefs::GetInt(SplashScreenAnalytic::FirstLaunchKey), 7);
    PlayerPrefs::ResetForTests();
}

}  // namespace
