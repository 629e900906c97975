#pragma once
// SvgSpriteCache: sprites rasterised once from SVG files at the pixel size they are drawn at,
// kept by (file, pixel size) for as long as the component lives. Put one on a scene's root: the
// scene's sprites go when the scene goes.
//   Get(renderer, base, file, worldSize, pixelsPerUnit, pivot) -> sprite; nullptr with the reason in `error`
//     when the name leaves `base` (SafeJoin), the file is missing or does not rasterise.
//   count(), Clear().

#include <filesystem>
#include <map>
#include <span>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/render/sprite.h"
#include "platform/scene/component.h"

namespace Quillmoor::Platform {

class Renderer;

class SvgSpriteCache : public Component {
public:
    SvgSpriteCache() = default;
    SvgSpriteCache(const SvgSpriteCache&) : Component() {}  // a copy starts empty

    // worldSize: the size the sprite is drawn at in world units; pixels = worldSize × pixelsPerUnit.
    std::shared_ptr<Sprite> Get(Renderer& renderer, const std::filesystem::path& base, std::string_view file, Vector2 worldSize,
                                float pixelsPerUnit, Vector2 pivot = {0.5f, 0.5f}, std::string* error = nullptr);
    // The same from bytes already in memory (a downloaded bundle); `name` keys the cache.
    std::shared_ptr<Sprite> GetFromBytes(Renderer& renderer, std::string_view name, std::span<const std::uint8_t> bytes,
                                         Vector2 worldSize, float pixelsPerUnit, Vector2 pivot = {0.5f, 0.5f},
                                         std::string* error = nullptr);
    std::size_t count() const { return sprites_.size(); }
    void Clear() { sprites_.clear(); }

private:
    std::shared_ptr<Sprite> Make(Renderer& renderer, std::string key, std::string_view name,
                                 std::span<const std::uint8_t> bytes, Vector2 worldSize, float pixelsPerUnit,
                                 Vector2 pivot, std::string* error);
    using Key = std::tuple<std::string, int, int, float, float>;
    std::map<Key, std::shared_ptr<Sprite>> sprites_;
};

}  // namespace Quillmoor::Platform
