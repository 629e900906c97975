#pragma once
// MarketFixture: the stand-in market in process over a temporary data folder, a temporary asset
// folder whose "StoreConfiguration" carries this test's own public key, in-memory preferences and
// a headless host stepping frames. Restart() is a new backend over the same folder.

#include "economy/payment/billing_client.h"
#include "platform/market/market_signing.h"
#include "platform/market/standin_market.h"
#include "support/headless_fixture.h"
#include "support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Testing {

class MarketFixture : public HeadlessFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the store configuration (both markets with `publicKey`, or the test's own key).
    void WriteStoreConfiguration(const std::string* publicKey = nullptr);
    void WriteRecord(const std::string& path, const nlohmann::ordered_json& json);
    // A new stand-in backend over the data folder, used as the app's market.
    Platform::StandInMarketBackend& StartMarket(const std::string& script = "{}");
    Platform::StandInMarketBackend& StartMarket(const std::string& script, const std::string& privateKeyPem);
    // Frames until `done` (at most `frames`); true when it became true.
    bool StepUntil(const std::function<bool()>& done, int frames = 600);

    std::vector<std::string> LogLines() const;
    // Log lines that contain `part`.
    std::vector<std::string> LogsWith(const std::string& part) const;

    // What one purchase through a client ended with.
    struct Bought {
        int successes = 0;
        std::optional<bool> failure;  // the cancelled flag when onFailure ran
        bool ended = false;           // the purchase task ended
    };
    Bought Buy(Payment::ITolmeBillingClient& client, const std::string& sku, int frames = 2000);
    // Runs the task to its end (at most `frames` frames).
    bool Finish(const Platform::Task<void>& task, int frames = 2000);

    // Fresh folders for every SetUp (a table test restarts the fixture per row).
    std::unique_ptr<TestSupport::TempDir> dataDir, assetDir;
    const std::filesystem::path& DataPath() const { return dataDir->Path(); }
    const std::filesystem::path& AssetPath() const { return assetDir->Path(); }
    Platform::MarketSigning::KeyPair keys;
    Platform::StandInMarketBackend* market = nullptr;
    std::vector<std::string> logs;  // game log lines, "W: text" / "I: text" / "E: text"
    std::vector<std::string> diag;  // engine diagnostics
    static const std::vector<std::string> Skus;
};

}  // namespace Quillmoor::Testing
