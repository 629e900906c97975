#include "core/content/character_sprite_key_utility.h"

namespace Quillmoor::Core::AssetStreaming {

namespace {
constexpr std::string_view kTwin = "_0";

std::string_view Trim(std::string_view s) {
    constexpr std::string_view space = " \t\r\n\v\f";
    auto b = s.find_first_not_of(space);
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(space);
    return s.substr(b, e - b + 1);
}

std::shared_ptr<Platform::Sprite> Present(const CharacterSpriteMap& cache, std::string_view key) {
    auto it = cache.find(key);
    return it == cache.end() ? nullptr : it->second.lock();
}
}  // namespace

std::string CharacterSpriteKeyUtility::TwinKey(std::string_view key) {
    if (key.size() >= kTwin.size() && key.substr(key.size() - kTwin.size()) == kTwin)
        return std::string(key.substr(0, key.size() - kTwin.size()));
    return std::string(key) + std::string(kTwin);
}

void CharacterSpriteKeyUtility::RegisterSprite(CharacterSpriteMap& cache,
                                               const std::shared_ptr<Platform::Sprite>& sprite) {
    if (!sprite || sprite->name.empty()) return;
    cache[sprite->name] = sprite;
    std::string twin = TwinKey(sprite->name);
    if (twin.empty()) return;
    cache[twin] = sprite;
}

bool CharacterSpriteKeyUtility::TryGetSprite(const CharacterSpriteMap& cache, std::string_view key,
                                             std::shared_ptr<Platform::Sprite>& sprite) {
    sprite = nullptr;
    if (key.empty()) return false;
    key = Trim(key);
    if (key.empty()) return false;
    if ((sprite = Present(cache, key))) return true;
    std::string twin = TwinKey(key);
    if (!twin.empty() && (sprite = Present(cache, twin))) return true;
    sprite = nullptr;
    return false;
}

}  // namespace Quillmoor::Core::AssetStreaming
