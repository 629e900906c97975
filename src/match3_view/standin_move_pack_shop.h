#pragma once
// MovePackShopStandIn: the level hub's shop until it runs inside the home game (whose shop module
// buys through the purchase flow): initialised with the out-of-moves window's pack event, it buys
// the pack through a market of its own and puts its earnings in the wallet.
//   MovePackMarket          - the market purchase of one product; answers later, never inside Purchase
//   ScriptedMovePackMarket  - the stand-in market: each purchase succeeds, fails or is cancelled as
//                             told, answered at the next Deliver (the owner calls it once a frame)

#include <deque>
#include <functional>

#include "economy/shop/product.h"
#include "platform/util/event.h"

namespace Quillmoor::Economy {
class Wallet;
}

namespace Quillmoor::Match3::View {

enum class MarketOutcome { Succeeded, Failed, Cancelled };

class MovePackMarket {
public:
    virtual ~MovePackMarket() = default;
    virtual void Purchase(const Payment::Product& product, std::function<void(MarketOutcome)> done) = 0;
};

class ScriptedMovePackMarket : public MovePackMarket {
public:
    MarketOutcome next = MarketOutcome::Succeeded;
    void Purchase(const Payment::Product& product, std::function<void(MarketOutcome)> done) override;
    // Answers the purchases asked for before this call.
    void Deliver();
    std::size_t pending() const { return _pending.size(); }
    std::vector<std::string> skus;  // every SKU asked for, in order

private:
    std::deque<std::pair<MarketOutcome, std::function<void(MarketOutcome)>>> _pending;
};

class MovePackShopStandIn {
public:
    Economy::Wallet* wallet = nullptr;
    MovePackMarket* market = nullptr;
    // (product, outcome) once the market has answered.
    Platform::Event<const Payment::Product&, MarketOutcome> MovePackPurchaseEnded;

    // Subscribes the move-pack handler to the window's pack event, dropping an older subscription.
    void Init(Platform::Event<const Payment::Product&>& purchaseMovePack);
    void Dispose() { _subscription.Disconnect(); }

private:
    void PurchaseMovePack(const Payment::Product& product);
    Platform::ScopedConnection _subscription;
    bool _inFlight = false;
};

}  // namespace Quillmoor::Match3::View
