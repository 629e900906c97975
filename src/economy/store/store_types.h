#pragma once
// The markets, product kinds and product ids of the store, and the text form of a product id.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Store {

enum class StoreMarketType : std::int32_t { Myket = 0, CafeBazaar = 1 };
enum class StoreProductType : std::int32_t { Consumable = 0, NonConsumable = 1, Subscription = 2 };
enum class ProductId : std::int32_t { None = 0, Gem100 = 1, Gem550 = 2, WeekendOffer1 = 3, Premium = 4 };

// "Myket", "CafeBazaar"; a number outside the members is written as that number.
std::string ToString(StoreMarketType market);
// The member of that exact name, or none.
std::optional<StoreMarketType> ParseStoreMarketType(std::string_view name);

struct ProductIdExtensions {
    // The member name, empty for None.
    static std::string ToInternalId(ProductId id);
    // A member name in any case, None excepted; `id` is None unless it succeeds.
    static bool TryFromInternalId(std::string_view text, ProductId& id);
};

// True when the text is empty or only white space.
bool IsBlank(std::string_view text);

}  // namespace Quillmoor::Store
