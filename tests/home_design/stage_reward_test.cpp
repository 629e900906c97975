// The stage reward (Photo and Classic), the reward camera and the texture transition.

#include <gtest/gtest.h>

#include "home_design/home_trace.h"
#include "home_design/photo/stage_reward.h"
#include "photo_fixture.h"
#include "platform/render/material.h"

namespace Quillmoor::Testing {
namespace {

using HomeDesign::FinalPhotoSequence;
using HomeDesign::RewardController;
using HomeDesign::RewardSequenceType;

class StageRewardTest : public PhotoFixture {
protected:
    // The object stays inactive so that type and sequence are set before the component wakes; the
    // test switches it on itself. A second call points rewardObject at the new object, while both
    // controllers go on counting into the same rewards.
    RewardController& Reward(RewardSequenceType type, FinalPhotoSequence* seq) {
        rewardObject = &MakeObject("Reward");
        rewardObject->SetActive(false);
        auto& r = rewardObject->AddComponent<RewardController>();
        r._sequenceType = type;
        r._finalPhotoSequence = seq;
        // This handler subscribes before any the test adds. It keeps the frame number so that a
        // test can compare it with the frame in which the sequence completed.
        r.RewardCompleted.Subscribe([this] {
            ++rewards;
            rewardFrame = Platform::Time::frameCount();
        });
        return r;
    }
    Platform::SceneObject* rewardObject = nullptr;
    int rewards = 0;
    // No frame has the number -1, so a reward that was not raised cannot match a real frame.
    std::int64_t rewardFrame = -1;
};

TEST_F(StageRewardTest, APhotoRewardHoldsPhotoModeAndCompletesWithTheSequence) {
    // With asynchronous readback reported as unsupported, the photo has to be finished without it.
    Platform::AsyncGPUReadback::SetSupported(false);
    std::vector<std::string> trace;
    HomeDesign::LevelFlowTrace::SetSink([&](const std::string& step, const std::string&) { trace.push_back(step); });
    auto& seq = BuildRoom();
    auto& reward = Reward(RewardSequenceType::Photo, &seq);
    // Switching a Photo reward on is enough to begin photo mode, before ShowReward is called.
    rewardObject->SetActive(true);
    EXPECT_TRUE(FinalPhotoSequence::IsPhotoModeActive());
    reward.ShowReward(true, false);
    // An assertion that stops the test, since the popup is used right below.
    ASSERT_TRUE(RunToPopup());
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(FinalPhotoSequence::IsPhotoModeActive());
    popup->Finish();
    // Finish alone does not complete the reward as far as this test relies on it; the frame after
    // it is where the completion is expected.
    Step();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(rewards, 1);
    // The reward is raised in the very frame in which the sequence completes, with no frame of
    // delay between them.
    EXPECT_EQ(rewardFrame, completedFrame);
    EXPECT_FALSE(FinalPhotoSequence::IsPhotoModeActive());
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "RewardController.OnRewardCompleted → RewardCompleted event");
    // A second showing raises at once without a second photo.
    reward.ShowReward(true, false);
    EXPECT_EQ(rewards, 2);
    // Gives a second photo time to show its popup; the count of 1 comes from the first showing.
    RunFrames(100);
    EXPECT_EQ(popup->initializeCount, 1);
}

TEST_F(StageRewardTest, TheStageSwitchingTheRewardOffInItsHandlerIsSafe) {
    Platform::AsyncGPUReadback::SetSupported(false);
    auto& seq = BuildRoom();
    auto& reward = Reward(RewardSequenceType::Photo, &seq);
    // The handler switches off the object whose component is still raising the event. The
    // controller has to get through the rest of its completion, ending photo mode and raising the
    // reward just once.
    reward.RewardCompleted.Subscribe([this] { rewardObject->SetActive(false); });
    rewardObject->SetActive(true);
    reward.ShowReward(true, false);
    ASSERT_TRUE(RunToPopup());
    popup->Finish();
    Step();
    EXPECT_EQ(rewards, 1);
    EXPECT_FALSE(rewardObject->activeSelf());
    EXPECT_FALSE(FinalPhotoSequence::IsPhotoModeActive());
}

TEST_F(StageRewardTest, StoppingTheRewardMidPhotoRestoresTheRoomAndEndsPhotoMode) {
    auto& legacy = MakeObject("OldLamp");
    // The lamp is an object the sequence hides for the photo, so its active state shows whether
    // the room has been put back.
    auto& seq = BuildRoom([&](FinalPhotoSequence& s) { s.legacyObjectsToDisable = {&legacy}; });
    auto& reward = Reward(RewardSequenceType::Photo, &seq);
    rewardObject->SetActive(true);
    reward.ShowReward(true, false);
    // Far enough for the lamp to be hidden but short of the popup, as the count of 0 at the end
    // confirms.
    RunFrames(50);
    EXPECT_FALSE(legacy.activeSelf());
    // Disabling the reward object is the cancel signal: it ends photo mode and restores the lamp
    // at once, with no frame run before the checks.
    rewardObject->SetActive(false);
    EXPECT_FALSE(FinalPhotoSequence::IsPhotoModeActive());
    EXPECT_TRUE(legacy.activeSelf());
    // A sequence still running after the cancel would have these frames to open the popup, raise
    // the reward or write a photo into the cache.
    RunFrames(300);
    EXPECT_EQ(popup->initializeCount, 0);
    EXPECT_EQ(rewards, 0);
    EXPECT_TRUE(CacheFiles().empty());
}

// The case that plays a photo is first time, not loaded by the system, with a sequence. Each row
// changes one of these three values, so that value alone is what skips the photo.
TEST_F(StageRewardTest, ShowRewardPathsThatRunNoSequenceEndPhotoMode) {
    struct Row {
        const char* name;
        bool firstTime;
        bool loadedBySystem;
        bool withSequence;
    };
    for (const Row& r : {Row{"loaded by system", true, true, true}, Row{"not the first time", false, false, true},
                         Row{"no sequence", true, false, false}}) {
        auto& seq = BuildRoom();
        auto& reward = Reward(RewardSequenceType::Photo, r.withSequence ? &seq : nullptr);
        // The counter belongs to the fixture and would otherwise carry over from the row before.
        rewards = 0;
        rewardObject->SetActive(true);
        EXPECT_TRUE(FinalPhotoSequence::IsPhotoModeActive()) << r.name;
        reward.ShowReward(r.firstTime, r.loadedBySystem);
        // No frame has run since ShowReward, so the reward was raised inside the call.
        EXPECT_EQ(rewards, 1) << r.name;
        EXPECT_FALSE(FinalPhotoSequence::IsPhotoModeActive()) << r.name;
        RunFrames(3);
        EXPECT_EQ(popup->initializeCount, 0) << r.name;
        // Reward and sequence are destroyed at once, so the next row builds its room without those
        // of this one.
        Platform::DestroyImmediate(*rewardObject);
        Platform::DestroyImmediate(seq.sceneObject());
    }
}

TEST_F(StageRewardTest, AClassicRewardCompletesAtOnceUnlessAPhotoHoldsPhotoMode) {
    auto& reward = Reward(RewardSequenceType::Classic, nullptr);
    rewardObject->SetActive(true);
    EXPECT_FALSE(FinalPhotoSequence::IsPhotoModeActive());
    reward.ShowReward(true, false);
    EXPECT_EQ(rewards, 1);

    auto& held = Reward(RewardSequenceType::Classic, nullptr);
    rewardObject->SetActive(true);
    rewards = 0;
    // Stands for a photo running elsewhere: this controller is Classic and did not begin photo
    // mode itself.
    FinalPhotoSequence::BeginPhotoMode();
    held.ShowReward(true, false);
    EXPECT_EQ(rewards, 0);
    FinalPhotoSequence::EndPhotoMode();
    // The refused call did not use up the reward, so the same controller can still raise it once
    // photo mode has ended.
    held.ShowReward(true, false);
    EXPECT_EQ(rewards, 1);
}

TEST_F(StageRewardTest, TheTestTriggerPlaysThePhotoAndSwitchesItselfOff) {
    Platform::AsyncGPUReadback::SetSupported(false);
    auto& seq = BuildRoom();
    auto& o = MakeObject("PhotoModeTestTrigger");
    o.SetActive(false);
    auto& trigger = o.AddComponent<HomeDesign::PhotoModeTestTrigger>();
    // Set while the object is inactive, because activation starts the countdown.
    trigger.finalPhotoSequence = &seq;
    o.SetActive(true);  // starts a test after startDelay
    RunFrames(10);
    EXPECT_FALSE(FinalPhotoSequence::IsPhotoModeActive());
    // Photo mode is off after 10 frames and on after 22, so the delay has to run out between the
    // two.
    RunFrames(12);
    EXPECT_TRUE(FinalPhotoSequence::IsPhotoModeActive());
    ASSERT_TRUE(RunToPopup());
    popup->Finish();
    Step();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(o.activeSelf());
}

class TextureTransitionTest : public PhotoFixture {};

TEST_F(TextureTransitionTest, EachPairSweepsTheThresholdThenTheTransitionFinishes) {
    using namespace Platform;
    auto& groupObject = MakeObject("CaptureGroup");
    groupObject.SetActive(false);
    auto& group = groupObject.AddComponent<HomeDesign::CaptureGroup>();
    std::vector<Camera*> cams;
    for (int i = 0; i < 4; ++i) {
        auto& c = MakeObject("Cam" + std::to_string(i)).AddComponent<Camera>();
        // Even cameras are green and stand for the old room, odd ones are blue and stand for the
        // new room, so one pixel tells which room it shows.
        c.backgroundColor = i % 2 ? Color{0, 0, 1, 1} : Color{0, 1, 0, 1};
        cams.push_back(&c);
    }
    // Old and new cameras pair up by index: 0 with 1, then 2 with 3. Both lists need the same
    // order.
    group._oldSceneCameras = {cams[0], cams[2]};
    group._newSceneCameras = {cams[1], cams[3]};
    groupObject.SetActive(true);
    // Waking the group switches its cameras off; Play enables the pair it needs.
    for (auto* c : cams) EXPECT_FALSE(c->enabled());

    auto& canvasObject = MakeObject("Canvas");
    UI::EnsureRectTransform(canvasObject);
    canvasObject.AddComponent<UI::Canvas>();
    auto& imageObject = canvasObject.CreateChild("Transition");
    UI::EnsureRectTransform(imageObject).Stretch();
    auto& image = imageObject.AddComponent<UI::RawImage>();
    auto& holder = MakeObject("TextureTransition");
    holder.SetActive(false);
    auto& transition = holder.AddComponent<HomeDesign::TextureTransition>();
    transition._captureGroup = &group;
    transition._image = &image;
    transition._transitionTime = 2;
    transition._initialDelay = 0.1f;
    transition._finalDelay = 0.3f;
    holder.SetActive(true);
    ASSERT_TRUE(transition.material());
    EXPECT_FLOAT_EQ(transition.material()->GetFloat("_ShowBand"), 0.6f);
    // The first pair is bound to the material on waking, before Play: the old room as the main
    // texture and the new one as the second.
    EXPECT_EQ(cams[0]->targetTexture, transition.material()->GetTexture("_MainTex"));
    EXPECT_EQ(cams[1]->targetTexture, transition.material()->GetTexture("_SecondTex"));

    std::vector<std::vector<float>> sweeps;
    transition.thresholdObserver = [&](float t) {
        // The threshold rises during a sweep, so a value lower than the last one marks a new
        // sweep. After 1.1, for example, a value near -1.075 opens the second list.
        if (sweeps.empty() || (t < sweeps.back().back())) sweeps.emplace_back();
        sweeps.back().push_back(t);
    };
    int finished = 0;
    transition.TransitionFinished.Subscribe([&] { ++finished; });

    // Refused in photo mode.
    FinalPhotoSequence::BeginPhotoMode();
    // A call during photo mode is dropped and not queued, so Play has to be called again after
    // photo mode ends.
    transition.Play();
    RunFrames(10);
    EXPECT_TRUE(sweeps.empty());
    EXPECT_EQ(finished, 0);
    FinalPhotoSequence::EndPhotoMode();

    transition.Play();
    EXPECT_TRUE(cams[0]->enabled() && cams[1]->enabled());
    // Half-way through the first sweep the picture is the old room on the top right and the new
    // room on the bottom left.
    ASSERT_TRUE(host().RunUntil([&] { return !sweeps.empty() && sweeps[0].back() >= 0; }, 400));
    Step();
    const Platform::Image frame = host().CaptureFrame();
    // Rows count from the top, so y = 85 is near the bottom. Both samples lie near corners, away
    // from the diagonal where the rooms meet.
    EXPECT_EQ(frame.GetPixel(5, 85).B8(), 255);   // bottom left: new (blue)
    EXPECT_EQ(frame.GetPixel(155, 5).G8(), 255);  // top right: old (green)

    ASSERT_TRUE(host().RunUntil([&] { return finished > 0; }, 1000));
    // Raised once for the whole transition and not once for each pair.
    EXPECT_EQ(finished, 1);
    ASSERT_EQ(sweeps.size(), 2u);
    for (const auto& s : sweeps) {
        // The first value seen may be the start or one small step into the sweep: the tolerance
        // admits -1.105 to -1.045.
        EXPECT_NEAR(s.front(), -1.1f + 0.025f, 0.03f);
        EXPECT_NEAR(s.back(), 1.1f, 0.03f);
    }
    // The second pair has to let go of its textures too, and the temporary pool must be back to
    // zero, or each transition would leave render textures in use.
    EXPECT_FALSE(cams[2]->targetTexture);
    EXPECT_EQ(RenderTexture::TemporaryInUse(), 0u);
}

TEST_F(TextureTransitionTest, TheRewardCameraPlaysItsTimelineOutsidePhotoMode) {
    auto& o = MakeObject("RewardCamera");
    o.SetActive(false);
    o.AddComponent<Platform::Camera>();
    auto& timeline = o.AddComponent<HomeDesign::CameraTimeline>();
    // The end state checked below is that of the last key: x = 2 and orthographic size 3.
    timeline.keys = {{0.5f, {1, 2, -10}, 4}, {1.0f, {2, 2, -10}, 3}};
    auto& rc = o.AddComponent<HomeDesign::RewardCamera>();
    o.SetActive(true);
    int finished = 0;
    rc.CameraFinished.Subscribe([&] { ++finished; });

    FinalPhotoSequence::BeginPhotoMode();
    rc.PlayTimeline();
    EXPECT_FALSE(timeline.IsPlaying());
    FinalPhotoSequence::EndPhotoMode();

    rc.PlayTimeline();
    RunFrames(60);
    // The count covers both calls, so the one refused in photo mode raised no finish.
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(o.position().x, 2, 1e-4f);
    EXPECT_NEAR(o.GetComponent<Platform::Camera>()->orthographicSize, 3, 1e-4f);
}

}  // namespace
}  // namespace Quillmoor::Testing
