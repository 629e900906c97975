#pragma once
// OnlineMatch3BotNameCatalog: human-looking names and avatars for server bots. The same bot in the
// same match gets the same profile on every device (a stable hash of match id and slot key), and
// the search screen draws random ones from the same pool.
// The built-in record "Match3/Online/online-bot-name-catalog":
//   {"profiles":[{"displayName":"…","avatar":"art/…svg"}…], "names":["…"…], "fallbackAvatar":"art/…svg"}
// A non-empty "profiles" list wins over "names".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/random/seeded_random.h"
#include "platform/ui/graphic.h"

namespace Quillmoor::Online {

using AvatarSprite = std::shared_ptr<Platform::UI::UiSprite>;

struct OnlineMatch3BotProfileEntry {
    std::string displayName = "حریف";
    AvatarSprite avatar;
};

struct OnlineMatch3BotProfilePick {
    std::string DisplayName;
    AvatarSprite Avatar;
};

class OnlineMatch3BotNameCatalog {
public:
    static constexpr std::string_view DefaultAssetPath = "Match3/Online/online-bot-name-catalog";
    static constexpr int AvatarPictureSize = 256;

    std::vector<OnlineMatch3BotProfileEntry> profiles;
    std::vector<std::string> names = DefaultNames();
    AvatarSprite fallbackAvatar;

    static std::vector<std::string> DefaultNames();
    // Loaded anew on each call; none when the record is missing or is not an object.
    static std::shared_ptr<OnlineMatch3BotNameCatalog> LoadDefault();
    static std::shared_ptr<OnlineMatch3BotNameCatalog> FromJson(const nlohmann::ordered_json& record);

    OnlineMatch3BotProfilePick PickDeterministicProfile(std::string_view matchId, std::string_view botPlayerId) const;
    // `random` none: the engine's shared random source.
    OnlineMatch3BotProfilePick PickRandomProfile(Platform::SeededRandom* random = nullptr) const;
    std::string PickRandom(Platform::SeededRandom* random = nullptr) const { return PickRandomProfile(random).DisplayName; }
    // h = 17, then h = h * 31 + c over every UTF-16 unit of a, then of b (wrapping).
    static std::int32_t StableHash(std::string_view a, std::string_view b);
    std::vector<OnlineMatch3BotProfileEntry> BuildProfilePool() const;
    OnlineMatch3BotProfilePick ProfileFromPoolEntry(const OnlineMatch3BotProfileEntry& entry) const;
    const AvatarSprite& FallbackAvatar() const { return fallbackAvatar; }
};

}  // namespace Quillmoor::Online
