/*
 * Reads the store configuration from JSON, writes it back and answers lookups in it. LoadAsset
 * fetches the asset, FromJson builds the record through small readers that replace malformed
 * values, and the active market override is laid on top. ToJson writes the same keys, with absent
 * values as null so that they read back as absent. Lookups scan the lists in order and skip absent
 * entries; the pointers they return stay good only until those lists change.
 */
#include "economy/store/store_configuration.h"

#include "platform/resources/resources.h"

namespace Quillmoor::Store {

using Json = nlohmann::ordered_json;

namespace {

// Shared by the whole process. Only LoadAsset applies it; FromJson by itself ignores it.
std::optional<StoreMarketType> marketOverride;

// The fallback covers a missing key only. For Currency, no key gives IRR, while an explicit null
// or a number gives no currency at all.
std::optional<std::string> Text(const Json& o, const char* key, std::optional<std::string> fallback = {}) {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    return std::nullopt;  // null or another kind: absent
}

// Only a JSON boolean counts; the number 1 or the text "true" gives the fallback.
bool Flag(const Json& o, const char* key, bool fallback) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

// Only the members' numbers (or names) are taken; anything else keeps the default.
template <typename E>
E Enum(const Json& o, const char* key, E fallback, std::int32_t lastMember) {
    auto it = o.find(key);
    if (it == o.end()) return fallback;
    if (it->is_number_integer()) {
        // Read as 64 bits so that the range check comes before narrowing: 4294967296 cut to 32
        // bits would be 0 and pass. With lastMember 2, the value 2 is taken and 3 gives the
        // fallback.
        auto n = it->get<std::int64_t>();
        return n >= 0 && n <= lastMember ? static_cast<E>(n) : fallback;
    }
    return fallback;
}

// Accepts a name or a number. An unknown name and a number other than 0 or 1 both end as Myket.
StoreMarketType Market(const Json& o, const char* key) {
    auto it = o.find(key);
    if (it != o.end() && it->is_string()) return ParseStoreMarketType(it->get<std::string>()).value_or(StoreMarketType::Myket);
    return Enum(o, key, StoreMarketType::Myket, 1);
}

// Keeps three cases apart: a missing key gives an empty list, a value that is not an array gives
// an absent list, and an entry that is not an object becomes an absent entry. An array of an
// object, null and 5 yields three entries with the last two absent, so positions are kept.
template <typename T, typename Read>
NullableList<T> List(const Json& o, const char* key, Read read) {
    auto it = o.find(key);
    if (it == o.end()) return std::vector<std::optional<T>>{};
    if (!it->is_array()) return std::nullopt;
    std::vector<std::optional<T>> out;
    for (const auto& e : *it) {
        if (e.is_object())
            out.push_back(read(e));
        else
            out.push_back(std::nullopt);
    }
    return out;
}

Json OptText(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }

// The inverse of List. An absent list is written as null because leaving the key out would make it
// read back as an empty one.
template <typename T, typename Write>
Json WriteList(const NullableList<T>& list, Write write) {
    if (!list) return nullptr;
    Json a = Json::array();
    for (const auto& e : *list) a.push_back(e ? write(*e) : Json(nullptr));
    return a;
}

}  // namespace

// The first entry with exactly this key decides. If it has no value, the default is returned
// without looking at later duplicates; an empty string counts as a value.
std::optional<std::string> MarketConfiguration::GetPluginSetting(const std::string& key,
                                                                 std::optional<std::string> defaultValue) const {
    if (!PluginSettings || key.empty()) return defaultValue;
    for (const auto& entry : *PluginSettings) {
        if (!entry || !entry->Key || *entry->Key != key) continue;
        return entry->Value ? entry->Value : defaultValue;
    }
    return defaultValue;
}

const StoreProductMapping* StoreProduct::TryGetMapping(StoreMarketType market) const {
    if (!Mappings) return nullptr;
    for (const auto& m : *Mappings)
        if (m && m->MarketType == market) return &*m;
    return nullptr;
}

// Copies the mapping out; when none is found, the caller's object is left untouched.
bool StoreProduct::TryGetMapping(StoreMarketType market, StoreProductMapping& mapping) const {
    const auto* found = TryGetMapping(market);
    if (found) mapping = *found;
    return found != nullptr;
}

// A missing internal id and one that TryFromInternalId rejects both give None.
ProductId StoreProduct::ToProductId() const {
    ProductId id = ProductId::None;
    return InternalProductId && ProductIdExtensions::TryFromInternalId(*InternalProductId, id) ? id : ProductId::None;
}

const MarketConfiguration* StoreConfiguration::GetMarketConfiguration(StoreMarketType market) const {
    if (!Markets) return nullptr;
    for (const auto& m : *Markets)
        if (m && m->MarketType == market) return &*m;
    return nullptr;
}

// A blank id is refused before the search, so a product stored with a blank id cannot be found by
// it. Among duplicate ids the first wins.
const StoreProduct* StoreConfiguration::GetProduct(const std::string& internalId) const {
    if (!Products || IsBlank(internalId)) return nullptr;
    for (const auto& p : *Products)
        if (p && p->InternalProductId && *p->InternalProductId == internalId) return &*p;
    return nullptr;
}

bool StoreConfiguration::TryGetActiveSku(const std::string& internalId, std::string& sku, const StoreProduct*& product) const {
    // Cleared first, so a failed call does not leave the caller holding an earlier SKU.
    sku.clear();
    product = GetProduct(internalId);
    if (!product) return false;
    const auto* mapping = product->TryGetMapping(ActiveMarket);
    if (!mapping || !mapping->HasSku()) return false;
    sku = *mapping->Sku;
    return true;
}

// Products without a usable SKU on the active market are left out, so positions do not match
// Products. Duplicate SKUs are kept.
std::vector<std::string> StoreConfiguration::GetActiveMarketSkus() const {
    std::vector<std::string> skus;
    if (!Products) return skus;
    for (const auto& p : *Products) {
        if (!p) continue;
        const auto* mapping = p->TryGetMapping(ActiveMarket);
        if (mapping && mapping->HasSku()) skus.push_back(*mapping->Sku);
    }
    return skus;
}

void StoreConfiguration::EnsureDefaultMarkets() {
    if (!Markets) Markets = std::vector<std::optional<MarketConfiguration>>{};
    EnsureMarket(StoreMarketType::Myket);
    EnsureMarket(StoreMarketType::CafeBazaar);
}

// Adds a default entry only when the market has none, so existing settings survive repeated calls.
// The append may move the list, which invalidates pointers from GetMarketConfiguration.
void StoreConfiguration::EnsureMarket(StoreMarketType market) {
    if (!Markets) Markets = std::vector<std::optional<MarketConfiguration>>{};
    if (GetMarketConfiguration(market)) return;
    MarketConfiguration entry;
    entry.MarketType = market;
    Markets->push_back(entry);
}

StoreConfiguration StoreConfiguration::FromJson(const Json& json) {
    StoreConfiguration c;
    if (!json.is_object()) return c;
    c.ActiveMarket = Market(json, "ActiveMarket");
    c.LogStoreOperations = Flag(json, "LogStoreOperations", false);
    c.Markets = List<MarketConfiguration>(json, "Markets", [](const Json& m) {
        MarketConfiguration mc;
        mc.MarketType = Market(m, "MarketType");
        mc.EnableLogging = Flag(m, "EnableLogging", false);
        mc.AutoQueryInventory = Flag(m, "AutoQueryInventory", true);
        mc.PluginSettings = List<PluginSettingEntry>(m, "PluginSettings", [](const Json& e) {
            return PluginSettingEntry{Text(e, "Key"), Text(e, "Value")};
        });
        return mc;
    });
    c.Products = List<StoreProduct>(json, "Products", [](const Json& p) {
        StoreProduct sp;
        sp.InternalProductId = Text(p, "InternalProductId");
        sp.DisplayName = Text(p, "DisplayName");
        sp.Description = Text(p, "Description");
        sp.ProductType = Enum(p, "ProductType", StoreProductType::Consumable, 2);
        sp.DefaultPrice = Text(p, "DefaultPrice");
        sp.Icon = Text(p, "Icon");
        sp.Mappings = List<StoreProductMapping>(p, "Mappings", [](const Json& m) {
            StoreProductMapping pm;
            pm.MarketType = Market(m, "MarketType");
            pm.Sku = Text(m, "Sku");
            pm.Price = Text(m, "Price");
            pm.Currency = Text(m, "Currency", std::string("IRR"));
            pm.LocalizedTitle = Text(m, "LocalizedTitle");
            pm.LocalizedDescription = Text(m, "LocalizedDescription");
            return pm;
        });
        return sp;
    });
    return c;
}

// Enums go out as numbers, which Market and Enum read back. The ordered JSON type keeps keys in
// the order assigned here, so moving a line changes the written text.
Json StoreConfiguration::ToJson() const {
    Json j;
    j["ActiveMarket"] = static_cast<std::int32_t>(ActiveMarket);
    j["Markets"] = WriteList(Markets, [](const MarketConfiguration& m) {
        Json o;
        o["MarketType"] = static_cast<std::int32_t>(m.MarketType);
        o["EnableLogging"] = m.EnableLogging;
        o["AutoQueryInventory"] = m.AutoQueryInventory;
        o["PluginSettings"] = WriteList(m.PluginSettings, [](const PluginSettingEntry& e) {
            return Json{{"Key", OptText(e.Key)}, {"Value", OptText(e.Value)}};
        });
        return o;
    });
    j["Products"] = WriteList(Products, [](const StoreProduct& p) {
        Json o;
        o["InternalProductId"] = OptText(p.InternalProductId);
        o["DisplayName"] = OptText(p.DisplayName);
        o["Description"] = OptText(p.Description);
        o["ProductType"] = static_cast<std::int32_t>(p.ProductType);
        o["DefaultPrice"] = OptText(p.DefaultPrice);
        o["Icon"] = OptText(p.Icon);
        o["Mappings"] = WriteList(p.Mappings, [](const StoreProductMapping& m) {
            Json mo;
            mo["MarketType"] = static_cast<std::int32_t>(m.MarketType);
            mo["Sku"] = OptText(m.Sku);
            mo["Price"] = OptText(m.Price);
            mo["Currency"] = OptText(m.Currency);
            mo["LocalizedTitle"] = OptText(m.LocalizedTitle);
            mo["LocalizedDescription"] = OptText(m.LocalizedDescription);
            return mo;
        });
        return o;
    });
    j["LogStoreOperations"] = LogStoreOperations;
    return j;
}

std::optional<StoreConfiguration> StoreConfiguration::LoadAsset() {
    std::optional<Json> json;
    // A load that throws is treated like a missing asset, so the caller gets an empty result
    // instead of the exception.
    try {
        json = Platform::Resources::TryLoadJson(AssetPath);
    } catch (const std::exception&) {
        json.reset();
    }
    if (!json || !json->is_object()) return std::nullopt;
    auto config = FromJson(*json);
    // Applied after parsing so that it wins over the stored market. ToJson on this record then
    // writes the override, not the stored value.
    if (marketOverride) config.ActiveMarket = *marketOverride;
    return config;
}

// Affects later loads only; configurations already loaded keep their market. An empty value
// removes the override.
void StoreConfiguration::SetActiveMarketOverride(std::optional<StoreMarketType> market) { marketOverride = market; }
std::optional<StoreMarketType> StoreConfiguration::ActiveMarketOverride() { return marketOverride; }

}  // namespace Quillmoor::Store
