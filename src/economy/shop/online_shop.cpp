/*
 * Runs one purchase at a time from the product event to the market's callback, which credits the
 * wallet on success and then raises MovePackPurchaseEnded.
 */
#include "economy/shop/online_shop.h"

#include "economy/wallet.h"

namespace Quillmoor::Economy {

void ScriptedMovePackMarket::Purchase(const Payment::Product& product, std::function<void(MarketOutcome)> done) {
    skus.push_back(product.Sku);
    _pending.emplace_back(next, std::move(done));
}

void ScriptedMovePackMarket::Deliver() {
    // The count is taken first, so purchases started by a callback wait for the next Deliver; the
    // empty check covers a callback that calls Deliver itself.
    std::size_t n = _pending.size();
    while (n-- > 0 && !_pending.empty()) {
        auto [outcome, done] = std::move(_pending.front());
        _pending.pop_front();
        if (done) done(outcome);
    }
}

void OnlineShop::Init(Platform::Event<const Payment::Product&>& purchaseMovePack) {
    _subscription.Disconnect();
    _subscription = purchaseMovePack.Subscribe([this](const Payment::Product& p) { PurchaseMovePack(p); });
}

void OnlineShop::PurchaseMovePack(const Payment::Product& product) {
    // One purchase at a time: a second tap while the market is busy is ignored.
    if (!market || _inFlight) return;
    // Set before the call, since a market may answer inside Purchase.
    _inFlight = true;
    market->Purchase(product, [this, product](MarketOutcome outcome) {
        // Cleared before the event, so a handler can start another purchase.
        _inFlight = false;
        if (outcome == MarketOutcome::Succeeded && wallet)
            for (const auto& e : product.Earnings) wallet->Earn(e.CurrencyToGet, e.AmountToGet, "Shop");
        MovePackPurchaseEnded.Raise(product, outcome);
    });
}

}  // namespace Quillmoor::Economy
