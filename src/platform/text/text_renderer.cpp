/*
 * Turns a finished layout into pixels by walking its glyphs, then handing its sprites to a
 * callback. Glyph coverage and scaled sprite images both end in BlendPixel, which works on colour
 * that is not multiplied by alpha. RenderTextLayout sizes a bitmap around the layout box and draws
 * into it, while InlineSpriteAtlas supplies a callback that looks up images by index and scales
 * them with BlendBitmap.
 */
#include "platform/text/text_renderer.h"

#include <algorithm>
#include <cmath>

namespace Quillmoor::Platform {

namespace {

// Takes colour in 0 to 255 and source alpha `sa` in 0 to 1.
inline void BlendPixel(std::uint8_t* d, float r, float g, float b, float sa) {
    if (sa <= 0) return;
    if (d[3] == 0 || sa >= 1.0f) {  // nothing under it, or fully covering: no blend needed
        d[0] = static_cast<std::uint8_t>(std::lround(r));
        d[1] = static_cast<std::uint8_t>(std::lround(g));
        d[2] = static_cast<std::uint8_t>(std::lround(b));
        d[3] = static_cast<std::uint8_t>(std::lround(std::min(1.0f, sa) * 255.0f));
        return;
    }
    const float da = d[3] / 255.0f;
    // Colours are weighted by alpha and divided by the combined alpha, which is above 0 here
    // because sa is. Over an opaque pixel with red 200, red 100 at sa 0.5 gives oa 1 and red 150.
    const float oa = sa + da * (1.0f - sa);
    const float k = da * (1.0f - sa);
    d[0] = static_cast<std::uint8_t>(std::lround((r * sa + d[0] * k) / oa));
    d[1] = static_cast<std::uint8_t>(std::lround((g * sa + d[1] * k) / oa));
    d[2] = static_cast<std::uint8_t>(std::lround((b * sa + d[2] * k) / oa));
    d[3] = static_cast<std::uint8_t>(std::lround(oa * 255.0f));
}

}  // namespace

void DrawTextLayout(const TextLayout& layout, TextBitmap& target, float x, float y, TextColor color,
                    const InlineSpriteDrawer& sprites) {
    for (const LayoutGlyph& g : layout.glyphs) {
        if (!g.face) continue;
        const float px = x + g.x;
        const float fl = std::floor(px);
        // Glyphs are placed to a quarter pixel: px 10.6 gives pixel 10 and phase 2. Floor keeps
        // the fraction positive left of the origin, so -0.25 becomes pixel -1 and phase 3.
        const int phase = static_cast<int>((px - fl) * 4.0f) & 3;
        const GlyphBitmap& bm = g.face->Glyph(g.glyph, g.size, phase);
        if (bm.width == 0) continue;
        const int ox = static_cast<int>(fl) + bm.left;
        const int oy = static_cast<int>(std::lround(y + g.y)) - bm.top;
        const TextColor c = g.hasColor ? g.color : color;
        // A tagged glyph multiplies its own alpha by the text colour's. An untagged one already
        // uses the text colour, so a second factor would fade it twice.
        const float alpha = (c.a / 255.0f) * (g.hasColor ? color.a / 255.0f : 1.0f);
        // Clips in glyph coordinates, so the loops need no bounds test: a glyph starting at ox -3
        // begins at its column 3.
        const int x0 = std::max(0, -ox), y0 = std::max(0, -oy);
        const int x1 = std::min(bm.width, target.width - ox), y1 = std::min(bm.height, target.height - oy);
        for (int row = y0; row < y1; ++row) {
            const std::uint8_t* cov = bm.coverage.data() + static_cast<std::ptrdiff_t>(row) * bm.width;
            for (int col = x0; col < x1; ++col) {
                if (cov[col] == 0) continue;
                BlendPixel(target.At(ox + col, oy + row), c.r, c.g, c.b, cov[col] / 255.0f * alpha);
            }
        }
    }
    if (!sprites) return;
    for (const LayoutSprite& s : layout.sprites) {
        // White leaves an untagged sprite's own colours unchanged, while the text colour's alpha
        // still fades it.
        TextColor tint = s.hasColor ? s.color : TextColor{255, 255, 255, 255};
        tint.a = static_cast<std::uint8_t>(std::lround(tint.a * (color.a / 255.0f)));
        sprites(target, s, x, y, tint);
    }
}

TextBitmap RenderTextLayout(const TextLayout& layout, TextColor color, const InlineSpriteDrawer& sprites,
                            int padding) {
    padding = std::max(0, padding);
    // A box 100.2 wide with padding 2 gives 101 + 4 = 105 pixels.
    TextBitmap bmp(static_cast<int>(std::ceil(layout.boxWidth)) + 2 * padding,
                   static_cast<int>(std::ceil(layout.height)) + 2 * padding);
    if (!bmp.Empty()) DrawTextLayout(layout, bmp, static_cast<float>(padding), static_cast<float>(padding), color, sprites);
    return bmp;
}

void BlendBitmap(TextBitmap& dst, const TextBitmap& src, TextRectF rect, TextColor tint) {
    if (src.Empty() || rect.width <= 0 || rect.height <= 0) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(rect.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(rect.y)));
    const int x1 = std::min(dst.width, static_cast<int>(std::ceil(rect.x + rect.width)));
    const int y1 = std::min(dst.height, static_cast<int>(std::ceil(rect.y + rect.height)));
    const float sx = src.width / rect.width, sy = src.height / rect.height;
    for (int y = y0; y < y1; ++y) {
        // Maps pixel centre to texel centre, hence the two halves. Scaling 2 texels to 4 pixels,
        // the second pixel lands at 1.5 × 0.5 - 0.5 = 0.25, a quarter of the way to the second
        // texel. The clamp repeats the edge texel outside that range.
        const float v = std::clamp((y + 0.5f - rect.y) * sy - 0.5f, 0.0f, src.height - 1.0f);
        const int v0 = static_cast<int>(v), v1 = std::min(v0 + 1, src.height - 1);
        const float fv = v - v0;
        for (int x = x0; x < x1; ++x) {
            const float u = std::clamp((x + 0.5f - rect.x) * sx - 0.5f, 0.0f, src.width - 1.0f);
            const int u0 = static_cast<int>(u), u1 = std::min(u0 + 1, src.width - 1);
            const float fu = u - u0;
            float acc[4] = {0, 0, 0, 0};
            const std::pair<const std::uint8_t*, float> taps[4] = {
                {src.At(u0, v0), (1 - fu) * (1 - fv)}, {src.At(u1, v0), fu * (1 - fv)},
                {src.At(u0, v1), (1 - fu) * fv}, {src.At(u1, v1), fu * fv}};
            // Weight colour by alpha so transparent texels do not darken edges.
            for (auto [p, w] : taps) {
                const float a = p[3] * w;
                acc[0] += p[0] * a;
                acc[1] += p[1] * a;
                acc[2] += p[2] * a;
                acc[3] += a;
            }
            // Skips fully transparent samples, which would otherwise divide by zero when the alpha
            // weighting is undone below.
            if (acc[3] <= 0) continue;
            BlendPixel(dst.At(x, y), acc[0] / acc[3] * tint.r / 255.0f, acc[1] / acc[3] * tint.g / 255.0f,
                       acc[2] / acc[3] * tint.b / 255.0f, acc[3] / 255.0f * tint.a / 255.0f);
        }
    }
}

const TextBitmap* InlineSpriteAtlas::Find(int index) const {
    auto it = images_.find(index);
    return it == images_.end() ? nullptr : &it->second;
}

InlineSpriteDrawer InlineSpriteAtlas::Drawer() const {
    // The callback holds a pointer to this atlas, so the atlas must outlive it and stay in place.
    // Images are looked up at draw time, so later Set calls take effect, and an index with no
    // image draws nothing.
    return [this](TextBitmap& target, const LayoutSprite& s, float dx, float dy, TextColor tint) {
        if (const TextBitmap* img = Find(s.index)) {
            BlendBitmap(target, *img, TextRectF{s.rect.x + dx, s.rect.y + dy, s.rect.width, s.rect.height}, tint);
        }
    };
}

}  // namespace Quillmoor::Platform
