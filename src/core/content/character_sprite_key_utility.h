#pragma once
// How character sprites are filed and looked up: a sprite answers its own name and its "_0" twin
// ("Kelvra_Excited" and "Kelvra_Excited_0"). Keys compare exactly (case-sensitive). The cache holds
// sprites weakly: a sprite whose content was released is no longer present and counts as missing.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/render/sprite.h"

namespace Quillmoor::Core::AssetStreaming {

using CharacterSpriteMap = std::map<std::string, std::weak_ptr<Platform::Sprite>, std::less<>>;

class CharacterSpriteKeyUtility {
public:
    static void RegisterSprite(CharacterSpriteMap& cache, const std::shared_ptr<Platform::Sprite>& sprite);
    // Trims the key, then tries it and its twin; false (and no sprite) when neither is present.
    static bool TryGetSprite(const CharacterSpriteMap& cache, std::string_view key,
                             std::shared_ptr<Platform::Sprite>& sprite);
    // The key without a trailing "_0", or with "_0" appended; empty when stripping leaves nothing.
    static std::string TwinKey(std::string_view key);
};

}  // namespace Quillmoor::Core::AssetStreaming
