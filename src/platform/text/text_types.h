#pragma once
// Plain value types shared by the text modules: colours, the RGBA bitmap text is drawn into,
// alignment and direction settings.

#include <cstdint>
#include <vector>

namespace Quillmoor::Platform {

// 8-bit straight-alpha colour.
struct TextColor {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(const TextColor&, const TextColor&) = default;
};

// Row-major RGBA8 pixels with straight (not premultiplied) alpha: bytes R, G, B, A per pixel.
// The same layout the renderer takes for a texture made from raw pixels.
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    TextBitmap() = default;
    TextBitmap(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0) * 4, 0) {}
    bool Empty() const { return width <= 0 || height <= 0; }
    std::uint8_t* At(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* At(int x, int y) const { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
};

// Auto: the side a paragraph starts on (right for right-to-left text).
enum class TextAlign { Auto, Left, Center, Right };

// Auto takes the paragraph direction from its first strong character (left-to-right when none).
enum class TextDirection { Auto, LeftToRight, RightToLeft };

struct TextRectF {
    float x = 0, y = 0, width = 0, height = 0;
};

}  // namespace Quillmoor::Platform
