/*
 * Runs the remote content developer scene on a headless host against the game's own content
 * folder, with a temporary cache. Loading the scene brings up a tester component that works
 * through its operations and records a text line for each result, so the test reads those lines
 * and then inspects the objects left in the scene. The content system must be installed and the
 * scenes registered before the scene is loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/content/asset_loader.h"
#include "core/content/remote_content_runtime_tester.h"
#include "platform/app/headless_host.h"
#include "platform/content/content_system.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/scene_object.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::TestRemoteContent;

// Matches part of a line, so a check can leave out values that vary, such as the reported size.
bool Has(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

// The developer scene against the game's own content folder (which publishes the test keys).
class RemoteTestSceneTest : public ::testing::Test {
protected:
    HeadlessHost host;
    std::filesystem::path cache;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-rtest-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        cache = pattern;
        // Drops loader state left by an earlier test before the new content system is put in
        // place.
        Quillmoor::Core::AssetStreaming::AssetLoader::ResetForTests();
        Content::ContentSystem::Use(std::make_shared<Content::ContentSystem>(
            std::make_shared<Content::FolderContentSource>(Resources::AssetRoot() / "content"), cache));
        RegisterRemoteContentTestScenes();
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        std::filesystem::remove_all(cache);
    }
};

TEST_F(RemoteTestSceneTest, PipelineRunsEveryOperationAndReleasesItsHandles) {
    SceneManager::LoadScene("RemoteContentTest");
    // The tester can be looked up after one frame has been stepped; the rest of its work is spread
    // over further frames, bounded here at 600.
    host.Step();
    auto* tester = SceneObject::FindObjectOfType<RemoteContentRuntimeTester>();
    ASSERT_NE(tester, nullptr);
    ASSERT_TRUE(host.RunUntil([&] { return tester->Finished(); }, 600));
    const auto& lines = tester->Lines();
    EXPECT_TRUE(Has(lines, "[ABTest] AB group set to 'A'."));
    EXPECT_TRUE(Has(lines, "Scene 'TestRemoteScene' size = "));
    EXPECT_FALSE(Has(lines, "not found or not remote"));
    EXPECT_TRUE(Has(lines, "[RemoteDownload] Progress = 100%"));
    EXPECT_TRUE(Has(lines, "[AssetLoader] TestData loaded successfully.\nID = test-data-a"));
    EXPECT_TRUE(Has(lines, "[AssetLoader] Scene loaded successfully."));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "TestRemoteScene");
    auto* cube = SceneObject::Find("TestCube_RuntimeInstance");
    ASSERT_NE(cube, nullptr);
    EXPECT_FLOAT_EQ(cube->position().y, 1.0f);
    host.RunFrames(30);
    EXPECT_GT(cube->eulerAngles().y, 0.0f);  // the rotator turns it

    // The tester is still alive although the active scene has changed. Destroying its object is
    // followed by a step, so that the removal has taken effect before the search.
    EXPECT_EQ(tester->HandleCount(), 3u);  // initialisation, scene, object
    Destroy(tester->sceneObject());
    host.Step();
    EXPECT_EQ(SceneObject::FindObjectOfType<RemoteContentRuntimeTester>(), nullptr);
}

// `last` is moved on just when a line is logged, as the caller must do for the throttle to work.
// Over 100 steps of 0.01, one line every five steps gives 20 and one every six about 17, so the
// bounds leave room for float rounding. The end value 1.0 has to be logged.
TEST_F(RemoteTestSceneTest, ProgressLinesOnlyForSteadyMovesAndTheEnd) {
    float last = -1;
    int logged = 0;
    for (int i = 1; i <= 100; ++i) {
        float p = i / 100.0f;
        if (RemoteContentRuntimeTester::ShouldLogProgress(p, last)) {
            ++logged;
            last = p;
        }
    }
    EXPECT_EQ(last, 1.0f);
    EXPECT_LE(logged, 20);
    EXPECT_GE(logged, 16);

    auto& object = SceneObject::Create("Idle");
    auto& idle = object.AddComponent<RemoteContentRuntimeTester>();
    // Cleared after the component is added but before a frame runs, which is still early enough to
    // keep the pipeline from starting.
    idle.runOnStart = false;
    host.RunFrames(5);
    EXPECT_TRUE(idle.Lines().empty());
}

}  // namespace
