#pragma once
// The built-in shop catalogue (the record "ShopData/ShopDataDefault") and the SKU questions the
// billing clients and the purchase flow ask. A remote catalogue never replaces it here: a product
// pays out only when its SKU is in the built-in catalogue.

#include "economy/shop/shop_data.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Payment {

class ShopCatalog {
public:
    static constexpr const char* DefaultShopDataPath = "ShopData/ShopDataDefault";
    static constexpr const char* DefaultRecord = DefaultShopDataPath;

    // Loaded on first use and kept; null when the record is missing or unreadable.
    static std::shared_ptr<const ShopData> LoadDefault();
    static void ClearCache();
    // Normal products, then packages, then offer products; the first with exactly this SKU.
    // Without a catalogue, the built-in one. The pointer lives as long as the catalogue.
    static const Product* FindProductBySku(const std::string& sku, const ShopData* catalogue = nullptr);
    static bool IsKnownSku(const std::string& sku);
    // Each non-blank SKU once, in catalogue order.
    static std::vector<std::string> GetAllSkus();
    // Normal products + packages + offers holding a product (entries, not distinct SKUs).
    static std::int32_t KnownSkuCount();

    // Tests pin the known SKUs (IsKnownSku and GetAllSkus answer from the pin); the reset point
    // forgets the cache and the pin.
    static void SetSkusForTests(std::vector<std::string> skus);
    static void ResetForTests();
};

}  // namespace Quillmoor::Payment
