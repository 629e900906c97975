#pragma once
// What the shop sells: a product with its market SKU, its price in toman and what one purchase
// grants. Built-in products come from the catalogue record, remote ones are made at run time.
// Prizes and ad rewards use ProductEarning too. The JSON form names the members after the fields.

#include "economy/currency_name.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Quillmoor::Payment {

// The button pictures of the shop.
enum class ShopBtnImageName : std::int32_t {
    GemShopLvl01 = 0,
    GemShopLvl02 = 1,
    GemShopLvl03 = 2,
    GemShopLvl04 = 3,
    GemShopLvl05 = 4,
    GemShopLvl06 = 5,
    bundle1 = 6,
    bundle2 = 7,
    bundle3 = 8,
    bundle4 = 9,
    bundle5 = 10,
    bundle6 = 11,
    EnergizeBundle = 12,
    MovePack = 13,
};
inline constexpr bool IsShopBtnImageName(std::int64_t value) { return value >= 0 && value <= 13; }
const char* ToString(ShopBtnImageName name);

struct ProductEarning {
    Economy::CurrencyName CurrencyToGet = Economy::CurrencyName::Coin;
    std::uint32_t AmountToGet = 0;

    bool operator==(const ProductEarning&) const = default;

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "CurrencyToGet", s.CurrencyToGet);
        v(1, "AmountToGet", s.AmountToGet);
    }
};

struct Product {
    std::string Name;
    std::string Sku;
    std::uint32_t Price = 0;              // toman
    std::uint32_t UnDiscountedPrice = 0;  // toman, struck through when a discount shows
    std::int32_t DiscountPercent = 0;     // below 1: no discount shown
    ShopBtnImageName ShopBtnImage = ShopBtnImageName::GemShopLvl01;
    std::vector<ProductEarning> Earnings;
    std::string AdjustEvent;
    std::string AdjustCurrency = "USD";

    bool operator==(const Product&) const = default;

    static std::uint32_t GetAdjustPrice(std::uint32_t price) { return price / 10000; }

    template <class Self, class V>
    static void VisitFields(Self& s, V& v) {
        v(0, "Name", s.Name);
        v(1, "Sku", s.Sku);
        v(2, "Price", s.Price);
        v(3, "UnDiscountedPrice", s.UnDiscountedPrice);
        v(4, "DiscountPercent", s.DiscountPercent);
        v(5, "ShopBtnImage", s.ShopBtnImage);
        v(6, "Earnings", s.Earnings);
        v(7, "AdjustEvent", s.AdjustEvent);
        v(8, "AdjustCurrency", s.AdjustCurrency);
    }
};

// The record form of the economy's own readers (the catalogue record). Reading keeps the default of
// a missing member and throws std::invalid_argument for a member of the wrong type or range.
nlohmann::ordered_json ToJson(const ProductEarning& earning);
nlohmann::ordered_json ToJson(const Product& product);
ProductEarning EarningFromJson(const nlohmann::ordered_json& json);
Product ProductFromJson(const nlohmann::ordered_json& json);

}  // namespace Quillmoor::Payment
