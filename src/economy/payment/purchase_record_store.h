#pragma once
// The per-SKU purchase records in the preference entry "iap.purchase.records": written as soon as
// the market confirms a purchase (Purchased), moved to Applied before rewards are granted, and
// removed after the market consumed the purchase. Nothing moves a record back from Applied, so a
// purchase pays out at most once. Every operation reads the entry afresh; every change is written
// and flushed at once.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Payment {

enum class PurchaseRecordState : std::int32_t { Pending = 0, Purchased = 1, Applied = 2, Consumed = 3 };

struct PurchaseRecord {
    std::string Sku;
    std::string Token;
    PurchaseRecordState State = PurchaseRecordState::Pending;
};

struct PurchaseRecordCollection {
    std::vector<PurchaseRecord> Items;
};

class PurchaseRecordStore {
public:
    static constexpr const char* StorageKey = "iap.purchase.records";

    static std::optional<PurchaseRecord> Get(const std::string& sku);
    static std::vector<PurchaseRecord> GetAll();
    static std::vector<PurchaseRecord> GetByState(PurchaseRecordState state);
    static void Save(const PurchaseRecord& record);
    static void SyncFromStore(const std::string& sku, const std::string& token);
    static void UpsertPurchased(const std::string& sku, const std::string& token) { SyncFromStore(sku, token); }
    static bool TryMarkApplied(const std::string& sku);
    static bool TryMarkConsumed(const std::string& sku);
    static bool CanConsume(const std::string& sku);
    static void Remove(const std::string& sku);
    // After a listing of the market's unconsumed purchases: an Applied record whose SKU the market
    // no longer lists was consumed there (the game ended before it heard), so it is finished and
    // removed. Its SKUs, in stored order.
    static std::vector<std::string> FinishAppliedNotListed(const std::vector<std::string>& listedSkus);
    static void RemoveLegacyToken(const std::string& sku);
    static PurchaseRecordCollection LoadAll();
    static void Persist(const PurchaseRecordCollection& collection);

private:
    static std::optional<PurchaseRecord> FindInLoad(const std::string& sku);
    static std::optional<PurchaseRecord> MigrateLegacyRecord(const std::string& sku);
};

}  // namespace Quillmoor::Payment
