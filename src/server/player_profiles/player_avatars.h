#pragma once
// The fixed avatar catalogue and the services that turn avatar ids into pictures. Only an id is
// ever stored (profile, leaderboard metadata, public profiles, chat); every view asks here, and
// a missing, zero, negative or unknown id always falls back to avatar 1.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/graphic.h"

namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::Server {

namespace PlayerAvatarIds {
inline constexpr std::int32_t Default = 1;
inline constexpr std::int32_t Avatar1 = 1;
inline constexpr std::int32_t Avatar2 = 2;
inline constexpr std::int32_t Avatar3 = 3;
inline constexpr std::int32_t Avatar4 = 4;
inline constexpr std::int32_t Avatar5 = 5;
inline constexpr std::int32_t Avatar6 = 6;
inline constexpr std::int32_t Avatar7 = 7;
}  // namespace PlayerAvatarIds

struct AvatarDefinition {
    std::int32_t Id = 0;
    std::shared_ptr<Platform::UI::UiSprite> Sprite;
};

// The built-in record "Profile/PlayerAvatarCatalog": {"_avatars":[{"Id":1,"Sprite":"art/…svg"}, …]}.
class PlayerAvatarCatalog {
public:
    PlayerAvatarCatalog() = default;
    explicit PlayerAvatarCatalog(std::vector<std::optional<AvatarDefinition>> avatars) : _avatars(std::move(avatars)) {}
    // Nothing when the record is missing or is not a catalogue; a picture that does not load is none.
    static std::shared_ptr<PlayerAvatarCatalog> LoadRecord(std::string_view recordPath);

    const std::vector<std::optional<AvatarDefinition>>& Avatars() const { return _avatars; }
    // The first definition of the id in list order; false for ids of 0 or less.
    bool TryGetById(std::int32_t id, AvatarDefinition& definition) const;
    // Definitions with an id above 0, the first of each id, sorted by id.
    std::vector<AvatarDefinition> GetOrderedAvatars() const;

private:
    std::vector<std::optional<AvatarDefinition>> _avatars;
};

class PlayerAvatarService {
public:
    static constexpr std::string_view CatalogResourcePath = "Profile/PlayerAvatarCatalog";

    // Loaded on first use and kept; a failed load is tried again next time.
    static std::shared_ptr<PlayerAvatarCatalog> Catalog();
    static bool IsValidAvatarId(std::int32_t id);
    static std::int32_t NormalizeAvatarId(std::int32_t id);
    static std::optional<AvatarDefinition> GetDefinition(std::int32_t id);
    static std::shared_ptr<Platform::UI::UiSprite> GetAvatarSprite(std::int32_t id);
    // The profile's "PlayerAvatarId" when valid, else 1.
    static std::int32_t GetAvatarId(const Profile::PlayerProfileV3* profile);

    // Tests: a catalogue of their own, or nothing to load again from the record.
    static void UseCatalog(std::shared_ptr<PlayerAvatarCatalog> catalog);
    static void ResetForTests();
};

// The local player's avatar and user id, at hand for chat.
class ChatProfileAvatarBridge {
public:
    static void SyncFromProfile(const Profile::PlayerProfileV3* profile);
    static std::int32_t GetLocalAvatarId();
    // The hub's session user; none without hub or session.
    static std::optional<std::string> GetLocalUserId();
    static void ResetForTests();
};

class ProfileAvatarUiText {
public:
    static constexpr std::string_view Label = "آواتار:";
    // "آواتار ۷".
    static std::string FormatAvatarName(std::int32_t id);
    // Persian digits; values below 1 give "۱".
    static std::string ToPersianDigits(std::int32_t value);
};

}  // namespace Quillmoor::Server
