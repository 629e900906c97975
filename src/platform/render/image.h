#pragma once
// Image: RGBA8 pixels in memory (rows top to bottom), e.g. a captured frame.
//   Image(w, h), width/height, pixels, GetPixel(x, y) -> Color, SetPixel, SavePng(path) (SDL_image, opened on first use).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/scene/math_types.h"

namespace Quillmoor::Platform {

class Image {
public:
    Image() = default;
    Image(int width, int height)
        : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 4) {}

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return pixels_.empty(); }
    std::vector<std::uint8_t>& pixels() { return pixels_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }

    Color GetPixel(int x, int y) const {
        const auto* p = &pixels_.at((static_cast<std::size_t>(y) * width_ + x) * 4);
        return Color::FromRGBA8(p[0], p[1], p[2], p[3]);
    }
    void SetPixel(int x, int y, Color c) {
        auto* p = &pixels_.at((static_cast<std::size_t>(y) * width_ + x) * 4);
        p[0] = c.R8();
        p[1] = c.G8();
        p[2] = c.B8();
        p[3] = c.A8();
    }

    // Writes a PNG; false (with the reason in error) when it cannot.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace Quillmoor::Platform
