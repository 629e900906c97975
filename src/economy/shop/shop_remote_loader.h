#pragma once
// The remote shop catalogue: one JSON document the game server keeps in storage ("shop" /
// "products", owned by the shop's storage owner, public read). The loader reads it through the
// game-server hub with retries and a time limit, checks and converts it into a ShopData; every
// failure leaves a reason and the callers use the built-in catalogue. A success is kept for the
// whole run.

#include "economy/shop/shop_data.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Payment {

// What the loader uses of the game-server hub (filled by the server's folder).
class IShopStorageHub {
public:
    virtual ~IShopStorageHub() = default;
    virtual std::string ResolveShopStorageOwnerUserId() = 0;
    // Null when there is no such object or the read failed.
    virtual Platform::Task<std::optional<std::string>> TryReadStorageValueForUserAsync(std::string collection, std::string key,
                                                                                       std::string ownerUserId) = 0;
    virtual Platform::Task<void> LogShopStorageDiagnosticAsync(std::string ownerUserId, std::string collection) = 0;
};

struct ShopRemoteLoaderEnvironment {
    // The hub's cloud gate.
    std::function<bool()> shouldAttemptCloud;
    // The hub's instance, else the hub found in the scene; null when there is none.
    std::function<std::shared_ptr<IShopStorageHub>()> findHub;
    // A wait of real time (tests give a fake clock); the default waits on the frame loop.
    std::function<Platform::Task<void>(int milliseconds, Platform::CancellationToken token)> delay;
};

struct ShopRemoteEarnDto {
    std::int32_t Currency = 0;
    std::uint32_t Amount = 0;
    std::map<std::string, nlohmann::json> ExtensionData;
};

struct ShopRemoteProductDto {
    std::optional<std::string> Id;
    std::optional<std::string> Sku;
    std::optional<std::string> Name;
    std::uint32_t Price = 0;
    std::uint32_t OldPrice = 0;
    std::int32_t Discount = 0;
    std::int32_t Image = 0;
    std::optional<bool> Enabled;
    std::optional<bool> IsActive;
    std::optional<std::int32_t> Priority;
    std::optional<std::string> Badge;
    std::optional<std::string> SaleStartUtc;
    std::optional<std::string> SaleEndUtc;
    std::optional<std::vector<ShopRemoteEarnDto>> Earn;
    std::map<std::string, nlohmann::json> ExtensionData;

    bool ShouldIncludeInShop() const { return !(Enabled && !*Enabled) && !(IsActive && !*IsActive); }
};

struct ShopRemotePayloadDto {
    std::int32_t Version = 0;
    std::optional<std::vector<ShopRemoteProductDto>> NormalProducts;
    std::optional<std::vector<ShopRemoteProductDto>> BundleProducts;
    std::map<std::string, nlohmann::json> ExtensionData;
};

class ShopRemoteConverter {
public:
    static constexpr const char* FallbackShopDataPath = "ShopData/ShopDataDefault";

    static std::shared_ptr<ShopData> ToRuntimeShopData(const ShopRemotePayloadDto* payload);
    static std::vector<Product> ConvertProducts(const std::optional<std::vector<ShopRemoteProductDto>>& products);
    static std::vector<const ShopRemoteProductDto*> OrderProducts(const std::vector<ShopRemoteProductDto>& products);
    static std::optional<Product> ConvertProduct(const ShopRemoteProductDto& product);
    static std::vector<ProductEarning> ConvertEarnings(const std::optional<std::vector<ShopRemoteEarnDto>>& earn);
    static ShopBtnImageName ResolveShopBtnImage(std::int32_t image);
};

enum class ShopRemoteLoadState : std::int32_t { NeverLoaded = 0, Loading = 1, LoadedSuccessfully = 2, Failed = 3 };

class ShopRemoteLoader {
public:
    static constexpr const char* StorageCollection = "shop";
    static constexpr const char* StorageKey = "products";
    static constexpr const char* PublicSystemStorageUserId = "00000000-0000-0000-0000-000000000000";
    static constexpr int FetchTimeoutMs = 15000;
    static constexpr int FetchRetryCount = 3;
    static constexpr int FetchRetryDelayMs = 1500;
    // Bounds of a document the loader reads at all.
    static constexpr std::size_t MaxDocumentBytes = 1024 * 1024;
    static constexpr int MaxDocumentDepth = 16;

    using Result = std::shared_ptr<const ShopData>;

    static Platform::Task<Result> LoadAsync();
    static Platform::Task<Result> TryRetryLoadAsync();
    static bool ShouldRetryBeforeShopOpen() { return state_ != ShopRemoteLoadState::LoadedSuccessfully; }
    static std::int32_t CachedVersion() { return cachedVersion_; }
    static const std::string& LastFailureReason() { return lastFailureReason_; }
    static ShopRemoteLoadState State() { return state_; }

    static void Install(ShopRemoteLoaderEnvironment environment) { env_ = std::move(environment); }
    // The hub's part alone (the wait stays as it is).
    static void InstallHub(std::function<bool()> shouldAttemptCloud, std::function<std::shared_ptr<IShopStorageHub>()> findHub) {
        env_.shouldAttemptCloud = std::move(shouldAttemptCloud);
        env_.findHub = std::move(findHub);
    }
    static void SetDelay(std::function<Platform::Task<void>(int, Platform::CancellationToken)> delay) { env_.delay = std::move(delay); }
    // Part of the economy's reset point.
    static void ResetStatics();

    // The document's steps, open for tests and benchmarks.
    static std::string UnwrapStorageJson(const std::string& text);
    static std::optional<ShopRemotePayloadDto> DeserializePayload(const std::string& text);
    static bool IsValidPayload(const std::optional<ShopRemotePayloadDto>& payload);

private:
    static Platform::Task<Result> AwaitInFlightAsync();
    static Platform::Task<Result> LoadInternalAsync();
    static Platform::Task<std::optional<std::string>> FetchJsonWithTimeoutAsync();
    static Platform::Task<std::optional<std::string>> FetchJsonAsync();
    static std::optional<std::vector<ShopRemoteProductDto>> ReadProductArray(const nlohmann::json& root, const char* camelKey,
                                                                             const char* pascalKey);
    static Platform::Task<void> Delay(int milliseconds, Platform::CancellationToken token);
    static void Fail(const std::string& reason);
    static void MarkFailed(const std::string& reason);

    static inline ShopRemoteLoadState state_ = ShopRemoteLoadState::NeverLoaded;
    static inline std::shared_ptr<const ShopData> cachedRemoteShopData_;
    static inline std::int32_t cachedVersion_ = 0;
    static inline std::optional<Platform::Task<Result>> inFlightLoad_;
    static inline std::string lastFailureReason_ = "None";
    static inline ShopRemoteLoaderEnvironment env_;
};

}  // namespace Quillmoor::Payment
