#pragma once
// The desktop stand-in market: one market behind both library shapes (Cafe Bazaar's payment
// client and Myket's event library), behaving as the real libraries do where the game depends on
// it:
//   - sells the products of the record "Market/StandInProducts" (SKU, title, price);
//   - keeps owned purchases (token, order id, state, purchase time, payload) in
//     "<data>/standin_market.json", written with AtomicReplace before a purchase is answered, so a
//     paid purchase survives a restart and a kill right after payment; a corrupt file is moved
//     aside to "standin_market.json.corrupt" and the market starts empty;
//   - refuses a SKU that is owned and not consumed; once consumed it can be bought again;
//   - signs each purchase's JSON with its development key (market_signing.h);
//   - answers as its MarketScript says (latency, cancel, failures, no answer, extra deliveries,
//     refunds, tampered data), and asks its dialog (Buy / Cancel) before it takes a payment.
// The developer commands of --market-admin (List, Refund, Clear) work on the same file.

#include "platform/market/market_backend.h"
#include "platform/market/market_script.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Platform {

struct StandInProduct {
    std::string sku;
    std::string title;
    std::string price;
};

struct OwnedPurchase {
    enum class State { Purchased, Refunded };
    std::string sku;
    std::string token;
    std::string orderId;
    State state = State::Purchased;
    std::int64_t purchaseTime = 0;  // ms since 1970
    std::string payload;
};

struct StandInOptions {
    static constexpr const char* KeyAsset = "market/standin_market_key.pem";

    std::filesystem::path dataDir;
    std::string privateKeyPem;
    MarketScript script;
    std::string packageName = "com.quillmoor.glimmark";
    // The products; empty: the record "Market/StandInProducts".
    std::vector<StandInProduct> products;

    // The app's data folder, the shipped development key, and the run's script (--market-script).
    static StandInOptions Default();
    static void SetRunScript(std::optional<MarketScript> script);
};

// The market dialog: shows the product and calls `answer` once with true for Buy, false for Cancel.
using MarketDialog = std::function<void(const StandInProduct& product, std::function<void(bool buy)> answer)>;

class StandInMarket : public std::enable_shared_from_this<StandInMarket> {
public:
    static constexpr const char* StateFileName = "standin_market.json";
    static constexpr const char* ProductsRecord = "Market/StandInProducts";

    explicit StandInMarket(StandInOptions options);

    const std::vector<StandInProduct>& Products() const { return products_; }
    const StandInProduct* FindProduct(const std::string& sku) const;
    const std::vector<OwnedPurchase>& Owned() const { return owned_; }
    std::filesystem::path StatePath() const { return options_.dataDir / StateFileName; }
    MarketScript& Script() { return options_.script; }
    const std::string& LastError() const { return lastError_; }

    // Developer commands; false (with LastError) when the order is unknown or the file cannot be written.
    bool Refund(const std::string& orderId);
    bool Clear();

    struct Outcome {
        enum class Kind { Paid, Canceled, Failed, AlreadyOwned, Unavailable, NoPurchase } kind = Kind::Failed;
        std::string error;
        OwnedPurchase purchase;
        MarketScriptStep step;
    };
    // Runs a purchase as the step says: checks, the dialog, the payment (written before the answer).
    // The market must be owned by a shared_ptr (the dialog may answer after its caller is gone).
    void Purchase(const std::string& sku, const std::string& payload, MarketScriptStep step,
                  std::function<void(const Outcome&)> answer);
    // Removes an owned purchase; false when none matches.
    bool ConsumeToken(const std::string& token);
    std::optional<OwnedPurchase> ConsumeSku(const std::string& sku);

    // The signed purchase data as each shape numbers the states, and its signature.
    struct Signed {
        std::string json;
        std::string signature;
    };
    Signed Sign(const OwnedPurchase& purchase, int stateNumber, const std::string& tamper) const;

    // The dialog of windowed runs; without one the script's dialog answer is used.
    static void SetDialog(MarketDialog dialog);

    // Runs fn after the step's latency (at once without a running engine).
    static void Later(const MarketScriptStep& step, std::function<void()> fn);

private:
    void Load();
    void RemoveStaleSideFiles() const;
    bool Persist();

    StandInOptions options_;
    std::vector<StandInProduct> products_;
    std::vector<OwnedPurchase> owned_;
    std::string lastError_;
};

class StandInMarketBackend : public MarketBackend {
public:
    explicit StandInMarketBackend(StandInOptions options);
    std::string_view Name() const override { return "standin"; }
    std::unique_ptr<Bazaar::Payment> CreateBazaarPayment(const Bazaar::PaymentConfiguration& configuration,
                                                         std::string* why) override;
    std::shared_ptr<Myket::Billing> MyketBilling() override;
    StandInMarket& Market() { return *market_; }

private:
    std::shared_ptr<StandInMarket> market_;
    std::shared_ptr<Myket::Billing> myket_;
};

}  // namespace Quillmoor::Platform
