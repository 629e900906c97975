// What rooms add to rendering: sprites far first when the camera sorts by distance, the box
// emitter, and SVG sprites rasterised once per size.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/svg_sprite_cache.h"
#include "platform/scene/scene_object.h"
#include "support/temp_dir.h"

using namespace Quillmoor::Platform;

namespace {

// Makes a one-unit square of a single colour, 10 pixels at 10 pixels per unit with its pivot in
// the centre, so an object's position is the middle of what it draws.
std::shared_ptr<Sprite> Solid(Renderer& r, Color c) {
    Image img(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) img.SetPixel(x, y, c);
    return Sprite::Create(Texture::FromImage(r, img), {}, {0.5f, 0.5f}, 10);
}

TEST(RoomRendering, DistanceSortingDrawsFarFirstAndLeavesTheTwoDFormAlone) {
    HeadlessHost host(HeadlessOptions{100, 100});
    auto& camObj = SceneObject::Create("Cam");
    camObj.SetPosition({0, 0, -10});
    auto& cam = camObj.AddComponent<Camera>();
    cam.orthographicSize = 5;
    // With size 5 on 100 pixels one unit is 10 pixels. Both squares sit at x 0, y 0 and cover the
    // centre pixel, so its colour tells which was drawn last.
    Renderer& r = host.engine().renderer();
    auto& nearObj = SceneObject::Create("Near");
    nearObj.SetPosition({0, 0, 1});
    auto& nearSr = nearObj.AddComponent<SpriteRenderer>();
    nearSr.sprite = Solid(r, {1, 0, 0, 1});
    nearSr.sortingOrder = 0;
    auto& farObj = SceneObject::Create("Far");
    // From the camera at z -10 this one is 15 away and the near one 11.
    farObj.SetPosition({0, 0, 5});
    auto& farSr = farObj.AddComponent<SpriteRenderer>();
    farSr.sprite = Solid(r, {0, 0, 1, 1});
    farSr.sortingOrder = 1;  // would draw last by order alone

    host.Step();
    // Without distance sorting z plays no part: blue has order 1 against red's 0 and is drawn on
    // top.
    EXPECT_EQ(host.CaptureFrame().GetPixel(50, 50).B8(), 255) << "2D form: order decides";
    cam.sortByDistance = true;
    host.Step();
    EXPECT_EQ(host.CaptureFrame().GetPixel(50, 50).R8(), 255) << "the near sprite covers the far one";
    // Both are now 11 away, so the tie falls back to sortingOrder and blue is on top again, with
    // sortByDistance still on.
    farObj.SetPosition({0, 0, 1});  // same distance: order decides again
    host.Step();
    EXPECT_EQ(host.CaptureFrame().GetPixel(50, 50).B8(), 255);
}

TEST(RoomRendering, TheBoxEmitterKeepsItsParticlesInsideTheProjectedBox) {
    HeadlessHost host;
    auto& o = SceneObject::Create("Fx");
    o.SetPosition({2, 1, 3});
    o.SetEulerAngles({0, 0, 90});
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    // Particles without speed stay where they were emitted, so the bounds measured below are those
    // of the box itself.
    ps.startSpeed = 0;
    ps.burstCount = 200;
    // With no steady rate the burst is the only source: 200 are asked for and maxParticles lets
    // 120 through.
    ps.rateOverTime = 0;
    ps.maxParticles = 120;
    ps.shapeType = ParticleSystemShapeType::Box;
    ps.shapeScale = {4, 1, 2};
    ps.Play();
    ps.Simulate(0.01f);
    EXPECT_EQ(ps.particleCount(), 120) << "the budget caps the burst";
    // The limits start inside out, so the first particle replaces all four.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (auto& p : ps.particles()) {
        minX = std::min(minX, p.position.x);
        maxX = std::max(maxX, p.position.x);
        minY = std::min(minY, p.position.y);
        maxY = std::max(maxY, p.position.y);
    }
    // Turned 90° about z: the box's 4 units run along y, its 1 unit along x.
    EXPECT_GE(minX, 1.5f - 1e-4f);
    EXPECT_LE(maxX, 2.5f + 1e-4f);
    EXPECT_GE(minY, -1.0f - 1e-4f);
    EXPECT_LE(maxY, 3.0f + 1e-4f);
    // Particles all emitted at one point would pass the bounds above; this asks them to fill over
    // 3 of the 4 units.
    EXPECT_GT(maxY - minY, 3.0f) << "spread over the box";
}

TEST(RoomRendering, SvgSpritesAreRasterisedOncePerSizeInsideTheirFolder) {
    HeadlessHost host;
    TestSupport::TempDir dir;
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the cache reads it.
    std::ofstream(dir / "a.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="20"><rect width="10" height="20"/></svg>)";
    auto& o = SceneObject::Create("Room");
    auto& cache = o.AddComponent<SvgSpriteCache>();
    Renderer& r = host.engine().renderer();
    // A size of 1 by 2 units at 100 pixels per unit gives a 100 by 200 raster, ten times the SVG's
    // own 10 by 20.
    auto a = cache.Get(r, dir.Path(), "a.svg", {1, 2}, 100);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->texture()->width(), 100);
    EXPECT_EQ(a->texture()->height(), 200);
    EXPECT_EQ(a->size(), Vector2(1, 2));
    EXPECT_EQ(cache.Get(r, dir.Path(), "a.svg", {1, 2}, 100), a);
    // Half the size needs 50 by 100 pixels, so it gets an entry of its own instead of the larger
    // sprite scaled down.
    EXPECT_NE(cache.Get(r, dir.Path(), "a.svg", {0.5f, 1}, 100), a);
    EXPECT_EQ(cache.count(), 2u);
    std::string error;
    // A name that climbs out of the folder, an absolute path and a file that is not there all give
    // null and a message.
    for (const char* bad : {"../a.svg", "/etc/hosts", "missing.svg"}) {
        EXPECT_EQ(cache.Get(r, dir.Path(), bad, {1, 1}, 100, {0.5f, 0.5f}, &error), nullptr) << bad;
        EXPECT_FALSE(error.empty());
    }
    std::weak_ptr<Sprite> kept = a;
    // The test's own reference has to go first, or it would keep the sprite alive after the cache
    // is destroyed with its object.
    a.reset();
    DestroyImmediate(o);
    EXPECT_TRUE(kept.expired()) << "released with its scene";
}

}  // namespace
