// Fitting an online board to its playable cells: which cells are playable, the camera framing on
// a fake camera, the clip the board view is given, and the turn overlay's build and panel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match3/level/board_data.h"
#include "match3/modules/feature_modules.h"
#include "online/presentation/online_board_framing.h"
#include "online/presentation/online_board_turn_overlay.h"
#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text_label.h"
#include "platform/util/diag.h"
#include "support/headless_fixture.h"
#include "support/online/recording_online_board_view.h"

namespace Quillmoor::Online {
namespace {

using Framer = OnlineMatch3BoardFramer;
using Clip = OnlineMatch3BoardViewClip;

// Columns x0 ... x1 and rows y0 ... y1 playable on a width x height grid.
Json BoxMask(int width, int height, int x0, int x1, int y0, int y1) {
    // The mask is a list of columns, so it is read as mask[x][y]. Both ends of each range are
    // included, and an end below its start, such as 0 to -1, gives a mask with no playable cell.
    Json mask = Json::array();
    for (int x = 0; x < width; ++x) {
        Json column = Json::array();
        for (int y = 0; y < height; ++y) column.push_back(x >= x0 && x <= x1 && y >= y0 && y <= y1);
        mask.push_back(column);
    }
    return mask;
}

struct PlayableRow {
    const char* name;
    Json mask;  // null: no mask
    int width, height, x, y;
    bool playable;
};

// Three masks are damaged in one place each: column 3 keeps only rows 0 to 2, column 4 is text,
// and cell (5, 5) is the number 1. A damaged part counts as unplayable while the rest of the mask
// stays in force.
TEST(FramingPlayableCells, TheMaskDecidesOnlyWhenItHasAColumnPerBoardColumn) {
    Json shortColumn = BoxMask(9, 9, 0, 8, 0, 8);
    shortColumn[3] = Json::array({true, true, true});
    Json notAColumn = BoxMask(9, 9, 0, 8, 0, 8);
    notAColumn[4] = "yes";
    Json nonBoolean = BoxMask(9, 9, 0, 8, 0, 8);
    nonBoolean[5][5] = 1;
    // The masks with 8 columns play only (0, 0), yet (5, 5) is expected to be playable: a mask
    // with too few columns is ignored as a whole. The board's range still applies then, as (4, -1)
    // shows.
    const std::vector<PlayableRow> rows = {
        {"no mask", nullptr, 9, 9, 4, 4, true},
        {"no mask, out of range", nullptr, 9, 9, 9, 0, false},
        {"empty mask", Json::array(), 9, 9, 8, 8, true},
        {"8 columns on width 9", BoxMask(8, 9, 0, 0, 0, 0), 9, 9, 5, 5, true},
        {"8 columns on width 9, out of range", BoxMask(8, 9, 0, 0, 0, 0), 9, 9, 4, -1, false},
        {"box, inside", BoxMask(9, 9, 2, 6, 1, 7), 9, 9, 2, 7, true},
        {"box, outside", BoxMask(9, 9, 2, 6, 1, 7), 9, 9, 1, 4, false},
        {"short column, present row", shortColumn, 9, 9, 3, 2, true},
        {"short column, missing row", shortColumn, 9, 9, 3, 3, false},
        {"column not an array", notAColumn, 9, 9, 4, 0, false},
        {"entry not a boolean", nonBoolean, 9, 9, 5, 5, false},
    };
    for (const auto& row : rows) {
        // A null Json in the table stands for having no mask, which the function takes as a null
        // pointer.
        const Json* mask = row.mask.is_null() ? nullptr : &row.mask;
        EXPECT_EQ(Framer::IsCellPlayable(mask, row.width, row.height, row.x, row.y), row.playable) << row.name;
    }
}

TEST(FramingPlayableCells, BoundsCoverTheTrueEntriesOfThePresentColumns) {
    int minX, maxX, minY, maxY;
    const Json box = BoxMask(9, 9, 2, 6, 1, 7);
    ASSERT_TRUE(Framer::TryGetPlayableBounds(&box, 9, 9, minX, maxX, minY, maxY));
    EXPECT_EQ(std::vector<int>({minX, maxX, minY, maxY}), std::vector<int>({2, 6, 1, 7}));
    // Fewer columns than the width still bound what is there; more are cut at the width.
    const Json wide = BoxMask(12, 9, 0, 11, 3, 3);
    ASSERT_TRUE(Framer::TryGetPlayableBounds(&wide, 9, 9, minX, maxX, minY, maxY));
    // The mask reaches column 11, but a board 9 wide ends at column 8.
    EXPECT_EQ(maxX, 8);

    const Json empty = Json::array();
    // The ranges 0 to -1 give nine full columns with no true entry, which is a different case from
    // the empty array above.
    const Json none = BoxMask(9, 9, 0, -1, 0, -1);
    // False means there is nothing to bound. That includes a null mask, although IsCellPlayable
    // lets such a board play everywhere; FramePlayableBoard frames the whole grid in that case.
    EXPECT_FALSE(Framer::TryGetPlayableBounds(&empty, 9, 9, minX, maxX, minY, maxY));
    EXPECT_FALSE(Framer::TryGetPlayableBounds(&box, 0, 9, minX, maxX, minY, maxY));
    EXPECT_FALSE(Framer::TryGetPlayableBounds(nullptr, 9, 9, minX, maxX, minY, maxY));
    EXPECT_FALSE(Framer::TryGetPlayableBounds(&none, 9, 9, minX, maxX, minY, maxY));
}

// Gives the tests a real camera object, a recording board view and the log lines written while
// they run. The framing is checked through the camera's position, its size and the logged text.
class FramingCamera : public Quillmoor::Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // The sink holds this fixture's pointer and appends to lines, so it must not outlive the
        // fixture.
        Platform::Diag::SetSink([this](Platform::Diag::Level, std::string_view, std::string_view m) {
            lines.emplace_back(m);
        });
        auto& o = MakeObject("Camera");
        o.SetPosition({0, 0, -10});
        camera = &o.AddComponent<Platform::Camera>();
        // A portrait screen of 9 to 16, narrow enough that the board's width decides the size in
        // the unmasked case.
        camera->SetAspect(0.5625f);
    }
    void TearDown() override {
        // Taken out before the base class cleans up, so that messages from the cleanup or from a
        // later test do not reach this fixture.
        Platform::Diag::SetSink(nullptr);
        HeadlessFixture::TearDown();
    }
    // The expected orthographic size, which is half the visible height. The larger of two needs
    // wins. For 9 x 9 at 0.5625 the rows need (0.15 + 4.5) / 0.64 = 7.27 and the columns (0.75 +
    // 4.5) / 0.5625 = 9.33, so the result is 9.33.
    static float Size(float cols, float rows, float aspect) {
        return std::max((0.15f + 0.5f * rows) / 0.64f, (0.75f + 0.5f * cols) / aspect);
    }

    Platform::Camera* camera = nullptr;
    Testing::RecordingOnlineBoardView view;  // cell (x, y) at world (x, y), cells of 1 x 1
    std::vector<std::string> lines;
};

TEST_F(FramingCamera, WithoutAMaskTheWholeGridIsFramed) {
    const Json config = {{"width", 9}, {"height", 9}};
    Framer::FramePlayableBoard(camera, &view, &config);
    const float size = Size(9, 9, 0.5625f);
    EXPECT_NEAR(camera->orthographicSize, size, 1e-4f);
    // Cells 0 to 8 have their midpoint at 4. The camera sits above it by 0.08 of the size, here
    // about 0.75, which puts the board below the middle of the screen.
    EXPECT_NEAR(camera->sceneObject().position().x, 4, 1e-4f);
    EXPECT_NEAR(camera->sceneObject().position().y, 4 + 0.08f * size, 1e-4f);
    EXPECT_FLOAT_EQ(camera->sceneObject().position().z, -10) << "the camera keeps its depth";
    ASSERT_FALSE(lines.empty());
    // A search limited to position 0 makes this a test of the line's beginning; the centre and
    // size that follow are left to the next test.
    EXPECT_EQ(lines.back().rfind("[OnlineMatch3] Board framed: playable=(0,0)-(8,8) offset=(0,0) ", 0), 0u)
        << lines.back();
}

// Columns 2 to 6 and rows 1 to 7 make 5 x 7 cells with the midpoint (4, 4). The board offset shows
// up in the log line but does not move the camera, whose centre is taken from where the view
// places the cells.
TEST_F(FramingCamera, AMaskedBoxIsFramedOnItsMidpointAboveByAPartOfTheSize) {
    const Json config = {{"width", 9},
                         {"height", 9},
                         {"boardOffset", {{"x", 1}, {"y", -2}}},
                         {"playableMask", BoxMask(9, 9, 2, 6, 1, 7)}};
    for (float aspect : {0.5625f, 2.0f}) {  // the width need wins, then the height need
        camera->SetAspect(aspect);
        lines.clear();
        Framer::FramePlayableBoard(camera, &view, &config);
        // At 0.5625 the columns need 5.78 and the rows 5.70; at 2.0 the columns need just 1.63, so
        // the rows decide.
        const float size = Size(5, 7, aspect);
        EXPECT_NEAR(camera->orthographicSize, size, 1e-4f) << aspect;
        EXPECT_NEAR(camera->sceneObject().position().x, 4, 1e-4f);
        EXPECT_NEAR(camera->sceneObject().position().y, 4 + 0.08f * size, 1e-4f);
        ASSERT_EQ(lines.size(), 1u);
        char tail[64];
        std::snprintf(tail, sizeof tail, "orthoSize=%.2f", size);
        EXPECT_EQ(lines[0], "[OnlineMatch3] Board framed: playable=(2,1)-(6,7) offset=(1,-2) center=(4.00,4.00) " +
                                std::string(tail));
    }
    // Anything missing: the camera stays.
    camera->orthographicSize = 3;
    // The size was set to 3, which framing this board would not produce, so any framing done by
    // these calls would show.
    Framer::FramePlayableBoard(camera, nullptr, &config);
    Framer::FramePlayableBoard(camera, &view, nullptr);
    Framer::FramePlayableBoard(nullptr, &view, &config);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 3);
}

// A 3 x 2 level whose cell at index y * width + x = 1, cell (1, 0), is hidden; only 4 of its 6
// cells are listed.
std::unique_ptr<Match3::BoardData> SmallLevel() {
    auto level = std::make_unique<Match3::BoardData>();
    level->width = 3;
    level->height = 2;
    // The cell list is optional and has to be created before cells are added.
    level->cells.emplace();
    // The indices 0 to 3 are (0, 0), (1, 0), (2, 0) and (0, 1). Cells (1, 1) and (2, 1) have no
    // entry.
    for (int i = 0; i < 4; ++i) {
        auto cell = std::make_shared<Match3::Cells::Cell>();
        cell->IsVisible = i != 1;
        level->cells->push_back(cell);
    }
    return level;
}

TEST(FramingClip, HiddenCellsAreTheRecordsHiddenOnesAndTheUnplayableOnes) {
    Testing::RecordingOnlineBoardView view;
    auto level = SmallLevel();
    // The mask plays everything but (2, 1); the record hides (1, 0).
    const Json mask = Json::array({Json::array({true, true}), Json::array({true, true}), Json::array({true, false})});
    // The size passed in is 9 x 9 on purpose. By the rule of IsCellPlayable, a mask of 3 columns
    // would be ignored on a width of 9, so the level's own 3 x 2 has to be used for the mask to
    // count.
    Clip::Apply(&view, &mask, 9, 9, level.get());
    ASSERT_TRUE(view.Calls().Has("Board.ApplyPlayableClipMask(3,2)")) << "the level's size replaces the given one";
    ASSERT_TRUE(view.clipMask);
    // The function given to the view answers true for a cell to hide, the opposite sense of
    // IsCellPlayable.
    EXPECT_TRUE(view.clipMask(1, 0)) << "hidden by the record although playable";
    EXPECT_TRUE(view.clipMask(2, 1)) << "not playable";
    EXPECT_FALSE(view.clipMask(0, 0));
    EXPECT_FALSE(view.clipMask(1, 1)) << "index 4 is past the record's list: shown";

    // Without a record there is nothing to hide, even for a cell outside the size. With one, (3,
    // 0) is hidden as out of range, while (2, 1) has index 1 * 3 + 2 = 5, past the four listed
    // cells, and is shown.
    EXPECT_TRUE(Clip::IsCellVisibleFromBoardData(nullptr, 5, 5, 3, 2));
    EXPECT_FALSE(Clip::IsCellVisibleFromBoardData(level.get(), 3, 0, 3, 2));
    EXPECT_FALSE(Clip::IsCellVisibleFromBoardData(level.get(), 1, 0, 3, 2));
    EXPECT_TRUE(Clip::IsCellVisibleFromBoardData(level.get(), 2, 1, 3, 2));

    // Nothing without a view or with a size that is not positive.
    view.Calls().Clear();
    Clip::Apply(nullptr, &mask, 3, 2, level.get());
    // No level is passed from here on, since its size would replace the bad one. A side of 40 is
    // refused too; it is above the 32 that ReadBoardSide accepts.
    Clip::Apply(&view, &mask, 0, 2, nullptr);
    Clip::Apply(&view, &mask, 40, 40, nullptr);
    EXPECT_TRUE(view.Calls().calls.empty());
}

TEST(FramingClip, BoardSidesFromTheServerAreBounded) {
    struct Row {
        Json value;
        std::optional<std::int32_t> side;
    };
    // Whole numbers from 1 to 32 are accepted. Anything else gives no value rather than the
    // nearest allowed one: 33 does not become 32, 9.5 is not rounded and the text "9" is not
    // converted.
    const std::vector<Row> rows = {{9, 9},  {1, 1},  {32, 32}, {0, std::nullopt}, {-1, std::nullopt},
                                   {33, std::nullopt}, {1000000000, std::nullopt}, {"9", std::nullopt},
                                   {9.5, std::nullopt}, {nullptr, std::nullopt}};
    for (const auto& row : rows) {
        const Json config = {{"width", row.value}};
        EXPECT_EQ(ReadBoardSide(&config, "width"), row.side) << row.value.dump();
    }
    EXPECT_EQ(ReadBoardSide(nullptr, "width"), std::nullopt);
}

// Adds the overlay and a board to the camera fixture. The base SetUp runs first because it makes
// the camera that the overlay is built for.
class FramingTurnOverlay : public FramingCamera {
protected:
    void SetUp() override {
        FramingCamera::SetUp();
        overlay = &MakeObject("OnlineUi").AddComponent<OnlineMatch3BoardTurnOverlay>();
        board = std::make_shared<Testing::RecordingOnlineBoardView>();
    }
    OnlineMatch3BoardTurnOverlay* overlay = nullptr;
    std::shared_ptr<Testing::RecordingOnlineBoardView> board;
};

TEST_F(FramingTurnOverlay, IsBuiltOnceHiddenThroughTheMatchCamera) {
    // Asking for visibility before the build is dropped, not kept for later: the overlay is still
    // hidden after EnsureBuilt below.
    overlay->SetVisible(true);
    EXPECT_FALSE(overlay->Built()) << "nothing before it is built";
    EXPECT_EQ(overlay->sceneObject().childCount(), 0);

    overlay->EnsureBuilt(camera, "NotoSansArabic");
    ASSERT_TRUE(overlay->Built());
    EXPECT_FALSE(overlay->Visible());
    Platform::UI::Canvas* canvas = overlay->OverlayCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sceneObject().name(), "BoardTurnOverlay");
    EXPECT_EQ(canvas->renderMode(), Platform::UI::RenderMode::ScreenSpaceCamera);
    EXPECT_EQ(canvas->worldCamera(), camera);
    EXPECT_EQ(canvas->sortingOrder(), 120);
    EXPECT_FLOAT_EQ(canvas->planeDistance(), 8);
    auto* scaler = canvas->GetComponent<Platform::UI::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->uiScaleMode, Platform::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->referenceResolution.x, 1280);
    EXPECT_EQ(scaler->referenceResolution.y, 720);
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, 0.5f);
    const Platform::Color c = overlay->PanelImage()->color();
    EXPECT_EQ(std::vector<float>({c.r, c.g, c.b, c.a}), std::vector<float>({0.02f, 0.04f, 0.08f, 0.58f}));
    EXPECT_TRUE(overlay->PanelImage()->raycastTarget);
    EXPECT_FLOAT_EQ(overlay->Label()->fontSize(), 42);

    // A second build re-targets only.
    auto& other = MakeObject("Other").AddComponent<Platform::Camera>();
    overlay->EnsureBuilt(&other, "");
    // Still one child, and the canvas pointer from the first build is the one that now has the new
    // camera, so nothing was built twice.
    EXPECT_EQ(overlay->sceneObject().childCount(), 1);
    EXPECT_EQ(canvas->worldCamera(), &other);
    EXPECT_EQ(overlay->Label()->font(), "NotoSansArabic") << "no font given: the font stays";
}

TEST_F(FramingTurnOverlay, ShowsItsTextBoldAndItsPanelOverThePlayableCells) {
    // Sides that are not positive fall back to 8. This runs before the build, so the mask can be
    // configured first.
    overlay->ConfigureMask(nullptr, 0, -3);
    EXPECT_EQ(overlay->MaskWidth(), 8);
    EXPECT_EQ(overlay->MaskHeight(), 8);

    overlay->EnsureBuilt(camera, "NotoSansArabic");
    overlay->BindBoard(board);
    // One cell covers too little of the screen for a usable panel, so both sides are raised to the
    // minimum of 80.
    const Json single = BoxMask(9, 9, 4, 4, 4, 4);
    overlay->ConfigureMask(&single, 9, 9);
    overlay->SetVisible(true, "نوبت حریف", Platform::Color{1, 0.8f, 0, 1});
    EXPECT_TRUE(overlay->Visible());
    Platform::UI::TextLabel* label = overlay->Label();
    EXPECT_TRUE(label->sceneObject().activeSelf());
    EXPECT_EQ(label->text(), "نوبت حریف");
    EXPECT_TRUE(label->bold());
    // Showing a text raises the font from the 42 set by the build to 46.
    EXPECT_FLOAT_EQ(label->fontSize(), 46);
    EXPECT_FALSE(label->wrap());
    EXPECT_FLOAT_EQ(label->color().g, 0.8f);
    EXPECT_EQ(overlay->Panel()->sizeDelta().x, 80) << "a single cell: the least panel";
    EXPECT_EQ(overlay->Panel()->sizeDelta().y, 80);

    // The whole stored grid without a mask: wider than the least panel, centred on the grid.
    overlay->ConfigureMask(nullptr, 9, 9);
    // Called again after the mask change and before the panel is measured. Leaving out the text
    // hides the label but not the panel.
    overlay->SetVisible(true);
    EXPECT_FALSE(label->sceneObject().activeSelf()) << "no text: no label";
    EXPECT_GT(overlay->Panel()->sizeDelta().x, 80);
    const auto centre = camera->WorldToScreenPoint({4, 4, 0});
    const auto panelCentre = overlay->Panel()->anchoredPosition();
    // The panel's position is in canvas units from the middle of the screen, while the camera
    // gives pixels from the corner. Multiplying by the scale and adding half the screen makes them
    // comparable, to within half a pixel.
    const float scale = overlay->OverlayCanvas()->GetComponent<Platform::UI::CanvasScaler>()->ComputeScaleFactor(
        Platform::UI::UiScreen::Size());
    EXPECT_NEAR(panelCentre.x * scale + Platform::UI::UiScreen::Size().x / 2, centre.x, 0.5f);
    EXPECT_NEAR(panelCentre.y * scale + Platform::UI::UiScreen::Size().y / 2, centre.y, 0.5f);

    overlay->SetVisible(false);
    EXPECT_FALSE(overlay->Visible());
}

}  // namespace
}  // namespace Quillmoor::Online
