/*
 * Buys one move pack at a time through a market that answers later, and credits the wallet when
 * the purchase succeeds. Purchase queues a callback, Deliver runs it, and the callback ends in
 * MovePackPurchaseEnded.
 */
#include "match3_view/standin_move_pack_shop.h"

#include "economy/wallet.h"

namespace Quillmoor::Match3::View {

void ScriptedMovePackMarket::Purchase(const Payment::Product& product,
                                      std::function<void(MarketOutcome)> done) {
    skus.push_back(product.Sku);
    // The outcome is fixed when asked for; changing next affects later purchases.
    _pending.emplace_back(next, std::move(done));
}

void ScriptedMovePackMarket::Deliver() {
    // Counted up front, so purchases made from a callback wait for the next Deliver.
    std::size_t n = _pending.size();
    while (n-- > 0 && !_pending.empty()) {
        auto [outcome, done] = std::move(_pending.front());
        // Removed before its callback runs, which may itself change the queue.
        _pending.pop_front();
        if (done) done(outcome);
    }
}

void MovePackShopStandIn::Init(Platform::Event<const Payment::Product&>& purchaseMovePack) {
    _subscription.Disconnect();
    _subscription = purchaseMovePack.Subscribe([this](const Payment::Product& p) { PurchaseMovePack(p); });
}

void MovePackShopStandIn::PurchaseMovePack(const Payment::Product& product) {
    // One purchase at a time: a second tap while the market is busy is ignored.
    if (!market || _inFlight) return;
    _inFlight = true;
    // Captures a copy of the product, since the answer comes after this call has returned.
    market->Purchase(product, [this, product](MarketOutcome outcome) {
        // Cleared before the event, so a listener can start another purchase.
        _inFlight = false;
        if (outcome == MarketOutcome::Succeeded && wallet)
            for (const auto& e : product.Earnings) wallet->Earn(e.CurrencyToGet, e.AmountToGet, "Shop");
        MovePackPurchaseEnded.Raise(product, outcome);
    });
}

}  // namespace Quillmoor::Match3::View
