#pragma once
// SvgRasterCache: rasterised SVG pictures kept on disk (in the cache folder the game names at
// boot), so a returning player's art is read back instead of drawn again. An entry is found by a
// hash of the format version, the librsvg and cairo versions the build was made with, the SVG's
// bytes and the asked size; its header repeats a second,
// independent hash of the same and a checksum of the pixels, so a damaged, truncated or foreign
// entry is drawn again and rewritten, never shown. Entries are written whole under a side name and
// renamed into place.
//   UseFolder(dir): on from now on (an empty path: off, the default; tests and tools draw every time).
//   UseShippedFolder(dir): entries made when the game was built, read (never written) when the
//     folder above has no good entry; so a first run draws only what the build did not show.
//   Load(bytes, w, h) -> the cached picture, or nothing; Store(bytes, w, h, image).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "platform/render/image.h"

namespace Quillmoor::Platform {

class SvgRasterCache {
public:
    // Bumped whenever the rasteriser's output for the same bytes and size may change.
    static constexpr std::uint32_t FormatVersion = 1;

    static void UseFolder(std::filesystem::path folder);
    static std::filesystem::path Folder();
    static void UseShippedFolder(std::filesystem::path folder);

    static std::optional<Image> Load(std::span<const std::uint8_t> svg, int width, int height);
    static void Store(std::span<const std::uint8_t> svg, int width, int height, const Image& image);
    // Where an entry lives (for tests that damage one).
    static std::filesystem::path EntryPath(std::span<const std::uint8_t> svg, int width, int height);
};

}  // namespace Quillmoor::Platform
