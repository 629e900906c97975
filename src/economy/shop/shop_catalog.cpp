/*
 * Loads the built-in shop catalogue on demand and answers SKU questions from it. LoadDefault
 * parses the JSON resource once and shares the result through a cache that the lookups use. Tests
 * can pin a SKU list, which then replaces the catalogue for IsKnownSku and GetAllSkus but not for
 * FindProductBySku or KnownSkuCount.
 */
#include "economy/shop/shop_catalog.h"

#include "core/logging/game_log_calls.h"
#include "platform/resources/resources.h"
#include "core/util/text.h"

#include <algorithm>

namespace Quillmoor::Payment {

namespace {
std::shared_ptr<const ShopData>& Cached() {
    static std::shared_ptr<const ShopData> cached;
    return cached;
}
// An empty optional means nothing is pinned, while a pinned empty list means no SKU is known.
std::optional<std::vector<std::string>>& Pinned() {
    static std::optional<std::vector<std::string>> skus;
    return skus;
}

const Product* FindInList(const std::vector<Product>& list, const std::string& sku) {
    for (const auto& p : list)
        if (p.Sku == sku) return &p;
    return nullptr;
}

// Skips blank SKUs and those already in out, so passing the same out for several lists removes
// duplicates across them, in first-seen order.
void AddFromList(const std::vector<Product>& list, std::vector<std::string>& out) {
    for (const auto& p : list)
        if (!Core::Util::IsBlank(p.Sku) && std::find(out.begin(), out.end(), p.Sku) == out.end()) out.push_back(p.Sku);
}
}  // namespace

std::shared_ptr<const ShopData> ShopCatalog::LoadDefault() {
    if (Cached()) return Cached();
    auto record = Platform::Resources::TryLoadJson(DefaultShopDataPath);
    if (!record) return nullptr;
    try {
        // Assigned only after parsing succeeds, so a failure leaves the cache empty and the next
        // call tries again.
        Cached() = std::make_shared<const ShopData>(ShopDataFromJson(*record));
    } catch (const std::exception& e) {
        GAME_LOG_ERROR(Tolme::Logging::LogCategory::Shop, "ShopCatalog",
                       std::string("The built-in shop catalogue is unreadable: ") + e.what());
        return nullptr;
    }
    return Cached();
}

// Callers holding the shared pointer keep their catalogue; the next LoadDefault reads the resource
// anew.
void ShopCatalog::ClearCache() { Cached().reset(); }

// Searches normal products, then packages, then offers, and the first match wins. The result
// points into the catalogue, so use it only while that catalogue is alive; for the default one,
// the cache keeps it so.
const Product* ShopCatalog::FindProductBySku(const std::string& sku, const ShopData* catalogue) {
    if (sku.empty()) return nullptr;
    std::shared_ptr<const ShopData> keep;
    if (!catalogue) {
        keep = LoadDefault();
        catalogue = keep.get();
    }
    if (!catalogue) return nullptr;
    if (auto* p = FindInList(catalogue->NormalProducts, sku)) return p;
    if (auto* p = FindInList(catalogue->PackageProducts, sku)) return p;
    for (const auto& offer : catalogue->ShopOfferDatas)
        if (offer.ShopOfferProduct && offer.ShopOfferProduct->Sku == sku) return &*offer.ShopOfferProduct;
    return nullptr;
}

bool ShopCatalog::IsKnownSku(const std::string& sku) {
    if (Pinned()) return !sku.empty() && std::find(Pinned()->begin(), Pinned()->end(), sku) != Pinned()->end();
    return FindProductBySku(sku) != nullptr;
}

std::vector<std::string> ShopCatalog::GetAllSkus() {
    if (Pinned()) return *Pinned();
    std::vector<std::string> out;
    auto data = LoadDefault();
    if (!data) return out;
    AddFromList(data->NormalProducts, out);
    AddFromList(data->PackageProducts, out);
    for (const auto& offer : data->ShopOfferDatas)
        if (offer.ShopOfferProduct && !Core::Util::IsBlank(offer.ShopOfferProduct->Sku) &&
            std::find(out.begin(), out.end(), offer.ShopOfferProduct->Sku) == out.end())
            out.push_back(offer.ShopOfferProduct->Sku);
    return out;
}

std::int32_t ShopCatalog::KnownSkuCount() {
    auto data = LoadDefault();
    // Counts entries rather than distinct SKUs: two normal products, one package and three offers
    // of which one has a product give 4.
    if (!data) return 0;
    auto offers = std::count_if(data->ShopOfferDatas.begin(), data->ShopOfferDatas.end(),
                                [](const Profile::ShopOfferData& o) { return o.ShopOfferProduct.has_value(); });
    return static_cast<std::int32_t>(data->NormalProducts.size() + data->PackageProducts.size() + offers);
}

void ShopCatalog::SetSkusForTests(std::vector<std::string> skus) { Pinned() = std::move(skus); }
void ShopCatalog::ResetForTests() {
    Pinned().reset();
    Cached().reset();
}

}  // namespace Quillmoor::Payment
