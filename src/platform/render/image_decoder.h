#pragma once
// Decoding pictures into Images: PNG/JPEG through SDL_image, SVG through librsvg + cairo at a
// requested pixel size (our art is SVG, crisp at any size). All return nothing, with the
// reason in `error`, for bytes that do not decode.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/render/image.h"

namespace Quillmoor::Platform {

std::optional<Image> DecodeImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// width/height <= 0 take the document's own size; one of them <= 0 keeps the aspect ratio.
// With SvgRasterCache on, a picture drawn before is read back from it.
std::optional<Image> RasterizeSvg(std::span<const std::uint8_t> bytes, int width = 0, int height = 0,
                                  std::string* error = nullptr);

// What SVG rasterising has cost so far in this process (benchmarks split their time by it);
// pictures read back from the cache count nothing.
struct SvgRasterTotals {
    std::uint64_t count = 0;
    double seconds = 0;
};
SvgRasterTotals GetSvgRasterTotals();

// A path ending in ".svg", in any case: the loaders rasterise those.
bool EndsWithSvg(std::string_view path);

// By extension: ".svg" is rasterised (at width × height), anything else decoded.
std::optional<Image> LoadImageFile(const std::string& path, int width = 0, int height = 0,
                                   std::string* error = nullptr);
// From the asset folder ("art/ui/coin.svg").
std::optional<Image> LoadImageResource(std::string_view relativePath, int width = 0, int height = 0,
                                       std::string* error = nullptr);

}  // namespace Quillmoor::Platform
