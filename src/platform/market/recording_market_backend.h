#pragma once
// The recording market backend ("recording", tests): keeps every call of both library shapes
// and answers nothing by itself. A test answers a Bazaar call through its completion sources
// (and callback), and raises the Myket library's events itself.

#include "platform/market/market_backend.h"

#include <memory>
#include <string>
#include <vector>

namespace Quillmoor::Platform {

class RecordingBazaarPayment : public Bazaar::Payment {
public:
    template <typename T>
    struct Call {
        std::string what;  // "connect", "purchase:<sku>", "purchases", "skuDetails", "consume:<token>"
        Callback<T> callback;
        TaskCompletionSource<Bazaar::Result<T>> source;
        // Answers through the callback (when there is one) and then the task.
        void Answer(const Bazaar::Result<T>& result, bool viaCallback = true) {
            if (viaCallback && callback) callback(result);
            source.TrySetResult(result);
        }
    };

    Task<Bazaar::Result<bool>> Connect(Callback<bool> callback) override {
        connects.push_back(std::make_shared<Call<bool>>(Call<bool>{"connect", std::move(callback), {}}));
        log.push_back("connect");
        return connects.back()->source.GetTask();
    }
    Task<Bazaar::Result<Bazaar::PurchaseInfo>> Purchase(const std::string& productId, Bazaar::ProductType,
                                                        Callback<Bazaar::PurchaseInfo> callback,
                                                        const std::string& payload) override {
        purchases.push_back(std::make_shared<Call<Bazaar::PurchaseInfo>>(
            Call<Bazaar::PurchaseInfo>{"purchase:" + productId, std::move(callback), {}}));
        log.push_back("purchase:" + productId + ":" + payload);
        return purchases.back()->source.GetTask();
    }
    Task<Bazaar::Result<std::vector<Bazaar::PurchaseInfo>>> GetPurchases(Bazaar::ProductType) override {
        lists.push_back(std::make_shared<Call<std::vector<Bazaar::PurchaseInfo>>>());
        log.push_back("purchases");
        return lists.back()->source.GetTask();
    }
    Task<Bazaar::Result<std::vector<Bazaar::SkuDetails>>> GetSkuDetails(const std::vector<std::string>& skus,
                                                                        Bazaar::ProductType) override {
        details.push_back(std::make_shared<Call<std::vector<Bazaar::SkuDetails>>>());
        log.push_back("skuDetails:" + std::to_string(skus.size()));
        return details.back()->source.GetTask();
    }
    Task<Bazaar::Result<bool>> Consume(const std::string& purchaseToken) override {
        consumes.push_back(std::make_shared<Call<bool>>(Call<bool>{"consume:" + purchaseToken, {}, {}}));
        log.push_back("consume:" + purchaseToken);
        return consumes.back()->source.GetTask();
    }
    void Disconnect() override { log.push_back("disconnect"); }

    std::vector<std::string> log;
    std::vector<std::shared_ptr<Call<bool>>> connects, consumes;
    std::vector<std::shared_ptr<Call<Bazaar::PurchaseInfo>>> purchases;
    std::vector<std::shared_ptr<Call<std::vector<Bazaar::PurchaseInfo>>>> lists;
    std::vector<std::shared_ptr<Call<std::vector<Bazaar::SkuDetails>>>> details;
};

class RecordingMyketBilling : public Myket::Billing {
public:
    bool IsNativePluginPresent(std::string* loadError) const override {
        if (loadError) *loadError = this->loadError;
        return pluginPresent;
    }
    bool IsRunningOnDevice() const override { return onDevice; }
    void EnableLogging(bool enabled) override { log.push_back(std::string("logging:") + (enabled ? "on" : "off")); }
    void Init(const std::string& publicKey) override { log.push_back("init:" + publicKey); }
    void QueryInventory(const std::vector<std::string>& skus) override {
        log.push_back("inventory:" + std::to_string(skus.size()));
    }
    void QuerySkuDetails(const std::vector<std::string>& skus) override {
        log.push_back("skuDetails:" + std::to_string(skus.size()));
    }
    void QueryPurchases() override { log.push_back("purchases"); }
    void PurchaseProduct(const std::string& sku, const std::string& payload) override {
        log.push_back("purchase:" + sku + ":" + payload);
    }
    void ConsumeProduct(const std::string& sku) override { log.push_back("consume:" + sku); }
    void UnbindService() override { log.push_back("unbind"); }
    void EnsureEventReceiver() override { ++receiverRequests; }

    bool pluginPresent = true;
    std::string loadError;
    bool onDevice = true;
    int receiverRequests = 0;
    std::vector<std::string> log;
};

class RecordingMarketBackend : public MarketBackend {
public:
    std::string_view Name() const override { return "recording"; }
    std::unique_ptr<Bazaar::Payment> CreateBazaarPayment(const Bazaar::PaymentConfiguration& configuration,
                                                         std::string* why) override {
        configurations.push_back(configuration);
        if (refuseConfiguration) {
            if (why) *why = "refused";
            return nullptr;
        }
        auto payment = std::make_unique<Forward>(bazaar);
        return payment;
    }
    std::shared_ptr<Myket::Billing> MyketBilling() override { return myket; }

    std::shared_ptr<RecordingBazaarPayment> bazaar = std::make_shared<RecordingBazaarPayment>();
    std::shared_ptr<RecordingMyketBilling> myket = std::make_shared<RecordingMyketBilling>();
    std::vector<Bazaar::PaymentConfiguration> configurations;
    bool refuseConfiguration = false;

private:
    // Every payment client made shares the one recording, so a test sees all calls.
    struct Forward : Bazaar::Payment {
        explicit Forward(std::shared_ptr<RecordingBazaarPayment> to) : to(std::move(to)) {}
        Task<Bazaar::Result<bool>> Connect(Callback<bool> cb) override { return to->Connect(std::move(cb)); }
        Task<Bazaar::Result<Bazaar::PurchaseInfo>> Purchase(const std::string& id, Bazaar::ProductType type,
                                                            Callback<Bazaar::PurchaseInfo> cb,
                                                            const std::string& payload) override {
            return to->Purchase(id, type, std::move(cb), payload);
        }
        Task<Bazaar::Result<std::vector<Bazaar::PurchaseInfo>>> GetPurchases(Bazaar::ProductType type) override {
            return to->GetPurchases(type);
        }
        Task<Bazaar::Result<std::vector<Bazaar::SkuDetails>>> GetSkuDetails(const std::vector<std::string>& skus,
                                                                            Bazaar::ProductType type) override {
            return to->GetSkuDetails(skus, type);
        }
        Task<Bazaar::Result<bool>> Consume(const std::string& token) override { return to->Consume(token); }
        void Disconnect() override { to->Disconnect(); }
        std::shared_ptr<RecordingBazaarPayment> to;
    };
};

}  // namespace Quillmoor::Platform
