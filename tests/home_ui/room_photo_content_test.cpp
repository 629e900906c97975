// The first room's photo set-up as its scene file builds it, run from start to close.

#include <gtest/gtest.h>

#include "home_design/decor/action_set.h"
#include "home_design/photo/final_photo_sequence.h"
#include "home_design/photo/stage_reward.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_design/vfx/vfx_manager.h"
#include "home_ui/photo/photo_container.h"
#include "home_ui/photo/room_photo_prototype.h"
#include "platform/app/headless_host.h"
#include "platform/device/device.h"
#include "platform/files/app_paths.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/selectable.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

namespace Quillmoor::Testing {
namespace {

using HomeDesign::FinalPhotoSequence;
using Platform::SceneObject;

// Runs the same check for each scene name given as the parameter. Paths and device are
// process-wide, so they are set before the test body and undone after it.
class RoomPhotoContentTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        Platform::AppPaths::Configure(dir.Path());
        Platform::Device::Use(device);
    }
    // Runs before the fixture's members are destroyed, so the global path and device settings are
    // reset while the temporary folder and the recording device still exist.
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        Platform::TweenManager::ResetDefault();
        Platform::Device::ResetForTests();
        Platform::AppPaths::ResetForTests();
    }
    TestSupport::TempDir dir{"room-photo-content"};
    std::shared_ptr<Platform::RecordingDevice> device = std::make_shared<Platform::RecordingDevice>();
};

TEST_P(RoomPhotoContentTest, TheDecoratedRoomIsPhotographedRebuiltAndClosed) {
    // Each frame advances 1/30 second, so the frame limits below are written as 30 times a number
    // of seconds.
    Platform::HeadlessHost host(Platform::HeadlessOptions{180, 320, 1.0 / 30});
    HomeDesign::Ui_Menus::RegisterRoomPhotoPrototype();
    // The scene has to be registered under its name before LoadScene can be asked for it. The
    // assertion stops the test here if the built-in file is refused.
    ASSERT_TRUE(HomeDesign::StageScenes::Register(GetParam(), HomeDesign::StageScenes::BuiltinFile(GetParam())));
    host.engine().scenes().LoadScene(GetParam());
    host.Step();
    EXPECT_TRUE(HomeDesign::StageScenes::LastProblems(GetParam()).empty());

    // Passing true includes inactive objects, which matters for the reward controller below: it is
    // found this way although its object is switched off.
    auto* sequence = SceneObject::FindObjectOfType<FinalPhotoSequence>(true);
    ASSERT_TRUE(sequence);
    ASSERT_TRUE(sequence->capture.captureCamera);
    EXPECT_FALSE(sequence->capture.captureCamera->sceneObject().activeSelf());
    ASSERT_TRUE(sequence->photoContainer);
    ASSERT_TRUE(sequence->photoPreview);
    auto* popup = sequence->photoContainer->GetComponent<HomeDesign::Ui_Menus::PhotoContainer>();
    ASSERT_TRUE(popup);
    EXPECT_FALSE(sequence->photoContainer->activeSelf());
    ASSERT_EQ(sequence->replacementObjects.size(), 9u);
    // The old objects are already off before the photo, so the change the sequence must make is
    // switching on the new ones.
    for (const auto& pair : sequence->replacementObjects) {
        EXPECT_TRUE(pair.oldObject && pair.newObject);
        EXPECT_FALSE(pair.oldObject->activeSelf());
    }
    auto* reward = SceneObject::FindObjectOfType<HomeDesign::RewardController>(true);
    ASSERT_TRUE(reward);
    EXPECT_EQ(reward->_sequenceType, HomeDesign::RewardSequenceType::Photo);
    EXPECT_EQ(reward->_finalPhotoSequence.Get(), sequence);
    EXPECT_FALSE(reward->sceneObject().activeSelf());

    // Fully decorated.
    auto* vfx = SceneObject::FindObjectOfType<HomeDesign::VfxManager>(true);
    int k = 0;
    for (auto* set : SceneObject::FindObjectsOfType<HomeDesign::ActionSet>(true)) {
        set->Init();
        set->Init(vfx);
        HomeDesign::ActionSetState s;
        s.IsPurchased = true;
        // Cleaners take index 1 and leave k alone, because only the chosen branch is evaluated.
        // The other sets cycle through the variants: k = 0, 1, 2, 3 gives 1, 2, 3, 1.
        s.AppliedIndex = set->Data()->DecorType == HomeDesign::DecorType::SceneCleaner ? 1 : (k++ % 3) + 1;
        set->SetState(s);
    }
    host.RunFrames(10);

    sequence->Play();
    // Stops as soon as the popup's session is active and gives up after 600 frames, or 20
    // simulated seconds.
    ASSERT_TRUE(host.RunUntil([&] { return popup->sessionActive(); }, 30 * 20));
    EXPECT_TRUE(FinalPhotoSequence::IsPhotoModeActive());
    ASSERT_TRUE(popup->screenshotPath());
    // The file must exist while the popup is open; the same folder must be empty after closing.
    EXPECT_TRUE(std::filesystem::exists(*popup->screenshotPath()));
    for (const auto& pair : sequence->replacementObjects) {
        EXPECT_TRUE(pair.newObject->activeSelf());
        EXPECT_FALSE(pair.oldObject->activeSelf());
    }
    // Close ends the step; nothing is left in the cache folder.
    auto* close = sequence->photoContainer->FindChild("CancelButton")->GetComponent<Platform::UI::Button>();
    close->Press();
    // Closing takes effect over several frames, so photo mode is awaited for up to 120 frames, or
    // 4 simulated seconds.
    ASSERT_TRUE(host.RunUntil([&] { return !FinalPhotoSequence::IsPhotoModeActive(); }, 30 * 4));
    EXPECT_FALSE(sequence->photoContainer->activeSelf());
    // With an error code, is_empty returns false on failure and does not throw, so a missing cache
    // folder fails the expectation instead of ending the test with an exception.
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::is_empty(Platform::AppPaths::CacheDir(), ec));
    // The camera must survive the sequence and end up switched off, as it was at the start.
    EXPECT_TRUE(sequence->capture.captureCamera);
    EXPECT_FALSE(sequence->capture.captureCamera->sceneObject().activeSelf());
}

INSTANTIATE_TEST_SUITE_P(BothRooms, RoomPhotoContentTest, ::testing::Values("Level_1", "Level_2"));

}  // namespace
}  // namespace Quillmoor::Testing
