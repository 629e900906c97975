#pragma once
// The player's currencies and stock items: the one place where they change. Lives inside the
// saved profile; earning and paying also add to a few lifetime counters that its owner keeps.

#include "economy/currency.h"
#include "economy/currency_name.h"
#include "platform/time/date_time.h"
#include "platform/time/time_span.h"
#include "platform/util/event.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quillmoor::Economy {

class Wallet {
public:
    // One pair of the mirror list that the JSON copy of the profile carries.
    struct CurrencyObject {
        std::optional<std::string> _currencyName;
        std::uint32_t _amount = 0;
    };
    using CurrencyTable = std::map<CurrencyName, Currency>;

    // Adds `amount` to the owner's lifetime counter `key` (e.g. "TotalCoinEarnedByPlaying").
    using CounterSink = std::function<void(std::string_view key, std::uint32_t amount)>;
    // One finished change: its reason (a transaction's, or the source or target of a lone earn or
    // pay) and the currencies it changed, in the order they first changed.
    struct Commit {
        std::string reason;
        std::vector<CurrencyName> changed;
        bool Changed(CurrencyName currency) const;
    };
    // Tells the owner of a commit, once per commit; answers whether the owner stored it.
    using CommitSink = std::function<bool(const Commit&)>;

    Wallet();
    Wallet(const Wallet&) = delete;
    Wallet& operator=(const Wallet&) = delete;

    // Binds the owner that keeps the statistics and stores the changes (the profile that holds
    // this wallet, and so outlives the binding); empty sinks unbind, and an unbound wallet keeps
    // no statistics and tells no one of its commits.
    void Init(CounterSink addToCounter, CommitSink onCommit = {}) {
        _addToCounter = std::move(addToCounter);
        _onCommit = std::move(onCommit);
    }

    std::uint32_t GetAmount(CurrencyName currency) const;
    std::uint32_t GetCapacity(CurrencyName currency) const;
    std::optional<Platform::DateTime> GetLastEarnTime(CurrencyName currency) const;
    std::optional<Platform::DateTime> GetLastPayTime(CurrencyName currency) const;

    bool Earn(CurrencyName currency, std::uint32_t amount, std::string_view source, int match3Level = -1);
    // Throws std::invalid_argument (naming "currency") when a power-up target is paid with a
    // currency that is no power-up, before anything changes.
    bool Pay(CurrencyName currency, std::uint32_t amount, std::string_view target, int match3Level = -1);
    void SetValue(CurrencyName currency, std::uint32_t amount);
    void SetCapacity(CurrencyName currency, std::uint32_t capacity);
    void ApplyAuthoritativeCoinBalance(std::uint32_t amount, std::int64_t coinSeq);

    bool IsCurrencyLocked(CurrencyName currency);
    void LockCurrency(CurrencyName currency, Platform::TimeSpan duration);
    void UnlockCurrency(CurrencyName currency);

    void OnBeforeSerialize();
    void RepairAfterJsonLoad();
    // True when the serialized list holds every currency, in order, with the table's amounts.
    bool SerializedListIsCurrent() const;

    // (currency, new amount) on every change, lock and unlock.
    Platform::Event<CurrencyName, std::uint32_t> CurrencyChanged;

    // Stored state, for the save formats. No table means "none" (a wallet read from an empty array).
    std::optional<CurrencyTable>& Currencies() { return _currencies; }
    const std::optional<CurrencyTable>& Currencies() const { return _currencies; }
    std::vector<std::optional<CurrencyObject>>& CurrencyObjects() { return _currencyObjects; }
    const std::vector<std::optional<CurrencyObject>>& CurrencyObjects() const { return _currencyObjects; }
    // Sequence of the last server coin balance applied; memory and JSON only.
    std::int64_t AuthoritativeCoinSeq = 0;

private:
    friend class WalletTransaction;
    // A change outside a transaction commits at once; inside one it waits for the commit.
    void Changed(CurrencyName currency, std::string_view reason);
    bool CommitOpen(std::string reason);

    Currency& EnsureEntry(CurrencyName currency);
    const Currency* Find(CurrencyName currency) const;
    Currency* Find(CurrencyName currency);
    void AddStat(std::string_view key, std::uint32_t amount);
    void CountEarn(CurrencyName currency, std::uint32_t amount, std::string_view source);
    void CountPay(CurrencyName currency, std::uint32_t amount, std::string_view target);

    std::optional<CurrencyTable> _currencies;
    std::map<CurrencyName, Platform::DateTime> _locks;
    std::vector<std::optional<CurrencyObject>> _currencyObjects;
    CounterSink _addToCounter;
    CommitSink _onCommit;
    // The open transaction's changes (one transaction at a time; nested scopes join the outer).
    int _openTransactions = 0;
    std::vector<CurrencyName> _pending;
};

}  // namespace Quillmoor::Economy
