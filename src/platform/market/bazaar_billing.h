#pragma once
// The Cafe Bazaar billing library's shape: a payment client made from a payment configuration,
// whose operations answer through a callback and through the returned task (a real library
// delivers both, so callers must treat a second delivery as harmless).

#include "platform/tasks/task.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Platform::Bazaar {

enum class Status : int { Success = 0, Canceled = -2, Disconnected = 1, LoginBazaar = 3, UpdateBazaar = 4, InstallBazaar = 5 };
enum class PurchaseState : int { Purchased = 0, Refunded = 1, Consumed = 2 };
enum class ProductType : int { InApp = 0, Subscription = 1, All = 2 };
enum class SecurityCheck : int { Disable = 0, Enable = 1 };

struct PaymentConfiguration {
    SecurityCheck securityCheck = SecurityCheck::Enable;
    std::string rsaPublicKey;  // Base64 DER, as the market's developer panel gives it
};

struct PurchaseInfo {
    std::string productId;
    std::string purchaseToken;
    std::string orderId;
    PurchaseState purchaseState = PurchaseState::Purchased;
    std::string payload;
    std::int64_t purchaseTime = 0;  // ms since 1970
    std::string originalJson;       // the signed purchase data
    std::string dataSignature;      // Base64
};

struct SkuDetails {
    std::string sku;
    std::string title;
    std::string price;
    std::string description;
};

template <typename T>
struct Result {
    Status status = Status::Success;
    std::string message;
    std::string stackTrace;
    std::optional<T> data;
};

class Payment {
public:
    template <typename T>
    using Callback = std::function<void(const Result<T>&)>;

    virtual ~Payment() = default;
    virtual Task<Result<bool>> Connect(Callback<bool> callback) = 0;
    virtual Task<Result<PurchaseInfo>> Purchase(const std::string& productId, ProductType type,
                                                Callback<PurchaseInfo> callback, const std::string& payload) = 0;
    virtual Task<Result<std::vector<PurchaseInfo>>> GetPurchases(ProductType type) = 0;
    virtual Task<Result<std::vector<SkuDetails>>> GetSkuDetails(const std::vector<std::string>& skus, ProductType type) = 0;
    virtual Task<Result<bool>> Consume(const std::string& purchaseToken) = 0;
    virtual void Disconnect() = 0;
};

}  // namespace Quillmoor::Platform::Bazaar
