// Sprites, picture loading, tilemaps, sorting of world renderers, masks, particles and capture.

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>

#include "platform/app/headless_host.h"
#include "platform/render/camera.h"
#include "platform/render/image_decoder.h"
#include "platform/render/mask_interaction.h"
#include "platform/render/particle_system.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture_loader.h"
#include "platform/render/tilemap.h"
#include "platform/render/view_capture.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"

using namespace Quillmoor::Platform;

namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A 100 × 100 headless frame with an orthographic camera showing world x, y in [-5, 5].
struct World : ::testing::Test {
    HeadlessHost host{HeadlessOptions{100, 100, 1.0 / 60}};
    Camera* camera = nullptr;
    std::shared_ptr<Texture> white;

    void SetUp() override {
        auto& camObj = SceneObject::Create("Main Camera");
        camObj.SetTag("MainCamera");
        camObj.SetLocalPosition({0, 0, -10});
        camera = &camObj.AddComponent<Camera>();
        camera->orthographicSize = 5;
        camera->backgroundColor = Color::Black();
        Image px(1, 1);
        px.SetPixel(0, 0, Color::White());
        white = Texture::FromImage(host.engine().renderer(), px);
        ASSERT_NE(white, nullptr);
    }

    SpriteRenderer& Square(const char* name, Vector3 pos, float size, Color color, int order) {
        auto& o = SceneObject::Create(name);
        o.SetLocalPosition(pos);
        auto& sr = o.AddComponent<SpriteRenderer>();
        sr.sprite = Sprite::Create(white, {}, {0.5f, 0.5f}, 1.0f / size);
        sr.color = color;
        sr.sortingOrder = order;
        return sr;
    }

    // Pixel at world (x, y) of the last frame.
    Color At(float x, float y) {
        const Image img = host.engine().CaptureLastFrame();
        const int px = static_cast<int>((x + 5) * 10), py = static_cast<int>((5 - y) * 10);
        return img.GetPixel(std::clamp(px, 0, 99), std::clamp(py, 0, 99));
    }
};

bool NearColour(Color a, Color b) {
    return std::abs(a.r - b.r) < 0.02f && std::abs(a.g - b.g) < 0.02f && std::abs(a.b - b.b) < 0.02f;
}

}  // namespace

TEST(Sprite, NineSliceRects) {
    const Sprite s(nullptr, Rect{10, 20, 96, 64}, {0.5f, 0.5f}, 100, SpriteBorder{8, 12, 16, 4});
    const auto slices = s.NineSlice(Rect{0, 0, 200, 100});
    ASSERT_EQ(slices.size(), 9u);
    // Corners keep their pixels, the middle stretches; rows top to bottom.
    EXPECT_EQ(slices[0].src, (Rect{10, 20, 8, 4}));
    EXPECT_EQ(slices[0].dst, (Rect{0, 0, 8, 4}));
    EXPECT_EQ(slices[4].src, (Rect{18, 24, 72, 48}));
    EXPECT_EQ(slices[4].dst, (Rect{8, 4, 176, 84}));
    EXPECT_EQ(slices[8].src, (Rect{90, 72, 16, 12}));
    EXPECT_EQ(slices[8].dst, (Rect{184, 88, 16, 12}));

    // Smaller than its borders: the borders shrink in proportion and the middle vanishes.
    const auto tiny = s.NineSlice(Rect{0, 0, 12, 8});
    ASSERT_EQ(tiny.size(), 4u);
    EXPECT_EQ(tiny[0].dst, (Rect{0, 0, 4, 2}));
    EXPECT_EQ(tiny[3].dst, (Rect{4, 2, 8, 6}));

    // Borders wider than the rect are clamped; scale applies to drawn borders only.
    const Sprite wide(nullptr, Rect{0, 0, 10, 10}, {}, 100, SpriteBorder{8, 0, 8, 0});
    EXPECT_EQ(wide.border().right, 2.0f);
    EXPECT_EQ(s.NineSlice(Rect{0, 0, 200, 100}, 2.0f)[4].dst, (Rect{16, 8, 152, 68}));
}

TEST_F(World, LoadsPngAndSvgTextures) {
    Renderer& r = host.engine().renderer();
    // PNG: round trip through a file we write.
    Image img(3, 2);
    img.SetPixel(2, 1, Color(1, 0, 0, 1));
    const auto path = std::filesystem::temp_directory_path() / "quillmoor_media_tex.png";
    ASSERT_TRUE(img.SavePng(path.string()));
    const auto bytes = ReadAll(path);
    auto decoded = DecodeImage(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->GetPixel(2, 1), Color(1, 0, 0, 1));
    auto png = LoadTextureFromPng(r, bytes);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->width(), 3);
    std::filesystem::remove(path);

    // SVG art at a requested size, aspect kept when one side is left out.
    auto coin = LoadTextureResource(r, "art/ui/icon_coin.svg", 48, 48);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->height(), 48);
    auto button = LoadImageResource("art/ui/button.svg", 320);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->height(), 144);
    const Color rim = LoadImageResource("art/ui/icon_coin.svg", 64, 64)->GetPixel(32, 12);
    EXPECT_GT(rim.r, 0.8f);  // gold, fully drawn
    EXPECT_LT(rim.b, 0.3f);
    EXPECT_GT(rim.a, 0.99f);

    std::string error;
    const std::vector<std::uint8_t> junk = {'n', 'o', 'p', 'e'};
    EXPECT_EQ(LoadTextureFromPng(r, junk, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(LoadTextureFromSvg(r, junk), nullptr);
    EXPECT_EQ(LoadTextureResource(r, "art/ui/missing.svg"), nullptr);
}

TEST_F(World, TilemapSetGetClearAndCells) {
    auto& gridObj = SceneObject::Create("Grid");
    gridObj.SetLocalPosition({-4, -4, 0});
    auto& grid = gridObj.AddComponent<Grid>();
    grid.cellSize = {2, 2, 0};
    auto& map = gridObj.CreateChild("Tiles").AddComponent<Tilemap>();

    auto red = std::make_shared<Tile>();
    red->sprite = Sprite::Create(white, {}, {0.5f, 0.5f}, 0.5f);  // 2 world units
    red->color = Color(1, 0, 0, 1);
    map.SetTile({0, 0, 0}, red);
    map.SetTile({3, 1, 0}, red);
    EXPECT_EQ(map.GetTile({0, 0, 0}), red);
    EXPECT_EQ(map.GetTile({1, 0, 0}), nullptr);
    EXPECT_EQ(map.GetUsedTilesCount(), 2);
    EXPECT_EQ(map.cellBounds().min, (Vector3Int{0, 0, 0}));
    EXPECT_EQ(map.cellBounds().size, (Vector3Int{4, 2, 1}));

    EXPECT_EQ(map.CellToWorld({3, 1, 0}), (Vector3{2, -2, 0}));
    EXPECT_EQ(map.GetCellCenterWorld({3, 1, 0}), (Vector3{3, -1, 0}));
    EXPECT_EQ(map.WorldToCell({3.9f, -0.1f, 0}), (Vector3Int{3, 1, 0}));
    EXPECT_EQ(map.WorldToCell({-4.1f, -4, 0}), (Vector3Int{-1, 0, 0}));

    // Per-cell colour and a changed tile shown only after a refresh.
    map.SetColor({3, 1, 0}, Color(0.5f, 1, 1, 1));
    host.Step();
    EXPECT_TRUE(NearColour(At(-3, -3), Color(1, 0, 0)));
    EXPECT_TRUE(NearColour(At(3, -1), Color(0.5f, 0, 0)));
    red->color = Color(0, 0, 1, 1);
    host.Step();
    EXPECT_TRUE(NearColour(At(-3, -3), Color(1, 0, 0)));
    map.RefreshAllTiles();
    host.Step();
    EXPECT_TRUE(NearColour(At(-3, -3), Color(0, 0, 1)));

    map.SetTile({0, 0, 0}, nullptr);
    EXPECT_FALSE(map.HasTile({0, 0, 0}));
    map.ClearAllTiles();
    EXPECT_EQ(map.GetUsedTilesCount(), 0);
    host.Step();
    EXPECT_TRUE(NearColour(At(3, -1), Color::Black()));
}

// A board cuts its holes with one mask per masked run of cells: every mask counts, and where two
// overlap a translucent piece is still drawn once.
TEST_F(World, EveryMaskCuts) {
    auto& piece = Square("piece", {0, 0, 0}, 10, Color(1, 1, 0, 1), 2);
    piece.maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
    for (Vector3 at : {Vector3{-3, 3, 0}, Vector3{3, -3, 0}, Vector3{3.5f, -3, 0}}) {
        auto& maskObj = SceneObject::Create("hole");
        maskObj.SetLocalPosition(at);
        maskObj.AddComponent<SpriteMask>().sprite = Sprite::Create(white, {}, {0.5f, 0.5f}, 0.5f);
    }
    host.Step();
    EXPECT_TRUE(NearColour(At(-3, 3), Color::Black()));
    EXPECT_TRUE(NearColour(At(3, -3), Color::Black()));
    EXPECT_TRUE(NearColour(At(4.2f, -3), Color::Black()));
    EXPECT_TRUE(NearColour(At(0, 0), Color(1, 1, 0)));
    EXPECT_TRUE(NearColour(At(-3, -3), Color(1, 1, 0)));

    piece.maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    piece.color = Color(1, 1, 1, 0.5f);
    host.Step();
    EXPECT_TRUE(NearColour(At(-3, 3), At(3.2f, -3)));  // one half-white layer, overlap or not
    EXPECT_TRUE(NearColour(At(0, 0), Color::Black()));
}

// Masks are placed once for all the renderers they cut; a mask moved, resized, turned off or
// added since the last frame cuts where it now is.
TEST_F(World, MasksFollowTheirChanges) {
    auto& piece = Square("piece", {0, 0, 0}, 10, Color(1, 1, 0, 1), 2);
    piece.maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    Square("second", {0, 0, 0}, 10, Color(1, 1, 0, 1), 3).maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    auto& holeObj = SceneObject::Create("hole");
    holeObj.SetLocalPosition({-3, 3, 0});
    auto& hole = holeObj.AddComponent<SpriteMask>();
    hole.sprite = Sprite::Create(white, {}, {0.5f, 0.5f}, 0.5f);  // 2 x 2
    SpriteMask* added = nullptr;
    struct Case {
        const char* name;
        std::function<void()> change;
        Vector2 seen, hidden;
    };
    const Case cases[] = {
        {"as placed", [] {}, {-3, 3}, {3, -3}},
        {"moved", [&] { holeObj.SetLocalPosition({3, -3, 0}); }, {3, -3}, {-3, 3}},
        {"made larger", [&] { hole.sprite = Sprite::Create(white, {}, {0.5f, 0.5f}, 0.25f); }, {1.5f, -1.5f}, {-3, 3}},
        {"another added", [&] {
             auto& o = SceneObject::Create("other");
             o.SetLocalPosition({-3, -3, 0});
             added = &o.AddComponent<SpriteMask>();
             added->sprite = Sprite::Create(white, {}, {0.5f, 0.5f}, 0.5f);
         }, {-3, -3}, {-3, 3}},
        {"turned off", [&] { hole.SetEnabled(false); }, {-3, -3}, {1.5f, -1.5f}},
    };
    for (const Case& c : cases) {
        c.change();
        host.Step();
        EXPECT_TRUE(NearColour(At(c.seen.x, c.seen.y), Color(1, 1, 0))) << c.name;
        EXPECT_TRUE(NearColour(At(c.hidden.x, c.hidden.y), Color::Black())) << c.name;
    }
}

// Inside and outside of any set of masks split the screen: each pixel lies in exactly one
// rectangle of the two regions, and in the inside one exactly when a mask covers it.
TEST(MaskRegion, SplitsTheScreenExactly) {
    const Rect screen{0, 0, 40, 30};
    std::uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(n));
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<Rect> masks;
        const int count = next(7);
        for (int i = 0; i < count; ++i)
            masks.push_back({static_cast<float>(next(50) - 5), static_cast<float>(next(40) - 5),
                             static_cast<float>(1 + next(20)), static_cast<float>(1 + next(15))});
        const auto inside = MaskRegion(masks, screen, true);
        const auto outside = MaskRegion(masks, screen, false);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                auto hits = [&](const std::vector<Rect>& rects) {
                    int n = 0;
                    for (const Rect& r : rects) n += px > r.x && px < r.xMax() && py > r.y && py < r.yMax();
                    return n;
                };
                bool covered = false;
                for (const Rect& m : masks) covered |= px > m.x && px < m.xMax() && py > m.y && py < m.yMax();
                ASSERT_EQ(hits(inside), covered ? 1 : 0) << "round " << round << " at " << x << "," << y;
                ASSERT_EQ(hits(outside), covered ? 0 : 1) << "round " << round << " at " << x << "," << y;
            }
    }
}

TEST_F(World, DrawsInSortingOrderWithMasksAndCapturesPng) {
    // Created top first, but drawn by (layer, order): green (order 1) covers red (order 0).
    Square("green", {0, 0, 0}, 4, Color(0, 1, 0, 1), 1);
    Square("red", {1, 0, 0}, 4, Color(1, 0, 0, 1), 0);
    auto& front = Square("blue", {-3, 3, 0}, 2, Color(0, 0, 1, 1), 0);
    front.sortingLayer = 1;
    front.sortingOrder = -5;

    // Yellow is masked to the upper right quarter.
    auto& masked = Square("yellow", {3, 3, 0}, 4, Color(1, 1, 0, 1), 2);
    masked.maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    auto& maskObj = SceneObject::Create("mask");
    maskObj.SetLocalPosition({4, 4, 0});
    maskObj.AddComponent<SpriteMask>().sprite = Sprite::Create(white, {}, {0.5f, 0.5f}, 0.5f);

    host.Step();
    EXPECT_TRUE(NearColour(At(0.5f, 0), Color(0, 1, 0)));
    EXPECT_TRUE(NearColour(At(2.5f, 0), Color(1, 0, 0)));
    EXPECT_TRUE(NearColour(At(-3, 3), Color(0, 0, 1)));
    EXPECT_TRUE(NearColour(At(4, 4), Color(1, 1, 0)));
    EXPECT_TRUE(NearColour(At(1.5f, 4.5f), Color::Black()));  // yellow outside its mask
    masked.maskInteraction = SpriteMaskInteraction::VisibleOutsideMask;
    host.Step();
    EXPECT_TRUE(NearColour(At(1.5f, 4.5f), Color(1, 1, 0)));
    EXPECT_TRUE(NearColour(At(4, 4), Color::Black()));
    masked.maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
    host.Step();

    const auto path = std::filesystem::temp_directory_path() / "quillmoor_media_capture.png";
    ASSERT_TRUE(CaptureViewToPng(host.engine().renderer(), path.string(), camera));
    auto saved = LoadImageFile(path.string());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width(), 100);
    EXPECT_TRUE(NearColour(saved->GetPixel(55, 50), Color(0, 1, 0)));
    std::filesystem::remove(path);

    auto tex = CaptureViewToTexture(host.engine().renderer(), camera);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width(), 100);
    // A half-width viewport captures only its half.
    camera->rect = Rect{0.5f, 0, 0.5f, 1};
    EXPECT_EQ(CaptureView(host.engine().renderer(), camera).width(), 50);
}

TEST_F(World, SlicedSpriteKeepsItsBorders) {
    // panel.svg: 96 px, 28 px borders, a gold ring 2..7 px in from the edge, cream inside. At 10
    // pixels per unit (the camera's scale) one texture pixel is one screen pixel.
    auto tex = LoadTextureResource(host.engine().renderer(), "art/ui/panel.svg", 96, 96);
    ASSERT_NE(tex, nullptr);
    auto& sr = SceneObject::Create("panel").AddComponent<SpriteRenderer>();
    sr.sprite = Sprite::Create(tex, {}, {0.5f, 0.5f}, 10, SpriteBorder{28, 28, 28, 28});
    sr.drawMode = SpriteDrawMode::Sliced;
    sr.size = {8, 6};
    sr.flipX = true;  // symmetric art: flipping must not move it
    host.Step();
    const Color gold = Color::FromRGBA8(0xE0, 0xB8, 0x72), cream = Color::FromRGBA8(0xFF, 0xF6, 0xE5);
    EXPECT_TRUE(NearColour(At(-3.55f, 0), gold));  // 4 px in from the left edge, stretched middle row
    EXPECT_TRUE(NearColour(At(3.45f, 0), gold));   // and from the right
    EXPECT_TRUE(NearColour(At(0, 2.55f), gold));   // 4 px down from the top
    EXPECT_TRUE(NearColour(At(0, 0), cream));
    EXPECT_TRUE(NearColour(At(-2.5f, 1.5f), cream));
    EXPECT_TRUE(NearColour(At(-4.5f, 0), Color::Black()));
    const Rect b = sr.WorldBounds();
    EXPECT_FLOAT_EQ(b.width, 8);
    EXPECT_FLOAT_EQ(b.height, 6);
}

TEST_F(World, ParticleSystemLifecycle) {
    auto& ps = SceneObject::Create("sparks").AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.loop = false;
    ps.duration = 0.5f;
    ps.startLifetime = 0.25f;
    ps.rateOverTime = 40;
    ps.burstCount = 5;
    ps.startColor = Color(1, 0.5f, 0, 1);
    EXPECT_FALSE(ps.IsAlive());

    ps.Play();
    ps.Simulate(0.1f);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 9);  // burst of 5, then 40/s for 0.1 s
    EXPECT_EQ(ps.particles()[0].color, ps.startColor);
    for (int i = 0; i < 4; ++i) ps.Simulate(0.1f);
    EXPECT_TRUE(ps.IsAlive());  // emitting ended at 0.5 s; particles still fly
    EXPECT_FALSE(ps.isEmitting());
    ps.Simulate(0.3f);
    EXPECT_FALSE(ps.IsAlive());
    EXPECT_TRUE(ps.isStopped());

    ps.loop = true;
    ps.Play();
    for (int i = 0; i < 30; ++i) ps.Simulate(0.1f);
    EXPECT_TRUE(ps.IsAlive());
    ps.Stop(ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(ps.IsAlive());
    EXPECT_EQ(ps.particleCount(), 0);
}

// A render pass places points with the camera worked out once; a camera (or its parent) changed
// in the middle of the pass must be followed, and every answer must be the camera's own to the bit.
TEST_F(World, RenderPassPlacesPointsAsTheCameraDoes) {
    auto& rig = SceneObject::Create("Rig");
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"as set up", [] {}},
        {"moved", [&] { camera->sceneObject().SetLocalPosition({1.25f, -0.5f, -10}); }},
        {"turned", [&] { camera->sceneObject().SetLocalEulerAngles({0, 0, 17}); }},
        {"zoomed", [&] { camera->orthographicSize = 3.3f; }},
        {"viewport", [&] { camera->rect = Rect{0.1f, 0.2f, 0.5f, 0.7f}; }},
        {"aspect", [&] { camera->SetAspect(0.6f); }},
        {"parent moved", [&] {
             camera->sceneObject().SetParent(&rig);
             rig.SetLocalPosition({-2, 0.75f, 0});
         }},
        {"parent turned", [&] { rig.SetLocalEulerAngles({0, 0, -33}); }},
        {"perspective", [&] { camera->orthographic = false; }},
        {"field of view", [&] { camera->fieldOfView = 41; }},
    };
    RenderContext ctx{host.engine().renderer(), *camera};
    const Vector3 points[] = {{0, 0, 0}, {3.7f, -1.1f, 0}, {-4.9f, 2.3f, 1.5f}, {0.013f, 7.5f, -3}};
    for (const Case& c : cases) {
        c.change();  // between points of one pass, as a renderer's own drawing might
        for (const Vector3 p : points) {
            const Vector3 s = camera->WorldToScreenPoint(p);
            const Vector2 want{s.x, static_cast<float>(camera->SurfaceSize().y) - s.y};
            const Vector2 got = ctx.WorldToCanvas(p);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << c.name;
        }
    }
}
