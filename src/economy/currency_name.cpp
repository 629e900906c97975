/*
 * Turns currencies into text and back through one table indexed by the enumeration's value.
 * Lookups check IsKnownCurrency before they index, and parsing walks the same table, so the name
 * CurrencyNameText gives for a known currency parses back to it.
 */
#include "economy/currency_name.h"

#include <array>

namespace Quillmoor::Economy {
namespace {

// The position is the currency's number, so the order must follow the enumeration: entry 3 is
// Energy. A swapped pair would rename both currencies without a compile error.
constexpr std::array<std::string_view, CurrencyCount> Names = {
    "Coin",          "Gem",           "Coupon",        "Energy",      "PreGameBlasterPowerUp",
    "InGameBlasterPowerUp", "HammerPowerUp", "PreGameRainbowPowerUp", "InGameRainbowPowerUp",
    "SquarePowerUp", "FatPowerUp",    "ExtraMovePack", "LuxuryDollar",
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Only A to Z are folded, so the result doesn't depend on the locale.
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::string CurrencyNameText(CurrencyName c) {
    if (IsKnownCurrency(c)) return std::string(Names[static_cast<std::size_t>(c)]);
    return std::to_string(static_cast<std::int32_t>(c));
}

std::string_view CurrencyNameView(CurrencyName c) {
    return IsKnownCurrency(c) ? Names[static_cast<std::size_t>(c)] : std::string_view{};
}

std::optional<CurrencyName> ParseCurrencyName(std::string_view text, bool ignoreCase) {
    for (int i = 0; i < CurrencyCount; ++i) {
        if (ignoreCase ? EqualsIgnoreCase(text, Names[i]) : text == Names[i]) return CurrencyAt(i);
    }
    return std::nullopt;
}

// These suffixes are texts of their own and can't be derived from the names: FatPowerUp gives
// "Jumbo".
std::string_view PowerUpStatSuffix(CurrencyName c) {
    switch (c) {
        case CurrencyName::PreGameBlasterPowerUp: return "PreCross";
        case CurrencyName::InGameBlasterPowerUp: return "InCross";
        case CurrencyName::HammerPowerUp: return "Hammer";
        case CurrencyName::PreGameRainbowPowerUp: return "PreRainbow";
        case CurrencyName::InGameRainbowPowerUp: return "InRainbow";
        case CurrencyName::SquarePowerUp: return "Star";
        case CurrencyName::FatPowerUp: return "Jumbo";
        default: return {};
    }
}

}  // namespace Quillmoor::Economy
