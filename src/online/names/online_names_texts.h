#pragma once
// The Persian texts of player names and right-to-left labels, in one table. "بازیکن" and "حریف"
// are also compared by code, so they never change.

#include <string_view>

namespace Quillmoor::Online::NamesTexts {

inline constexpr std::string_view PlayerPlaceholder = "بازیکن";
inline constexpr std::string_view BotPlaceholder = "حریف";
inline constexpr std::string_view ShorteningMark = "..";
inline constexpr std::string_view BotIdPrefix = "__bot_";
inline constexpr std::string_view BotLabelPrefix = "Bot ";
inline constexpr std::string_view BotSlotPrefix = "bot_slot_";

}  // namespace Quillmoor::Online::NamesTexts
