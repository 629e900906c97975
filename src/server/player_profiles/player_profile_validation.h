#pragma once
// The rules of the player's own profile edit (display name, Instagram user name, age, avatar).
// The own-profile window and the profile-save handler apply them before storing an edit.
// Lengths count UTF-16 units; a cut never leaves half of a surrogate pair.

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillmoor::Server {

namespace ProfileConstants {
inline constexpr std::string_view RpcGetPublicProfile = "player_public_profile_get";
inline constexpr int DisplayNameMaxLength = 80;
inline constexpr int InstagramMaxLength = 30;
inline constexpr int MinAge = 1;
inline constexpr int MaxAge = 120;
}  // namespace ProfileConstants

struct PlayerProfileEditData {
    std::string DisplayName;
    std::string InstagramUsername;
    std::int32_t Age = 0;  // 0: not given
    std::int32_t AvatarId = 0;
};

class PlayerProfileValidation {
public:
    static bool TryValidateDisplayName(std::string_view raw, std::string& normalized, std::string& error);
    static std::string NormalizeInstagramUsername(std::string_view raw);
    static bool TryValidateInstagramUsername(std::string_view raw, std::string& normalized, std::string& error);
    static bool TryValidateAge(std::string_view raw, std::int32_t& age, std::string& error);
    static bool TryValidateAvatarId(std::int32_t id, std::int32_t& normalized, std::string& error);
    // The first failing rule; the normalised avatar id is written back into the data.
    static bool TryValidateEditData(PlayerProfileEditData* data, std::string& error);

    // The first `maxUnits` UTF-16 units, one fewer when the last would be the first half of a pair.
    static std::string CutUtf16(std::string_view text, int maxUnits);
};

}  // namespace Quillmoor::Server
