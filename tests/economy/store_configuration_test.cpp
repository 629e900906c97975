// The store records: product ids, lookups over present and absent entries, the market-entry
// repair, plugin settings, profiles, the importer, and loading a damaged record.

#include "economy/store/store_configuration.h"
#include "economy/store/store_market_profiles.h"
#include "platform/resources/resources.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Quillmoor::Store {
namespace {

// Leaves price and currency at the record's own defaults. The SKU is optional, so a caller can
// build a mapping with no SKU at all as well as one with a blank SKU.
StoreProductMapping Mapping(StoreMarketType market, std::optional<std::string> sku) {
    StoreProductMapping m;
    m.MarketType = market;
    m.Sku = std::move(sku);
    return m;
}

StoreProduct Product(const char* id, std::vector<std::optional<StoreProductMapping>> mappings) {
    StoreProduct p;
    p.InternalProductId = id;
    p.Mappings = std::move(mappings);
    return p;
}

TEST(StoreConfiguration, RecordsTable) {
    // Starts at a value that no check below expects, so the Gem100 seen after the parse can only
    // have been written by it.
    ProductId id = ProductId::Premium;
    EXPECT_EQ(ProductIdExtensions::ToInternalId(ProductId::None), "");
    EXPECT_EQ(ProductIdExtensions::ToInternalId(ProductId::WeekendOffer1), "WeekendOffer1");
    // Parsing an id ignores case: "gem100" gives Gem100. The lookup by string further down does
    // not.
    EXPECT_TRUE(ProductIdExtensions::TryFromInternalId("gem100", id));
    EXPECT_EQ(id, ProductId::Gem100);
    // A failed parse must overwrite the output with None, not leave the Gem100 from the call
    // before. "None" is refused although it names an enum member, and "Gem1000" shows that a known
    // id at the start of the text is not enough.
    for (const char* bad : {"None", "none", "", "   ", "Gem1000"}) {
        EXPECT_FALSE(ProductIdExtensions::TryFromInternalId(bad, id)) << bad;
        EXPECT_EQ(id, ProductId::None);
    }

    StoreConfiguration c;
    c.ActiveMarket = StoreMarketType::CafeBazaar;
    // The list mixes the awkward cases: two Bazaar SKUs on one product, a null product, a product
    // sold only on Myket, a null mapping next to a blank SKU, and a SKU shared by two products.
    // The lookups below must step over the gaps without failing.
    c.Products = std::vector<std::optional<StoreProduct>>{
        Product("Gem100", {Mapping(StoreMarketType::CafeBazaar, "first"), Mapping(StoreMarketType::CafeBazaar, "second")}),
        std::nullopt,
        Product("Gem550", {Mapping(StoreMarketType::Myket, "myket_only")}),
        Product("WeekendOffer1", {std::nullopt, Mapping(StoreMarketType::CafeBazaar, "  ")}),
        Product("Premium", {Mapping(StoreMarketType::CafeBazaar, "first")}),
    };
    // The string lookup is case-sensitive, so "gem100" misses the product that the enum overload
    // finds as "Gem100".
    EXPECT_EQ(c.GetProduct("gem100"), nullptr);
    ASSERT_NE(c.GetProduct(ProductId::Gem100), nullptr);
    EXPECT_EQ(c.GetProduct("  "), nullptr);
    std::string sku;
    const StoreProduct* product = nullptr;
    // With two mappings for the active market the earlier one wins, so the SKU is "first" and not
    // "second".
    EXPECT_TRUE(c.TryGetActiveSku("Gem100", sku, product));
    EXPECT_EQ(sku, "first");
    // Gem550 has just a Myket mapping while CafeBazaar is active. The call reports failure but the
    // product pointer stays non-null, so callers must test the return value and not the pointer.
    EXPECT_FALSE(c.TryGetActiveSku("Gem550", sku, product));
    EXPECT_NE(product, nullptr);
    // Gem100 gives one SKU, its first. Gem550 gives none for this market, WeekendOffer1 has just a
    // null and a blank, and Premium gives "first" again. Repeated SKUs are therefore kept, in
    // product order.
    EXPECT_EQ(c.GetActiveMarketSkus(), (std::vector<std::string>{"first", "first"}));
    EXPECT_EQ(c.GetProduct("Premium")->ToProductId(), ProductId::Premium);

    // An absent list must behave like an empty one in both the SKU collection and the lookup.
    c.Products = std::nullopt;
    EXPECT_TRUE(c.GetActiveMarketSkus().empty());
    EXPECT_EQ(c.GetProduct("Gem100"), nullptr);
}

TEST(StoreConfiguration, MarketEntriesAndPluginSettings) {
    StoreConfiguration c;
    MarketConfiguration bazaar;
    bazaar.MarketType = StoreMarketType::CafeBazaar;
    // The null setting comes first so that each lookup has to pass over it, and PublicKey appears
    // twice to fix which value counts.
    bazaar.PluginSettings = std::vector<std::optional<PluginSettingEntry>>{
        std::nullopt, PluginSettingEntry{"Empty", ""}, PluginSettingEntry{"Null", std::nullopt},
        PluginSettingEntry{"PublicKey", "abc"}, PluginSettingEntry{"PublicKey", "later"}};
    c.Markets = std::vector<std::optional<MarketConfiguration>>{std::nullopt, bazaar};
    EXPECT_EQ(c.GetMarketConfiguration(StoreMarketType::Myket), nullptr);
    c.EnsureDefaultMarkets();
    // Three entries are the null, the existing Bazaar record and a new Myket record at the end.
    // The repair adds what is missing and leaves the null in its place, so existing indexes stay
    // valid.
    ASSERT_EQ(c.Markets->size(), 3u);
    EXPECT_EQ((*c.Markets)[2]->MarketType, StoreMarketType::Myket);
    EXPECT_TRUE((*c.Markets)[2]->AutoQueryInventory);
    EXPECT_FALSE((*c.Markets)[2]->EnableLogging);

    // Fetched after the repair, because adding an entry to the vector may move its elements and
    // leave an earlier pointer dangling.
    const auto* m = c.GetMarketConfiguration(StoreMarketType::CafeBazaar);
    ASSERT_NE(m, nullptr);
    // The first entry with a matching key wins, so "later" is not reached.
    EXPECT_EQ(m->GetPluginSetting("PublicKey", "d"), "abc");
    EXPECT_EQ(m->GetPluginSetting("Missing", "d"), "d");
    EXPECT_EQ(m->GetPluginSetting("", "d"), "d");
    // An empty value is a real setting and is returned as it is. A null value, checked next,
    // counts as not set and gives the caller's default.
    EXPECT_EQ(m->GetPluginSetting("Empty", "d"), "");
    EXPECT_EQ(m->GetPluginSetting("Null", "d"), "d");
    // Dropping the list destroys its entries, so the pointer m must not be used after this line.
    c.Markets = std::nullopt;
    EXPECT_EQ(c.GetActiveMarketConfiguration(), nullptr);
    c.EnsureDefaultMarkets();
    EXPECT_EQ(c.Markets->size(), 2u);
}

TEST(StoreConfiguration, ProfilesAndImporter) {
    StoreMarketProfiles profiles;
    // A market value outside the enum falls back to the Myket profile instead of failing.
    EXPECT_EQ(profiles.GetProfile(static_cast<StoreMarketType>(7)), profiles.MyketProfile);
    EXPECT_EQ(profiles.GetProfile(StoreMarketType::CafeBazaar)->MarketType, StoreMarketType::CafeBazaar);
    auto source = std::make_shared<StoreMarketProfile>();
    source->PackageName = "pkg";
    // A default-built product and a null: the null must be dropped on storing, which leaves one
    // product.
    source->Products = {std::make_shared<StoreMarketProfileProduct>(), nullptr};
    profiles.SetProfile(StoreMarketType::CafeBazaar, source);
    // Storing null must be accepted without an exception.
    profiles.SetProfile(StoreMarketType::Myket, nullptr);
    // The profile and its products are copied on storing, so later edits to the source object do
    // not reach the stored profile. The stored copy also carries the market it was filed under.
    ASSERT_NE(profiles.BazaarProfile, source);
    EXPECT_EQ(profiles.BazaarProfile->MarketType, StoreMarketType::CafeBazaar);
    EXPECT_EQ(profiles.BazaarProfile->PackageName, "pkg");
    ASSERT_EQ(profiles.BazaarProfile->Products.size(), 1u);
    EXPECT_NE(profiles.BazaarProfile->Products[0], source->Products[0]);
    // The source product was never filled in, so "gem_100" is the default SKU surviving the copy.
    EXPECT_EQ(profiles.BazaarProfile->Products[0]->Sku, "gem_100");

    JsonProductImporter importer;
    EXPECT_EQ(importer.SourceName(), "Shop JSON");
    // A source is accepted either as a .json file name, with surrounding spaces and letter case
    // ignored, or as JSON text itself.
    EXPECT_TRUE(importer.CanImport(" SHOP.JSON "));
    EXPECT_TRUE(importer.CanImport("{\"a\":1}"));
    EXPECT_FALSE(importer.CanImport("  "));
    EXPECT_FALSE(importer.CanImport("shop.txt"));
    StoreConfiguration c;
    // Caught by hand because the message text is compared too. FAIL returns from the test, so it
    // does not land in the handler below.
    try {
        importer.Import(c, "{}");
        FAIL() << "Import must fail";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), JsonProductImporter::NotImplementedText);
    }
}

TEST(StoreConfiguration, DamagedRecordLoadsWithDefaults) {
    // Nearly every field is of the wrong type or out of range. Loading must replace the bad values
    // one by one rather than reject the whole record.
    auto json = nlohmann::ordered_json::parse(R"({
        "ActiveMarket": 9,
        "Markets": [null, 3, {"MarketType": -4, "PluginSettings": "x"}],
        "Products": [{"InternalProductId": 5, "ProductType": 77, "Mappings": [{"MarketType": 1, "Sku": "s", "Currency": null}]}]
    })");
    auto c = StoreConfiguration::FromJson(json);
    // 9 is no known market and becomes Myket, as does the -4 in the third market entry.
    EXPECT_EQ(c.ActiveMarket, StoreMarketType::Myket);
    // The null and the number 3 keep their slots, so the one usable entry stays at index 2.
    ASSERT_EQ(c.Markets->size(), 3u);
    EXPECT_EQ((*c.Markets)[2]->MarketType, StoreMarketType::Myket);
    EXPECT_TRUE((*c.Markets)[2]->AutoQueryInventory);
    EXPECT_EQ((*c.Markets)[2]->GetPluginSetting("PublicKey", "d"), "d");
    EXPECT_EQ((*c.Products)[0]->ProductType, StoreProductType::Consumable);
    EXPECT_EQ(c.GetProduct("Gem100"), nullptr);
    // A root that is not an object still gives a product list that is present and empty, so
    // dereferencing it is valid here.
    EXPECT_TRUE(StoreConfiguration::FromJson(nlohmann::ordered_json::parse("[]")).Products->empty());

    // Here the fields are absent rather than damaged. Currency falls back to IRR, and since the
    // mapping under market 0 counts as active, a missing ActiveMarket resolves to that same
    // market.
    auto missing = StoreConfiguration::FromJson(nlohmann::ordered_json::parse(R"({"Products":[{"Mappings":[{"MarketType":0,"Sku":"k"}]}]})"));
    EXPECT_EQ((*(*missing.Products)[0]->Mappings)[0]->Currency, "IRR");
    EXPECT_EQ(missing.GetActiveMarketSkus(), std::vector<std::string>{"k"});
}

TEST(StoreConfiguration, ShippedRecordSellsThroughCafeBazaarWithEveryProductOnBothMarkets) {
    auto c = StoreConfiguration::LoadAsset();
    // Stops the test when the asset cannot be loaded, since everything below dereferences the
    // result.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ActiveMarket, StoreMarketType::CafeBazaar);
    for (auto market : {StoreMarketType::CafeBazaar, StoreMarketType::Myket}) {
        const auto* m = c->GetMarketConfiguration(market);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->EnableLogging);
        EXPECT_TRUE(m->AutoQueryInventory);
        // The ids are listed by hand, so a product added to the shop is covered here after its id
        // is added to this list.
        for (auto id : {ProductId::Gem100, ProductId::Gem550, ProductId::WeekendOffer1, ProductId::Premium}) {
            const auto* p = c->GetProduct(id);
            ASSERT_NE(p, nullptr);
            const auto* mapping = p->TryGetMapping(market);
            ASSERT_NE(mapping, nullptr);
            EXPECT_TRUE(mapping->HasSku());
            EXPECT_TRUE(mapping->Price && !mapping->Price->empty());
            EXPECT_EQ(mapping->Currency, "IRR");
        }
    }
}

}  // namespace
}  // namespace Quillmoor::Store
