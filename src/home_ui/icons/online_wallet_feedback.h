#pragma once
// The wallet change receipts of online matches, as the currency header reads them: coins and gems
// won or paid online are held back from the shown totals until the header has counted them up.
// The online match fills the store at boot; until then the store is empty, so the header shows
// the plain balances and presents nothing. Main thread only.

#include <cstdint>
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
        bool operator==(const Change&) const = default;
    };

    // Where the pending receipts live (the player's preferences once the online match exists).
    class Store {
    public:
        virtual ~Store() = default;
        virtual std::vector<Change> Pending() const = 0;
        virtual void Remove(const std::string& id) = 0;
    };

    // A store kept in memory: the stand-in, and what tests fill.
    class MemoryStore : public Store {
    public:
        std::vector<Change> Pending() const override { return _pending; }
        void Remove(const std::string& id) override;
        Change Add(Economy::CurrencyName currency, std::int32_t delta);
        int saves = 0;

    private:
        std::vector<Change> _pending;
        int _next = 0;
    };

    static std::optional<Change> Peek();
    // The entry is still the oldest pending one.
    static bool IsCurrent(const Change& entry);
    // Removes the entry when it is the oldest (and saves the store).
    static void Complete(const Change& entry);
    // The balance less every pending delta of that currency, clamped to 0 .. 2147483647.
    static std::int32_t DisplayAmount(std::int64_t balance, Economy::CurrencyName currency);

    // Installs the store (nullptr: the empty stand-in).
    static void UseStore(std::shared_ptr<Store> store);
    static Store& CurrentStore();
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
