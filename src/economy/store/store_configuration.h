#pragma once
// The store configuration record ("StoreConfiguration"): the market this build sells through,
// each market's settings and the products with their SKU on each market. Lists and their entries
// may be absent in a stored record; every lookup copes with that.

#include "economy/store/store_types.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Store {

template <typename T>
using NullableList = std::optional<std::vector<std::optional<T>>>;

struct PluginSettingEntry {
    std::optional<std::string> Key;
    std::optional<std::string> Value;
};

struct MarketConfiguration {
    StoreMarketType MarketType = StoreMarketType::Myket;
    bool EnableLogging = false;
    bool AutoQueryInventory = true;
    NullableList<PluginSettingEntry> PluginSettings = std::vector<std::optional<PluginSettingEntry>>{};

    std::optional<std::string> GetPluginSetting(const std::string& key, std::optional<std::string> defaultValue = {}) const;
};

struct StoreProductMapping {
    StoreMarketType MarketType = StoreMarketType::Myket;
    std::optional<std::string> Sku;
    std::optional<std::string> Price;
    std::optional<std::string> Currency = std::string("IRR");
    std::optional<std::string> LocalizedTitle;
    std::optional<std::string> LocalizedDescription;

    bool HasSku() const { return Sku && !IsBlank(*Sku); }
};

struct StoreProduct {
    std::optional<std::string> InternalProductId;
    std::optional<std::string> DisplayName;
    std::optional<std::string> Description;
    StoreProductType ProductType = StoreProductType::Consumable;
    std::optional<std::string> DefaultPrice;
    std::optional<std::string> Icon;  // sprite name
    NullableList<StoreProductMapping> Mappings = std::vector<std::optional<StoreProductMapping>>{};

    // The first present mapping of that market.
    const StoreProductMapping* TryGetMapping(StoreMarketType market) const;
    bool TryGetMapping(StoreMarketType market, StoreProductMapping& mapping) const;
    ProductId ToProductId() const;
};

class StoreConfiguration {
public:
    static constexpr const char* AssetPath = "StoreConfiguration";

    StoreMarketType ActiveMarket = StoreMarketType::Myket;
    NullableList<MarketConfiguration> Markets = std::vector<std::optional<MarketConfiguration>>{};
    NullableList<StoreProduct> Products = std::vector<std::optional<StoreProduct>>{};
    bool LogStoreOperations = false;

    const MarketConfiguration* GetMarketConfiguration(StoreMarketType market) const;
    const MarketConfiguration* GetActiveMarketConfiguration() const { return GetMarketConfiguration(ActiveMarket); }
    const StoreProduct* GetProduct(const std::string& internalId) const;
    const StoreProduct* GetProduct(ProductId id) const { return GetProduct(ProductIdExtensions::ToInternalId(id)); }
    // `product` is set even when there is no usable SKU.
    bool TryGetActiveSku(const std::string& internalId, std::string& sku, const StoreProduct*& product) const;
    std::vector<std::string> GetActiveMarketSkus() const;
    void EnsureDefaultMarkets();
    void EnsureMarket(StoreMarketType market);

    // The record as stored. Unknown enum numbers and malformed fields fall back to the defaults.
    static StoreConfiguration FromJson(const nlohmann::ordered_json& json);
    nlohmann::ordered_json ToJson() const;
    // The built-in asset; none when it is missing or not a JSON object.
    static std::optional<StoreConfiguration> LoadAsset();

    // A developer override of ActiveMarket for this run, applied to every load of the asset.
    static void SetActiveMarketOverride(std::optional<StoreMarketType> market);
    static std::optional<StoreMarketType> ActiveMarketOverride();
    static void ResetForTests() { SetActiveMarketOverride(std::nullopt); }
};

}  // namespace Quillmoor::Store
