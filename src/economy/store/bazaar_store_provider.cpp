/*
 * Turns callback-style store calls into awaited Cafe Bazaar billing operations. Each public call
 * checks that the provider is ready, parks its callback in a member slot and starts a coroutine;
 * the coroutine awaits the library, updates the owned SKUs and tokens where needed, then empties
 * the slot and answers. Initialize has to succeed before the other operations reach the library.
 * The coroutines hold the shared block rather than the provider, so they can finish after the
 * provider is gone, in which case they answer nobody.
 */
#include "economy/store/bazaar_store_provider.h"

#include "core/logging/log.h"
#include "platform/market/market_backend.h"

namespace Quillmoor::Store {

namespace {
constexpr std::string_view Channel = "Store";
namespace Bz = Platform::Bazaar;

// Empties the slot before calling, so a callback runs at most once and may itself start another
// operation of the same kind: the new callback it stores is not wiped afterwards. An empty slot is
// ignored.
template <typename C, typename... A>
void Take(C& slot, A&&... args) {
    auto callback = std::exchange(slot, nullptr);
    if (callback) callback(std::forward<A>(args)...);
}

// Rethrows the stored exception to reach its text; anything not derived from std::exception gets a
// fixed one.
std::string Message(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown error";
    }
}
}  // namespace

BazaarStoreProvider::~BazaarStoreProvider() {
    // Cleared before Dispose, so a task that resumes during or after the disconnect sees null and
    // leaves the dying provider alone.
    shared_->self = nullptr;
    Dispose();
}

// The library's own message wins over the fixed texts. The default also covers a Success status
// whose data was missing: with a blank message, such an answer reads "Cafe Bazaar billing
// operation failed."
std::string BazaarStoreProvider::DescribeStatus(Bz::Status status, const std::string& message) {
    if (!IsBlank(message)) return message;
    switch (status) {
        case Bz::Status::Disconnected: return "Disconnected from Cafe Bazaar billing service.";
        case Bz::Status::LoginBazaar: return "Please log in to Cafe Bazaar.";
        case Bz::Status::UpdateBazaar: return "Please update Cafe Bazaar.";
        case Bz::Status::InstallBazaar: return "Please install Cafe Bazaar.";
        case Bz::Status::Canceled: return "Purchase canceled.";
        default: return "Cafe Bazaar billing operation failed.";
    }
}

void BazaarStoreProvider::Initialize(const MarketConfiguration* m, StatusCallback callback) {
    if (!m) {
        if (callback) callback(false, ProviderTexts::ConfigurationNull);
        return;
    }
    initializeCallback_ = std::move(callback);
    Logger::Log::Info(Channel, std::string("[BazaarStoreProvider] Initializing (") + ProviderVersion + ").");
    ConnectTask(shared_, m->GetPluginSetting("PublicKey").value_or(""));
}

Platform::Task<void> BazaarStoreProvider::ConnectTask(std::shared_ptr<Shared> s, std::string publicKey) {
    // The try block only records the outcome and the callback runs after it, so an exception
    // thrown by the callback is not mistaken for a billing failure. The other tasks follow the
    // same pattern.
    std::exception_ptr error;
    Bz::Result<bool> result;
    try {
        Bz::PaymentConfiguration configuration{Bz::SecurityCheck::Enable, publicKey};
        std::string why;
        std::shared_ptr<Bz::Payment> payment = Platform::MarketLibrary::Require().CreateBazaarPayment(configuration, &why);
        // Thrown to join the path of a failed connect: the catch below records it and the
        // initialize callback receives this text.
        if (!payment) throw std::runtime_error("Cafe Bazaar payment could not be created: " + why);
        // Stored before the connection is awaited, so that Dispose can disconnect a payment that
        // is still connecting.
        s->payment = payment;
        auto task = payment->Connect(nullptr);
        result = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    // Read only after the await, because the provider may have been destroyed in the meantime.
    // Past this check there is no further suspension before the members are used.
    auto* self = s->self;
    if (!self) co_return;
    // Set for a failed attempt too: it means that connecting has ended. Ready() also needs
    // isBillingSupported_, which tells success from failure.
    self->isInitialized_ = true;
    if (error) {
        self->isBillingSupported_ = false;
        Take(self->initializeCallback_, false, Message(error));
        co_return;
    }
    // Success alone is not enough: a false or missing data value counts as unsupported billing.
    if (result.status == Bz::Status::Success && result.data.value_or(false)) {
        self->isBillingSupported_ = true;
        Take(self->initializeCallback_, true, std::string());
    } else {
        self->isBillingSupported_ = false;
        Take(self->initializeCallback_, false, DescribeStatus(result.status, result.message));
    }
}

// The SKU list is ignored; the whole list of owned purchases is read whatever the caller names.
void BazaarStoreProvider::QueryInventory(const std::vector<std::string>*, StatusCallback callback) {
    if (!Ready()) {
        if (callback) callback(false, ProviderTexts::NotReady);
        return;
    }
    queryInventoryCallback_ = std::move(callback);
    PurchasesTask(shared_, PurchasesFor::Inventory);
}

void BazaarStoreProvider::QueryProducts(const std::vector<std::string>* skus, StatusCallback callback) {
    if (!Ready()) {
        if (callback) callback(false, ProviderTexts::NotReady);
        return;
    }
    queryProductsCallback_ = std::move(callback);
    // Nothing to ask for counts as success, without a call to the library.
    if (!skus || skus->empty()) {
        Take(queryProductsCallback_, true, std::string());
        return;
    }
    ProductsTask(shared_, *skus);
}

Platform::Task<void> BazaarStoreProvider::ProductsTask(std::shared_ptr<Shared> s, std::vector<std::string> skus) {
    std::exception_ptr error;
    Bz::Result<std::vector<Bz::SkuDetails>> result;
    try {
        auto task = s->payment->GetSkuDetails(skus, Bz::ProductType::All);
        result = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    auto* self = s->self;
    if (!self) co_return;
    // Only the outcome is passed on; the returned SKU details are not kept.
    if (error) Take(self->queryProductsCallback_, false, Message(error));
    else if (result.status != Bz::Status::Success)
        Take(self->queryProductsCallback_, false, DescribeStatus(result.status, result.message));
    else Take(self->queryProductsCallback_, true, std::string());
}

void BazaarStoreProvider::Purchase(const std::string& sku, const std::string* developerPayload, PurchaseCallback callback) {
    // A refused call ends here, before the slot and the pending SKU of a running purchase are
    // touched.
    if (RefusePurchaseCall(Ready(), sku, callback)) return;
    pendingPurchaseSku_ = sku;
    purchaseCallback_ = std::move(callback);
    PurchaseTask(shared_, sku, developerPayload ? *developerPayload : "");
}

Platform::Task<void> BazaarStoreProvider::PurchaseTask(std::shared_ptr<Shared> s, std::string sku, std::string payload) {
    std::exception_ptr error;
    Bz::Result<Bz::PurchaseInfo> result;
    try {
        auto task = s->payment->Purchase(sku, Bz::ProductType::InApp, nullptr, payload);
        result = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    auto* self = s->self;
    if (!self) co_return;
    // Both are taken out before the callback runs, so it can start the next purchase without its
    // new state being cleared here.
    auto callback = std::exchange(self->purchaseCallback_, nullptr);
    std::string pending = std::exchange(self->pendingPurchaseSku_, std::string());
    PurchaseResult answer;
    if (error) {
        answer = PurchaseResult::Failed(ProductId::None, "", Message(error));
    } else if (result.status == Bz::Status::Success && result.data) {
        const auto& info = *result.data;
        // The library's product id comes first, then the pending SKU, then the SKU this task was
        // started with. A purchase of "gems_10" answered with a blank product id is thus still
        // recorded as "gems_10".
        std::string owned = !IsBlank(info.productId) ? info.productId : !pending.empty() ? pending : sku;
        // Token and ownership are recorded before the callback, which lets it call Consume for
        // this SKU at once.
        self->RememberPurchase(owned, info.purchaseToken);
        self->ownedSkus_.insert(owned);
        answer = PurchaseResult::Succeeded(ProductId::None, "", owned, info.orderId, info.purchaseToken,
                                           StoreProductType::Consumable, false);
        answer.OriginalJson = info.originalJson;
        answer.Signature = info.dataSignature;
    } else {
        answer = PurchaseResult::Failed(ProductId::None, "", DescribeStatus(result.status, result.message));
    }
    if (callback) callback(answer);
}

void BazaarStoreProvider::Consume(const std::string& sku, PurchaseCallback callback) {
    if (RefusePurchaseCall(Ready(), sku, callback)) return;
    auto it = purchaseTokensBySku_.find(sku);
    // The library consumes by token, not by SKU, so the SKU must have been seen with a usable
    // token in a purchase, an inventory query or a restore.
    if (it == purchaseTokensBySku_.end() || IsBlank(it->second)) {
        if (callback) callback(PurchaseResult::Failed(ProductId::None, "", "No purchase token found for SKU '" + sku + "'."));
        return;
    }
    consumeCallback_ = std::move(callback);
    ConsumeTask(shared_, sku, it->second);
}

Platform::Task<void> BazaarStoreProvider::ConsumeTask(std::shared_ptr<Shared> s, std::string sku, std::string token) {
    std::exception_ptr error;
    Bz::Result<bool> result;
    try {
        auto task = s->payment->Consume(token);
        result = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    auto* self = s->self;
    if (!self) co_return;
    auto callback = std::exchange(self->consumeCallback_, nullptr);
    PurchaseResult answer;
    if (error) {
        answer = PurchaseResult::Failed(ProductId::None, "", Message(error));
    } else if (result.status != Bz::Status::Success) {
        answer = PurchaseResult::Failed(ProductId::None, "", DescribeStatus(result.status, result.message));
    } else {
        // Forgotten only after a successful consume; after a failure the token stays, so Consume
        // can be called again.
        self->ownedSkus_.erase(sku);
        self->purchaseTokensBySku_.erase(sku);
        answer = PurchaseResult::Succeeded(ProductId::None, "", sku, "", token, StoreProductType::Consumable, false);
    }
    if (callback) callback(answer);
}

void BazaarStoreProvider::RestorePurchases(RestoreCallback callback) {
    if (!Ready()) {
        // The restore callback carries no error, so a provider that is not ready answers with an
        // empty list.
        if (callback) callback({});
        return;
    }
    restoreCallback_ = std::move(callback);
    PurchasesTask(shared_, PurchasesFor::Restore);
}

Platform::Task<void> BazaarStoreProvider::PurchasesTask(std::shared_ptr<Shared> s, PurchasesFor answer) {
    std::exception_ptr error;
    Bz::Result<std::vector<Bz::PurchaseInfo>> result;
    try {
        auto task = s->payment->GetPurchases(Bz::ProductType::All);
        result = co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    auto* self = s->self;
    if (!self) co_return;
    const bool listed = !error && result.status == Bz::Status::Success && result.data;
    // A failed read skips this and leaves the owned set from the last good list in place.
    if (listed) self->UpdateOwnedPurchases(result.data);
    if (answer == PurchasesFor::Inventory) {
        if (error) Take(self->queryInventoryCallback_, false, Message(error));
        else if (listed) Take(self->queryInventoryCallback_, true, std::string());
        else Take(self->queryInventoryCallback_, false, DescribeStatus(result.status, result.message));
        co_return;
    }
    auto callback = std::exchange(self->restoreCallback_, nullptr);
    if (error) Logger::Log::Warn(Channel, "[BazaarStoreProvider] Restore failed: " + Message(error));
    // A failed restore also answers with an empty list, so the caller cannot tell it from owning
    // nothing.
    const std::vector<PurchaseResult> restored = listed ? BuildRestoreResults(*result.data) : std::vector<PurchaseResult>();
    if (callback) callback(restored);
}

void BazaarStoreProvider::Dispose() {
    // The payment is taken out first, so a second Dispose, such as the destructor's after an
    // explicit one, does nothing.
    if (auto payment = std::exchange(shared_->payment, nullptr)) payment->Disconnect();
}

namespace {
// Decides which listed purchases are owned. Of a purchased "a", a refunded "b" and a consumed "c",
// only "a" passes.
bool Counts(const Bz::PurchaseInfo& p) {
    return !IsBlank(p.productId) && p.purchaseState != Bz::PurchaseState::Refunded &&
           p.purchaseState != Bz::PurchaseState::Consumed;
}
}  // namespace

void BazaarStoreProvider::UpdateOwnedPurchases(const std::optional<std::vector<Bz::PurchaseInfo>>& list) {
    // Only the owned set starts afresh; known tokens are overwritten one by one below.
    ownedSkus_.clear();
    if (!list) return;
    for (const auto& p : *list) {
        if (!Counts(p)) continue;
        RememberPurchase(p.productId, p.purchaseToken);
        ownedSkus_.insert(p.productId);
    }
}

void BazaarStoreProvider::RememberPurchase(const std::string& sku, const std::string& token) {
    // A blank token never replaces a usable one stored earlier.
    if (!IsBlank(sku) && !IsBlank(token)) purchaseTokensBySku_[sku] = token;
}

std::vector<PurchaseResult> BazaarStoreProvider::BuildRestoreResults(const std::vector<Bz::PurchaseInfo>& list) {
    std::vector<PurchaseResult> out;
    for (const auto& p : list) {
        // Same filter as for the owned set, but one result per entry: a SKU listed twice gives two
        // results and one owned SKU.
        if (!Counts(p)) continue;
        // Restored entries are reported as NonConsumable, while a live purchase is reported as
        // Consumable.
        auto r = PurchaseResult::Succeeded(ProductId::None, "", p.productId, p.orderId, p.purchaseToken,
                                           StoreProductType::NonConsumable, true);
        r.OriginalJson = p.originalJson;
        r.Signature = p.dataSignature;
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace Quillmoor::Store
