#pragma once
// The SKU queries of the built-in shop catalogue that the billing clients use. This least form
// knows the SKUs of the record "ShopData/ShopDataDefault" (every "Sku" member in it) and, while that
// record is absent, those of the store configuration.

#include <string>
#include <vector>

namespace Quillmoor::Payment {

class ShopCatalog {
public:
    static constexpr const char* DefaultRecord = "ShopData/ShopDataDefault";

    // Loads the built-in catalogue once (cached).
    static void LoadDefault();
    static bool IsKnownSku(const std::string& sku);
    // Each SKU once, in catalogue order.
    static std::vector<std::string> GetAllSkus();
    // Tests pin the known SKUs; the reset point forgets the cache and the pin.
    static void SetSkusForTests(std::vector<std::string> skus);
    static void ResetForTests();
};

}  // namespace Quillmoor::Payment
