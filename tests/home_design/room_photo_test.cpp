// The room photo: capture size, the sequence's timeline, its failure paths and the photo file.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <regex>

#include "photo_fixture.h"
#include "platform/render/sprite_renderer.h"

namespace Quillmoor::Testing {
namespace {

using HomeDesign::FinalPhotoSequence;
using HomeDesign::PhotoCapture;
using Platform::Vector2Int;

TEST(RoomPhotoSize, FollowsTheCameraAspectAndTheLimits) {
    struct Row {
        std::optional<float> aspect;
        bool mobile;
        Vector2Int resolution;
        int mobileW, mobileH;
        Vector2Int expected;
    };
    // Worked rows: aspect 0.5 under a height of 540 gives 270 wide. Without an aspect, 1920:1080
    // fitted into 960 x 540 fills it exactly. Off mobile the 960 x 540 limits do not apply. Aspect
    // 0.005 is treated like 0 and keeps 800 x 400, where a literal reading would give a width of
    // 2.
    const Row rows[] = {
        {16.0f / 9, true, {1920, 1080}, 960, 540, {960, 540}},
        {0.5f, true, {1920, 1080}, 960, 540, {270, 540}},
        {9.0f / 19.5f, true, {1920, 1080}, 960, 540, {250, 540}},  // 249 made even
        {16.0f / 9, true, {1920, 1080}, 1, 540, {2, 2}},            // width at least 2 (height 1 -> 2)
        {16.0f / 9, false, {1920, 1080}, 960, 540, {1920, 1080}},
        {720.0f / 1280, false, {1920, 1080}, 960, 540, {608, 1080}},  // 607.5 -> 608
        {0.0f, false, {1920, 1080}, 960, 540, {1920, 1080}},          // aspect 0: the resolution's ratio
        {std::nullopt, true, {1920, 1080}, 960, 540, {960, 540}},
        {0.005f, false, {800, 400}, 960, 540, {800, 400}},
        {1.0f, false, {5, 5}, 960, 540, {6, 6}},  // halves to the even neighbour, then odd sizes made even
    };
    for (const Row& r : rows) {
        const Vector2Int got = PhotoCapture::CaptureSize(r.aspect, r.resolution, r.mobileW, r.mobileH, r.mobile);
        // An aspect of -1 in the failure text marks a row that has none.
        EXPECT_EQ(got.x, r.expected.x) << (r.aspect ? *r.aspect : -1) << " mobile " << r.mobile;
        EXPECT_EQ(got.y, r.expected.y) << (r.aspect ? *r.aspect : -1) << " mobile " << r.mobile;
    }
    // A maximum width of 1 on a mobile device gives width 2.
    EXPECT_EQ(PhotoCapture::CaptureSize(0.5f, {1920, 1080}, 1, 540, true).x, 2);
}

class RoomPhotoTest : public PhotoFixture {};

TEST_F(RoomPhotoTest, TimelineWithTheDefaultsAndAOneFrameCapture) {
    Platform::AsyncGPUReadback::SetSupported(false);  // the direct read: one frame
    // Replaces the fixture's 320 x 180, because the full output size is checked below.
    auto& seq = BuildRoom([](FinalPhotoSequence& s) { s.capture.captureResolution = {1920, 1080}; });
    const double t0 = Platform::Time::unscaledTime();
    seq.Play();
    EXPECT_TRUE(FinalPhotoSequence::IsPhotoModeActive());

    double flashStart = -1, flashFull = -1, captureStart = -1, captured = -1, fallStart = -1, flashOff = -1, fileAt = -1;
    std::string fileName;
    // Samples the state once after each step. A mark is written once, and the later ones also wait
    // for an earlier mark, so clearing the flash at the start cannot pass for its fall. The run
    // should take about 3.5 s; the 10 s limit keeps a stuck sequence from hanging the test.
    while (popup->initializeCount == 0 && Platform::Time::unscaledTime() - t0 < 10) {
        // Taken before the step, so the fall is noticed in the very frame the alpha first drops.
        const float before = seq.flash.flashAlpha();
        Step();
        const double now = Platform::Time::unscaledTime() - t0;
        const bool loading = seq.capture.runtimeCaptureLoading() && seq.capture.runtimeCaptureLoading()->activeSelf();
        if (flashStart < 0 && seq.flash.flashAlpha() > 0) flashStart = now;
        if (flashFull < 0 && seq.flash.flashAlpha() >= 1) flashFull = now;
        if (captureStart < 0 && loading) captureStart = now;
        // Needs the overlay to have been seen first; without that condition the frames before the
        // capture would count as its end.
        if (captured < 0 && captureStart > 0 && !loading) captured = now;
        if (fallStart < 0 && flashFull > 0 && seq.flash.flashAlpha() < before) fallStart = now;
        if (flashOff < 0 && fallStart > 0 && seq.flash.flashAlpha() == 0) flashOff = now;
        // Noted during the run, since the sequence gives the path away when the popup starts.
        if (fileAt < 0 && seq.screenshotPath()) {
            fileAt = now;
            fileName = seq.screenshotPath()->filename().string();
            EXPECT_EQ(seq.screenshotPath()->parent_path(), Platform::AppPaths::CacheDir());
        }
    }
    const double tol = 0.051;  // two frames
    EXPECT_NEAR(flashStart, 0.75, tol);
    EXPECT_NEAR(flashFull - flashStart, 0.125, tol);
    // the capture takes one frame after the rise; the flash holds 0.4 s, then falls over 0.125 s
    EXPECT_NEAR(captured - captureStart, 0.025, 0.001);
    // Two frames of 0.025 s lie between the full flash and the end of the capture.
    EXPECT_NEAR(captured, flashFull + 0.05, tol);
    EXPECT_NEAR(fallStart - captured, 0.4, tol);
    EXPECT_NEAR(flashOff - fallStart, 0.125, tol);
    EXPECT_NEAR(fileAt, flashOff + 0.025, tol);
    EXPECT_TRUE(std::regex_match(fileName, std::regex("room_photo_[0-9a-f]{32}\\.png"))) << fileName;
    // 0.5 s later the reveal (1 s hold, nothing to swap) and the 0.5 s polaroid, then the popup
    ASSERT_EQ(popup->initializeCount, 1);
    EXPECT_NEAR(popup->initializedAt - t0 - fileAt, 0.5 + 1.0 + 0.5, tol);
    EXPECT_TRUE(container->activeSelf());
    // The popup is open but its callback has not run, so the sequence must not report completion
    // yet.
    EXPECT_EQ(completions, 0);
    // The popup took both over; the 16:9 camera off mobile gives the red room at 1920 x 1080.
    ASSERT_TRUE(popup->texture);
    EXPECT_EQ(popup->texture->width(), 1920);
    EXPECT_EQ(popup->texture->height(), 1080);
    EXPECT_EQ(popup->texture->format(), Platform::TextureFormat::RGB24);
    // A pixel near the far corner shows that the room fills the whole photo and not just an area
    // the size of the 160 x 90 screen.
    const Platform::Color c = popup->texture->image().GetPixel(1900, 1000);
    EXPECT_EQ(c.R8(), 255);
    EXPECT_EQ(c.G8(), 0);
    ASSERT_TRUE(popup->path);
    EXPECT_TRUE(std::filesystem::exists(*popup->path));
    // After the hand-over the sequence must hold neither texture nor file, or two owners would
    // clean up the same photo.
    EXPECT_FALSE(seq.HasCapturedPhoto());

    popup->Finish();
    Step();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(FinalPhotoSequence::IsPhotoModeActive());
    EXPECT_FALSE(container->activeSelf());
    EXPECT_TRUE(camera->enabled());
    // The file was removed by the popup's Finish, and no second file was left behind.
    EXPECT_TRUE(CacheFiles().empty());
    // Extra frames would reveal a completion that is raised twice.
    RunFrames(5);
    EXPECT_EQ(completions, 1);
}

TEST_F(RoomPhotoTest, AMissingPreviewCompletesInTheSameFrame) {
    auto& seq = BuildRoom([](FinalPhotoSequence& s) { s.photoPreview = nullptr; });
    // Photo mode is already on when Play is called, so the early exit has to end a mode that
    // somebody else began.
    FinalPhotoSequence::BeginPhotoMode();  // as a reward controller would
    const auto frame = Platform::Time::frameCount();
    seq.Play();
    // No step lies between Play and this check: completion is raised inside the call itself, and a
    // listener has to cope with that.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(completedFrame, frame);
    EXPECT_FALSE(FinalPhotoSequence::IsPhotoModeActive());
}

TEST_F(RoomPhotoTest, ACameraGoneAtCaptureTimeFadesTheFlashAndCompletesWithoutPopup) {
    // With the fallback on, the main camera could take the photo and the failure path would not be
    // reached.
    auto& seq = BuildRoom([](FinalPhotoSequence& s) { s.capture.useMainCameraAsFallback = false; });
    seq.Play();
    // 10 frames are 0.25 s, well before the flash begins at 0.75 s, so the camera is missing by
    // the time of the capture.
    RunFrames(10);
    Platform::DestroyImmediate(camera->sceneObject());
    host().RunUntil([this] { return completions > 0; }, 200);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(popup->initializeCount, 0);
    // The flash has to end fully transparent on the failure path too, or the screen would stay
    // covered.
    EXPECT_EQ(seq.flash.flashAlpha(), 0);
    EXPECT_FALSE(FinalPhotoSequence::IsPhotoModeActive());
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(RoomPhotoTest, AnEmptyCaptureCompletesWithoutPopupAndRestoresTheCameras) {
    // Uses the direct read, where the overlay shows for one frame and the camera can be removed at
    // a known point.
    Platform::AsyncGPUReadback::SetSupported(false);
    auto& other = MakeObject("Other").AddComponent<Platform::Camera>();
    auto& seq = BuildRoom([](FinalPhotoSequence& s) { s.capture.useMainCameraAsFallback = false; });
    seq.Play();
    // The capture frame: the camera goes while the overlay shows.
    ASSERT_TRUE(host().RunUntil([&] { return seq.capture.runtimeCaptureLoading() && seq.capture.runtimeCaptureLoading()->activeSelf(); }, 200));
    EXPECT_FALSE(other.enabled());  // silenced for the shot
    // Removed after the capture has started, unlike in the test above: the other camera is already
    // silenced and the overlay is up, so both must be undone although there is no photo.
    Platform::DestroyImmediate(camera->sceneObject());
    host().RunUntil([this] { return completions > 0; }, 200);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(popup->initializeCount, 0);
    EXPECT_TRUE(other.enabled());
    EXPECT_FALSE(seq.capture.runtimeCaptureLoading()->activeSelf());
    // The temporary render target has to be given back on the failure path as well.
    EXPECT_EQ(Platform::RenderTexture::TemporaryInUse(), 0u);
}

TEST_F(RoomPhotoTest, AnAsyncReadErrorFallsBackToTheDirectReadInTheSameRun) {
    Platform::AsyncGPUReadback::SetFailRequests(true);
    BuildRoom();
    sequence->Play();
    ASSERT_TRUE(RunToPopup());
    // One request shows that the async read was tried and not repeated; the red pixel below must
    // therefore come from the direct read.
    EXPECT_EQ(Platform::AsyncGPUReadback::RequestCount(), 1);
    ASSERT_TRUE(popup->texture);
    EXPECT_EQ(popup->texture->image().GetPixel(10, 10).R8(), 255);
    EXPECT_EQ(Platform::RenderTexture::TemporaryInUse(), 0u);
}

TEST_F(RoomPhotoTest, TheAsyncReadDeliversTheRoom) {
    BuildRoom();
    sequence->Play();
    ASSERT_TRUE(RunToPopup());
    // The count tells this run apart from one that went straight to the direct read, which would
    // deliver the same red picture.
    EXPECT_EQ(Platform::AsyncGPUReadback::RequestCount(), 1);
    ASSERT_TRUE(popup->texture);
    EXPECT_EQ(popup->texture->image().GetPixel(10, 10).R8(), 255);
    EXPECT_EQ(popup->texture->image().GetPixel(10, 10).B8(), 0);
}

TEST_F(RoomPhotoTest, ASwitchedOffCaptureCameraStillCapturesAndIsOffAgain) {
    auto& seq = BuildRoom();
    // A second camera draws the screen; the capture camera is off, its object too.
    auto& screen = MakeObject("ScreenCamera").AddComponent<Platform::Camera>();
    camera->SetEnabled(false);
    // Both switches are off, since a camera under an inactive object does not render even when it
    // is enabled itself.
    camera->sceneObject().SetActive(false);
    seq.Play();
    ASSERT_TRUE(RunToPopup());
    ASSERT_TRUE(popup->texture);
    // Close to the far corner of the 320 x 180 photo.
    EXPECT_EQ(popup->texture->image().GetPixel(300, 170).R8(), 255);
    EXPECT_FALSE(camera->enabled());
    EXPECT_FALSE(camera->sceneObject().activeSelf());
    // A target left on the camera would send its later pictures to a texture instead of the
    // screen.
    EXPECT_FALSE(camera->targetTexture);
    EXPECT_TRUE(screen.enabled());
    popup->Finish();
    Step();
    // Checked again after completion, because the final restore must bring back the saved state
    // and not simply enable the camera.
    EXPECT_FALSE(camera->enabled());
}

TEST_F(RoomPhotoTest, ASecondPlayStopsTheFirstRunWithoutItsCompletion) {
    auto& legacy = MakeObject("OldLamp");
    auto& seq = BuildRoom([&](FinalPhotoSequence& s) { s.legacyObjectsToDisable = {&legacy}; });
    seq.Play();
    // 40 frames are 1.0 s, past the full flash at about 0.875 s, so the first run has already
    // hidden the lamp.
    RunFrames(40);  // into the flash
    EXPECT_FALSE(legacy.activeSelf());
    // Starts over while the lamp is hidden. If this run saved the lamp's activity afresh, it would
    // record "off" and leave it off at the end.
    seq.Play();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(FinalPhotoSequence::IsPhotoModeActive());
    ASSERT_TRUE(RunToPopup());
    EXPECT_EQ(popup->initializeCount, 1);
    popup->Finish();
    Step();
    EXPECT_EQ(completions, 1);
    // The first run's saved state was not lost to the second run.
    EXPECT_TRUE(legacy.activeSelf());
}

TEST_F(RoomPhotoTest, SwitchingTheSequenceOffMidRunRestoresTheRoomAndEndsPhotoMode) {
    auto& legacy = MakeObject("OldLamp");
    auto& managed = MakeObject("ManagedCamera").AddComponent<Platform::Camera>();
    auto& seq = BuildRoom([&](FinalPhotoSequence& s) {
        s.legacyObjectsToDisable = {&legacy};
        s.camerasToDisable = {&managed};
    });
    int ended = 0;
    FinalPhotoSequence::PhotoModeBlockingEnded().Subscribe([&] { ++ended; });
    seq.Play();
    // 60 frames are 1.5 s: the capture has begun, and the popup is still about two seconds away.
    RunFrames(60);
    EXPECT_FALSE(legacy.activeSelf());
    // From here no further step is needed: the restore and the end of photo mode must happen
    // inside this call, as the checks below follow directly.
    seq.sceneObject().SetActive(false);
    EXPECT_FALSE(FinalPhotoSequence::IsPhotoModeActive());
    // Listeners get exactly one end signal for an interrupted run.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(legacy.activeSelf());
    EXPECT_TRUE(managed.enabled());
    EXPECT_TRUE(camera->enabled());
    EXPECT_EQ(completions, 0);
    // 200 frames are 5 s, longer than a whole run, so a step or file write that survived the
    // switch-off would show itself.
    RunFrames(200);
    EXPECT_EQ(popup->initializeCount, 0);
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(RoomPhotoTest, AnUnwritableCacheFolderGivesNoFileButThePopupStillGetsThePhoto) {
    // The cache folder's place is taken by a file.
    const auto blocked = dir.Path() / "blocked";
    { std::ofstream(blocked) << "x"; }
    // Set after SetUp and before the sequence wakes, so this run sees the blocked place. No folder
    // can be made where a regular file stands.
    Platform::AppPaths::Configure(blocked);
    BuildRoom();
    sequence->Play();
    ASSERT_TRUE(RunToPopup());
    EXPECT_TRUE(popup->texture);
    // The path is optional for this reason: a popup has to accept a photo that has no file.
    EXPECT_FALSE(popup->path);
    popup->Finish();
    Step();
    EXPECT_EQ(completions, 1);
}

TEST_F(RoomPhotoTest, WithoutAPopupTheRunCompletesAfterThePolaroidAndDeletesItsFile) {
    BuildRoom({}, false);
    sequence->Play();
    // Waits for the completion, as there is no popup for RunToPopup to watch.
    ASSERT_TRUE(host().RunUntil([this] { return completions > 0; }, 2000));
    EXPECT_TRUE(CacheFiles().empty());
    EXPECT_FALSE(sequence->HasCapturedPhoto());
    // With nobody to take the photo over, the sequence has to destroy the texture itself as well
    // as the file.
    EXPECT_EQ(Platform::Texture2D::LiveCount(), 0);
}

TEST_F(RoomPhotoTest, ThePolaroidSettlesFromItsTiltToRest) {
    // Overrides the fixture's low pick, so the tilt starts at the top of its range, about 5
    // degrees.
    auto& seq = BuildRoom([](FinalPhotoSequence& s) { s.randomRange = [](float, float hi) { return hi; }; });
    seq.Play();
    ASSERT_TRUE(host().RunUntil([this] { return container->activeSelf(); }, 2000));
    // the first frame of the settle: small and tilted by the range's maximum
    EXPECT_LT(frame->localScale().x, 0.8f);
    // The wide tolerance allows for the settling that may already have happened in this first
    // frame.
    EXPECT_NEAR(frame->localEulerAngles().z, 5.0f, 1.0f);
    ASSERT_TRUE(RunToPopup());
    EXPECT_FLOAT_EQ(frame->localScale().x, 1.0f);
    EXPECT_NEAR(frame->localRotation().z, 0.0f, 1e-5f);
    // the preview sits in its own masking slot, stretched over it
    ASSERT_TRUE(preview->sceneObject().parent());
    // The fixture put the preview directly under the polaroid, so the slot between them was
    // inserted by the sequence.
    EXPECT_EQ(preview->sceneObject().parent()->name(), "PhotoSlot");
    EXPECT_EQ(preview->sceneObject().parent()->parent(), frame);
}

}  // namespace
}  // namespace Quillmoor::Testing
