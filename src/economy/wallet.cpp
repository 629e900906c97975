/*
 * Keeps the player's currency amounts, their timed locks and the notices sent when they change.
 * The working data is the _currencies table; _currencyObjects is a flat name and amount list
 * rebuilt from it for saving. Earn, Pay and SetValue share one path: check the lock, change the
 * entry, rebuild the list, raise CurrencyChanged, then report through Changed. That last step
 * either commits at once or queues the currency while a transaction is open. After a load,
 * RepairAfterJsonLoad brings table and list back together.
 */
#include "economy/wallet.h"

#include "economy/wallet_transaction.h"

#include "core/app/game_time.h"

#include <algorithm>
#include <stdexcept>

namespace Quillmoor::Economy {

using Platform::DateTime;

// The table exists but starts empty, while the list already has a zero entry per currency. Table
// entries appear on first use through EnsureEntry.
Wallet::Wallet() : _currencies(CurrencyTable{}) {
    _currencyObjects.reserve(CurrencyCount);
    for (int i = 0; i < CurrencyCount; ++i) _currencyObjects.push_back(CurrencyObject{CurrencyNameText(CurrencyAt(i)), 0});
}

const Currency* Wallet::Find(CurrencyName currency) const {
    if (!_currencies) return nullptr;
    auto it = _currencies->find(currency);
    return it == _currencies->end() ? nullptr : &it->second;
}

Currency* Wallet::Find(CurrencyName currency) {
    return const_cast<Currency*>(static_cast<const Wallet*>(this)->Find(currency));
}

// Finds or creates an entry. An existing one keeps its values; only a new one is given its name.
Currency& Wallet::EnsureEntry(CurrencyName currency) {
    if (!_currencies) _currencies.emplace();
    auto [it, added] = _currencies->try_emplace(currency);
    if (added) it->second.Name = CurrencyNameText(currency);
    return it->second;
}

std::uint32_t Wallet::GetAmount(CurrencyName currency) const {
    const Currency* c = Find(currency);
    return c ? c->Amount : 0;
}

std::uint32_t Wallet::GetCapacity(CurrencyName currency) const {
    const Currency* c = Find(currency);
    return c ? c->Capacity : 0;
}

// No entry gives nullopt, which keeps "no record" apart from a stored time.
std::optional<DateTime> Wallet::GetLastEarnTime(CurrencyName currency) const {
    const Currency* c = Find(currency);
    return c ? std::optional<DateTime>(c->LastEarnTime) : std::nullopt;
}

std::optional<DateTime> Wallet::GetLastPayTime(CurrencyName currency) const {
    const Currency* c = Find(currency);
    return c ? std::optional<DateTime>(c->LastPayTime) : std::nullopt;
}

void Wallet::AddStat(std::string_view key, std::uint32_t amount) {
    if (_addToCounter) _addToCounter(key, amount);
}

// Source decides the counter. Gems from "Shop" count as purchases, gems from "Tutorial" are not
// counted, and other gems count as earned by playing. Currencies outside the three branches add
// nothing.
void Wallet::CountEarn(CurrencyName currency, std::uint32_t amount, std::string_view source) {
    if (IsPowerUpCurrency(currency)) {
        if (source != "Shop" && source != "Tutorial") AddStat("TotalPowerupsEarnedByPlaying", amount);
    } else if (currency == CurrencyName::Coin) {
        if (source != "Shop") AddStat("TotalCoinEarnedByPlaying", amount);
    } else if (currency == CurrencyName::Gem) {
        if (source == "Shop")
            AddStat("TotalEarnedGemByProductPurchases", amount);
        else if (source != "Tutorial")
            AddStat("TotalEarnedGemByPlaying", amount);
    }
}

void Wallet::CountPay(CurrencyName currency, std::uint32_t amount, std::string_view target) {
    if (currency == CurrencyName::Gem) {
        static const std::pair<std::string_view, std::string_view> GemTargets[] = {
            {"EnergyRefill", "TotalGemsUsedOnRefillEnergy"},
            {"MoreMove", "TotalGemsUsedOnMoreMove"},
            {"PreGameBlasterPowerUp", "TotalGemsUsedOnPreCross"},
            {"InGameBlasterPowerUp", "TotalGemsUsedOnInCross"},
            {"HammerPowerUp", "TotalGemsUsedOnHammer"},
            {"PreGameRainbowPowerUp", "TotalGemsUsedOnPreRainbow"},
            {"InGameRainbowPowerUp", "TotalGemsUsedOnInRainbow"},
            {"SquarePowerUp", "TotalGemsUsedOnStar"},
            {"FatPowerUp", "TotalGemsUsedOnJumbo"},
        };
        // At most one entry matches, and a gem payment for an unlisted target adds no gem
        // statistic.
        for (const auto& [name, key] : GemTargets) {
            if (target == name) {
                AddStat(key, amount);
                break;
            }
        }
    }
    if ((target == "PreGameSelect" || target == "InGameUse") && IsPowerUpCurrency(currency)) {
        AddStat("TotalUsed" + std::string(PowerUpStatSuffix(currency)), amount);
    }
}

bool Wallet::Earn(CurrencyName currency, std::uint32_t amount, std::string_view source, int /*match3Level*/) {
    // Map entries stay put (nothing erases them), so the reference survives the lock check.
    Currency& entry = EnsureEntry(currency);
    // Counted before the checks, so earns that then fail still count.
    CountEarn(currency, amount, source);
    if (IsCurrencyLocked(currency)) return false;
    Currency* c = &entry;
    if (!c->Earn(amount)) return false;
    // Taken before any listener runs, so CurrencyChanged reports the result of this earn even if a
    // listener alters the wallet.
    std::uint32_t now = c->Amount;
    OnBeforeSerialize();
    CurrencyChanged(currency, now);
    Changed(currency, source);
    return true;
}

bool Wallet::Pay(CurrencyName currency, std::uint32_t amount, std::string_view target, int /*match3Level*/) {
    // Refused before anything changes, so a wrong call never pays without its statistics.
    if ((target == "PreGameSelect" || target == "InGameUse") && !IsPowerUpCurrency(currency))
        throw std::invalid_argument("Not a power-up currency (Parameter 'currency')");
    if (IsCurrencyLocked(currency)) return false;
    Currency* c = Find(currency);
    if (!c) return false;
    if (!c->Pay(amount)) return false;
    std::uint32_t now = c->Amount;
    // The list is rebuilt before listeners are called, so one that saves the wallet writes the new
    // amount.
    OnBeforeSerialize();
    CurrencyChanged(currency, now);
    // Reached only after a successful payment, unlike the count in Earn.
    CountPay(currency, amount, target);
    Changed(currency, target);
    return true;
}

// Writes the amount directly, without the entry's own Earn or Pay and without statistics. A locked
// currency is left as it is.
void Wallet::SetValue(CurrencyName currency, std::uint32_t amount) {
    if (IsCurrencyLocked(currency)) return;
    EnsureEntry(currency).Amount = amount;
    OnBeforeSerialize();
    CurrencyChanged(currency, amount);
    Changed(currency, "SetValue");
}

bool Wallet::Commit::Changed(CurrencyName currency) const {
    return std::find(changed.begin(), changed.end(), currency) != changed.end();
}

// While a transaction is open, each currency is queued once however often it changes, and reason
// is dropped because CommitOpen brings its own. With none open, a commit for this single currency
// goes out immediately.
void Wallet::Changed(CurrencyName currency, std::string_view reason) {
    if (_openTransactions > 0) {
        if (std::find(_pending.begin(), _pending.end(), currency) == _pending.end()) _pending.push_back(currency);
        return;
    }
    if (_onCommit) _onCommit(Commit{std::string(reason), {currency}});
}

// The queue is emptied before the callback runs, so changes made inside it are not mixed into this
// commit. Returns the callback's answer, or false when none is set.
bool Wallet::CommitOpen(std::string reason) {
    Commit commit{std::move(reason), std::move(_pending)};
    _pending.clear();
    return _onCommit ? _onCommit(commit) : false;
}

void Wallet::SetCapacity(CurrencyName currency, std::uint32_t capacity) {
    Currency* c = Find(currency);
    if (!c) return;
    // Lowering the capacity cuts the amount too: 120 held with a new capacity of 100 becomes 100.
    c->Amount = std::min(c->Amount, capacity);
    c->Capacity = capacity;
}

void Wallet::ApplyAuthoritativeCoinBalance(std::uint32_t amount, std::int64_t coinSeq) {
    // Stored before SetValue, so listeners it notifies already see the new sequence number.
    AuthoritativeCoinSeq = coinSeq;
    WalletTransaction tx(*this, AuthoritativeBalanceReason);
    SetValue(CurrencyName::Coin, amount);
    tx.Commit();
}

// Asking can change state: a lock whose time has passed is removed here, which raises
// CurrencyChanged. With an unlock time of 100, the currency is locked at 99 and free at 100.
bool Wallet::IsCurrencyLocked(CurrencyName currency) {
    auto it = _locks.find(currency);
    if (it == _locks.end()) return false;
    // Copied out because UnlockCurrency erases the entry and would leave the iterator invalid.
    DateTime unlockAt = it->second;
    DateTime now = Timers::GameTime::Now();
    if (unlockAt < now) UnlockCurrency(currency);
    return unlockAt > now;
}

void Wallet::LockCurrency(CurrencyName currency, Platform::TimeSpan duration) {
    // A lock already present keeps its end time, so a second call neither extends nor shortens it.
    if (!_locks.count(currency)) _locks[currency] = Timers::GameTime::Now() + duration;
    CurrencyChanged(currency, GetAmount(currency));
}

void Wallet::UnlockCurrency(CurrencyName currency) {
    _locks.erase(currency);
    CurrencyChanged(currency, GetAmount(currency));
}

// Rebuilds the whole list in CurrencyAt order, writing 0 for a currency without a table entry.
// SerializedListIsCurrent relies on that order.
void Wallet::OnBeforeSerialize() {
    if (!_currencies) _currencies.emplace();
    _currencyObjects.clear();
    for (int i = 0; i < CurrencyCount; ++i) {
        CurrencyName c = CurrencyAt(i);
        _currencyObjects.push_back(CurrencyObject{CurrencyNameText(c), GetAmount(c)});
    }
}

// Compares position by position, with exact names. A missing table entry counts as out of date, so
// a new wallet with an empty table still goes through the repair.
bool Wallet::SerializedListIsCurrent() const {
    if (!_currencies || _currencyObjects.size() != static_cast<std::size_t>(CurrencyCount)) return false;
    for (int i = 0; i < CurrencyCount; ++i) {
        CurrencyName c = CurrencyAt(i);
        const auto& pair = _currencyObjects[static_cast<std::size_t>(i)];
        const Currency* entry = Find(c);
        if (!entry || !pair || !pair->_currencyName || pair->_amount != entry->Amount ||
            *pair->_currencyName != CurrencyNameView(c))
            return false;
    }
    return true;
}

void Wallet::RepairAfterJsonLoad() {
    // A wallet whose list already mirrors its table has nothing to repair (every save and score
    // repairs the profile first, so this is the common case).
    if (SerializedListIsCurrent()) return;
    if (!_currencies) _currencies.emplace();
    std::map<CurrencyName, std::uint32_t> fromList;
    for (const auto& pair : _currencyObjects) {
        // Null pairs, empty names and names that do not parse are skipped, and the rebuild at the
        // end drops them from the list.
        if (!pair || !pair->_currencyName || pair->_currencyName->empty()) continue;
        auto name = ParseCurrencyName(*pair->_currencyName, /*ignoreCase=*/true);
        if (!name) continue;
        fromList[*name] = pair->_amount;  // a later pair replaces an earlier one
    }
    if (_currencies->empty() && !fromList.empty()) {
        for (auto [c, amount] : fromList) EnsureEntry(c).Amount = amount;
    } else {
        // Where both sides have a value the larger wins, so the repair never lowers a balance: 3
        // in the table and 5 in the list gives 5, while 8 and 5 stays 8.
        for (auto [c, amount] : fromList) {
            if (Currency* entry = Find(c))
                entry->Amount = std::max(entry->Amount, amount);
            else
                EnsureEntry(c).Amount = amount;
        }
    }
    // Gives every currency an entry, without which the next SerializedListIsCurrent check would
    // fail again.
    for (int i = 0; i < CurrencyCount; ++i) EnsureEntry(CurrencyAt(i));
    OnBeforeSerialize();
}

}  // namespace Quillmoor::Economy
