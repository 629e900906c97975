// --video SCENE headless: the story video plays as moving pictures, holding fast-forwards it and
// holding long enough skips it; an unknown scene stops the start-up with the names it knows.

#include <gtest/gtest.h>

#include "core/startup/startup_scene_parts.h"
#include "home_design/debug/story_video_debug.h"
#include "main/app_bootstrap.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/video/video_player.h"

namespace Quillmoor::Main {
namespace {

using namespace Platform;

TEST(StoryVideo, HoldingFastForwardsAndThenSkipsTheVideo) {
    int frames = 0;
    long lastTime = 0;
    {
        HeadlessHost host(HeadlessOptions{720, 1280, 1.0 / 60});
        CommandLineOptions options;
        options.headless = true;
        options.developer["--video"] = "Stage1EndingVideo";
        DefaultGameSetup(host.engine(), options);
        auto player = [] { return SceneObject::FindObjectOfType<VideoPlayer>(false); };
        for (int i = 0; i < 60 && !(player() && player()->isPlaying() && player()->time() > 0.5); ++i) host.Step();
        ASSERT_TRUE(player() && player()->isPlaying());
        const long firstFrame = player()->frame();
        const double t0 = player()->time();
        for (int i = 0; i < 30; ++i) host.Step();
        EXPECT_GT(player()->frame(), firstFrame + 10);  // moving pictures
        EXPECT_NEAR(player()->time() - t0, 0.5, 1e-6);

        // Slow enough a fast-forward that the hold, not the clip's end, finishes it.
        auto* manager = SceneObject::FindObjectOfType<HomeDesign::Controllers::VideoManager>(false);
        ASSERT_NE(manager, nullptr);
        manager->fastForwardSpeed = 1.5f;
        host.Press({360, 640});
        host.Step();
        const double t1 = player()->time();
        host.Step();
        EXPECT_NEAR(player()->time() - t1, 1.5 / 60, 1e-6);  // faster than real time while held
        auto* debug = SceneObject::FindObjectOfType<HomeDesign::StoryVideoDebug>(false);
        ASSERT_NE(debug, nullptr);
        for (frames = 0; frames < 240 && !debug->finished(); ++frames) host.Step();
        EXPECT_TRUE(debug->finished());
        lastTime = frames;
        host.Release();
        VideoPlayer::SetDecoderFactory(nullptr);
    }
    TweenManager::ResetDefault();
    // The hold of 1.5 s (90 steps) skips what is left of the clip: two steps were taken above,
    // and the press first counts a step after it is made.
    EXPECT_EQ(lastTime, 89);
}

TEST(StoryVideo, AnUnknownSceneStopsTheStartUp) {
    CommandLineOptions options;
    options.headless = true;
    options.frames = 2;
    options.developer["--video"] = "NoSuchVideo";
    EXPECT_EQ(RunApp(options), 1);
}

}  // namespace
}  // namespace Quillmoor::Main
