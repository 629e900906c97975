#pragma once
// The wallet change receipts of online matches, as the currency header reads them: coins and gems
// won or paid online are held back from the shown totals until the header has counted them up.
// The receipts belong to the game-server account that is logged in; each account's receipts and
// the settlement ids already recorded live in one preference entry, so a repeated payment or
// settlement adds nothing and pending receipts survive a restart. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "economy/currency_name.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class OnlineWalletFeedback {
public:
    struct Change {
        std::string Id;
        Economy::CurrencyName Currency = Economy::CurrencyName::Coin;
        std::int32_t Delta = 0;
        // Which recorded receipt this is (copies keep it); 0 for one made by hand. Not stored.
        std::uint64_t Serial = 0;
        bool operator==(const Change& other) const {
            return Id == other.Id && Currency == other.Currency && Delta == other.Delta;
        }
    };

    static constexpr const char* KeyPrefix = "OnlineMatch3.WalletFeedback.";
    static constexpr std::size_t SeenLimit = 256;

    // Where the pending receipts live.
    class Store {
    public:
        virtual ~Store() = default;
        virtual std::vector<Change> Pending() const = 0;
        virtual void Remove(const std::string& id) = 0;
        // Records the receipts of one payment or settlement (nothing when the id was recorded).
        virtual void Enqueue(const std::string& settlementId, std::int32_t coins, std::int32_t gems) = 0;
    };

    // A store kept in memory, for tests.
    class MemoryStore : public Store {
    public:
        std::vector<Change> Pending() const override { return _pending; }
        void Remove(const std::string& id) override;
        void Enqueue(const std::string& settlementId, std::int32_t coins, std::int32_t gems) override;
        Change Add(Economy::CurrencyName currency, std::int32_t delta);
        int saves = 0;

    private:
        std::vector<Change> _pending;
        std::vector<std::string> _seen;
        int _next = 0;
    };

    // The default: the preference entry of the logged-in account (no account: nothing).
    class AccountStore : public Store {
    public:
        // The logged-in user id, empty without one (default: the connection hub's session).
        explicit AccountStore(std::function<std::string()> userId = {});
        std::vector<Change> Pending() const override;
        void Remove(const std::string& id) override;
        void Enqueue(const std::string& settlementId, std::int32_t coins, std::int32_t gems) override;
        std::string Key() const;

    private:
        bool Load() const;
        void Save() const;
        std::function<std::string()> _userId;
        mutable std::optional<std::string> _account;
        mutable std::vector<Change> _pending;
        mutable std::deque<std::string> _seen;
    };

    static std::optional<Change> Peek();
    // The entry is this very receipt (not merely an equal one) and still the oldest pending one.
    static bool IsCurrent(const Change& entry);
    // Removes the entry when it is current (and saves the store).
    static void Complete(const Change& entry);
    static void Enqueue(const std::string& settlementId, std::int32_t coins, std::int32_t gems);
    // The sum of the pending deltas of that currency.
    static std::int64_t Outstanding(Economy::CurrencyName currency);
    // The balance less every pending delta of that currency, clamped to 0 .. 2147483647.
    static std::int32_t DisplayAmount(std::int64_t balance, Economy::CurrencyName currency);

    // Installs the store (nullptr: the logged-in account's store).
    static void UseStore(std::shared_ptr<Store> store);
    static Store& CurrentStore();
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
