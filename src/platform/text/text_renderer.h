#pragma once
// Draws laid-out text into an RGBA bitmap (the pixels a texture is made from). Glyphs are
// FreeType coverage blended "over" what is already there; inline sprites go to a callback.

#include <functional>
#include <map>

#include "platform/text/text_layout.h"
#include "platform/text/text_types.h"

namespace Quillmoor::Platform {

// Draws inline sprite `sprite` with its rectangle moved by (dx, dy) into `target`.
using InlineSpriteDrawer =
    std::function<void(TextBitmap& target, const LayoutSprite& sprite, float dx, float dy, TextColor tint)>;

// `color` is the text colour; <color> tags replace its RGB and keep multiplying its alpha.
void DrawTextLayout(const TextLayout& layout, TextBitmap& target, float x, float y, TextColor color,
                    const InlineSpriteDrawer& sprites = {});

// A bitmap of the layout box (boxWidth × height, rounded up) with the text drawn in it. Some
// glyphs reach a pixel or two past the box (the tail of a final "ج" at the left end of a
// Persian line); `padding` adds that many pixels on every side, the box starting at (padding, padding).
TextBitmap RenderTextLayout(const TextLayout& layout, TextColor color, const InlineSpriteDrawer& sprites = {},
                            int padding = 0);

// Scales `src` into `dst` at `rect` (bilinear), tinted, blended over.
void BlendBitmap(TextBitmap& dst, const TextBitmap& src, TextRectF rect, TextColor tint);

// Sprite images by index for <sprite=N>.
class InlineSpriteAtlas {
public:
    void Set(int index, TextBitmap image) { images_[index] = std::move(image); }
    const TextBitmap* Find(int index) const;
    InlineSpriteDrawer Drawer() const;

private:
    std::map<int, TextBitmap> images_;
};

}  // namespace Quillmoor::Platform
