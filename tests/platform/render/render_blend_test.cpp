// Tinted copies on the headless surface are blended by the renderer itself: every pixel must
// come out as SDL's own software renderer makes it, wherever the copy lands and however it is
// clipped.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "platform/app/headless_host.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"

using namespace Quillmoor::Platform;

namespace {

constexpr int kSize = 64;

std::shared_ptr<Texture> RandomTexture(Renderer& r, int w, int h, std::mt19937& rng) {
    Image img(w, h);
    for (auto& b : img.pixels()) b = static_cast<std::uint8_t>(rng());
    // Plenty of fully clear and fully opaque pixels, as glyphs and panels have.
    for (std::size_t i = 3; i < img.pixels().size(); i += 4)
        if (i % 3 == 0) img.pixels()[i] = (i % 2) ? 255 : 0;
    return Texture::FromImage(r, img);
}

struct Case {
    const char* name;
    bool opaque;
    Color tint;
    Rect dst;
    bool withSrc;
    Rect src;
    bool withClip;
    Rect clip;
};

// Opaque copies take the fast paths, so one pixel short of full alpha, wherever it is (the
// eight-pixel words or the tail after them), must make a texture count as translucent.
TEST(RenderBlend, OneTranslucentPixelAnywhereMakesATextureTranslucent) {
    HeadlessHost host(HeadlessOptions{kSize, kSize, 1.0 / 60});
    Renderer& r = host.engine().renderer();
    for (int w = 1; w <= 19; ++w) {
        Image img(w, 1);
        for (std::size_t i = 0; i < img.pixels().size(); ++i) img.pixels()[i] = i % 4 == 3 ? 255 : 9;
        auto tex = Texture::FromImage(r, img);
        ASSERT_TRUE(tex && tex->IsOpaque()) << w;
        for (int x = 0; x < w; ++x) {
            Image one = img;
            one.pixels()[static_cast<std::size_t>(x) * 4 + 3] = 254;
            EXPECT_FALSE(Texture::FromImage(r, one)->IsOpaque()) << w << " " << x;
            ASSERT_TRUE(tex->UpdatePixels(one.pixels().data()));
            EXPECT_FALSE(tex->IsOpaque()) << w << " " << x;
            ASSERT_TRUE(tex->UpdatePixels(img.pixels().data()));
            EXPECT_TRUE(tex->IsOpaque()) << w << " " << x;
        }
    }
}

TEST(RenderBlend, TintedCopiesMatchSdlsSoftwareRenderer) {
    HeadlessHost host(HeadlessOptions{kSize, kSize, 1.0 / 60});
    Renderer& r = host.engine().renderer();
    ASSERT_NE(r.SoftwareTarget(), nullptr) << "the headless renderer draws into its own surface";
    std::mt19937 rng(7);
    auto background = RandomTexture(r, kSize, kSize, rng);
    background->SetBlendMode(BlendMode::None);
    auto tex = RandomTexture(r, 24, 20, rng);
    ASSERT_FALSE(tex->CpuPixels().empty());
    auto opaque = RandomTexture(r, 24, 20, rng);
    {
        Image img(24, 20);
        for (std::size_t i = 0; i < img.pixels().size(); ++i)
            img.pixels()[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(rng());
        opaque = Texture::FromImage(r, img);
    }
    ASSERT_TRUE(opaque->IsOpaque());
    ASSERT_FALSE(tex->IsOpaque());

    const Case cases[] = {
        {"coloured, opaque", false, Color::FromRGBA8(43, 49, 94), {10, 12, 24, 20}, false, {}, false, {}},
        {"white, faded", false, Color::FromRGBA8(255, 255, 255, 46), {3.7f, 9.2f, 24.9f, 20.6f}, false, {}, false, {}},
        {"coloured, faded", false, Color::FromRGBA8(200, 90, 17, 128), {-5.5f, -3.25f, 24, 20}, false, {}, false, {}},
        {"over the right and bottom edges", false, Color::FromRGBA8(10, 250, 99, 201), {50, 55, 24, 20}, false, {}, false, {}},
        {"part of the texture", false, Color::FromRGBA8(120, 130, 140, 250), {7, 7, 10, 9}, true, {4, 3, 10, 9}, false, {}},
        {"a source partly off the texture", false, Color::FromRGBA8(0, 0, 0, 77), {8, 8, 12, 12}, true, {16, 12, 12, 12}, false, {}},
        {"clipped", false, Color::FromRGBA8(240, 16, 160), {5, 5, 24, 20}, false, {}, true, {9.5f, 7.25f, 12.3f, 8.8f}},
        {"clipped away", false, Color::FromRGBA8(240, 16, 160), {5, 5, 24, 20}, false, {}, true, {30, 30, 0, 4}},
        {"off screen", false, Color::FromRGBA8(1, 2, 3, 4), {-30, 70, 24, 20}, false, {}, false, {}},
        {"scaled (SDL draws it)", false, Color::FromRGBA8(90, 90, 90, 90), {4, 4, 30, 27}, false, {}, false, {}},
        {"opaque, coloured, scaled", true, Color::FromRGBA8(99, 188, 7), {4, 4, 50, 57}, false, {}, false, {}},
        {"opaque, untinted, scaled down", true, Color::White(), {6, 3, 17, 9}, true, {2, 1, 20, 17}, false, {}},
        {"opaque, faded, scaled", true, Color::FromRGBA8(255, 255, 255, 200), {1, 2, 40, 33}, false, {}, false, {}},
        {"opaque, untinted", true, Color::White(), {-2.5f, 40.75f, 24, 20}, false, {}, false, {}},
        {"opaque, untinted, clipped", true, Color::White(), {30, 3, 10, 12}, true, {2, 1, 10, 12}, true, {35.5f, 0, 9, 9}},
        {"opaque, coloured", true, Color::FromRGBA8(99, 188, 7), {12.2f, 18, 24, 20}, false, {}, false, {}},
        {"translucent, untinted", false, Color::White(), {6, 6, 24, 20}, false, {}, false, {}},
        {"translucent, untinted, clipped", false, Color::White(), {-3.5f, 50.5f, 24, 20}, false, {}, true, {0, 52, 11, 30}},
    };
    for (const Case& c : cases) {
        // Onto the same background: twice through DrawTexture (a texture drawn with the same tint
        // again blends from pixels kept tinted), then through SDL itself.
        Image frames[3];
        for (int pass = 0; pass < 3; ++pass) {
            r.Clear(Color::Black());
            const Rect full{0, 0, float(kSize), float(kSize)};
            r.DrawTexture(*background, nullptr, full);
            if (c.withClip) r.PushClipRect(c.clip);
            const Texture& drawn = c.opaque ? *opaque : *tex;
            if (pass < 2) {
                r.DrawTexture(drawn, c.withSrc ? &c.src : nullptr, c.dst, c.tint);
            } else {
                SDL_Texture* t = drawn.Native();
                SDL_SetTextureColorMod(t, c.tint.R8(), c.tint.G8(), c.tint.B8());
                SDL_SetTextureAlphaMod(t, c.tint.A8());
                const SDL_Rect s{int(c.src.x), int(c.src.y), int(c.src.width), int(c.src.height)};
                const SDL_FRect d{c.dst.x, c.dst.y, c.dst.width, c.dst.height};
                SDL_RenderCopyF(r.Native(), t, c.withSrc ? &s : nullptr, &d);
            }
            if (c.withClip) r.PopClipRect();
            frames[pass] = r.ReadPixels();
        }
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_EQ(frames[pass].pixels().size(), frames[2].pixels().size());
            std::size_t differing = 0;
            for (std::size_t i = 0; i < frames[2].pixels().size(); ++i)
                differing += frames[pass].pixels()[i] != frames[2].pixels()[i];
            EXPECT_EQ(differing, 0u) << c.name << (pass ? ", drawn again" : "");
        }
    }
}

}  // namespace

namespace {

// Translucent fills (a dimmed screen behind a window) are blended by the renderer itself: the
// same pixels as SDL's software renderer, over a background with every alpha, however the
// rectangle is cut by the screen's edge, the clip or a fraction of a pixel.
TEST(RenderBlend, BlendedFillsMatchSdlsSoftwareRenderer) {
    HeadlessHost host(HeadlessOptions{kSize, kSize, 1.0 / 60});
    Renderer& r = host.engine().renderer();
    std::mt19937 rng(23);
    auto background = RandomTexture(r, kSize, kSize, rng);
    background->SetBlendMode(BlendMode::None);
    struct FillCase {
        Rect rect;
        Color color;
        bool withClip;
        Rect clip;
        bool ownBlend;  // through FillRect(rect, color, BlendMode::Blend)
    };
    std::vector<FillCase> cases = {
        {{0, 0, float(kSize), float(kSize)}, Color::FromRGBA8(0, 0, 0, 140), false, {}, false},
        {{0, 0, float(kSize), float(kSize)}, Color::FromRGBA8(255, 255, 255, 255), false, {}, true},
        {{3.7f, 9.2f, 24.9f, 20.6f}, Color::FromRGBA8(200, 90, 17, 1), false, {}, false},
        {{-5.5f, -3.25f, 30, 20}, Color::FromRGBA8(17, 200, 90, 254), false, {}, true},
        {{50, 55, 24, 20}, Color::FromRGBA8(10, 250, 99, 201), false, {}, false},
        {{10, 10, 0.4f, 0.2f}, Color::FromRGBA8(250, 250, 250, 128), false, {}, false},
        {{5, 5, 40, 40}, Color::FromRGBA8(240, 16, 160, 77), true, {9.5f, 7.25f, 12.3f, 8.8f}, false},
        {{5, 5, 40, 40}, Color::FromRGBA8(240, 16, 160, 77), true, {30, 30, 0, 4}, true},
        {{-30, 70, 24, 20}, Color::FromRGBA8(1, 2, 3, 4), false, {}, false},
        {{20, 20, 10, 10}, Color::FromRGBA8(1, 2, 3, 0), false, {}, false},
    };
    std::uniform_real_distribution<float> at(-10, float(kSize) + 5), size(0, 50);
    for (int i = 0; i < 40; ++i)
        cases.push_back({{at(rng), at(rng), size(rng), size(rng)},
                         Color::FromRGBA8(std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                                          std::uint8_t(rng())),
                         i % 3 == 0, {at(rng), at(rng), size(rng), size(rng)}, i % 2 == 0});
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const FillCase& c = cases[k];
        Image frames[2];
        for (int pass = 0; pass < 2; ++pass) {
            r.BeginFrame();
            r.DrawTexture(*background, nullptr, {0, 0, float(kSize), float(kSize)});
            if (c.withClip) r.PushClipRect(c.clip);
            if (pass == 0) {
                if (c.ownBlend) r.FillRect(c.rect, c.color, BlendMode::Blend);
                else r.FillRect(c.rect, c.color);
            } else {
                SDL_Renderer* sdl = r.Native();
                SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(sdl, c.color.R8(), c.color.G8(), c.color.B8(), c.color.A8());
                const SDL_FRect d{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
                SDL_RenderFillRectF(sdl, &d);
            }
            if (c.withClip) r.PopClipRect();
            r.EndFrame();
            frames[pass] = r.ReadPixels();
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i < frames[0].pixels().size(); ++i)
            differing += frames[0].pixels()[i] != frames[1].pixels()[i];
        EXPECT_EQ(differing, 0u) << "fill " << k << " at " << c.rect.x << "," << c.rect.y << " alpha "
                                 << int(c.color.A8());
    }
}

}  // namespace

namespace {

// A frame drawn from the renderer's list looks as the same drawing done at once through SDL: a
// clear and a copy that a full-screen picture hides, a frame that repeats the one before, a
// frame that moves one thing, and one that an opaque fill covers.
TEST(RenderBlend, FramesFromTheListMatchDrawingThroughSdl) {
    HeadlessHost host(HeadlessOptions{kSize, kSize, 1.0 / 60});
    Renderer& r = host.engine().renderer();
    std::mt19937 rng(11);
    auto glass = RandomTexture(r, 20, 16, rng);
    Image wall(kSize, kSize);
    for (std::size_t i = 0; i < wall.pixels().size(); ++i)
        wall.pixels()[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(rng());
    auto picture = Texture::FromImage(r, wall);
    ASSERT_TRUE(picture->IsOpaque());

    struct Frame {
        Vector2 glassAt;
        bool covered;  // an opaque fill over everything at the end
    } frames[] = {{{5, 7}, false}, {{5, 7}, false}, {{21.5f, 30}, false}, {{21.5f, 30}, true}};
    const Color tint = Color::FromRGBA8(200, 180, 90, 170);
    const Color fill = Color::FromRGBA8(12, 34, 56);
    const std::int64_t repeatedBefore = r.framesRepeated();
    for (const Frame& f : frames) {
        r.BeginFrame();
        r.Clear(Color::FromRGBA8(90, 0, 0));
        r.DrawTexture(*glass, nullptr, {3, 3, 20, 16}, tint);  // hidden by the picture
        r.DrawTexture(*picture, nullptr, {0, 0, float(kSize), float(kSize)});
        r.DrawTexture(*glass, nullptr, {f.glassAt.x, f.glassAt.y, 20, 16}, tint);
        r.PushClipRect({10, 10, 30, 30});
        r.DrawTexture(*glass, nullptr, {f.glassAt.x + 8, f.glassAt.y + 9, 20, 16});
        r.PopClipRect();
        if (f.covered) r.FillRect({0, 0, float(kSize), float(kSize)}, fill, BlendMode::None);
        r.EndFrame();
        const Image listed = r.ReadPixels();

        // The same at once through SDL.
        SDL_Renderer* sdl = r.Native();
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 90, 0, 0, 255);
        const SDL_Rect all{0, 0, kSize, kSize};
        SDL_RenderFillRect(sdl, &all);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        auto copy = [&](const Texture& t, SDL_FRect d, Color c) {
            SDL_SetTextureColorMod(t.Native(), c.R8(), c.G8(), c.B8());
            SDL_SetTextureAlphaMod(t.Native(), c.A8());
            SDL_RenderCopyF(sdl, t.Native(), nullptr, &d);
        };
        copy(*glass, {3, 3, 20, 16}, tint);
        copy(*picture, {0, 0, float(kSize), float(kSize)}, Color::White());
        copy(*glass, {f.glassAt.x, f.glassAt.y, 20, 16}, tint);
        const SDL_Rect clip{10, 10, 30, 30};
        SDL_RenderSetClipRect(sdl, &clip);
        copy(*glass, {f.glassAt.x + 8, f.glassAt.y + 9, 20, 16}, Color::White());
        SDL_RenderSetClipRect(sdl, nullptr);
        if (f.covered) {
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(sdl, fill.R8(), fill.G8(), fill.B8(), 255);
            SDL_RenderFillRect(sdl, &all);
            SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
        }
        const Image direct = r.ReadPixels();
        EXPECT_TRUE(listed.pixels() == direct.pixels()) << "frame with the glass at " << f.glassAt.x;
    }
    // Drawing through SDL between the frames touches the surface, so no frame here may be
    // skipped as a repeat; one drawn as a whole after another drawn the same is.
    EXPECT_EQ(r.framesRepeated(), repeatedBefore);
    for (int i = 0; i < 2; ++i) {
        r.BeginFrame();
        r.DrawTexture(*picture, nullptr, {0, 0, float(kSize), float(kSize)});
        r.EndFrame();
    }
    EXPECT_EQ(r.framesRepeated(), repeatedBefore + 1);
    EXPECT_TRUE(r.ReadPixels().pixels() == wall.pixels());
    // A frame that differs from the one before only in where one copy lands is drawn.
    Image shown[2];
    for (int i = 0; i < 2; ++i) {
        r.BeginFrame();
        r.DrawTexture(*picture, nullptr, {0, 0, float(kSize), float(kSize)});
        r.DrawTexture(*glass, nullptr, {i == 0 ? 5.0f : 30.0f, 9, 20, 16}, tint);
        r.EndFrame();
        shown[i] = r.ReadPixels();
    }
    EXPECT_EQ(r.framesRepeated(), repeatedBefore + 1);
    EXPECT_FALSE(shown[0].pixels() == shown[1].pixels());
}

}  // namespace

namespace {

struct QuadCase {
    const char* name;
    Rect dst;
    Rect uv;  // part of the texture, 0 to 1
    bool flipX;
    Color tint;
    bool withClip;
    Rect clip;
    float turn;  // radians: anything but 0 is not upright and stays with SDL
};

std::vector<Vertex> QuadVertices(const QuadCase& c) {
    const Vector2 centre{c.dst.x + c.dst.width / 2, c.dst.y + c.dst.height / 2};
    const float cs = std::cos(c.turn), sn = std::sin(c.turn);
    auto at = [&](float x, float y) {
        const float dx = x - centre.x, dy = y - centre.y;
        return Vector2{centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs};
    };
    const float u0 = c.flipX ? c.uv.xMax() : c.uv.x, u1 = c.flipX ? c.uv.x : c.uv.xMax();
    return {Vertex{at(c.dst.x, c.dst.y), c.tint, {u0, c.uv.y}},
            Vertex{at(c.dst.xMax(), c.dst.y), c.tint, {u1, c.uv.y}},
            Vertex{at(c.dst.xMax(), c.dst.yMax()), c.tint, {u1, c.uv.yMax()}},
            Vertex{at(c.dst.x, c.dst.yMax()), c.tint, {u0, c.uv.yMax()}}};
}

// Upright textured rectangles sent as triangles are drawn by the renderer itself, scaled or not,
// sampled to the nearest texel or smoothly;
// every pixel must come out as SDL's software renderer draws the same triangles, also where a
// clip or the screen's edge cuts them, and when many come in one batch.
TEST(RenderBlend, GeometryLooksAsSdlDrawsIt) {
    HeadlessHost host(HeadlessOptions{kSize, kSize, 1.0 / 60});
    Renderer& r = host.engine().renderer();
    std::mt19937 rng(11);
    auto background = RandomTexture(r, kSize, kSize, rng);
    background->SetBlendMode(BlendMode::None);
    auto tex = RandomTexture(r, 24, 20, rng);
    const Rect whole{0, 0, 1, 1};
    const QuadCase cases[] = {
        {"unscaled", {10, 12, 24, 20}, whole, false, Color::White(), false, {}, 0},
        {"unscaled, between pixels", {3.7f, 9.25f, 24, 20}, whole, false, Color::White(), false, {}, 0},
        {"smaller", {4, 4, 21, 18}, whole, false, Color::White(), false, {}, 0},
        {"smaller, between pixels", {3.7f, 9.2f, 21.5f, 18.3f}, whole, false, Color::FromRGBA8(90, 200, 40), false, {}, 0},
        {"larger, faded", {2, 3, 40, 33}, whole, false, Color::FromRGBA8(255, 255, 255, 120), false, {}, 0},
        {"part of the texture, larger", {6, 6, 30, 25}, {0.25f, 0.2f, 0.5f, 0.5f}, false, Color::White(), false, {}, 0},
        {"narrower than a texel", {40, 2, 20, 12}, {0.5f, 0, 0.02f, 0.5f}, false, Color::White(), false, {}, 0},
        {"mirrored, coloured", {20, 30, 24, 20}, whole, true, Color::FromRGBA8(200, 90, 17, 220), false, {}, 0},
        {"clipped", {5, 5, 24, 20}, whole, false, Color::White(), true, {9, 7, 12, 8}, 0},
        {"scaled and clipped", {5, 5, 30, 30}, whole, false, Color::White(), true, {9.5f, 7, 12, 8}, 0},
        {"over the edges", {50, 55, 24, 20}, whole, false, Color::FromRGBA8(10, 250, 99), false, {}, 0},
        {"scaled over the edges", {-6, 50, 33, 21}, whole, false, Color::FromRGBA8(10, 250, 99, 77), false, {}, 0},
        {"turned", {20, 20, 24, 20}, whole, false, Color::White(), false, {}, 0.4f},
    };
    for (const bool smooth : {false, true})
    for (const QuadCase& c : cases) {
        tex->SetSmooth(smooth);
        // Each case alone, then all of them in one batch.
        std::vector<Vertex> vertices = QuadVertices(c);
        std::vector<int> indices = {0, 1, 2, 0, 2, 3};
        const bool batch = &c == &cases[std::size(cases) - 1];
        for (int round = 0; round < (batch ? 2 : 1); ++round) {
            if (round == 1) {
                vertices.clear();
                indices.clear();
                for (const QuadCase& each : cases) {
                    if (each.withClip || each.turn != 0) continue;
                    const int base = static_cast<int>(vertices.size());
                    for (const Vertex& v : QuadVertices(each)) vertices.push_back(v);
                    for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
                }
            }
            Image frames[2];
            for (int pass = 0; pass < 2; ++pass) {
                r.Clear(Color::Black());
                r.DrawTexture(*background, nullptr, Rect{0, 0, float(kSize), float(kSize)});
                if (c.withClip) r.PushClipRect(c.clip);
                if (pass == 0) {
                    r.DrawGeometry(tex.get(), vertices, indices);
                } else {
                    std::vector<SDL_Vertex> v;
                    for (const Vertex& x : vertices)
                        v.push_back({{x.position.x, x.position.y},
                                     {x.color.R8(), x.color.G8(), x.color.B8(), x.color.A8()},
                                     {x.uv.x, x.uv.y}});
                    SDL_RenderGeometry(r.Native(), tex->Native(), v.data(), int(v.size()), indices.data(),
                                       int(indices.size()));
                }
                if (c.withClip) r.PopClipRect();
                frames[pass] = r.ReadPixels();
            }
            std::size_t differing = 0;
            for (std::size_t i = 0; i < frames[0].pixels().size(); i += 4)
                differing += std::memcmp(&frames[0].pixels()[i], &frames[1].pixels()[i], 4) != 0;
            EXPECT_EQ(differing, 0u) << (round ? "all in one batch" : c.name) << (smooth ? ", smooth" : ", nearest");
        }
    }
}

}  // namespace

namespace {

Image Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image img(w, h);
    for (std::size_t i = 0; i < img.pixels().size(); i += 4) {
        img.pixels()[i] = r;
        img.pixels()[i + 1] = g;
        img.pixels()[i + 2] = b;
        img.pixels()[i + 3] = 255;
    }
    return img;
}

// A texture whose pixels change between two frames that list the same (a video frame, a label
// drawn anew) must show its new pixels.
TEST(RenderBlend, AFrameListedAsBeforeShowsATextureWhosePixelsChanged) {
    HeadlessHost host(HeadlessOptions{kSize, kSize, 1.0 / 60});
    Renderer& r = host.engine().renderer();
    auto picture = Texture::FromImage(r, Solid(kSize, kSize, 200, 10, 10));
    const Image blue = Solid(kSize, kSize, 10, 10, 200);
    for (int frame = 0; frame < 3; ++frame) {
        if (frame == 2) picture->UpdatePixels(blue.pixels().data());
        r.BeginFrame();
        r.DrawTexture(*picture, nullptr, {0, 0, float(kSize), float(kSize)});
        r.EndFrame();
    }
    EXPECT_TRUE(r.ReadPixels().pixels() == blue.pixels());
}

}  // namespace

namespace {

// Frames drawn only when read come out as frames drawn at once: frames that build on the one
// before, and textures that change after a frame listed them.
TEST(RenderBlend, FramesDrawnOnReadMatchFramesDrawnAtOnce) {
    HeadlessHost atOnce(HeadlessOptions{kSize, kSize, 1.0 / 60});
    HeadlessHost onRead(HeadlessOptions{kSize, kSize, 1.0 / 60});
    onRead.engine().renderer().SetDrawOnRead(true);
    struct Side {
        Renderer& r;
        std::shared_ptr<Texture> picture, glass;
    };
    std::vector<Side> sides;
    for (HeadlessHost* host : {&atOnce, &onRead}) {
        std::mt19937 rng(11);
        Renderer& r = host->engine().renderer();
        sides.push_back({r, RandomTexture(r, kSize, kSize, rng), RandomTexture(r, 24, 20, rng)});
    }
    const Image redder = Solid(24, 20, 250, 40, 40), greener = Solid(24, 20, 40, 250, 40);
    enum class Step { CoveredFrame, FrameOnTop, ChangeGlass, ChangeGlassToGreen, Read };
    const Step script[] = {Step::CoveredFrame, Step::FrameOnTop, Step::ChangeGlass, Step::FrameOnTop, Step::Read,
                           Step::CoveredFrame, Step::ChangeGlassToGreen, Step::Read, Step::FrameOnTop,
                           Step::CoveredFrame, Step::CoveredFrame, Step::Read};
    float x = 2;
    int reads = 0;
    for (Step step : script) {
        x += 7;
        std::vector<Image> shown;
        for (Side& s : sides) {
            switch (step) {
                case Step::CoveredFrame:
                    s.r.BeginFrame();
                    s.r.Clear(Color::FromRGBA8(0, 0, 90));
                    s.r.DrawTexture(*s.picture, nullptr, {0, 0, float(kSize), float(kSize)}, Color::FromRGBA8(255, 255, 255, 140));
                    s.r.DrawTexture(*s.glass, nullptr, {x, 5, 20, 16});
                    s.r.EndFrame();
                    break;
                case Step::FrameOnTop:
                    s.r.BeginFrame();
                    s.r.PushClipRect({0, 0, 40, 40});
                    s.r.DrawTexture(*s.glass, nullptr, {x - 20, 20, 24, 20}, Color::FromRGBA8(200, 220, 90, 180));
                    s.r.PopClipRect();
                    s.r.EndFrame();
                    break;
                case Step::ChangeGlass: s.glass->UpdatePixels(redder.pixels().data()); break;
                case Step::ChangeGlassToGreen: s.glass->UpdatePixels(greener.pixels().data()); break;
                case Step::Read: shown.push_back(s.r.ReadPixels()); break;
            }
        }
        if (step == Step::Read) {
            ++reads;
            EXPECT_TRUE(shown[0].pixels() == shown[1].pixels()) << "read " << reads;
        }
    }
}

}  // namespace

namespace {

// Frames that change in parts are drawn again in those parts only; every frame must come out as
// the same frame drawn whole: copies scaled both ways and tinted, cut by a clip, turned copies,
// lines and triangles SDL draws, a fill whose colour changes, a texture whose pixels change, and
// frames listed as the one before.
TEST(RenderBlend, FramesDrawnInPartsMatchFramesDrawnWhole) {
    constexpr int kW = 96, kH = 120;
    HeadlessHost inParts(HeadlessOptions{kW, kH, 1.0 / 60});
    HeadlessHost whole(HeadlessOptions{kW, kH, 1.0 / 60});
    whole.engine().renderer().SetFrameRepeat(false);
    struct Side {
        Renderer& r;
        std::shared_ptr<Texture> wall, glass, sharp, smooth, label;
    };
    std::vector<Side> sides;
    for (HeadlessHost* host : {&inParts, &whole}) {
        std::mt19937 rng(23);
        Renderer& r = host->engine().renderer();
        Image wall(kW, kH);
        for (std::size_t i = 0; i < wall.pixels().size(); ++i)
            wall.pixels()[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(rng());
        Side s{r, Texture::FromImage(r, wall), RandomTexture(r, 24, 20, rng), RandomTexture(r, 13, 11, rng),
               RandomTexture(r, 17, 15, rng), RandomTexture(r, 20, 8, rng)};
        s.smooth->SetSmooth(true);
        sides.push_back(std::move(s));
    }
    const Image relabelled = Solid(20, 8, 240, 200, 30);
    auto frame = [](Side& s, int f) {
        Renderer& r = s.r;
        const float drift = static_cast<float>((f / 3) % 9) * 3.5f;  // still for three frames at a time
        r.BeginFrame();
        r.Clear(Color::FromRGBA8(20, 30, 40));
        r.DrawTexture(*s.wall, nullptr, {0, 0, float(kW), float(kH)});
        for (int k = 0; k < 4; ++k) {  // a still board of scaled pieces the moving ones pass over
            r.DrawTexture(*s.sharp, nullptr, {4.5f + 22 * k, 30, 21, 19}, Color::FromRGBA8(255, 255, 255, 200));
            r.DrawTexture(*s.smooth, nullptr, {6 + 22.0f * k, 52, 19.5f, 23}, Color::FromRGBA8(200, 255, 160));
        }
        r.DrawTexture(*s.glass, nullptr, {8 + drift, 36 + drift / 2, 24, 20}, Color::FromRGBA8(255, 220, 200, 180));
        r.DrawTexture(*s.sharp, nullptr, {40 - drift, 60, 30, 26});
        r.PushClipRect({10.5f, 28, 50, 40});
        r.DrawTexture(*s.smooth, nullptr, {drift * 2, 40, 34, 30});
        r.PopClipRect();
        if (f >= 12 && f < 30) r.DrawTexture(*s.glass, nullptr, {50, 70, 24, 20}, Color::White(), f < 20 ? 20.0f : 35.0f);
        const int six[] = {0, 1, 2, 0, 2, 3};
        const float gx = f >= 30 && f < 40 ? drift : 0;
        const std::vector<Vertex> quad = {{{60 + gx, 10}, Color::White(), {0, 0}}, {{84 + gx, 10}, Color::White(), {1, 0}},
                                          {{84 + gx, 30}, Color::White(), {1, 1}}, {{60 + gx, 30}, Color::White(), {0, 1}}};
        r.DrawGeometry(s.glass.get(), quad, six);
        const std::vector<Vertex> turned = {{{20, 80}, Color::White(), {0, 0}}, {{44, 86}, Color::White(), {1, 0}},
                                            {{38, 106}, Color::White(), {1, 1}}, {{14, 100}, Color::White(), {0, 1}}};
        r.DrawGeometry(s.smooth.get(), turned, six);
        r.DrawLine({2, 2}, {f >= 40 && f < 44 ? 70.0f : 90.0f, 26}, Color::FromRGBA8(250, 250, 0));
        r.DrawRect({30, 90, 40, 20}, Color::FromRGBA8(0, 250, 250, 160));
        // The dimmer over the board, its colour changing every frame for a while.
        const std::uint8_t dim = f >= 44 && f < 60 ? static_cast<std::uint8_t>(100 + 9 * (f % 7)) : 148;
        r.FillRect({7, 25, 70, 60}, Color::FromRGBA8(5, 10, 20, dim));
        r.DrawTexture(*s.label, nullptr, {12, 4, 20, 8});  // the head-up display over it
        r.EndFrame();
    };
    for (int f = 0; f < 72; ++f) {
        std::vector<Image> shown;
        for (Side& s : sides) {
            if (f == 50 || f == 66) s.label->UpdatePixels(relabelled.pixels().data());
            if (f == 58) s.sharp->SetSmooth(true);
            frame(s, f);
            shown.push_back(s.r.ReadPixels());
        }
        std::size_t differing = 0;
        for (std::size_t i = 0; i < shown[0].pixels().size(); i += 4)
            differing += std::memcmp(&shown[0].pixels()[i], &shown[1].pixels()[i], 4) != 0;
        ASSERT_EQ(differing, 0u) << "frame " << f;
    }
    const Renderer& r = inParts.engine().renderer();
    EXPECT_GE(r.framesDrawnInPart(), 30);
    EXPECT_GE(r.framesFromKeptCopy(), 10);
    EXPECT_GE(r.framesRepeated(), 10);
}

}  // namespace

namespace {

// Panels are opaque inside and soft at their edges: long runs of opaque pixels between clear and
// translucent ones, drawn tinted, faded, untinted and scaled, at offsets that split the runs
// anywhere. Every pixel as SDL's software renderer draws it.
TEST(RenderBlend, PanelsWithOpaqueRunsMatchSdlsSoftwareRenderer) {
    HeadlessHost host(HeadlessOptions{kSize, kSize, 1.0 / 60});
    Renderer& r = host.engine().renderer();
    std::mt19937 rng(5);
    auto background = RandomTexture(r, kSize, kSize, rng);
    background->SetBlendMode(BlendMode::None);
    constexpr int kW = 41, kH = 13;
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = &img.pixels()[(static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x)) * 4];
            for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(rng());
            p[3] = x < 3 ? static_cast<std::uint8_t>(60 * x + 50) : x < 35 ? 255 : x < 38 ? 0 : static_cast<std::uint8_t>(rng());
        }
    auto panel = Texture::FromImage(r, img);
    ASSERT_FALSE(panel->IsOpaque());
    const Color tints[] = {Color::FromRGBA8(43, 149, 94), Color::FromRGBA8(200, 90, 17, 128), Color::White(),
                           Color::FromRGBA8(255, 255, 255, 254)};
    for (const Color& tint : tints)
        for (const float x : {0.0f, 1.0f, 3.0f, 5.5f, -2.0f})
            for (const bool scaled : {false, true}) {
                const Rect dst{x + 4, 7, scaled ? 57.0f : float(kW), scaled ? 20.0f : float(kH)};
                Image frames[2];
                for (int pass = 0; pass < 2; ++pass) {
                    r.Clear(Color::Black());
                    r.DrawTexture(*background, nullptr, Rect{0, 0, float(kSize), float(kSize)});
                    if (pass == 0) {
                        r.DrawTexture(*panel, nullptr, dst, tint);
                    } else {
                        SDL_SetTextureColorMod(panel->Native(), tint.R8(), tint.G8(), tint.B8());
                        SDL_SetTextureAlphaMod(panel->Native(), tint.A8());
                        const SDL_FRect d{dst.x, dst.y, dst.width, dst.height};
                        SDL_RenderCopyF(r.Native(), panel->Native(), nullptr, &d);
                    }
                    frames[pass] = r.ReadPixels();
                }
                std::size_t differing = 0;
                for (std::size_t i = 0; i < frames[0].pixels().size(); ++i)
                    differing += frames[0].pixels()[i] != frames[1].pixels()[i];
                EXPECT_EQ(differing, 0u) << "tint " << int(tint.R8()) << "," << int(tint.A8()) << " at " << x
                                         << (scaled ? ", scaled" : "");
            }
}

}  // namespace

namespace {

// A kept image read every frame shows each frame as a new read would, the one it held before
// overwritten whole, and follows a change of the output's size.
TEST(RenderBlend, AKeptImageReadsEachFrameAsANewReadDoes) {
    HeadlessHost host(HeadlessOptions{kSize, kSize, 1.0 / 60});
    Renderer& r = host.engine().renderer();
    std::mt19937 rng(5);
    auto piece = RandomTexture(r, 24, 20, rng);
    Image kept;
    for (int f = 0; f < 6; ++f) {
        r.BeginFrame();
        r.Clear(Color::FromRGBA8(static_cast<std::uint8_t>(40 * f), 30, 200));
        if (f % 2 == 0) r.DrawTexture(*piece, nullptr, {4.0f * f, 10, 24, 20});
        r.EndFrame();
        ASSERT_TRUE(r.ReadPixels(kept));
        const Image fresh = r.ReadPixels();
        ASSERT_EQ(kept.width(), kSize);
        EXPECT_TRUE(kept.pixels() == fresh.pixels()) << "frame " << f;
    }
    r.SetOutputSize({kSize / 2, kSize / 4});
    r.BeginFrame();
    r.Clear(Color::FromRGBA8(9, 8, 7));
    r.EndFrame();
    ASSERT_TRUE(r.ReadPixels(kept));
    EXPECT_EQ(kept.width(), kSize / 2);
    EXPECT_EQ(kept.height(), kSize / 4);
    EXPECT_TRUE(kept.pixels() == r.ReadPixels().pixels());
    EXPECT_TRUE(kept.pixels() == Solid(kSize / 2, kSize / 4, 9, 8, 7).pixels());
}

}  // namespace
