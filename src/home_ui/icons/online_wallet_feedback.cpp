/*
 * Queues the coin and gem changes of online settlements and subtracts the queued ones from a
 * balance, so a shown total moves only when a change is completed. The static functions at the
 * bottom work on whichever store sits in one process-wide slot. A change enters through Enqueue,
 * is read from the front with Peek and leaves through Complete, which accepts only the front one.
 * The account store rereads its preference entry when the user id changes and writes it back after
 * an update; the memory store only counts such saves.
 */
#include "home_ui/icons/online_wallet_feedback.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/prefs/player_prefs.h"
#include "platform/util/diag.h"
#include "platform/util/json_reader.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

namespace {
using Json = nlohmann::ordered_json;
using Economy::CurrencyName;

// Counting starts at 1, which leaves 0 free for a change that no store recorded. Both stores draw
// from the same counter, so swapping stores or reloading receipts does not reuse a serial.
std::uint64_t NextSerial() {
    static std::uint64_t serial = 0;
    return ++serial;
}

std::shared_ptr<OnlineWalletFeedback::Store> DefaultStore() { return std::make_shared<OnlineWalletFeedback::AccountStore>(); }

std::shared_ptr<OnlineWalletFeedback::Store>& Slot() {
    static std::shared_ptr<OnlineWalletFeedback::Store> store = DefaultStore();
    return store;
}

// Empty without a hub or a session, which Load reads as nobody being logged in.
std::string HubUserId() {
    const auto* hub = Quillmoor::Nakama::NakamaController::Instance();
    return hub && hub->Session() ? hub->Session()->UserId() : std::string();
}

// The receipts of one settlement, coins first; none for a zero amount.
void AppendReceipts(std::vector<OnlineWalletFeedback::Change>& pending, const std::string& id, std::int32_t coins,
                    std::int32_t gems) {
    // The suffix lets the two halves be removed separately: settlement "m7" with 50 coins and -2
    // gems queues "m7:coin" and "m7:gem".
    if (coins != 0) pending.push_back({id + ":coin", CurrencyName::Coin, coins, NextSerial()});
    if (gems != 0) pending.push_back({id + ":gem", CurrencyName::Gem, gems, NextSerial()});
}
}  // namespace

// ---- the memory store ----

void OnlineWalletFeedback::MemoryStore::Remove(const std::string& id) {
    _pending.erase(std::remove_if(_pending.begin(), _pending.end(), [&](const Change& c) { return c.Id == id; }),
                   _pending.end());
    ++saves;
}

void OnlineWalletFeedback::MemoryStore::Enqueue(const std::string& settlementId, std::int32_t coins, std::int32_t gems) {
    if (std::find(_seen.begin(), _seen.end(), settlementId) != _seen.end()) return;
    _seen.push_back(settlementId);
    // The 257th id pushes out the oldest, and that settlement would then be accepted again.
    if (_seen.size() > SeenLimit) _seen.erase(_seen.begin());
    AppendReceipts(_pending, settlementId, coins, gems);
    ++saves;
}

OnlineWalletFeedback::Change OnlineWalletFeedback::MemoryStore::Add(CurrencyName currency, std::int32_t delta) {
    // Bypasses the seen list. The returned copy shares the queued serial, so it can be handed to
    // IsCurrent or Complete.
    Change change{"receipt-" + std::to_string(++_next), currency, delta, NextSerial()};
    _pending.push_back(change);
    return change;
}

// ---- the account store ----

OnlineWalletFeedback::AccountStore::AccountStore(std::function<std::string()> userId)
    : _userId(userId ? std::move(userId) : std::function<std::string()>(HubUserId)) {}

std::string OnlineWalletFeedback::AccountStore::Key() const {
    return _account ? KeyPrefix + *_account : std::string();
}

// Brings the cached lists in line with the logged-in account; false means there is none. Damaged
// data still gives true with empty lists, so the next Save overwrites it.
bool OnlineWalletFeedback::AccountStore::Load() const {
    const std::string user = _userId();
    if (user.empty()) return false;
    if (_account && *_account == user) return true;
    // Set before the read because Key builds the entry name from it. The lists are cleared here so
    // the early returns below cannot leave another account's receipts under the new name.
    _account = user;
    _pending.clear();
    _seen.clear();
    const std::string text = Platform::PlayerPrefs::GetString(Key(), "{}");
    Json root;
    if (!Platform::ParseJsonWithin(text, 16, root) || !root.is_object()) {
        Platform::Diag::Warn("OnlineMatch3", "[OnlineMatch3] Visual receipt reset: the stored receipts are not a JSON object");
        return true;
    }
    // Filled aside and moved over only when the whole entry parses, so one bad receipt drops
    // everything rather than leaving half a list.
    std::vector<Change> pending;
    std::deque<std::string> seen;
    try {
        if (auto it = root.find("pending"); it != root.end() && it->is_array()) {
            for (const auto& item : *it) {
                const auto& delta = item.at("Delta");
                const auto& currency = item.at("Currency");
                if (!delta.is_number_integer() || !currency.is_number_integer()) throw std::runtime_error("a receipt is damaged");
                const auto d = delta.get<std::int64_t>();
                const auto c = currency.get<std::int64_t>();
                // Tested as 64-bit values, before the narrowing casts. Zero is refused because
                // AppendReceipts does not queue it.
                if (d == 0 || d < INT32_MIN || d > INT32_MAX || (c != 0 && c != 1)) throw std::runtime_error("a receipt is out of range");
                // Each load hands out new serials, so a copy taken before switching accounts and
                // back is no longer current.
                pending.push_back({item.at("Id").get<std::string>(), static_cast<CurrencyName>(c), static_cast<std::int32_t>(d),
                                   NextSerial()});
            }
        }
        if (auto it = root.find("seen"); it != root.end() && it->is_array())
            for (const auto& id : *it) seen.push_back(id.get<std::string>());
    } catch (const std::exception& e) {
        Platform::Diag::Warn("OnlineMatch3", std::string("[OnlineMatch3] Visual receipt reset: ") + e.what());
        return true;
    }
    while (seen.size() > SeenLimit) seen.pop_front();
    _pending = std::move(pending);
    _seen = std::move(seen);
    return true;
}

// Load must have succeeded first, so that Key and the lists belong to the same account.
void OnlineWalletFeedback::AccountStore::Save() const {
    Json pending = Json::array();
    for (const Change& c : _pending)
        pending.push_back(Json{{"Id", c.Id}, {"Currency", static_cast<std::int32_t>(c.Currency)}, {"Delta", c.Delta}});
    Json seen = Json::array();
    for (const std::string& id : _seen) seen.push_back(id);
    Platform::PlayerPrefs::SetString(Key(), Json{{"pending", std::move(pending)}, {"seen", std::move(seen)}}.dump());
    Platform::PlayerPrefs::Save();
}

std::vector<OnlineWalletFeedback::Change> OnlineWalletFeedback::AccountStore::Pending() const {
    if (!Load()) return {};
    return _pending;
}

void OnlineWalletFeedback::AccountStore::Remove(const std::string& id) {
    if (!Load()) return;
    _pending.erase(std::remove_if(_pending.begin(), _pending.end(), [&](const Change& c) { return c.Id == id; }),
                   _pending.end());
    Save();
}

void OnlineWalletFeedback::AccountStore::Enqueue(const std::string& settlementId, std::int32_t coins, std::int32_t gems) {
    // Without an account the settlement is dropped, not kept for a later login.
    if (!Load()) return;
    if (std::find(_seen.begin(), _seen.end(), settlementId) != _seen.end()) return;
    _seen.push_back(settlementId);
    if (_seen.size() > SeenLimit) _seen.pop_front();
    AppendReceipts(_pending, settlementId, coins, gems);
    Save();
}

// ---- the static front ----

void OnlineWalletFeedback::UseStore(std::shared_ptr<Store> store) {
    // The slot lets go of the previous store here, so a reference from CurrentStore must not be
    // kept across this call.
    Slot() = store ? std::move(store) : DefaultStore();
}

OnlineWalletFeedback::Store& OnlineWalletFeedback::CurrentStore() {
    return *Slot();
}

std::optional<OnlineWalletFeedback::Change> OnlineWalletFeedback::Peek() {
    auto pending = CurrentStore().Pending();
    if (pending.empty()) return std::nullopt;
    return pending.front();
}

bool OnlineWalletFeedback::IsCurrent(const Change& entry) {
    auto oldest = Peek();
    // Both tests count: equality ignores Serial, and Serial alone would accept a copy whose amount
    // was altered.
    return oldest && entry.Serial != 0 && oldest->Serial == entry.Serial && *oldest == entry;
}

void OnlineWalletFeedback::Complete(const Change& entry) {
    if (IsCurrent(entry)) CurrentStore().Remove(entry.Id);
}

void OnlineWalletFeedback::Enqueue(const std::string& settlementId, std::int32_t coins, std::int32_t gems) {
    CurrentStore().Enqueue(settlementId, coins, gems);
}

std::int64_t OnlineWalletFeedback::Outstanding(CurrencyName currency) {
    std::int64_t sum = 0;
    for (const Change& c : CurrentStore().Pending())
        if (c.Currency == currency) sum += c.Delta;
    return sum;
}

std::int32_t OnlineWalletFeedback::DisplayAmount(std::int64_t balance, CurrencyName currency) {
    // With a balance of 500 and +50 and -20 pending, 470 is shown. With 10 and +50 pending the
    // result is -40, shown as 0.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(balance - Outstanding(currency), 0, 2147483647));
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
