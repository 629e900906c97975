/*
 * Converts products and their earnings to and from JSON objects through the hooks nlohmann::json
 * finds by argument type. Writing puts out every field, with enums as integers. Reading goes
 * through Read, so a partial object only overrides the fields it names.
 */
#include "economy/shop/product.h"

namespace Quillmoor::Payment {

namespace {
template <typename T>
void Read(const nlohmann::json& j, const char* key, T& out) {
    // An absent or null key leaves out untouched; a value of the wrong type makes get throw.
    auto it = j.find(key);
    if (it != j.end() && !it->is_null()) out = it->get<T>();
}
}  // namespace

void to_json(nlohmann::json& j, const ProductEarning& e) {
    j = nlohmann::json{{"CurrencyToGet", static_cast<std::int32_t>(e.CurrencyToGet)}, {"AmountToGet", e.AmountToGet}};
}

void from_json(const nlohmann::json& j, ProductEarning& e) {
    // Starts from the current currency, so a missing key casts back to the same value.
    std::int32_t currency = static_cast<std::int32_t>(e.CurrencyToGet);
    Read(j, "CurrencyToGet", currency);
    e.CurrencyToGet = static_cast<Economy::CurrencyName>(currency);
    Read(j, "AmountToGet", e.AmountToGet);
}

void to_json(nlohmann::json& j, const Product& p) {
    j = nlohmann::json{{"Name", p.Name},
                       {"Sku", p.Sku},
                       {"Price", p.Price},
                       {"UnDiscountedPrice", p.UnDiscountedPrice},
                       {"DiscountPercent", p.DiscountPercent},
                       {"ShopBtnImage", static_cast<std::int32_t>(p.ShopBtnImage)},
                       {"Earnings", p.Earnings},
                       {"AdjustEvent", p.AdjustEvent},
                       {"AdjustCurrency", p.AdjustCurrency}};
}

void from_json(const nlohmann::json& j, Product& p) {
    Read(j, "Name", p.Name);
    Read(j, "Sku", p.Sku);
    Read(j, "Price", p.Price);
    Read(j, "UnDiscountedPrice", p.UnDiscountedPrice);
    Read(j, "DiscountPercent", p.DiscountPercent);
    std::int32_t image = static_cast<std::int32_t>(p.ShopBtnImage);
    Read(j, "ShopBtnImage", image);
    p.ShopBtnImage = static_cast<ShopBtnImageName>(image);
    // Replaces the whole list; an entry without a currency becomes Coin, and one without an amount
    // becomes 0.
    Read(j, "Earnings", p.Earnings);
    Read(j, "AdjustEvent", p.AdjustEvent);
    Read(j, "AdjustCurrency", p.AdjustCurrency);
}

}  // namespace Quillmoor::Payment
