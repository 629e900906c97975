/*
 * Turns a world size into a pixel size, looks that up together with the name and pivot, and
 * rasterises through LoadTextureFromSvg only on a miss. Get and GetFromBytes differ in where the
 * bytes come from and share Make and one map. Failures are not remembered, so the next call tries
 * again.
 */
#include "platform/render/svg_sprite_cache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"
#include "platform/render/texture_loader.h"

namespace Quillmoor::Platform {

namespace {
// The sign is dropped, so a mirrored size shares its entry, and the result is at least one pixel:
// -1.5 units at 100 gives 150, and 0 gives 1.
int Pixels(float world, float ppu) { return std::max(1, static_cast<int>(std::lround(std::fabs(world) * ppu))); }
}  // namespace

std::shared_ptr<Sprite> SvgSpriteCache::Get(Renderer& renderer, const std::filesystem::path& base, std::string_view file,
                                            Vector2 worldSize, float pixelsPerUnit, Vector2 pivot, std::string* error) {
    const SafeJoinResult joined = SafeJoin(base, file);
    if (!joined) {
        if (error) *error = "'" + std::string(file) + "' refused: " + joined.error;
        return nullptr;
    }
    // Looked up before the file is read, so a hit costs no disk access, and an edited file is not
    // noticed until Clear.
    Key key{joined.path->string(), Pixels(worldSize.x, pixelsPerUnit), Pixels(worldSize.y, pixelsPerUnit), pivot.x, pivot.y};
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
    const auto bytes = Files::ReadBytes(*joined.path);
    if (!bytes) {
        if (error) *error = "missing sprite '" + std::string(file) + "'";
        return nullptr;
    }
    return Make(renderer, joined.path->string(), file, *bytes, worldSize, pixelsPerUnit, pivot, error);
}

std::shared_ptr<Sprite> SvgSpriteCache::GetFromBytes(Renderer& renderer, std::string_view name,
                                                     std::span<const std::uint8_t> bytes, Vector2 worldSize,
                                                     float pixelsPerUnit, Vector2 pivot, std::string* error) {
    // The bytes take no part in the key: a repeated name with the same pixel size and pivot
    // returns the first sprite, whatever bytes come with it.
    Key key{std::string(name), Pixels(worldSize.x, pixelsPerUnit), Pixels(worldSize.y, pixelsPerUnit), pivot.x, pivot.y};
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second;
    return Make(renderer, std::string(name), name, bytes, worldSize, pixelsPerUnit, pivot, error);
}

std::shared_ptr<Sprite> SvgSpriteCache::Make(Renderer& renderer, std::string path, std::string_view name,
                                             std::span<const std::uint8_t> bytes, Vector2 worldSize, float pixelsPerUnit,
                                             Vector2 pivot, std::string* error) {
    const int w = Pixels(worldSize.x, pixelsPerUnit), h = Pixels(worldSize.y, pixelsPerUnit);
    std::string why;
    auto texture = LoadTextureFromSvg(renderer, bytes, w, h, &why);
    if (!texture) {
        if (error) *error = "sprite '" + std::string(name) + "' does not rasterise: " + why;
        return nullptr;
    }
    // The texture may come out a pixel off the asked size; keep the drawn world size exact.
    const float ppu = static_cast<float>(texture->width()) / std::max(1e-6f, std::fabs(worldSize.x));
    // With 0.5 units asked at 100, a texture 51 pixels wide instead of 50 gets ppu 102, and 51 /
    // 102 is 0.5 again.
    auto sprite = Sprite::Create(texture, {}, pivot, ppu);
    sprite->name = std::string(name);
    // Keyed by the asked w and h, not the texture's own size, because the lookups know only the
    // asked one.
    sprites_.emplace(Key{std::move(path), w, h, pivot.x, pivot.y}, sprite);
    return sprite;
}

}  // namespace Quillmoor::Platform
