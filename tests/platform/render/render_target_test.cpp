// Render targets: pooled temporary targets, a camera drawn into one, direct and asynchronous reads,
// photo textures and PNG bytes, and the transition composite.

#include <gtest/gtest.h>

#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/render/image_decoder.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/scene_object.h"
#include "support/reset_statics.h"

using namespace Quillmoor::Platform;

namespace {

// Gives every test here a 40 by 20 pixel headless host and a clean set of statics before and after
// its body. Tests draw on the screen by stepping the host, or straight into a target through
// RenderCamera, then compare single pixels.
class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quillmoor::Testing::ResetAllStatics();
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
    }
    // A camera over a red square on a blue background, the square filling the left half.
    Camera& Scene() {
        // At orthographicSize 1 the view is 2 units high and, at 40 by 20 pixels, 4 units wide, so
        // one unit is 10 pixels. The square spans x from -1 to 0, which is columns 10 to 19 on
        // screen and 20 to 39 in an 80 by 40 target. Samples must stay in those columns to find
        // red.
        auto& camObj = SceneObject::Create("Cam");
        camObj.SetPosition({0, 0, -10});
        auto& cam = camObj.AddComponent<Camera>();
        cam.orthographicSize = 1;
        cam.backgroundColor = {0, 0, 1, 1};
        Image img(10, 10);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) img.SetPixel(x, y, {1, 0, 0, 1});
        auto& square = SceneObject::Create("Square");
        square.SetPosition({-0.5f, 0, 0});
        // Ten pixels at 10 pixels per unit make a sprite of one unit; the y scale of 2 then
        // stretches it over the full height of the view.
        square.AddComponent<SpriteRenderer>().sprite =
            Sprite::Create(Texture::FromImage(host.engine().renderer(), img), {}, {0.5f, 0.5f}, 10);
        square.SetLocalScale({1, 2, 1});
        return cam;
    }
    // Built before SetUp runs and destroyed after TearDown, so both resets happen while the host
    // is alive.
    HeadlessHost host{HeadlessOptions{40, 20}};
};

TEST_F(RenderTargetTest, TemporaryTargetsComeFromAPoolByDescription) {
    auto a = RenderTexture::GetTemporary(32, 16, 24, true);
    EXPECT_EQ(RenderTexture::TemporaryInUse(), 1u);
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(RenderTexture::TemporaryPooled(), 1u);
    auto b = RenderTexture::GetTemporary(32, 16, 24, true);
    // The released target itself comes back, not an equal one: the pool had one entry of this
    // description and hands it out again.
    EXPECT_EQ(a, b);
    auto c = RenderTexture::GetTemporary(32, 16, 24, false);
    // Same size, but the last argument differs, so it is part of what the pool matches on.
    EXPECT_NE(b, c);
    RenderTexture::ReleaseTemporary(b);
    RenderTexture::ReleaseTemporary(c);
    RenderTexture::ReleaseTemporary(c);  // twice is harmless
    EXPECT_EQ(RenderTexture::TemporaryInUse(), 0u);
    // Two, not three: the second release of c must not put it in the pool again, or two later
    // callers could be given the same target.
    EXPECT_EQ(RenderTexture::TemporaryPooled(), 2u);
}

TEST_F(RenderTargetTest, ACameraDrawsIntoItsTargetAtTheTargetsSize) {
    Camera& cam = Scene();
    host.Step();
    const Image screen = host.CaptureFrame();
    EXPECT_EQ(screen.GetPixel(10, 10).R8(), 255);  // left half red on screen

    auto target = RenderTexture::GetTemporary(80, 40, 24);
    cam.targetTexture = target;
    // The camera takes its pixel size from the target as soon as one is set, before anything is
    // drawn.
    EXPECT_EQ(cam.pixelWidth(), 80);
    // Draws at once, without a host step, so the target can be read on the next line.
    RenderCamera(host.engine().renderer(), cam);
    const Image drawn = target->ReadPixels();
    ASSERT_EQ(drawn.width(), 80);
    EXPECT_EQ(drawn.GetPixel(20, 20).R8(), 255);
    EXPECT_EQ(drawn.GetPixel(60, 20).B8(), 255);

    // Direct read into an RGB24 texture, and PNG bytes that decode to the same pixels.
    RenderTexture::SetActive(target.get());
    Texture2D photo(80, 40, TextureFormat::RGB24);
    // No target is passed: the read takes its pixels from the active one, so SetActive has to come
    // first.
    ASSERT_TRUE(photo.ReadPixels(host.engine().renderer(), 0, 0, 80, 40, 0, 0));
    photo.Apply();
    EXPECT_EQ(photo.image().GetPixel(20, 20).R8(), 255);
    // RGB24 stores no alpha, and such a pixel reads back as opaque.
    EXPECT_EQ(photo.image().GetPixel(60, 20).A8(), 255);
    const auto png = photo.EncodeToPNG();
    // The PNG signature alone is 8 bytes, so more than that means something follows it.
    ASSERT_GT(png.size(), 8u);
    auto decoded = DecodeImage(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 80);
    EXPECT_EQ(decoded->GetPixel(60, 20).B8(), 255);

    // While it has a target the camera stays off the screen.
    host.Step();
    EXPECT_EQ(host.CaptureFrame().GetPixel(10, 10).R8(), 0);
    cam.targetTexture.reset();
    // SetActive was given a bare pointer, so it is cleared while the shared target is still held.
    RenderTexture::SetActive(nullptr);
    host.Step();
    EXPECT_EQ(host.CaptureFrame().GetPixel(10, 10).R8(), 255);
}

TEST_F(RenderTargetTest, AnAsyncReadCompletesOnTheNextFrameOrFails) {
    Camera& cam = Scene();
    auto target = RenderTexture::GetTemporary(40, 20, 24);
    cam.targetTexture = target;
    RenderCamera(host.engine().renderer(), cam);
    ASSERT_TRUE(AsyncGPUReadback::supportsAsyncGPUReadback());
    // The request only queues the read. Until the next host step it is not done and its data is
    // empty, so callers have to poll done() before using the bytes.
    auto request = AsyncGPUReadback::Request(*target, 0, TextureFormat::RGB24);
    EXPECT_FALSE(request.done());
    EXPECT_TRUE(request.GetData().empty());
    host.Step();
    ASSERT_TRUE(request.done());
    EXPECT_FALSE(request.hasError());
    ASSERT_EQ(request.GetData().size(), 40u * 20 * 3);
    Texture2D photo(40, 20, TextureFormat::RGB24);
    EXPECT_TRUE(photo.LoadRawTextureData(request.GetData()));
    // Five bytes cannot fill a picture that needs 40 * 20 * 3 = 2400. The load is refused, and the
    // red pixel checked next shows that the earlier picture stays.
    EXPECT_FALSE(photo.LoadRawTextureData(std::vector<std::uint8_t>(5)));
    EXPECT_EQ(photo.image().GetPixel(10, 10).R8(), 255);

    AsyncGPUReadback::SetFailRequests(true);
    auto failed = AsyncGPUReadback::Request(*target, 0, TextureFormat::RGB24);
    host.Step();
    // A failed request also becomes done, so done() alone does not promise data; hasError() has to
    // be asked too.
    EXPECT_TRUE(failed.done());
    EXPECT_TRUE(failed.hasError());
    EXPECT_TRUE(failed.GetData().empty());
}

TEST_F(RenderTargetTest, TexturesAreCreatedShownAndDestroyed) {
    // Counts are compared with this starting value, so textures that are already alive do not
    // matter.
    const int before = Texture2D::LiveCount();
    {
        Texture2D t(4, 4);
        EXPECT_EQ(Texture2D::LiveCount(), before + 1);
        EXPECT_NE(t.GpuTexture(host.engine().renderer()), nullptr);
        // The count drops at Destroy, not at the end of the scope. The check after the block shows
        // that the destructor does not count the same texture down a second time.
        t.Destroy();
        EXPECT_TRUE(t.IsDestroyed());
        EXPECT_EQ(t.GpuTexture(host.engine().renderer()), nullptr);
        EXPECT_TRUE(t.EncodeToPNG().empty());
        EXPECT_EQ(Texture2D::LiveCount(), before);
    }
    EXPECT_EQ(Texture2D::LiveCount(), before);
    auto shot = CaptureScreenshotAsTexture(host.engine().renderer());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 40);
}

TEST(TransitionComposite, WipesDiagonallyFromTheOldPictureToTheNewWithABand) {
    Image before(20, 20), after(20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            before.SetPixel(x, y, {0.2f, 0, 0, 1});
            after.SetPixel(x, y, {0, 0, 1, 1});
        }
    // The third argument moves the edge: at -1 only the old picture shows, at 1.1 only the new
    // one, and at 0 the edge runs through the middle. The old red of 0.2 reads back as 0.2 * 255 =
    // 51.
    const Image start = CompositeTransition(before, after, -1.0f, 0.6f);
    const Image end = CompositeTransition(before, after, 1.1f, 0.6f);
    for (auto [x, y] : {std::pair{0, 19}, {19, 0}, {10, 10}}) {
        EXPECT_EQ(start.GetPixel(x, y).R8(), 51) << x << "," << y;
        EXPECT_EQ(end.GetPixel(x, y).B8(), 255) << x << "," << y;
    }
    const Image half = CompositeTransition(before, after, 0, 0.6f);
    EXPECT_EQ(half.GetPixel(0, 19).B8(), 255);   // bottom left: new
    EXPECT_EQ(half.GetPixel(19, 0).R8(), 51);    // top right: old
    // Neither picture has any green, so a green value here can only come from the band.
    EXPECT_GT(half.GetPixel(10, 9).G8(), 100);   // just ahead of the edge: the light band
}

}  // namespace
