#include "support/economy/market_fixture.h"

#include "core/logging/log.h"
#include "economy/shop/shop_catalog.h"
#include "economy/store/store_configuration.h"
#include "platform/market/market_backend.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/resources/resources.h"
#include "platform/util/diag.h"
#include "support/reset_statics.h"

#include <filesystem>
#include <fstream>

namespace Quillmoor::Testing {

const std::vector<std::string> MarketFixture::Skus{"gem_100", "gem_500", "gem_1200", "move_pack", "offer_daily",
                                                   "gem_2500", "gem_5500", "gem_12000", "bundle_small", "bundle_large"};

void MarketFixture::SetUp() {
    HeadlessFixture::SetUp();
    Quillmoor::Testing::ResetAllStatics();
    dataDir = std::make_unique<TestSupport::TempDir>("quill-market-data");
    assetDir = std::make_unique<TestSupport::TempDir>("quill-market-assets");
    logs.clear();
    diag.clear();
    market = nullptr;
    // Must come before WriteStoreConfiguration(), which falls back to this public key when it is
    // given none.
    keys = Platform::MarketSigning::GenerateKeyPair();
    Platform::Resources::SetAssetRoot(AssetPath());
    WriteStoreConfiguration();
    nlohmann::ordered_json products = nlohmann::ordered_json::array();
    for (const auto& sku : Skus) products.push_back({{"Sku", sku}, {"Title", sku}, {"Price", "10,000"}});
    // This product is in the market's record but not in Skus, so the record holds one SKU more
    // than the catalogue set below.
    products.push_back({{"Sku", "not_in_catalogue"}, {"Title", "x"}, {"Price", "1"}});
    WriteRecord("Market/StandInProducts", {{"Products", products}});
    Payment::ShopCatalog::SetSkusForTests(Skus);
    Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
    Logger::Log::SetObserver([this](const Logger::LogCall& c) {
        // Levels other than Warn and Error all get the "I: " prefix.
        const char* level = c.level == Logger::LogFacadeLevel::Warn ? "W: " : c.level == Logger::LogFacadeLevel::Error ? "E: " : "I: ";
        logs.push_back(level + c.message);
    });
    Platform::Diag::SetSink([this](Platform::Diag::Level, std::string_view, std::string_view m) { diag.emplace_back(m); });
}

void MarketFixture::TearDown() {
    // Both callbacks hold this fixture, so they are detached first; lines written during the rest
    // of the tear-down no longer reach its vectors.
    Platform::Diag::SetSink(nullptr);
    Logger::Log::SetObserver(nullptr);
    HeadlessFixture::TearDown();
    Quillmoor::Testing::ResetAllStatics();
}

// The path may name subfolders: "Market/StandInProducts" becomes
// records/Market/StandInProducts.json under the asset folder. Writing the same path again replaces
// the record.
void MarketFixture::WriteRecord(const std::string& path, const nlohmann::ordered_json& json) {
    auto file = AssetPath() / "records" / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << json.dump(2);
}

// Both markets get the same key. A test that passes a key of its own gets a configuration that no
// longer pairs with the private key used by StartMarket(script).
void MarketFixture::WriteStoreConfiguration(const std::string* publicKey) {
    const std::string key = publicKey ? *publicKey : keys.publicKeyBase64;
    auto market = [&](int type) {
        return nlohmann::ordered_json{{"MarketType", type},
                                      {"EnableLogging", false},
                                      {"AutoQueryInventory", true},
                                      {"PluginSettings", {{{"Key", "PublicKey"}, {"Value", key}}}}};
    };
    WriteRecord("StoreConfiguration", {{"ActiveMarket", 1}, {"Markets", {market(1), market(0)}}, {"Products", nlohmann::ordered_json::array()}});
}

Platform::StandInMarketBackend& MarketFixture::StartMarket(const std::string& script) {
    return StartMarket(script, keys.privateKeyPem);
}

Platform::StandInMarketBackend& MarketFixture::StartMarket(const std::string& script, const std::string& privateKeyPem) {
    Platform::StandInOptions options;
    options.dataDir = DataPath();
    options.privateKeyPem = privateKeyPem;
    options.script = Platform::MarketScript::Parse(script);
    auto backend = std::make_unique<Platform::StandInMarketBackend>(std::move(options));
    // The library takes ownership on the next line, so the plain pointer has to be read before the
    // move. A later StartMarket points it at the new backend, over the same data folder.
    market = backend.get();
    Platform::MarketLibrary::Use(std::move(backend));
    return *market;
}

bool MarketFixture::StepUntil(const std::function<bool()>& done, int frames) { return host().RunUntil(done, frames); }

std::vector<std::string> MarketFixture::LogLines() const { return logs; }

std::vector<std::string> MarketFixture::LogsWith(const std::string& part) const {
    std::vector<std::string> out;
    for (const auto& l : logs)
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}

// The callbacks share the result by shared_ptr because the client may keep them after this
// returns; the caller gets a copy that late calls can't change. Two deliveries give successes 2,
// and a failure without cancelling gives failure false, while an empty failure means onFailure did
// not run.
MarketFixture::Bought MarketFixture::Buy(Payment::ITolmeBillingClient& client, const std::string& sku, int frames) {
    auto out = std::make_shared<Bought>();
    auto task = client.PurchaseWithCallBack(
        sku,
        [out](const std::string&) {
            ++out->successes;
            return Platform::CompletedTask();
        },
        [out](bool cancelled) { out->failure = cancelled; });
    out->ended = Finish(task, frames);
    RunFrames(3);  // a second delivery would come now
    return *out;
}

bool MarketFixture::Finish(const Platform::Task<void>& task, int frames) {
    return host().RunUntil([&] { return task.IsCompleted(); }, frames);
}

}  // namespace Quillmoor::Testing
