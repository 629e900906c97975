// The puzzle controller hands the board the built-in look; a broken look keeps the level from
// starting.

#include "puzzle_fixture.h"
#include "platform/resources/resources.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

#include <fstream>

namespace Quillmoor::Match3 {
namespace {

using namespace Testing;

// Checks that entering a level loads the board look, and that a broken look stops the machine in
// its init state with no board and no start menu. TearDown resets the statics before the base
// class cleans up, because one test points the shared asset root at a temporary folder.
class PuzzleLook : public PuzzleTest {
protected:
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        PuzzleTest::TearDown();
    }
};

TEST_F(PuzzleLook, TheBoardGetsTheBuiltInLook) {
    EnterLevel();
    EXPECT_EQ(State(), "Puzzle Enter");
    ASSERT_NE(controller.CurrentBoard(), nullptr);
    const auto& looks = view.viewData.blockViewData.blockViewDatas;
    EXPECT_GE(looks.size(), 16u);
    EXPECT_NE(view.viewData.layerViewData.FindEffect("move-warning"), nullptr);
}

TEST_F(PuzzleLook, ABrokenLookKeepsTheLevelFromStarting) {
    TestSupport::TempDir root("puzzle-look");
    const auto folder = root.Path() / "records" / "Match3" / "StaticAssets";
    std::filesystem::create_directories(folder);
    // Well-formed JSON with an empty list of looks, so it is the content that is refused and not
    // the syntax.
    std::ofstream(folder / "board-view-data.json") << R"({"blockViewData": {"blockViewDatas": []}})";
    Platform::Resources::SetAssetRoot(root.Path());
    EnterLevel();
    EXPECT_EQ(State(), "Puzzle Init");
    EXPECT_EQ(controller.CurrentBoard(), nullptr);
    EXPECT_EQ(CountOf(ui.log, "OpenStartMenu"), 0u);
}

}  // namespace
}  // namespace Quillmoor::Match3
