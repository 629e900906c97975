#include "economy/shop/product.h"

#include "economy/shop/shop_json.h"

namespace Quillmoor::Payment {

const char* ToString(ShopBtnImageName name) {
    static constexpr const char* Names[] = {"GemShopLvl01", "GemShopLvl02", "GemShopLvl03", "GemShopLvl04", "GemShopLvl05",
                                            "GemShopLvl06", "bundle1",      "bundle2",      "bundle3",      "bundle4",
                                            "bundle5",      "bundle6",      "EnergizeBundle", "MovePack"};
    const auto i = static_cast<std::int32_t>(name);
    return IsShopBtnImageName(i) ? Names[i] : "";
}

nlohmann::ordered_json ToJson(const ProductEarning& earning) { return ShopJson::WriteRecord(earning); }
nlohmann::ordered_json ToJson(const Product& product) { return ShopJson::WriteRecord(product); }

ProductEarning EarningFromJson(const nlohmann::ordered_json& json) {
    ProductEarning out;
    ShopJson::ReadRecord(json, out);
    return out;
}

Product ProductFromJson(const nlohmann::ordered_json& json) {
    Product out;
    ShopJson::ReadRecord(json, out);
    return out;
}

}  // namespace Quillmoor::Payment
