#pragma once
// The Myket billing library's shape: calls that answer later through twelve library events,
// which reach the game on the main thread through an event-receiver scene object
// ("MyketEventReceiver"). Without a receiver in the scene, answers are dropped.

#include "platform/scene/component.h"
#include "platform/util/event.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Platform::Myket {

enum class PurchaseState : int { Purchased = 0, Canceled = 1, Refunded = 2 };

struct Purchase {
    std::string productId;
    PurchaseState purchaseState = PurchaseState::Purchased;
    std::string orderId;
    std::string purchaseToken;
    std::string developerPayload;
    std::int64_t purchaseTime = 0;
    std::string originalJson;
    std::string signature;
};

struct SkuInfo {
    std::string productId;
    std::string title;
    std::string price;
    std::string description;
};

using Purchases = std::optional<std::vector<std::optional<Purchase>>>;
using SkuInfos = std::optional<std::vector<std::optional<SkuInfo>>>;

struct Events {
    Event<> billingSupported;
    Event<const std::string&> billingNotSupported;
    Event<const Purchases&, const SkuInfos&> queryInventorySucceeded;
    Event<const std::string&> queryInventoryFailed;
    Event<const SkuInfos&> querySkuDetailsSucceeded;
    Event<const std::string&> querySkuDetailsFailed;
    Event<const Purchases&> queryPurchasesSucceeded;
    Event<const std::string&> queryPurchasesFailed;
    Event<const std::optional<Purchase>&> purchaseSucceeded;
    Event<const std::string&> purchaseFailed;
    Event<const std::optional<Purchase>&> consumeSucceeded;
    Event<const std::string&> consumeFailed;
};

class Billing {
public:
    virtual ~Billing() = default;
    virtual bool IsNativePluginPresent(std::string* loadError) const = 0;
    virtual bool IsRunningOnDevice() const = 0;
    virtual void EnableLogging(bool enabled) = 0;
    virtual void Init(const std::string& publicKey) = 0;
    virtual void QueryInventory(const std::vector<std::string>& skus) = 0;
    virtual void QuerySkuDetails(const std::vector<std::string>& skus) = 0;
    virtual void QueryPurchases() = 0;
    virtual void PurchaseProduct(const std::string& sku, const std::string& payload) = 0;
    virtual void ConsumeProduct(const std::string& sku) = 0;
    virtual void UnbindService() = 0;
    // Makes the receiver object exist (survives scene changes).
    virtual void EnsureEventReceiver() = 0;
    Events& events() { return events_; }

protected:
    // Hands a raise to the receiver object, which runs it at its next update on the main thread.
    void Deliver(std::function<void(Events&)> raise);
    Events events_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The scene object's component that runs the library's answers on the main thread.
class MyketEventReceiver : public Component {
public:
    static constexpr const char* ObjectName = "MyketEventReceiver";
    static MyketEventReceiver& Ensure();
    void Post(std::function<void()> fn) { queue_.push_back(std::move(fn)); }
    void Update() override;

private:
    std::deque<std::function<void()>> queue_;
};

}  // namespace Quillmoor::Platform::Myket
