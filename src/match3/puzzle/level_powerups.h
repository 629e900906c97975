#pragma once
// Power-ups and purchases of a level: the profile markers of the power-up tutorial, the shop
// sources set when gems are missing, and the wallet reasons. The handlers themselves belong to
// the puzzle controller's enter and play states.

#include "economy/currency_name.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Profile {
class PlayerProfileV3;
}
namespace Quillmoor::Match3::View {
class IGameUiManager;
}

namespace Quillmoor::Match3::LevelPowerUps {

namespace Keys {
inline constexpr const char* ActiveTutorialPowerup = "ActiveTutorialPowerup";
inline constexpr const char* UsedTutorialPowerup = "UsedTutorialPowerup";
inline constexpr const char* CurrentShopSource = "CurrentShopSource";
}  // namespace Keys

namespace Reasons {
inline constexpr const char* PreGameSelect = "PreGameSelect";
inline constexpr const char* InGameUse = "InGameUse";
inline constexpr const char* Tutorial = "Tutorial";
inline constexpr const char* Direct = "Direct";
inline constexpr const char* MoreMove = "MoreMove";
}  // namespace Reasons

enum class ShopSource { PreBooster, InBooster, Energy, Move };

// Absent map, key or value: nothing.
std::optional<std::string> GetString(const Profile::PlayerProfileV3* profile, const std::string& key);
void SetString(Profile::PlayerProfileV3* profile, const std::string& key, const std::string& value);
void RemoveString(Profile::PlayerProfileV3* profile, const std::string& key);
std::optional<std::int32_t> GetInt(const Profile::PlayerProfileV3* profile, const std::string& key);
void SetInt(Profile::PlayerProfileV3* profile, const std::string& key, std::int32_t value);

// True when the marker holds exactly the currency's name.
bool MarkerHolds(const Profile::PlayerProfileV3* profile, const char* key, Economy::CurrencyName currency);
// Copies "ActiveTutorialPowerup" to "UsedTutorialPowerup" and removes it; nothing without it.
void MoveActiveTutorialMarker(Profile::PlayerProfileV3* profile);

// Sets "CurrentShopSource" and opens the shop with the matching source.
void OpenShopFor(ShopSource source, Profile::PlayerProfileV3* profile, View::IGameUiManager* gameUi);
std::string_view ShopSourceText(ShopSource source);        // "CurrentShopSource"
std::string_view ShopWindowSourceText(ShopSource source);  // the shop's own source

}  // namespace Quillmoor::Match3::LevelPowerUps
