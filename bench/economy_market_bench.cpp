// The market path that runs when the shop opens: verifying one signed purchase (target well
// under 1 ms) and listing 10 owned purchases through the Cafe Bazaar client's GetPurchases, which
// verifies and records each one with the SQLite preferences' saves (target under 100 ms), once
// with new records and once listed again unchanged.

#include "economy/payment/iap_manager.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/payment/purchase_verification.h"
#include "economy/shop/shop_catalog.h"
#include "platform/app/headless_host.h"
#include "platform/market/market_backend.h"
#include "platform/market/market_signing.h"
#include "platform/market/standin_market.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <stdlib.h>

namespace {

using namespace Quillmoor;

// Times purchase checks against signatures made with a key pair generated on the spot. The first
// benchmark checks one signed JSON text in a loop. The second assembles a small shop in a
// temporary folder, buys ten products untimed and then times GetPurchases. Configuration,
// catalogue, preferences and market are put in place before the client component is created, and
// these process-wide replacements are reset once the host is gone.
void BM_VerifySignedPurchase(benchmark::State& state) {
    const auto keys = Platform::MarketSigning::GenerateKeyPair();
    const std::string json = R"({"orderId":"SI.1","packageName":"com.quillmoor.glimmark","productId":"gem_500",)"
                             R"("purchaseTime":1766890000000,"purchaseState":0,"developerPayload":"","purchaseToken":"tok123"})";
    // The signature covers the exact bytes of json, so the same string is passed to the check; a
    // copy with other spacing or key order would not verify.
    const std::string signature = *Platform::MarketSigning::Sign(keys.privateKeyPem, json);
    for (auto _ : state) benchmark::DoNotOptimize(Payment::CheckSignedPurchase(keys.publicKeyBase64, "gem_500", "tok123", json, signature));
}
BENCHMARK(BM_VerifySignedPurchase)->Unit(benchmark::kMicrosecond);

void BM_ListTenOwnedPurchases(benchmark::State& state) {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quill-market-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    const auto keys = Platform::MarketSigning::GenerateKeyPair();
    std::vector<std::string> skus;
    std::vector<Platform::StandInProduct> products;
    for (int i = 0; i < 10; ++i) {
        skus.push_back("gem_" + std::to_string(i));
        products.push_back({skus.back(), skus.back(), "10,000"});
    }
    auto market = [&](int type) {
        // The extra braces make PluginSettings an array with one Key/Value object, since nlohmann
        // turns a list of pairs that start with a string into an object.
        return nlohmann::ordered_json{{"MarketType", type}, {"PluginSettings", {{{"Key", "PublicKey"}, {"Value", keys.publicKeyBase64}}}}};
    };
    std::filesystem::create_directories(dir / "assets/records");
    // The unnamed stream is destroyed at the end of this statement, so the file is written out and
    // closed before the asset root is set.
    std::ofstream(dir / "assets/records/StoreConfiguration.json")
        << nlohmann::ordered_json{{"ActiveMarket", 1}, {"Markets", {market(1), market(0)}}}.dump();
    Platform::Resources::SetAssetRoot(dir / "assets");
    Payment::ShopCatalog::SetSkusForTests(skus);
    Platform::PlayerPrefs::Use(std::make_shared<Platform::Preferences>(dir / "prefs.sqlite"));
    {
        // The enclosing block ends the host's life before the resets and the folder removal below.
        Platform::HeadlessHost host;
        Platform::StandInOptions options;
        options.dataDir = dir;
        options.privateKeyPem = keys.privateKeyPem;
        options.products = products;
        Platform::MarketLibrary::Use(std::make_unique<Platform::StandInMarketBackend>(options));
        auto& client = Platform::SceneObject::Create("IapManager").AddComponent<Payment::IapManager>();
        for (const auto& sku : skus) {
            // A purchase is asynchronous, so the host has to run frames until its task completes.
            auto t = client.PurchaseWithCallBack(sku, nullptr, nullptr);
            host.RunUntil([&] { return t.IsCompleted(); });
        }
        const bool recordNew = state.range(0) == 1;
        for (auto _ : state) {
            // Without this deletion the second pass would find the records of the first. The
            // delete and its save stay outside the timed part.
            if (recordNew) {
                state.PauseTiming();
                Platform::PlayerPrefs::DeleteKey(Payment::PurchaseRecordStore::StorageKey);
                Platform::PlayerPrefs::Save();
                state.ResumeTiming();
            }
            auto t = client.GetPurchases();
            host.RunUntil([&] { return t.IsCompleted(); });
        }
        // A listing that failed would look fast, so the stored count is checked once after the
        // loop.
        if (Payment::PurchaseRecordStore::GetAll().size() != 10) state.SkipWithError("the listing did not record 10 purchases");
    }
    Platform::MarketLibrary::ResetForTests();
    Platform::PlayerPrefs::ResetForTests();
    Platform::Resources::ResetForTests();
    Payment::ShopCatalog::ResetForTests();
    std::filesystem::remove_all(dir);
}
// 1: the records are new (ten writes with their saves); 0: listed again unchanged (no write).
BENCHMARK(BM_ListTenOwnedPurchases)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
