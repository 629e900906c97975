#pragma once
// Product: one product the shop sells (price in toman, the discount it shows, what it grants);
// ProductEarning: one reward of a product or a prize. Stored and read as JSON by field name.

#include "economy/currency_name.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Quillmoor::Payment {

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

struct ProductEarning {
    Economy::CurrencyName CurrencyToGet = Economy::CurrencyName::Coin;
    std::uint32_t AmountToGet = 0;
};

struct Product {
    std::string Name;
    std::string Sku;
    std::uint32_t Price = 0;
    std::uint32_t UnDiscountedPrice = 0;
    std::int32_t DiscountPercent = 0;
    ShopBtnImageName ShopBtnImage = ShopBtnImageName::GemShopLvl01;
    std::vector<ProductEarning> Earnings;
    std::string AdjustEvent;
    std::string AdjustCurrency = "USD";

    static std::uint32_t GetAdjustPrice(std::uint32_t price) { return price / 10000; }
};

void to_json(nlohmann::json& j, const ProductEarning& e);
void from_json(const nlohmann::json& j, ProductEarning& e);
void to_json(nlohmann::json& j, const Product& p);
void from_json(const nlohmann::json& j, Product& p);

}  // namespace Quillmoor::Payment
