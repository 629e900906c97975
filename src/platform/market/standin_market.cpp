#include "platform/market/standin_market.h"

#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/market/market_signing.h"
#include "platform/resources/resources.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/util/diag.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <random>

namespace Quillmoor::Platform {

using nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view Category = "market";

std::optional<MarketScript>& RunScript() {
    static std::optional<MarketScript> script;
    return script;
}

MarketDialog& DialogSlot() {
    static MarketDialog dialog;
    return dialog;
}

std::string RandomText(std::size_t length, const char* alphabet) {
    static std::mt19937_64 generator{std::random_device{}()};
    const std::size_t n = std::char_traits<char>::length(alphabet);
    std::uniform_int_distribution<std::size_t> pick(0, n - 1);
    std::string out;
    for (std::size_t i = 0; i < length; ++i) out += alphabet[pick(generator)];
    return out;
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

const char* StateName(OwnedPurchase::State s) { return s == OwnedPurchase::State::Refunded ? "Refunded" : "Purchased"; }

std::vector<StandInProduct> LoadProducts() {
    std::vector<StandInProduct> out;
    auto record = Resources::TryLoadJson(StandInMarket::ProductsRecord);
    if (!record || !record->is_object() || !record->contains("Products") || !(*record)["Products"].is_array()) {
        Diag::Warn(Category, std::string("the stand-in market has no products: record \"") + StandInMarket::ProductsRecord +
                                 "\" is missing or malformed");
        return out;
    }
    for (const auto& p : (*record)["Products"]) {
        if (!p.is_object() || !p.contains("Sku") || !p["Sku"].is_string()) continue;
        StandInProduct product;
        product.sku = p["Sku"].get<std::string>();
        if (p.contains("Title") && p["Title"].is_string()) product.title = p["Title"].get<std::string>();
        if (p.contains("Price") && p["Price"].is_string()) product.price = p["Price"].get<std::string>();
        if (!product.sku.empty()) out.push_back(std::move(product));
    }
    return out;
}

}  // namespace

StandInOptions StandInOptions::Default() {
    StandInOptions options;
    options.dataDir = AppPaths::DataDir();
    if (auto key = Resources::LoadBytes(KeyAsset)) options.privateKeyPem.assign(key->begin(), key->end());
    else Diag::Warn(Category, std::string("the stand-in market's key \"") + KeyAsset + "\" is missing: purchases go unsigned");
    if (RunScript()) options.script = *RunScript();
    return options;
}

void StandInOptions::SetRunScript(std::optional<MarketScript> script) { RunScript() = std::move(script); }

void StandInMarket::SetDialog(MarketDialog dialog) { DialogSlot() = std::move(dialog); }

void StandInMarket::Later(const MarketScriptStep& step, std::function<void()> fn) {
    auto* scheduler = FrameScheduler::Current();
    if (!scheduler) {
        fn();
        return;
    }
    if (step.delayMs) scheduler->AtRealTime(*step.delayMs / 1000.0, std::move(fn));
    else scheduler->AtFrame(scheduler->FrameCount() + std::max(1, step.delayFrames), std::move(fn));
}

StandInMarket::StandInMarket(StandInOptions options) : options_(std::move(options)) {
    products_ = options_.products.empty() ? LoadProducts() : options_.products;
    Load();
}

const StandInProduct* StandInMarket::FindProduct(const std::string& sku) const {
    for (const auto& p : products_)
        if (p.sku == sku) return &p;
    return nullptr;
}

void StandInMarket::RemoveStaleSideFiles() const {
    // A kill during a write leaves its side file behind; nobody else writes this state file.
    const std::string prefix = std::string(StateFileName) + ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(options_.dataDir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

void StandInMarket::Load() {
    owned_.clear();
    RemoveStaleSideFiles();
    const auto path = StatePath();
    if (!Files::Exists(path)) return;
    std::string error;
    auto text = Files::ReadText(path, &error);
    std::string why;
    if (!text) {
        why = "unreadable: " + error;
    } else {
        try {
            auto root = nlohmann::json::parse(*text);
            if (!root.is_object() || !root.contains("purchases") || !root["purchases"].is_array())
                throw std::runtime_error("no purchase list");
            std::vector<OwnedPurchase> owned;
            for (const auto& p : root["purchases"]) {
                OwnedPurchase purchase;
                purchase.sku = p.at("sku").get<std::string>();
                purchase.token = p.at("token").get<std::string>();
                purchase.orderId = p.at("orderId").get<std::string>();
                const std::string state = p.at("state").get<std::string>();
                if (state == "Refunded") purchase.state = OwnedPurchase::State::Refunded;
                else if (state != "Purchased") throw std::runtime_error("unknown state \"" + state + "\"");
                purchase.purchaseTime = p.at("purchaseTime").get<std::int64_t>();
                purchase.payload = p.at("payload").get<std::string>();
                if (purchase.sku.empty() || purchase.token.empty()) throw std::runtime_error("a purchase without SKU or token");
                owned.push_back(std::move(purchase));
            }
            owned_ = std::move(owned);
            return;
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    auto aside = path;
    aside += ".corrupt";
    Files::Rename(path, aside);
    Diag::Error(Category, "the stand-in market's state file " + path.string() + " is corrupt (" + why +
                              "); moved aside to " + aside.string() + ", starting with no purchases");
}

bool StandInMarket::Persist() {
    ordered_json list = ordered_json::array();
    for (const auto& p : owned_)
        list.push_back({{"sku", p.sku},
                        {"token", p.token},
                        {"orderId", p.orderId},
                        {"state", StateName(p.state)},
                        {"purchaseTime", p.purchaseTime},
                        {"payload", p.payload}});
    ordered_json root{{"version", 1}, {"purchases", list}};
    auto result = Files::AtomicReplace(StatePath(), root.dump(2));
    if (!result) {
        lastError_ = "cannot write " + StatePath().string() + ": " + result.error;
        Diag::Error(Category, lastError_);
        return false;
    }
    return true;
}

bool StandInMarket::Refund(const std::string& orderId) {
    for (auto& p : owned_) {
        if (p.orderId != orderId) continue;
        auto before = p.state;
        p.state = OwnedPurchase::State::Refunded;
        if (Persist()) return true;
        p.state = before;
        return false;
    }
    lastError_ = "no purchase with order id '" + orderId + "'";
    return false;
}

bool StandInMarket::Clear() {
    auto before = owned_;
    owned_.clear();
    if (Persist()) return true;
    owned_ = std::move(before);
    return false;
}

bool StandInMarket::ConsumeToken(const std::string& token) {
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const OwnedPurchase& p) { return p.token == token; });
    if (it == owned_.end() || token.empty()) return false;
    auto keep = *it;
    owned_.erase(it);
    if (Persist()) return true;
    owned_.push_back(std::move(keep));
    return false;
}

std::optional<OwnedPurchase> StandInMarket::ConsumeSku(const std::string& sku) {
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const OwnedPurchase& p) { return p.sku == sku; });
    if (it == owned_.end()) return std::nullopt;
    OwnedPurchase keep = *it;
    owned_.erase(it);
    if (Persist()) return keep;
    owned_.push_back(keep);
    return std::nullopt;
}

void StandInMarket::Purchase(const std::string& sku, const std::string& payload, MarketScriptStep step,
                             std::function<void(const Outcome&)> answer) {
    auto self = shared_from_this();
    auto finish = [self, sku, payload, step, answer](bool buy) {
        StandInMarket* market = self.get();
        Outcome outcome;
        outcome.step = step;
        if (!buy) {
            outcome.kind = Outcome::Kind::Canceled;
            outcome.error = "User canceled the purchase.";
            answer(outcome);
            return;
        }
        OwnedPurchase purchase;
        purchase.sku = sku;
        purchase.token = RandomText(24, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
        purchase.orderId = "SI." + RandomText(16, "0123456789");
        purchase.purchaseTime = NowMs();
        purchase.payload = payload;
        if (step.result == "refund") purchase.state = OwnedPurchase::State::Refunded;
        // Refunded purchases do not block a new one; the new one takes their place.
        market->owned_.erase(std::remove_if(market->owned_.begin(), market->owned_.end(), [&](const OwnedPurchase& p) { return p.sku == sku; }),
                     market->owned_.end());
        market->owned_.push_back(purchase);
        if (!market->Persist()) {
            market->owned_.pop_back();
            outcome.kind = Outcome::Kind::Failed;
            outcome.error = "The market could not record the payment.";
            answer(outcome);
            return;
        }
        outcome.kind = step.result == "noPurchase" ? Outcome::Kind::NoPurchase : Outcome::Kind::Paid;
        outcome.purchase = purchase;
        answer(outcome);
    };
    Later(step, [self, sku, step, answer, finish] {
        StandInMarket* market = self.get();
        Outcome outcome;
        outcome.step = step;
        if (step.result == "never") return;
        const StandInProduct* product = market->FindProduct(sku);
        bool owned = std::any_of(market->owned_.begin(), market->owned_.end(), [&](const OwnedPurchase& p) {
            return p.sku == sku && p.state == OwnedPurchase::State::Purchased;
        });
        if (!product) {
            outcome.kind = Outcome::Kind::Unavailable;
            outcome.error = "Item unavailable: '" + sku + "' is not sold here.";
        } else if (owned || step.result == "alreadyOwned") {
            outcome.kind = Outcome::Kind::AlreadyOwned;
            outcome.error = "Item already owned.";
        } else if (step.result == "cancel") {
            outcome.kind = Outcome::Kind::Canceled;
            outcome.error = "User canceled the purchase.";
        } else if (step.result == "fail") {
            outcome.kind = Outcome::Kind::Failed;
            outcome.error = step.error.empty() ? "The purchase failed." : step.error;
        } else {
            if (DialogSlot()) DialogSlot()(*product, finish);
            else finish(market->options_.script.dialogBuys);
            return;
        }
        answer(outcome);
    });
}

StandInMarket::Signed StandInMarket::Sign(const OwnedPurchase& purchase, int stateNumber, const std::string& tamper) const {
    ordered_json data{{"orderId", purchase.orderId},
                      {"packageName", options_.packageName},
                      {"productId", tamper == "sku" ? purchase.sku + "_other" : purchase.sku},
                      {"purchaseTime", purchase.purchaseTime},
                      {"purchaseState", stateNumber},
                      {"developerPayload", purchase.payload},
                      {"purchaseToken", tamper == "token" ? purchase.token + "X" : purchase.token}};
    Signed out;
    out.json = data.dump();
    std::string why;
    auto signature = MarketSigning::Sign(options_.privateKeyPem, tamper == "signature" ? out.json + " " : out.json, &why);
    if (!signature) Diag::Warn(Category, "cannot sign a purchase: " + why);
    out.signature = signature.value_or("");
    if (tamper == "json") out.json.replace(out.json.find("\"purchaseState\":"), 16, "\"purchaseState\" :");
    return out;
}

// ---- the Cafe Bazaar shape ----

namespace {

using namespace Bazaar;

Status FailureStatus(const MarketScriptStep& step) {
    if (step.status == "Disconnected") return Status::Disconnected;
    if (step.status == "LoginBazaar") return Status::LoginBazaar;
    if (step.status == "UpdateBazaar") return Status::UpdateBazaar;
    if (step.status == "InstallBazaar") return Status::InstallBazaar;
    return static_cast<Status>(-1);  // another failure of the library
}

class StandInBazaarPayment : public Bazaar::Payment {
public:
    explicit StandInBazaarPayment(std::shared_ptr<StandInMarket> market) : market_(std::move(market)) {}
    ~StandInBazaarPayment() override { *alive_ = false; }

    Task<Result<bool>> Connect(Callback<bool> callback) override {
        TaskCompletionSource<Result<bool>> source;
        auto step = market_->Script().Next("connect");
        Answer(step, source, std::move(callback), [this, step] {
            Result<bool> r;
            if (step.result == "fail") {
                r.status = step.status.empty() ? Status::Disconnected : FailureStatus(step);
                r.message = step.error;
                r.data = false;
            } else {
                r.data = step.result != "notConnected";
            }
            connected_ = r.status == Status::Success && *r.data;
            return r;
        });
        return source.GetTask();
    }

    Task<Result<PurchaseInfo>> Purchase(const std::string& productId, ProductType, Callback<PurchaseInfo> callback,
                                        const std::string& payload) override {
        TaskCompletionSource<Result<PurchaseInfo>> source;
        if (!connected_) {
            Answer(MarketScriptStep{}, source, std::move(callback), [] {
                Result<PurchaseInfo> r;
                r.status = Status::Disconnected;
                r.message = "Not connected to the market.";
                return r;
            });
            return source.GetTask();
        }
        auto step = market_->Script().Next("purchase");
        std::weak_ptr<bool> alive = alive_;
        auto market = market_;
        market_->Purchase(productId, payload, step, [alive, market, source, callback](const StandInMarket::Outcome& o) mutable {
            if (!alive.lock()) return;
            Result<PurchaseInfo> r;
            using Kind = StandInMarket::Outcome::Kind;
            switch (o.kind) {
                case Kind::Paid: r.data = Info(*market, o.purchase, o.step); break;
                case Kind::NoPurchase: break;
                case Kind::Canceled: r.status = Status::Canceled, r.message = o.error; break;
                default: r.status = FailureStatus(o.step), r.message = o.error; break;
            }
            if (callback) callback(r);
            if (callback && o.step.twice) callback(r);
            source.TrySetResult(r);
        });
        return source.GetTask();
    }

    Task<Result<std::vector<PurchaseInfo>>> GetPurchases(ProductType) override {
        TaskCompletionSource<Result<std::vector<PurchaseInfo>>> source;
        auto step = market_->Script().Next("purchases");
        Answer(step, source, nullptr, [this, step] {
            Result<std::vector<PurchaseInfo>> r;
            if (!connected_ || step.result == "fail") {
                r.status = connected_ ? FailureStatus(step) : Status::Disconnected;
                r.message = step.result == "fail" ? step.error : "Not connected to the market.";
                return r;
            }
            r.data.emplace();
            for (const auto& p : market_->Owned()) r.data->push_back(Info(*market_, p, step));
            return r;
        });
        return source.GetTask();
    }

    Task<Result<std::vector<SkuDetails>>> GetSkuDetails(const std::vector<std::string>& skus, ProductType) override {
        TaskCompletionSource<Result<std::vector<SkuDetails>>> source;
        auto step = market_->Script().Next("skuDetails");
        Answer(step, source, nullptr, [this, step, skus] {
            Result<std::vector<SkuDetails>> r;
            if (!connected_ || step.result == "fail") {
                r.status = connected_ ? FailureStatus(step) : Status::Disconnected;
                r.message = step.result == "fail" ? step.error : "Not connected to the market.";
                return r;
            }
            r.data.emplace();
            for (const auto& sku : skus)
                if (auto* p = market_->FindProduct(sku)) r.data->push_back({p->sku, p->title, p->price, {}});
            return r;
        });
        return source.GetTask();
    }

    Task<Result<bool>> Consume(const std::string& purchaseToken) override {
        TaskCompletionSource<Result<bool>> source;
        auto step = market_->Script().Next("consume");
        Answer(step, source, nullptr, [this, step, purchaseToken] {
            Result<bool> r;
            r.data = false;
            if (!connected_ || step.result == "fail") {
                r.status = connected_ ? FailureStatus(step) : Status::Disconnected;
                r.message = step.result == "fail" ? step.error : "Not connected to the market.";
            } else if (!market_->ConsumeToken(purchaseToken)) {
                r.status = FailureStatus(step);
                r.message = "Item not owned.";
            } else {
                r.data = true;
            }
            return r;
        });
        return source.GetTask();
    }

    void Disconnect() override { connected_ = false; }

private:
    static PurchaseInfo Info(const StandInMarket& market, const OwnedPurchase& p, const MarketScriptStep& step) {
        PurchaseInfo info;
        info.productId = p.sku;
        info.purchaseToken = step.result == "emptyToken" ? "" : p.token;
        info.orderId = p.orderId;
        info.purchaseState = p.state == OwnedPurchase::State::Refunded ? PurchaseState::Refunded : PurchaseState::Purchased;
        info.payload = p.payload;
        info.purchaseTime = p.purchaseTime;
        auto signed_ = market.Sign(p, static_cast<int>(info.purchaseState), step.tamper);
        info.originalJson = signed_.json;
        info.dataSignature = signed_.signature;
        return info;
    }

    template <typename T, typename Make>
    void Answer(const MarketScriptStep& step, TaskCompletionSource<Result<T>> source, std::type_identity_t<Callback<T>> callback,
                Make make) {
        if (step.result == "never") return;
        std::weak_ptr<bool> alive = alive_;
        StandInMarket::Later(step, [alive, step, source, callback, make]() mutable {
            if (!alive.lock()) return;
            Result<T> r = make();
            if (callback) callback(r);
            if (callback && step.twice) callback(r);
            source.TrySetResult(r);
        });
    }

    std::shared_ptr<StandInMarket> market_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    bool connected_ = false;
};

// ---- the Myket shape ----

class StandInMyketBilling : public Myket::Billing {
public:
    explicit StandInMyketBilling(std::shared_ptr<StandInMarket> market) : market_(std::move(market)) {}

    bool IsNativePluginPresent(std::string* loadError) const override {
        if (loadError) *loadError = market_->Script().loadError;
        return market_->Script().pluginPresent;
    }
    bool IsRunningOnDevice() const override { return market_->Script().isDevice; }
    void EnableLogging(bool enabled) override { logging_ = enabled; }
    void EnsureEventReceiver() override { Myket::MyketEventReceiver::Ensure(); }

    void Init(const std::string&) override {
        auto step = market_->Script().Next("init");
        Send(step, [this, step](Myket::Events& e) {
            if (step.result == "ok") {
                initialised_ = true;
                e.billingSupported.Raise();
            } else {
                initialised_ = false;
                e.billingNotSupported.Raise(step.error.empty() ? "billingNotSupported: the Myket app does not support in-app billing."
                                                               : step.error);
            }
        });
    }

    void QueryInventory(const std::vector<std::string>& skus) override {
        auto step = market_->Script().Next("inventory");
        Send(step, [this, step, skus](Myket::Events& e) {
            if (!initialised_ || step.result == "fail") return e.queryInventoryFailed.Raise(Error(step));
            e.queryInventorySucceeded.Raise(OwnedList(step), Infos(skus));
        });
    }
    void QuerySkuDetails(const std::vector<std::string>& skus) override {
        auto step = market_->Script().Next("skuDetails");
        Send(step, [this, step, skus](Myket::Events& e) {
            if (!initialised_ || step.result == "fail") return e.querySkuDetailsFailed.Raise(Error(step));
            e.querySkuDetailsSucceeded.Raise(Infos(skus));
        });
    }
    void QueryPurchases() override {
        auto step = market_->Script().Next("purchases");
        Send(step, [this, step](Myket::Events& e) {
            if (!initialised_ || step.result == "fail") return e.queryPurchasesFailed.Raise(Error(step));
            e.queryPurchasesSucceeded.Raise(OwnedList(step));
        });
    }

    void PurchaseProduct(const std::string& sku, const std::string& payload) override {
        if (!initialised_) {
            MarketScriptStep step;
            step.result = "fail";
            Send(step, [this, step](Myket::Events& e) { e.purchaseFailed.Raise(Error(step)); });
            return;
        }
        auto step = market_->Script().Next("purchase");
        std::weak_ptr<bool> alive = alive_;
        market_->Purchase(sku, payload, step, [this, alive](const StandInMarket::Outcome& o) {
            if (!alive.lock()) return;
            using Kind = StandInMarket::Outcome::Kind;
            std::optional<Myket::Purchase> purchase;
            if (o.kind == Kind::Paid) purchase = Convert(o.purchase, o.step);
            Deliver([o, purchase](Myket::Events& e) {
                for (int i = 0; i < (o.step.twice ? 2 : 1); ++i) {
                    if (o.kind == Kind::Paid || o.kind == Kind::NoPurchase) e.purchaseSucceeded.Raise(purchase);
                    else e.purchaseFailed.Raise(o.error);
                }
            });
        });
    }

    void ConsumeProduct(const std::string& sku) override {
        auto step = market_->Script().Next("consume");
        Send(step, [this, step, sku](Myket::Events& e) {
            if (!initialised_ || step.result == "fail") return e.consumeFailed.Raise(Error(step));
            auto consumed = market_->ConsumeSku(sku);
            if (!consumed) return e.consumeFailed.Raise("Item not owned.");
            e.consumeSucceeded.Raise(Convert(*consumed, {}));
        });
    }

    void UnbindService() override { initialised_ = false; }

private:
    std::string Error(const MarketScriptStep& step) const {
        if (!initialised_) return "Myket billing service is not bound.";
        return step.error.empty() ? "The Myket billing request failed." : step.error;
    }

    Myket::Purchase Convert(const OwnedPurchase& p, const MarketScriptStep& step) const {
        Myket::Purchase out;
        out.productId = p.sku;
        out.purchaseState = p.state == OwnedPurchase::State::Refunded ? Myket::PurchaseState::Refunded : Myket::PurchaseState::Purchased;
        out.orderId = p.orderId;
        out.purchaseToken = step.result == "emptyToken" ? "" : p.token;
        out.developerPayload = p.payload;
        out.purchaseTime = p.purchaseTime;
        auto signed_ = market_->Sign(p, static_cast<int>(out.purchaseState), step.tamper);
        out.originalJson = signed_.json;
        out.signature = signed_.signature;
        return out;
    }

    Myket::Purchases OwnedList(const MarketScriptStep& step) const {
        std::vector<std::optional<Myket::Purchase>> list;
        for (const auto& p : market_->Owned()) list.push_back(Convert(p, step));
        return list;
    }

    Myket::SkuInfos Infos(const std::vector<std::string>& skus) const {
        std::vector<std::optional<Myket::SkuInfo>> list;
        for (const auto& sku : skus)
            if (auto* p = market_->FindProduct(sku)) list.push_back(Myket::SkuInfo{p->sku, p->title, p->price, {}});
        return list;
    }

    // After the step's latency, raises through the receiver (twice when the step says so).
    void Send(const MarketScriptStep& step, std::function<void(Myket::Events&)> raise) {
        if (step.result == "never") return;
        std::weak_ptr<bool> alive = alive_;
        StandInMarket::Later(step, [this, alive, step, raise] {
            if (!alive.lock()) return;
            Deliver(raise);
            if (step.twice) Deliver(raise);
        });
    }

    std::shared_ptr<StandInMarket> market_;
    bool initialised_ = false;
    bool logging_ = false;
};

}  // namespace

StandInMarketBackend::StandInMarketBackend(StandInOptions options)
    : market_(std::make_shared<StandInMarket>(std::move(options))), myket_(std::make_shared<StandInMyketBilling>(market_)) {}

std::unique_ptr<Bazaar::Payment> StandInMarketBackend::CreateBazaarPayment(const Bazaar::PaymentConfiguration& configuration,
                                                                           std::string* why) {
    if (configuration.securityCheck == Bazaar::SecurityCheck::Enable &&
        !MarketSigning::IsValidPublicKey(configuration.rsaPublicKey, why))
        return nullptr;
    return std::make_unique<StandInBazaarPayment>(market_);
}

std::shared_ptr<Myket::Billing> StandInMarketBackend::MyketBilling() { return myket_; }

}  // namespace Quillmoor::Platform
