// The built-in catalogue: its SKU questions, and that its content agrees with what the stand-in
// market sells and with the server's catalogue document.

#include "economy/economy_statics.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_remote_loader.h"
#include "platform/resources/resources.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

namespace Quillmoor::Payment {
namespace {

using nlohmann::ordered_json;

class ShopCatalogTest : public ::testing::Test {
protected:
    // The catalogue is held in static state that outlives a test, so each test begins from a
    // reset.
    void SetUp() override { Economy::ResetStatics(); }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
    }
    // A catalogue of our own in a temporary asset folder.
    void UseCatalogue(const ordered_json& catalogue) {
        auto file = assets.Path() / "records" / "ShopData" / "ShopDataDefault.json";
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything reads it.
        std::ofstream(file) << catalogue.dump();
        Platform::Resources::SetAssetRoot(assets.Path());
        // Last of the steps: with the cache empty, the next lookup reads the new file under the
        // new asset root.
        ShopCatalog::ClearCache();
    }
    // The smallest useful entry: name and SKU are the same and the other fields keep their
    // defaults. ToJson writes it, so the test file follows the format the game uses.
    static ordered_json P(const std::string& sku) {
        Product product;
        product.Name = product.Sku = sku;
        return ToJson(product);
    }
    TestSupport::TempDir assets{"quill-shop-assets"};
};

TEST_F(ShopCatalogTest, SkuQueriesSearchProductsPackagesAndOffers) {
    UseCatalogue({{"NormalProducts", {P("a"), P("b")}},
                  {"PackageProducts", {P("c"), P(" ")}},
                  {"ShopOfferDatas", {{{"UniqueName", "O1"}, {"ShopOfferProduct", P("a")}},
                                      {{"UniqueName", "O2"}, {"ShopOfferProduct", P("d")}},
                                      {{"UniqueName", "O3"}, {"ShopOfferProduct", nullptr}}}}});
    // The seven entries come down to four SKUs in the order products, packages, offers. The blank
    // SKU and the offer without a product are left out, and "a" is listed once although an offer
    // repeats it.
    EXPECT_EQ(ShopCatalog::GetAllSkus(), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Not the length of the list above: the same catalogue gives 4 distinct SKUs there and 6 here,
    // so neither number can stand in for the other.
    EXPECT_EQ(ShopCatalog::KnownSkuCount(), 6);
    EXPECT_TRUE(ShopCatalog::IsKnownSku("d"));
    // SKUs are compared with their case, so "A" is not "a".
    EXPECT_FALSE(ShopCatalog::IsKnownSku("A"));
    EXPECT_FALSE(ShopCatalog::IsKnownSku(""));
    // The first match wins: the normal product before the offer's.
    EXPECT_EQ(ShopCatalog::FindProductBySku("a"), &ShopCatalog::LoadDefault()->NormalProducts[0]);
    ShopData other;
    other.PackageProducts.emplace_back().Name = "z";
    other.PackageProducts.back().Sku = "z";
    // A catalogue passed in replaces the default one for the search. "z" is found in its packages,
    // and "a", which just the default has, gives null.
    EXPECT_EQ(ShopCatalog::FindProductBySku("z", &other), &other.PackageProducts[0]);
    EXPECT_EQ(ShopCatalog::FindProductBySku("a", &other), nullptr);
    EXPECT_EQ(Product::GetAdjustPrice(125000), 12u);
}

TEST_F(ShopCatalogTest, NoCatalogueKnowsNothing) {
    // The temporary folder is empty, so there is no catalogue to load. The questions must then
    // answer with nothing, zero and false instead of following a null pointer.
    Platform::Resources::SetAssetRoot(assets.Path());
    EXPECT_EQ(ShopCatalog::LoadDefault(), nullptr);
    EXPECT_TRUE(ShopCatalog::GetAllSkus().empty());
    EXPECT_EQ(ShopCatalog::KnownSkuCount(), 0);
    EXPECT_FALSE(ShopCatalog::IsKnownSku("gem_500"));
}

TEST_F(ShopCatalogTest, TheBuiltInCatalogueIsWhatTheStandInMarketAndTheServerSell) {
    auto data = ShopCatalog::LoadDefault();
    ASSERT_TRUE(data);
    // The gem packs with their pictures, three bundles (one with coins), the move pack, an offer per type.
    int gems = 0;
    // The picture number has to equal the pack's position among the gem packs, starting at 0.
    // Products with other SKUs do not advance the count, so they may stand between the gem packs,
    // but swapping two gem packs breaks the match.
    for (const auto& p : data->NormalProducts)
        if (p.Sku.rfind("gem_", 0) == 0) { EXPECT_EQ(static_cast<int>(p.ShopBtnImage), gems++) << p.Sku; }
    EXPECT_GE(gems, 6);
    // The move pack has a picture of its own and gives move packs as its first earning, so it is
    // checked apart from the gem packs.
    const Product* movePack = ShopCatalog::FindProductBySku("move_pack");
    ASSERT_TRUE(movePack);
    EXPECT_EQ(movePack->ShopBtnImage, ShopBtnImageName::MovePack);
    EXPECT_EQ(movePack->Earnings.at(0).CurrencyToGet, Economy::CurrencyName::ExtraMovePack);
    ASSERT_EQ(data->PackageProducts.size(), 3u);
    bool coins = false;
    for (const auto& b : data->PackageProducts)
        for (const auto& e : b.Earnings) coins |= e.CurrencyToGet == Economy::CurrencyName::Coin;
    EXPECT_TRUE(coins);
    std::set<Profile::ShopOfferType> types;
    // Collecting the types in a set means that three offers of one type would count as 1 and not
    // as 3.
    for (const auto& o : data->ShopOfferDatas) types.insert(o.OfferType);
    EXPECT_EQ(types.size(), 3u);
    bool discount = false;
    for (const auto& sku : ShopCatalog::GetAllSkus()) {
        const Product* p = ShopCatalog::FindProductBySku(sku);
        EXPECT_FALSE(p->Earnings.empty()) << sku;
        // Equal prices are allowed, since not every product needs a discount. The flag makes sure
        // that at least one has one.
        EXPECT_GE(p->UnDiscountedPrice, p->Price) << sku;
        discount |= p->DiscountPercent > 0;
    }
    EXPECT_TRUE(discount);

    // Every SKU is sold by the stand-in market, at the same price.
    auto market = Platform::Resources::TryLoadJson("Market/StandInProducts");
    ASSERT_TRUE(market);
    std::map<std::string, std::string> prices;
    for (const auto& p : (*market)["Products"]) prices[p["Sku"].get<std::string>()] = p["Price"].get<std::string>();
    for (const auto& sku : ShopCatalog::GetAllSkus()) {
        // Has to stop the test when a SKU is missing: prices[sku] would add an empty text, and
        // std::stoul throws on that.
        ASSERT_TRUE(prices.count(sku)) << sku;
        // The market writes prices as text with grouping commas and the catalogue as numbers.
        // "1,250" becomes "1250" and is then compared as 1250.
        std::string digits;
        for (char c : prices[sku])
            if (c != ',') digits += c;
        EXPECT_EQ(std::stoul(digits), ShopCatalog::FindProductBySku(sku)->Price) << sku;
    }

    // The server's document converts to the same products.
    std::ifstream file(std::filesystem::path(QUILLMOOR_ASSETS_DIR).parent_path() / "server" / "shop_products.json");
    // Reads the whole document at once. A file that did not open gives empty text here, so a
    // missing document shows up in the steps below.
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto payload = ShopRemoteLoader::DeserializePayload(text);
    // The payload is dereferenced for the conversion on the next line, so it must be known to be
    // valid first.
    ASSERT_TRUE(ShopRemoteLoader::IsValidPayload(payload));
    auto remote = ShopRemoteConverter::ToRuntimeShopData(&*payload);
    ASSERT_TRUE(remote);
    // Compares whole products, not just SKUs, and in order. A price or earning changed in one
    // document has to be changed in the other. Offers are not part of this comparison.
    EXPECT_EQ(remote->NormalProducts, data->NormalProducts);
    EXPECT_EQ(remote->PackageProducts, data->PackageProducts);
}

}  // namespace
}  // namespace Quillmoor::Payment
