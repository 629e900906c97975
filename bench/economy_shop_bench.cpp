// The shop's two hot paths: converting a remote catalogue document of 60 products (unwrap, parse,
// validate, convert; target under 2 ms), and the life of one purchase record (sync, mark applied,
// mark consumed, remove) on the SQLite preferences with their saves, on the main thread (target
// under 16 ms, one frame).

#include "economy/payment/purchase_record_store.h"
#include "economy/shop/shop_remote_loader.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdlib.h>

namespace {

using namespace Quillmoor;
using nlohmann::json;

std::string SixtyProductDocument() {
    json normal = json::array(), bundles = json::array();
    for (int i = 0; i < 60; ++i) {
        json p = {{"id", "p" + std::to_string(i)}, {"sku", "sku_" + std::to_string(i)}, {"name", "محصول " + std::to_string(i)},
                  {"price", 45000 + i * 1000}, {"oldPrice", 50000 + i * 1000}, {"discount", 10}, {"image", i % 14},
                  {"enabled", true}, {"isActive", true}, {"priority", 60 - i}, {"badge", "hot"},
                  {"saleStartUtc", "2026-01-01T00:00:00Z"}, {"saleEndUtc", "2027-01-01T00:00:00Z"},
                  {"earn", json::array({{{"currency", 1}, {"amount", 500 + i}}, {{"currency", 3}, {"amount", 30}},
                                        {{"currency", 6}, {"amount", 2}}})}};
        (i < 40 ? normal : bundles).push_back(std::move(p));
    }
    // Stored as a JSON string, as some servers keep it.
    return json(json{{"version", 12}, {"normalProducts", normal}, {"bundleProducts", bundles}}.dump()).dump();
}

void BM_ConvertSixtyProductDocument(benchmark::State& state) {
    const std::string text = SixtyProductDocument();
    for (auto _ : state) {
        auto payload = Payment::ShopRemoteLoader::DeserializePayload(Payment::ShopRemoteLoader::UnwrapStorageJson(text));
        if (!Payment::ShopRemoteLoader::IsValidPayload(payload)) state.SkipWithError("invalid payload");
        // The offers come from the built-in record, loaded once and kept.
        benchmark::DoNotOptimize(Payment::ShopRemoteConverter::ToRuntimeShopData(&*payload));
    }
}
BENCHMARK(BM_ConvertSixtyProductDocument)->Unit(benchmark::kMicrosecond);

void BM_RecordLifeOnSqlite(benchmark::State& state) {
    char pattern[] = "/tmp/quill-shop-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern);
    Platform::PlayerPrefs::Use(std::make_shared<Platform::Preferences>(dir / "prefs.sqlite"));
    int n = 0;
    for (auto _ : state) {
        const std::string token = "token-" + std::to_string(++n);
        Payment::PurchaseRecordStore::SyncFromStore("gem_500", token);
        Payment::PurchaseRecordStore::TryMarkApplied("gem_500");
        Payment::PurchaseRecordStore::TryMarkConsumed("gem_500");
        Payment::PurchaseRecordStore::Remove("gem_500");
    }
    Platform::PlayerPrefs::ResetForTests();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_RecordLifeOnSqlite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
