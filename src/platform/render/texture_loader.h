#pragma once
// Textures from picture files: PNG (and JPEG) bytes, SVG at a requested pixel size, or an
// asset by relative name. nullptr (with the reason in `error`) when it cannot be made.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/render/texture.h"

namespace Quillmoor::Platform {

std::shared_ptr<Texture> LoadTextureFromPng(Renderer& renderer, std::span<const std::uint8_t> bytes,
                                            std::string* error = nullptr);
std::shared_ptr<Texture> LoadTextureFromSvg(Renderer& renderer, std::span<const std::uint8_t> bytes, int width = 0,
                                            int height = 0, std::string* error = nullptr);
// "art/ui/coin.svg" at 128 × 128, "sprites/board/tile.png" at its own size.
std::shared_ptr<Texture> LoadTextureResource(Renderer& renderer, std::string_view relativePath, int width = 0,
                                             int height = 0, std::string* error = nullptr);

}  // namespace Quillmoor::Platform
