#include "economy/store/store_types.h"

#include <array>
#include <cctype>
#include <utility>

namespace Quillmoor::Store {

namespace {

constexpr std::array<std::pair<ProductId, std::string_view>, 5> kProductNames{{
    {ProductId::None, "None"},
    {ProductId::Gem100, "Gem100"},
    {ProductId::Gem550, "Gem550"},
    {ProductId::WeekendOffer1, "WeekendOffer1"},
    {ProductId::Premium, "Premium"},
}};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

}  // namespace

std::string ToString(StoreMarketType market) {
    switch (market) {
        case StoreMarketType::Myket: return "Myket";
        case StoreMarketType::CafeBazaar: return "CafeBazaar";
    }
    return std::to_string(static_cast<std::int32_t>(market));
}

std::optional<StoreMarketType> ParseStoreMarketType(std::string_view name) {
    if (name == "Myket") return StoreMarketType::Myket;
    if (name == "CafeBazaar") return StoreMarketType::CafeBazaar;
    return std::nullopt;
}

bool IsBlank(std::string_view text) {
    for (unsigned char c : text)
        if (!std::isspace(c)) return false;
    return true;
}

std::string ProductIdExtensions::ToInternalId(ProductId id) {
    if (id == ProductId::None) return {};
    for (const auto& [member, name] : kProductNames)
        if (member == id) return std::string(name);
    return std::to_string(static_cast<std::int32_t>(id));
}

bool ProductIdExtensions::TryFromInternalId(std::string_view text, ProductId& id) {
    id = ProductId::None;
    if (IsBlank(text)) return false;
    for (const auto& [member, name] : kProductNames) {
        if (!EqualsIgnoreCase(text, name)) continue;
        if (member == ProductId::None) return false;
        id = member;
        return true;
    }
    return false;
}

}  // namespace Quillmoor::Store
