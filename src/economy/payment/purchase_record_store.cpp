/*
 * Keeps the purchase records as one JSON text in the preferences and guards the steps between
 * their states. A change loads the whole list, alters it and writes it back, so there is no cached
 * copy to go stale. Get also looks for an older layout, a preference named by the SKU itself with
 * the token as its value, and turns it into a record. The functions that finish or remove a record
 * delete that key too, or the next Get could bring the purchase back as Purchased.
 */
#include "economy/payment/purchase_record_store.h"

#include "platform/prefs/player_prefs.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace Quillmoor::Payment {

using nlohmann::ordered_json;
using Platform::PlayerPrefs;

// A missing entry, empty text, text that is not JSON or a root without an Items array gives an
// empty collection. Inside the array a non-object is skipped, and a field of the wrong type keeps
// its default: an item with Sku "a" and State given as the string "1" loads as SKU a, no token,
// Pending.
PurchaseRecordCollection PurchaseRecordStore::LoadAll() {
    PurchaseRecordCollection collection;
    if (!PlayerPrefs::HasKey(StorageKey)) return collection;
    const std::string text = PlayerPrefs::GetString(StorageKey);
    if (text.empty()) return collection;
    try {
        auto root = nlohmann::json::parse(text);
        if (!root.is_object() || !root.contains("Items") || !root["Items"].is_array()) return collection;
        for (const auto& item : root["Items"]) {
            if (!item.is_object()) continue;
            PurchaseRecord record;
            if (item.contains("Sku") && item["Sku"].is_string()) record.Sku = item["Sku"].get<std::string>();
            if (item.contains("Token") && item["Token"].is_string()) record.Token = item["Token"].get<std::string>();
            if (item.contains("State") && item["State"].is_number_integer())
                record.State = static_cast<PurchaseRecordState>(item["State"].get<std::int32_t>());
            collection.Items.push_back(std::move(record));
        }
    } catch (const std::exception&) {
        return {};
    }
    return collection;
}

void PurchaseRecordStore::Persist(const PurchaseRecordCollection& collection) {
    ordered_json items = ordered_json::array();
    for (const auto& r : collection.Items)
        items.push_back({{"Sku", r.Sku}, {"Token", r.Token}, {"State", static_cast<std::int32_t>(r.State)}});
    PlayerPrefs::SetString(StorageKey, ordered_json{{"Items", items}}.dump());
    PlayerPrefs::Save();
}

std::optional<PurchaseRecord> PurchaseRecordStore::FindInLoad(const std::string& sku) {
    for (const auto& r : LoadAll().Items)
        if (r.Sku == sku) return r;
    return std::nullopt;
}

std::optional<PurchaseRecord> PurchaseRecordStore::MigrateLegacyRecord(const std::string& sku) {
    if (!PlayerPrefs::HasKey(sku)) return std::nullopt;
    const std::string token = PlayerPrefs::GetString(sku);
    if (token.empty()) return std::nullopt;
    PurchaseRecord record{sku, token, PurchaseRecordState::Purchased};
    // The record is stored before the old key goes. A stop between the two leaves both, and the
    // next Get finds the record first and does not migrate again.
    Save(record);
    PlayerPrefs::DeleteKey(sku);
    PlayerPrefs::Save();
    return record;
}

std::optional<PurchaseRecord> PurchaseRecordStore::Get(const std::string& sku) {
    if (sku.empty()) return std::nullopt;
    if (auto found = FindInLoad(sku)) return found;
    return MigrateLegacyRecord(sku);
}

std::vector<PurchaseRecord> PurchaseRecordStore::GetAll() { return LoadAll().Items; }

std::vector<PurchaseRecord> PurchaseRecordStore::GetByState(PurchaseRecordState state) {
    std::vector<PurchaseRecord> out;
    for (auto& r : LoadAll().Items)
        if (r.State == state) out.push_back(r);
    return out;
}

void PurchaseRecordStore::Save(const PurchaseRecord& record) {
    if (record.Sku.empty()) return;
    auto collection = LoadAll();
    auto it = std::find_if(collection.Items.begin(), collection.Items.end(),
                           [&](const PurchaseRecord& r) { return r.Sku == record.Sku; });
    if (it != collection.Items.end()) *it = record;
    else collection.Items.push_back(record);
    Persist(collection);
}

// Takes in a purchase the market reports. With token t2, a Pending record or a Purchased one
// holding t1 becomes Purchased with t2, and a Consumed one holding t1 is replaced in the same way.
// An Applied one stays as it is, so a listing cannot make it payable again.
void PurchaseRecordStore::SyncFromStore(const std::string& sku, const std::string& token) {
    if (sku.empty() || token.empty()) return;
    if (auto record = Get(sku)) {
        // A consumed purchase that a kill kept from being removed: another token is a new purchase
        // of the SKU, which must not be swallowed by the old record.
        if (record->State == PurchaseRecordState::Consumed && record->Token != token) {
            Save({sku, token, PurchaseRecordState::Purchased});
            return;
        }
        if (record->State == PurchaseRecordState::Applied || record->State == PurchaseRecordState::Consumed) return;
        // Listed again unchanged: nothing to write (the shop lists every owned purchase when it opens).
        if (record->State == PurchaseRecordState::Purchased && record->Token == token) return;
        record->Token = token;
        if (record->State == PurchaseRecordState::Pending || record->State == PurchaseRecordState::Purchased)
            record->State = PurchaseRecordState::Purchased;
        Save(*record);
        return;
    }
    Save({sku, token, PurchaseRecordState::Purchased});
}

// Only Purchased passes, so a second call for the same record returns false and writes nothing.
bool PurchaseRecordStore::TryMarkApplied(const std::string& sku) {
    if (sku.empty()) return false;
    auto record = Get(sku);
    if (!record || record->State != PurchaseRecordState::Purchased) return false;
    record->State = PurchaseRecordState::Applied;
    Save(*record);
    return true;
}

bool PurchaseRecordStore::TryMarkConsumed(const std::string& sku) {
    if (sku.empty()) return false;
    auto record = Get(sku);
    if (!record || record->State != PurchaseRecordState::Applied) return false;
    record->State = PurchaseRecordState::Consumed;
    Save(*record);
    RemoveLegacyToken(sku);
    return true;
}

bool PurchaseRecordStore::CanConsume(const std::string& sku) {
    auto record = Get(sku);
    return record && record->State == PurchaseRecordState::Applied && !record->Token.empty();
}

void PurchaseRecordStore::Remove(const std::string& sku) {
    if (sku.empty()) return;
    auto collection = LoadAll();
    std::erase_if(collection.Items, [&](const PurchaseRecord& r) { return r.Sku == sku; });
    Persist(collection);
    RemoveLegacyToken(sku);
}

// With a and b Applied and only b listed, a is removed and returned. An empty list finishes every
// Applied record that has a SKU, so a failed listing must not be passed as an empty one.
std::vector<std::string> PurchaseRecordStore::FinishAppliedNotListed(const std::vector<std::string>& listedSkus) {
    std::vector<std::string> finished;
    // GetByState returns its own vector, so removing records inside the loop does not disturb it.
    for (const auto& record : GetByState(PurchaseRecordState::Applied)) {
        if (record.Sku.empty() || std::find(listedSkus.begin(), listedSkus.end(), record.Sku) != listedSkus.end()) continue;
        // Two separate writes: a stop after the first leaves a Consumed record, which
        // SyncFromStore replaces when the SKU comes with a new token.
        TryMarkConsumed(record.Sku);
        Remove(record.Sku);
        finished.push_back(record.Sku);
    }
    return finished;
}

void PurchaseRecordStore::RemoveLegacyToken(const std::string& sku) {
    if (sku.empty() || !PlayerPrefs::HasKey(sku)) return;
    PlayerPrefs::DeleteKey(sku);
    PlayerPrefs::Save();
}

}  // namespace Quillmoor::Payment
