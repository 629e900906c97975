#include "platform/render/texture_loader.h"

#include "platform/render/image_decoder.h"

namespace Quillmoor::Platform {

namespace {
std::shared_ptr<Texture> FromImage(Renderer& renderer, const std::optional<Image>& img, std::string* error) {
    if (!img) return nullptr;
    auto tex = Texture::FromImage(renderer, *img, error);
    if (tex) tex->SetBlendMode(BlendMode::Blend);
    return tex;
}
}  // namespace

std::shared_ptr<Texture> LoadTextureFromPng(Renderer& renderer, std::span<const std::uint8_t> bytes, std::string* error) {
    return FromImage(renderer, DecodeImage(bytes, error), error);
}

std::shared_ptr<Texture> LoadTextureFromSvg(Renderer& renderer, std::span<const std::uint8_t> bytes, int width,
                                            int height, std::string* error) {
    return FromImage(renderer, RasterizeSvg(bytes, width, height, error), error);
}

std::shared_ptr<Texture> LoadTextureResource(Renderer& renderer, std::string_view relativePath, int width, int height,
                                             std::string* error) {
    return FromImage(renderer, LoadImageResource(relativePath, width, height, error), error);
}

}  // namespace Quillmoor::Platform
