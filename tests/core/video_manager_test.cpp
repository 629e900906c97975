// The video manager over additively loaded video scenes, at a fixed step of 0.1 s: hold to
// fast-forward and to skip, one finish per video, scenes without a clip or a player, other scenes
// loading meanwhile.

#include <gtest/gtest.h>

#include "core/startup/startup_art.h"
#include "core/startup/startup_scene_parts.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_manager.h"
#include "platform/tween/tween.h"
#include "support/headless_fixture.h"

namespace Quillmoor::Testing {
namespace {

using HomeDesign::Controllers::VideoManager;
using namespace Platform;

class VideoManagerTest : public HeadlessFixture {
protected:
    HeadlessOptions Options() const override {
        HeadlessOptions o;
        o.step = 0.1;
        return o;
    }
    void SetUp() override {
        HeadlessFixture::SetUp();
        auto scene = [this](const char* name, std::optional<double> length, bool player = true) {
            scenes().RegisterScene(name, [length, player](Scene& s) {
                if (!player) {
                    s.CreateObject("Nothing");
                    return;
                }
                auto& p = s.CreateObject("Player").AddComponent<VideoPlayer>();
                if (!length) return;
                VideoClip clip;
                clip.name = "clip";
                clip.duration = *length;
                p.clip = clip;
            });
        };
        scene("Clip", 10.0);
        scene("Short", 0.5);
        scene("ZeroLength", 0.0);
        scene("NoClip", std::nullopt);
        scene("NoPlayer", std::nullopt, false);
        scenes().RegisterScene("Other", [](Scene& s) { s.CreateObject("Other"); });
        SceneManager::LoadScene("Other");
        Step();
        VideoManager::BuildPrototype(MakeObject("VideoManager"));
        vm = SceneObject::FindObjectOfType<VideoManager>(true);
        vm->holdTimeToSkip = 1.0f;
        vm->fastForwardSpeed = 4;
        vm->VideoSceneLoaded.Subscribe([this] { log.push_back("loaded"); });
        vm->VideoClipFinished.Subscribe([this] { log.push_back("finished"); });
    }
    void TearDown() override {
        TweenManager::ResetDefault();
        HomeDesign::Controllers::StartupArt::ResetForTests();  // its textures belong to this engine
        HeadlessFixture::TearDown();
    }
    void PlayUntilPlaying(const std::string& scene) {
        vm->LoadVideo(scene, [this] { log.push_back("callback"); });
        for (int i = 0; i < 10 && !vm->IsPlaying(); ++i) Step();
        ASSERT_TRUE(vm->IsPlaying());
        Step();  // the player has prepared and started
    }

    VideoManager* vm = nullptr;
    std::vector<std::string> log;
};

TEST_F(VideoManagerTest, HoldingFastForwardsAndAResumedHoldSkipsAfterHalfPlusTwiceTheRelease) {
    PlayUntilPlaying("Clip");
    VideoPlayer* player = vm->player();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(vm->_clickPanel->sceneObject().activeSelf());
    EXPECT_TRUE(vm->_playbackProgress->sceneObject().activeSelf());
    const double before = player->time();
    Step();
    EXPECT_NEAR(player->time() - before, 0.1, 1e-6);
    // The bar follows the played fraction (read before the player's own step of the frame).
    EXPECT_NEAR(vm->_playbackProgress->fillAmount(), player->time() / 10.0, 0.0101);

    host().Press({360, 640});
    int held = 0;
    while (vm->skipProgress() < 0.5f - 1e-4f && held < 20) {
        Step();
        ++held;
    }
    EXPECT_EQ(held, 5);
    EXPECT_EQ(player->playbackSpeed, 4.0f);
    EXPECT_TRUE(vm->_skipProgress->sceneObject().activeSelf());
    EXPECT_NEAR(vm->_skipProgress->fillAmount(), 0.5f, 1e-4);

    host().Release();
    Step();  // the release reaches the next frame's poll
    const float afterRelease = vm->skipProgress();
    Step();
    EXPECT_EQ(player->playbackSpeed, 1.0f);
    const float drained = afterRelease - vm->skipProgress();
    EXPECT_NEAR(drained, 0.2f, 1e-4);  // twice the frame time
    const float left = vm->skipProgress();

    host().Press({360, 640});
    int again = 0;
    while (vm->IsPlaying() && again < 30) {
        Step();
        ++again;
    }
    // The remaining hold is the full time less what was left: half plus twice the release.
    EXPECT_EQ(again, static_cast<int>(std::lround((1.0f - left) / 0.1f)));
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "callback", "finished"}));
    EXPECT_EQ(vm->skipProgress(), 0);
    EXPECT_FALSE(vm->_skipProgress->sceneObject().activeSelf());
    EXPECT_FALSE(vm->_clickPanel->sceneObject().activeSelf());
    host().Release();
    for (int i = 0; i < 3; ++i) Step();
    EXPECT_EQ(SceneManager::GetSceneByName("Clip"), nullptr);  // unloaded
}

TEST_F(VideoManagerTest, ASkipAndTheNaturalEndInOneFrameFinishOnce) {
    PlayUntilPlaying("Short");
    Ref<VideoPlayer> player = vm->player();
    // Someone skips from inside the clip's own end.
    player->loopPointReached.Subscribe([this](VideoPlayer&) { vm->SkipTheVideo(); });
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "callback", "finished"}));
    EXPECT_FALSE(player && player->isPlaying());  // stopped, and gone with its scene
    vm->SkipTheVideo();  // nothing playing: nothing to finish
    EXPECT_EQ(log.size(), 3u);

    // Without a callback the event still comes.
    log.clear();
    vm->LoadVideo("Short", nullptr);
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "finished"}));
}

TEST_F(VideoManagerTest, ScenesWithoutAClipOrAPlayerFinishRightAfterLoading) {
    for (const char* scene : {"NoClip", "NoPlayer"}) {
        SCOPED_TRACE(scene);
        log.clear();
        vm->LoadVideo(scene, [this] { log.push_back("callback"); });
        int frames = 0;
        while (log.empty() && frames < 10) {
            Step();
            ++frames;
        }
        EXPECT_EQ(log, (std::vector<std::string>{"loaded", "callback", "finished"}));
        EXPECT_FALSE(vm->IsBusy());
        Step();
    }
}

TEST_F(VideoManagerTest, ZeroLengthLeavesTheBarAloneAndOtherScenesAreIgnored) {
    // A scene of another name loading meanwhile is not the video.
    vm->LoadVideo("Clip", [this] { log.push_back("first callback"); });
    SceneManager::LoadSceneAsync("Other", LoadSceneMode::Additive);
    vm->LoadVideo("ZeroLength", [this] { log.push_back("callback"); });  // replaces the first
    for (int i = 0; i < 10 && log.size() < 3; ++i) {
        Step();
        if (vm->_playbackProgress) {
            EXPECT_FLOAT_EQ(vm->_playbackProgress->fillAmount(), 0);
        }
    }
    EXPECT_EQ(log, (std::vector<std::string>{"loaded", "callback", "finished"}));
}

}  // namespace
}  // namespace Quillmoor::Testing
