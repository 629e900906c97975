#include "economy/shop/shop_data.h"

#include "economy/shop/shop_json.h"

namespace Quillmoor::Payment {

ShopData ShopDataFromJson(const nlohmann::ordered_json& json) {
    ShopData out;
    ShopJson::ReadRecord(json, out);
    return out;
}

nlohmann::ordered_json ToJson(const ShopData& data) { return ShopJson::WriteRecord(data); }

}  // namespace Quillmoor::Payment
