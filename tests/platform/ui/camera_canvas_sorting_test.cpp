// Camera canvases sort with the camera's world sprites by sorting layer and order: a background
// canvas at -1000 draws behind the board, one at +10 over it; named sorting layers keep their ids.

#include <gtest/gtest.h>

#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/render/render_pipeline.h"
#include "platform/render/sorting_layer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_renderer.h"

namespace {

using namespace Quillmoor::Platform;

class CameraCanvasSortingTest : public ::testing::Test {
protected:
    // A camera over a red square filling the left half of a 40x20 screen.
    Camera& World() {
        auto& camObj = SceneObject::Create("Cam");
        camObj.SetPosition({0, 0, -10});
        auto& cam = camObj.AddComponent<Camera>();
        cam.orthographicSize = 1;
        cam.backgroundColor = {0, 0, 0, 1};
        Image img(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) img.SetPixel(x, y, {1, 0, 0, 1});
        auto& square = SceneObject::Create("Square");
        square.SetPosition({-1, 0, 0});
        square.AddComponent<SpriteRenderer>().sprite =
            Sprite::Create(Texture::FromImage(host.engine().renderer(), img), {}, {0.5f, 0.5f}, 10);
        square.SetLocalScale({2, 2, 1});
        return cam;
    }
    // A full-screen blue canvas drawn by `cam`.
    UI::Canvas& Backdrop(Camera& cam, int order) {
        auto& o = SceneObject::Create("Backdrop");
        auto& canvas = o.AddComponent<UI::Canvas>();
        canvas.SetRenderMode(UI::RenderMode::ScreenSpaceCamera);
        canvas.SetWorldCamera(&cam);
        canvas.SetPlaneDistance(cam.farClipPlane - 0.5f);
        canvas.SetSortingOrder(order);
        UI::RectTransform& rt = UI::EnsureRectTransform(o.CreateChild("Fill"));
        rt.Stretch();
        auto& image = rt.sceneObject().AddComponent<UI::Image>();
        image.SetColor({0, 0, 1, 1});
        return canvas;
    }
    HeadlessHost host{HeadlessOptions{40, 20}};
};

TEST_F(CameraCanvasSortingTest, CanvasSortsAmongTheWorldByOrder) {
    struct Row {
        int order;
        int leftRed, leftBlue;
    };
    for (Row row : {Row{-1000, 255, 0}, Row{10, 0, 255}}) {
        SCOPED_TRACE(row.order);
        Camera& cam = World();
        UI::Canvas& canvas = Backdrop(cam, row.order);
        host.Step();
        const Image frame = host.CaptureFrame();
        EXPECT_EQ(frame.GetPixel(10, 10).R8(), row.leftRed);
        EXPECT_EQ(frame.GetPixel(10, 10).B8(), row.leftBlue);
        EXPECT_EQ(frame.GetPixel(30, 10).B8(), 255) << "the canvas shows where the board does not";
        DestroyImmediate(canvas.sceneObject());
        DestroyImmediate(cam.sceneObject());
        DestroyImmediate(*SceneObject::Find("Square"));
    }
}

TEST_F(CameraCanvasSortingTest, ACanvasWhoseCameraIsOffDrawsOverTheWorld) {
    Camera& cam = World();
    UI::Canvas& canvas = Backdrop(cam, -1000);
    EXPECT_EQ(canvas.DrawingCamera(), &cam);
    cam.SetEnabled(false);
    EXPECT_EQ(canvas.DrawingCamera(), nullptr);
}

TEST_F(CameraCanvasSortingTest, CanvasesPassBeforeAnyCamera) {
    Camera& cam = World();
    Backdrop(cam, -1000);
    int passes = 0, camerasBefore = 0, cameras = 0;
    auto pass = UI::UiRenderer::WillRenderCanvases().Subscribe([&] {
        ++passes;
        camerasBefore = cameras;
    });
    auto rendered = RenderPipeline::CameraRendered().Subscribe([&](Camera&) { ++cameras; });
    host.Step();
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(camerasBefore, 0);
}

TEST_F(CameraCanvasSortingTest, SortingLayersByNameAndId) {
    EXPECT_EQ(SortingLayer::NameToID("Default"), 0);
    const int ui = SortingLayer::NameToID("ForegroundTest");
    EXPECT_GT(ui, 0);
    EXPECT_EQ(SortingLayer::NameToID("ForegroundTest"), ui);
    EXPECT_EQ(SortingLayer::IDToName(ui), "ForegroundTest");
    EXPECT_EQ(SortingLayer::IDToName(9999), "");
    auto& o = SceneObject::Create("C");
    auto& canvas = o.AddComponent<UI::Canvas>();
    canvas.SetSortingLayerName("ForegroundTest");
    EXPECT_EQ(canvas.sortingLayerID(), ui);
    canvas.SetSortingLayerID(0);
    EXPECT_EQ(canvas.sortingLayerName(), "Default");
}

}  // namespace
