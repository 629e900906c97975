#include "economy/shop/shop_catalog.h"

#include "economy/store/store_configuration.h"
#include "platform/resources/resources.h"

#include <algorithm>
#include <optional>

namespace Quillmoor::Payment {

namespace {
std::optional<std::vector<std::string>>& Cache() {
    static std::optional<std::vector<std::string>> skus;
    return skus;
}

void Add(std::vector<std::string>& out, const std::string& sku) {
    if (!sku.empty() && std::find(out.begin(), out.end(), sku) == out.end()) out.push_back(sku);
}

void Collect(const nlohmann::ordered_json& j, std::vector<std::string>& out) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if ((it.key() == "Sku" || it.key() == "sku") && it.value().is_string()) Add(out, it.value().get<std::string>());
            else Collect(it.value(), out);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) Collect(v, out);
    }
}
}  // namespace

void ShopCatalog::LoadDefault() {
    if (Cache()) return;
    std::vector<std::string> skus;
    if (auto record = Platform::Resources::TryLoadJson(DefaultRecord)) {
        Collect(*record, skus);
    } else if (auto config = Store::StoreConfiguration::LoadAsset(); config && config->Products) {
        for (const auto& product : *config->Products) {
            if (!product || !product->Mappings) continue;
            for (const auto& m : *product->Mappings)
                if (m && m->HasSku()) Add(skus, *m->Sku);
        }
    }
    Cache() = std::move(skus);
}

bool ShopCatalog::IsKnownSku(const std::string& sku) {
    LoadDefault();
    return !sku.empty() && std::find(Cache()->begin(), Cache()->end(), sku) != Cache()->end();
}

std::vector<std::string> ShopCatalog::GetAllSkus() {
    LoadDefault();
    return *Cache();
}

void ShopCatalog::SetSkusForTests(std::vector<std::string> skus) { Cache() = std::move(skus); }
void ShopCatalog::ResetForTests() { Cache().reset(); }

}  // namespace Quillmoor::Payment
