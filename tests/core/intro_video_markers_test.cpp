// The intro video's first-launch markers: written once when the video starts and once when it
// ends, and never changed afterwards; the intro scene carries the component.

#include <gtest/gtest.h>

#include "core/startup/intro_video_screen_analytic.h"
#include "core/startup/startup_scenes.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/scene/scene_manager.h"
#include "platform/video/video_player.h"
#include "support/headless_fixture.h"

namespace Quillmoor::Testing {
namespace {

using HomeDesign::Controllers::IntroVideoScreenAnalytic;
using HomeDesign::Controllers::StartupScenes;
using namespace Platform;

class IntroVideoMarkersTest : public HeadlessFixture {
protected:
    HeadlessOptions Options() const override {
        HeadlessOptions o;
        o.step = 0.1;
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        PlayerPrefs::Use(std::shared_ptr<Preferences>(Preferences::CreateInMemory()));
    }
    void TearDown() override {
        HeadlessFixture::TearDown();
        PlayerPrefs::ResetForTests();
    }
    VideoPlayer& Player(double seconds) {
        auto& object = MakeObject("IntroVideoPlayer");
        auto& player = object.AddComponent<VideoPlayer>();
        VideoClip clip;
        clip.name = "intro";
        clip.duration = seconds;
        player.clip = clip;
        object.AddComponent<IntroVideoScreenAnalytic>();
        return player;
    }
};

TEST_F(IntroVideoMarkersTest, StartAndFinishAreWrittenOnce) {
    auto& player = Player(1.0);
    player.Play();
    Step();
    EXPECT_EQ(PlayerPrefs::GetInt(IntroVideoScreenAnalytic::StartKey, -1), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey(IntroVideoScreenAnalytic::FinishedKey));
    RunFrames(30);
    EXPECT_EQ(PlayerPrefs::GetInt(IntroVideoScreenAnalytic::FinishedKey, -1), 1);
    // Later runs find the entries and leave them as they are.
    PlayerPrefs::SetInt(IntroVideoScreenAnalytic::StartKey, 7);
    PlayerPrefs::SetInt(IntroVideoScreenAnalytic::FinishedKey, 8);
    auto& again = Player(0.5);
    again.Play();
    RunFrames(20);
    EXPECT_EQ(PlayerPrefs::GetInt(IntroVideoScreenAnalytic::StartKey), 7);
    EXPECT_EQ(PlayerPrefs::GetInt(IntroVideoScreenAnalytic::FinishedKey), 8);
}

TEST_F(IntroVideoMarkersTest, AVideoThatNeverPlaysCountsAsFinishedOnceWatched) {
    Player(10.0);
    RunFrames(8);
    EXPECT_EQ(PlayerPrefs::GetInt(IntroVideoScreenAnalytic::FinishedKey, -1), 1);
}

TEST_F(IntroVideoMarkersTest, TheIntroSceneCarriesIt) {
    StartupScenes::RegisterVideoScene(scenes(), StartupScenes::IntroVideo);
    SceneManager::LoadScene(std::string(StartupScenes::IntroVideo));
    Step();
    EXPECT_NE(SceneObject::FindObjectOfType<IntroVideoScreenAnalytic>(true), nullptr);
}

}  // namespace
}  // namespace Quillmoor::Testing
