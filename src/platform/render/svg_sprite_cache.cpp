#include "platform/render/svg_sprite_cache.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/files/safe_join.h"
#include "platform/render/texture_loader.h"

namespace Quillmoor::Platform {

std::shared_ptr<Sprite> SvgSpriteCache::Get(Renderer& renderer, const std::filesystem::path& base, std::string_view file, Vector2 worldSize,
                                            float pixelsPerUnit, Vector2 pivot, std::string* error) {
    auto fail = [&](std::string why) -> std::shared_ptr<Sprite> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    const SafeJoinResult joined = SafeJoin(base, file);
    if (!joined) return fail("'" + std::string(file) + "' refused: " + joined.error);
    const int w = std::max(1, static_cast<int>(std::lround(std::fabs(worldSize.x) * pixelsPerUnit)));
    const int h = std::max(1, static_cast<int>(std::lround(std::fabs(worldSize.y) * pixelsPerUnit)));
    Key key{joined.path->string(), w, h, pivot.x, pivot.y};
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;

    std::ifstream in(*joined.path, std::ios::binary);
    if (!in) return fail("missing sprite '" + std::string(file) + "'");
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    auto texture = LoadTextureFromSvg(renderer, bytes, w, h, &why);
    if (!texture) return fail("sprite '" + std::string(file) + "' does not rasterise: " + why);
    // The texture may come out a pixel off the asked size; keep the drawn world size exact.
    const float ppu = static_cast<float>(texture->width()) / std::max(1e-6f, std::fabs(worldSize.x));
    auto sprite = Sprite::Create(texture, {}, pivot, ppu);
    sprite->name = std::string(file);
    sprites_.emplace(std::move(key), sprite);
    return sprite;
}

}  // namespace Quillmoor::Platform
