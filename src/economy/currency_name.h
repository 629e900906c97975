#pragma once
// The wallet's currencies. Stored as their integer values, so the numbers never change.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Economy {

enum class CurrencyName : std::int32_t {
    Coin = 0,
    Gem = 1,
    Coupon = 2,
    Energy = 3,
    PreGameBlasterPowerUp = 4,
    InGameBlasterPowerUp = 5,
    HammerPowerUp = 6,
    PreGameRainbowPowerUp = 7,
    InGameRainbowPowerUp = 8,
    SquarePowerUp = 9,
    FatPowerUp = 10,
    ExtraMovePack = 11,
    LuxuryDollar = 12,
};

inline constexpr int CurrencyCount = 13;

constexpr CurrencyName CurrencyAt(int index) { return static_cast<CurrencyName>(index); }
constexpr bool IsKnownCurrency(CurrencyName c) {
    return static_cast<std::int32_t>(c) >= 0 && static_cast<std::int32_t>(c) < CurrencyCount;
}
// The power-up stocks (4 to 10).
constexpr bool IsPowerUpCurrency(CurrencyName c) {
    return static_cast<std::int32_t>(c) >= 4 && static_cast<std::int32_t>(c) <= 10;
}

// "Coin", "Gem" …; a value outside the enumeration gives its number as text.
std::string CurrencyNameText(CurrencyName c);
// The same name without a copy; empty outside the enumeration.
std::string_view CurrencyNameView(CurrencyName c);
// Exact names, or any letter case when `ignoreCase`; numbers are not accepted.
std::optional<CurrencyName> ParseCurrencyName(std::string_view text, bool ignoreCase = false);
// The statistics suffix of a power-up currency ("PreCross", "InCross", …); empty for the others.
std::string_view PowerUpStatSuffix(CurrencyName c);

}  // namespace Quillmoor::Economy
