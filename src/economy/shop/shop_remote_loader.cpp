/*
 * Loads the shop catalogue from cloud storage and turns it into runtime shop data. A load fetches
 * the text, unwraps it, reads it into DTOs, checks them and converts them; the result is cached in
 * static state that all callers share. LoadAsync answers from the cache, joins a load already
 * running or starts a new one. Failures inside a load give a null result and a recorded reason,
 * and a failed state lets the next LoadAsync call try again.
 */
#include "economy/shop/shop_remote_loader.h"

#include "core/networking/storage_document.h"
#include "economy/currency_name.h"
#include "economy/shop/shop_catalog.h"
#include "platform/tasks/frame_scheduler.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <stdexcept>

namespace Quillmoor::Payment {

using nlohmann::json;
namespace StorageDocument = Core::Networking::StorageDocument;
using StorageDocument::IsBlank;
using StorageDocument::PayloadError;
using StorageDocument::ReadBool;
using StorageDocument::ReadInteger;
using StorageDocument::ReadString;
using StorageDocument::TypeName;

namespace {

// ---- the document's reading: a member of the wrong type or out of range fails the whole read ----

const json& RequireObject(const json& j, const char* what) {
    // Hands back the same reference it was given, so the loops below iterate over the caller's
    // document without copying it.
    if (!j.is_object()) throw PayloadError(std::string(what) + " is not an object");
    return j;
}

// Unknown keys are kept in ExtensionData instead of failing the read. Currency is only checked to
// be an integer here; whether it names a real currency is decided in ConvertEarnings.
ShopRemoteEarnDto ReadEarn(const json& j) {
    ShopRemoteEarnDto out;
    for (const auto& [key, value] : RequireObject(j, "an earn entry").items()) {
        if (value.is_null()) continue;  // null keeps the default
        if (key == "currency") out.Currency = ReadInteger<std::int32_t>(value, "currency");
        else if (key == "amount") out.Amount = ReadInteger<std::uint32_t>(value, "amount");
        else out.ExtensionData[key] = value;
    }
    return out;
}

std::vector<ShopRemoteEarnDto> ReadEarnList(const json& j) {
    if (!j.is_array()) throw PayloadError("'earn' is not an array");
    std::vector<ShopRemoteEarnDto> out;
    for (const auto& e : j) out.push_back(ReadEarn(e));
    return out;
}

ShopRemoteProductDto ReadProduct(const json& j) {
    ShopRemoteProductDto out;
    for (const auto& [key, value] : RequireObject(j, "a product").items()) {
        // Null counts as absent: optional members stay empty and the others keep their defaults.
        if (value.is_null()) continue;
        if (key == "id") out.Id = ReadString(value, "id");
        else if (key == "sku") out.Sku = ReadString(value, "sku");
        else if (key == "name") out.Name = ReadString(value, "name");
        else if (key == "price") out.Price = ReadInteger<std::uint32_t>(value, "price");
        else if (key == "oldPrice") out.OldPrice = ReadInteger<std::uint32_t>(value, "oldPrice");
        else if (key == "discount") out.Discount = ReadInteger<std::int32_t>(value, "discount");
        else if (key == "image") out.Image = ReadInteger<std::int32_t>(value, "image");
        else if (key == "enabled") out.Enabled = ReadBool(value, "enabled");
        else if (key == "isActive") out.IsActive = ReadBool(value, "isActive");
        else if (key == "priority") out.Priority = ReadInteger<std::int32_t>(value, "priority");
        else if (key == "badge") out.Badge = ReadString(value, "badge");
        else if (key == "saleStartUtc") out.SaleStartUtc = ReadString(value, "saleStartUtc");
        else if (key == "saleEndUtc") out.SaleEndUtc = ReadString(value, "saleEndUtc");
        else if (key == "earn") out.Earn = ReadEarnList(value);
        else out.ExtensionData[key] = value;
    }
    return out;
}

std::vector<ShopRemoteProductDto> ReadProductList(const json& j, const char* name) {
    if (!j.is_array()) throw PayloadError(std::string("'") + name + "' is not an array");
    std::vector<ShopRemoteProductDto> out;
    out.reserve(j.size());
    // One malformed product throws and so rejects the whole document, not just its own entry.
    for (const auto& p : j) out.push_back(ReadProduct(p));
    return out;
}

// Key matching is case-sensitive, so "NormalProducts" lands in ExtensionData here;
// DeserializePayload looks for that spelling afterwards.
ShopRemotePayloadDto ReadPayload(const json& j) {
    ShopRemotePayloadDto out;
    for (const auto& [key, value] : RequireObject(j, "the document").items()) {
        if (value.is_null()) continue;
        if (key == "version") out.Version = ReadInteger<std::int32_t>(value, "version");
        else if (key == "normalProducts") out.NormalProducts = ReadProductList(value, "normalProducts");
        else if (key == "bundleProducts") out.BundleProducts = ReadProductList(value, "bundleProducts");
        else out.ExtensionData[key] = value;
    }
    return out;
}

// Parses within the loader's bounds; throws json::exception or PayloadError.
json ParseBounded(const std::string& text) {
    // The messages spell out 1 MiB and 16 levels as text, so changing either constant means
    // changing its message too.
    return StorageDocument::ParseBounded(text, {ShopRemoteLoader::MaxDocumentBytes, ShopRemoteLoader::MaxDocumentDepth,
                                                "the document is larger than 1 MiB",
                                                "the document nests deeper than 16 levels"});
}

// A missing list and an empty one both count as 0, which is how IsValidPayload treats them.
std::size_t CountOf(const std::optional<std::vector<ShopRemoteProductDto>>& list) { return list ? list->size() : 0; }

}  // namespace

// ---- converter ----

std::shared_ptr<ShopData> ShopRemoteConverter::ToRuntimeShopData(const ShopRemotePayloadDto* payload) {
    // Null in, null out. The product lists are converted on their own, so one may end up empty
    // while the other has entries.
    if (!payload) return nullptr;
    auto data = std::make_shared<ShopData>();
    data->NormalProducts = ConvertProducts(payload->NormalProducts);
    data->PackageProducts = ConvertProducts(payload->BundleProducts);
    // Offers never come from the server.
    if (auto builtIn = ShopCatalog::LoadDefault()) data->ShopOfferDatas = builtIn->ShopOfferDatas;
    return data;
}

// Order is settled before filtering, so leaving out a disabled product or one without a usable SKU
// does not disturb the rest.
std::vector<Product> ShopRemoteConverter::ConvertProducts(const std::optional<std::vector<ShopRemoteProductDto>>& products) {
    std::vector<Product> out;
    if (!products) return out;
    for (const auto* p : OrderProducts(*products)) {
        if (!p->ShouldIncludeInShop()) continue;
        if (auto converted = ConvertProduct(*p)) out.push_back(std::move(*converted));
    }
    return out;
}

// Returns pointers into the given vector, which must outlive the result and not be resized
// meanwhile. Lower priorities come first and products without one go last: priorities 5, none, 1,
// 5 come out as 1, 5, 5, none, with the two fives in server order.
std::vector<const ShopRemoteProductDto*> ShopRemoteConverter::OrderProducts(const std::vector<ShopRemoteProductDto>& products) {
    std::vector<const ShopRemoteProductDto*> out;
    out.reserve(products.size());
    for (const auto& p : products) out.push_back(&p);
    const bool anyPriority = std::any_of(products.begin(), products.end(), [](const auto& p) { return p.Priority.has_value(); });
    if (!anyPriority) return out;
    // Stable: equal priorities, and products without one, keep the server's order.
    std::stable_sort(out.begin(), out.end(), [](const ShopRemoteProductDto* a, const ShopRemoteProductDto* b) {
        if (a->Priority.has_value() != b->Priority.has_value()) return a->Priority.has_value();
        // Two products without a priority are equal. Returning false keeps the ordering valid for
        // the sort and avoids reading an empty optional below.
        if (!a->Priority) return false;
        return *a->Priority < *b->Priority;
    });
    return out;
}

// The SKU is the only member a product cannot do without. A missing name falls back to the SKU,
// while a name that is present but empty is kept.
std::optional<Product> ShopRemoteConverter::ConvertProduct(const ShopRemoteProductDto& product) {
    if (!product.Sku || IsBlank(*product.Sku)) return std::nullopt;
    Product out;
    out.Sku = *product.Sku;
    out.Name = product.Name ? *product.Name : *product.Sku;
    out.Price = product.Price;
    // An old price of 0 means there is none: price 45000 with old price 0 gives 45000 in both
    // fields, with old price 60000 it gives 60000 here.
    out.UnDiscountedPrice = product.OldPrice != 0 ? product.OldPrice : product.Price;
    out.DiscountPercent = product.Discount;
    out.ShopBtnImage = ResolveShopBtnImage(product.Image);
    out.AdjustEvent = "";
    out.AdjustCurrency = "USD";
    out.Earnings = ConvertEarnings(product.Earn);
    return out;
}

std::vector<ProductEarning> ShopRemoteConverter::ConvertEarnings(const std::optional<std::vector<ShopRemoteEarnDto>>& earn) {
    std::vector<ProductEarning> out;
    if (!earn) return out;
    for (const auto& e : *earn) {
        // The range check has to come before the cast below, so that no value outside the enum
        // gets through. Only the bad entry is dropped; the product stays, even with no earnings
        // left.
        if (e.Amount == 0 || e.Currency < 0 || e.Currency >= Economy::CurrencyCount) continue;
        out.push_back({static_cast<Economy::CurrencyName>(e.Currency), e.Amount});
    }
    return out;
}

// An image number the client does not know still gives the product a usable button picture.
ShopBtnImageName ShopRemoteConverter::ResolveShopBtnImage(std::int32_t image) {
    return IsShopBtnImageName(image) ? static_cast<ShopBtnImageName>(image) : ShopBtnImageName::GemShopLvl01;
}

// ---- loader ----

void ShopRemoteLoader::ResetStatics() {
    state_ = ShopRemoteLoadState::NeverLoaded;
    cachedRemoteShopData_.reset();
    cachedVersion_ = 0;
    inFlightLoad_.reset();
    lastFailureReason_ = "None";
    env_ = {};
}

// Records the reason only and leaves state_ alone. The fetch and parse steps use this; the state
// change belongs to LoadInternalAsync, through MarkFailed or directly.
void ShopRemoteLoader::Fail(const std::string& reason) { lastFailureReason_ = IsBlank(reason) ? "Unknown" : reason; }

void ShopRemoteLoader::MarkFailed(const std::string& reason) {
    state_ = ShopRemoteLoadState::Failed;
    Fail(reason);
}

Platform::Task<void> ShopRemoteLoader::Delay(int milliseconds, Platform::CancellationToken token) {
    if (env_.delay) return env_.delay(milliseconds, token);
    // Dividing by 1000.0 keeps fractions of a second: 1500 ms becomes 1.5 s.
    return Platform::DelayRealtime(milliseconds / 1000.0, token);
}

// At most one load should run at a time, so callers arriving during one wait for the same result.
// After a failure neither shortcut applies and a new load starts.
Platform::Task<ShopRemoteLoader::Result> ShopRemoteLoader::LoadAsync() {
    if (state_ == ShopRemoteLoadState::LoadedSuccessfully && cachedRemoteShopData_)
        return Platform::Task<Result>::FromResult(cachedRemoteShopData_);
    if (state_ == ShopRemoteLoadState::Loading && inFlightLoad_) return AwaitInFlightAsync();
    auto load = LoadInternalAsync();
    // A load that ended at once has cleared its slot already.
    if (!load.IsCompleted() || state_ == ShopRemoteLoadState::Loading) inFlightLoad_ = load;
    // An empty slot means the load finished before returning, so its task already carries the
    // result.
    if (!inFlightLoad_) return load;
    return AwaitInFlightAsync();
}

Platform::Task<ShopRemoteLoader::Result> ShopRemoteLoader::AwaitInFlightAsync() {
    if (!inFlightLoad_) return Platform::Task<Result>::FromResult(nullptr);
    // The lambda holds its own copy of the task, because LoadInternalAsync empties the slot before
    // it finishes. An exception is recorded and the caller gets null.
    return StorageDocument::ResultOr<Result>([load = *inFlightLoad_] { return load; }, nullptr,
                                             [](const std::string& error) { Fail("AwaitInFlight exception: " + error); });
}

// Every path through the body leaves the Loading state, either as Failed or as LoadedSuccessfully;
// otherwise later callers would keep waiting on a finished load.
Platform::Task<ShopRemoteLoader::Result> ShopRemoteLoader::LoadInternalAsync() {
    state_ = ShopRemoteLoadState::Loading;
    Result result;
    try {
        auto fetch = FetchJsonWithTimeoutAsync();
        std::optional<std::string> text = co_await fetch;
        if (!text || IsBlank(*text)) {
            state_ = ShopRemoteLoadState::Failed;  // the fetch recorded why
        } else {
            const auto payload = DeserializePayload(UnwrapStorageJson(*text));
            if (!IsValidPayload(payload)) {
                MarkFailed("Invalid payload after parse. normalProducts=" +
                           std::to_string(payload ? CountOf(payload->NormalProducts) : 0) +
                           ", bundleProducts=" + std::to_string(payload ? CountOf(payload->BundleProducts) : 0));
            } else {
                auto data = ShopRemoteConverter::ToRuntimeShopData(&*payload);
                // A payload with products can still convert to nothing, for instance when every
                // product is disabled. That counts as a failure, so an empty shop is never cached.
                if (!data || (data->NormalProducts.empty() && data->PackageProducts.empty())) {
                    MarkFailed("Runtime conversion empty. normalProducts=" + std::to_string(data ? data->NormalProducts.size() : 0) +
                               ", bundleProducts=" + std::to_string(data ? data->PackageProducts.size() : 0) +
                               " (check enabled/isActive flags on server JSON).");
                } else {
                    // Data, state and version are set with no co_await between them, so no other
                    // caller on this thread sees only part of the change.
                    cachedRemoteShopData_ = data;
                    state_ = ShopRemoteLoadState::LoadedSuccessfully;
                    cachedVersion_ = payload->Version;
                    lastFailureReason_ = "None";
                    result = data;
                }
            }
        }
    } catch (const std::exception& e) {
        MarkFailed("Unexpected: " + TypeName(e) + ": " + e.what());
    }
    // Frees the slot before the result is returned. For a load that never suspended this happens
    // before LoadAsync has looked at the slot.
    if (state_ != ShopRemoteLoadState::Loading) inFlightLoad_.reset();
    co_return result;
}

// The limit covers the whole fetch, with all retries, the pauses between them and the diagnostic,
// not each attempt.
Platform::Task<std::optional<std::string>> ShopRemoteLoader::FetchJsonWithTimeoutAsync() {
    return StorageDocument::WithTimeout(FetchJsonAsync(), FetchTimeoutMs, &ShopRemoteLoader::Delay,
                                        [] { Fail("Timeout after " + std::to_string(FetchTimeoutMs) + "ms."); });
}

Platform::Task<std::optional<std::string>> ShopRemoteLoader::FetchJsonAsync() {
    // A hook that is not set counts as a no, so nothing is read until the environment has been
    // supplied.
    if (!env_.shouldAttemptCloud || !env_.shouldAttemptCloud()) {
        Fail("ShouldAttemptNakamaCloud=false (Offline mode or no network).");
        co_return std::nullopt;
    }
    std::shared_ptr<IShopStorageHub> hub = env_.findHub ? env_.findHub() : nullptr;
    if (!hub) {
        Fail("NakamaController not found.");
        co_return std::nullopt;
    }
    // Resolved once, so every retry and the diagnostic ask for the same owner. The lambda below
    // holds the hub by shared pointer, which keeps it alive across the waits.
    const std::string owner = hub->ResolveShopStorageOwnerUserId();
    auto read = StorageDocument::ReadWithRetries(
        [hub, owner] { return hub->TryReadStorageValueForUserAsync(StorageCollection, StorageKey, owner); },
        FetchRetryCount, FetchRetryDelayMs, &ShopRemoteLoader::Delay);
    std::optional<std::string> value = co_await read;
    if (value) co_return value;
    Fail("Storage read failed after all retries — verify shop/products exists for owner UUID with Public Read.");
    auto diagnostic = hub->LogShopStorageDiagnosticAsync(owner, StorageCollection);
    // Runs only after the retries are used up. Its outcome does not matter here: the fetch returns
    // nothing either way.
    co_await diagnostic;
    co_return std::nullopt;
}

// Storage may hold the document as a JSON string containing JSON. The callback decodes such a
// literal, so "{\"version\":3}" in quotes becomes {"version":3}; a literal that is not a string
// gives nothing.
std::string ShopRemoteLoader::UnwrapStorageJson(const std::string& text) {
    return StorageDocument::Unwrap(text, [](const std::string& literal) -> std::optional<std::string> {
        json decoded = json::parse(literal);
        if (decoded.is_string()) return decoded.get<std::string>();
        return std::nullopt;
    });
}

std::optional<ShopRemotePayloadDto> ShopRemoteLoader::DeserializePayload(const std::string& text) {
    ShopRemotePayloadDto payload;
    // Declared outside the try block because the second look below searches the same parsed
    // document.
    json root;
    try {
        root = ParseBounded(text);
        if (root.is_null()) {
            Fail("JSON deserialize returned null.");
            return std::nullopt;
        }
        payload = ReadPayload(root);
    } catch (const std::exception& e) {
        Fail(std::string("JSON deserialize failed: ") + e.what());
        return std::nullopt;
    }
    // A second look for arrays written under their Pascal-case keys.
    try {
        if (!payload.NormalProducts || payload.NormalProducts->empty())
            if (auto list = ReadProductArray(root, "normalProducts", "NormalProducts")) payload.NormalProducts = std::move(list);
        if (!payload.BundleProducts || payload.BundleProducts->empty())
            if (auto list = ReadProductArray(root, "bundleProducts", "BundleProducts")) payload.BundleProducts = std::move(list);
    } catch (const std::exception&) {
    }
    return payload;
}

std::optional<std::vector<ShopRemoteProductDto>> ShopRemoteLoader::ReadProductArray(const json& root, const char* camelKey,
                                                                                     const char* pascalKey) {
    if (!root.is_object()) return std::nullopt;
    auto it = root.find(camelKey);
    // The Pascal-case key is tried only when the camel-case one is absent. A camel-case key
    // holding null or an empty array still wins.
    if (it == root.end()) it = root.find(pascalKey);
    if (it == root.end() || it->is_null()) return std::nullopt;
    return ReadProductList(*it, it.key().c_str());
}

bool ShopRemoteLoader::IsValidPayload(const std::optional<ShopRemotePayloadDto>& payload) {
    // One non-empty list is enough, so a shop with only bundles passes.
    return payload && (CountOf(payload->NormalProducts) > 0 || CountOf(payload->BundleProducts) > 0);
}

Platform::Task<ShopRemoteLoader::Result> ShopRemoteLoader::TryRetryLoadAsync() {
    // Null here can mean that no retry was due as well as that the retry failed, so callers cannot
    // tell the two apart from the result alone.
    if (!ShouldRetryBeforeShopOpen()) return Platform::Task<Result>::FromResult(nullptr);
    return StorageDocument::ResultOr<Result>(&ShopRemoteLoader::LoadAsync, nullptr,
                                             [](const std::string& error) { Fail("TryRetryLoadAsync exception: " + error); });
}

}  // namespace Quillmoor::Payment
