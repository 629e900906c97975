#pragma once
// StoreEvents: the nine static events through which the store manager reports every outcome.
// A handler list is replaced as a whole under its slot's lock, so subscribing from any thread
// loses no handler; a raise calls the handlers of the list it started with, in subscription
// order (one subscribed during a raise is first called by the next raise).

#include "core/util/shared_slot.h"
#include "economy/store/store_configuration.h"
#include "economy/store/store_provider.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Store {

using StoreProductList = std::vector<std::optional<StoreProduct>>;

template <typename... Args>
class StoreEvent {
public:
    using Handler = std::function<void(Args...)>;

    // The id Unsubscribe takes (never 0).
    std::uint64_t Subscribe(Handler handler) {
        const std::uint64_t id = ++NextId();
        slots_.Update([&](const std::shared_ptr<const List>& current) {
            auto next = std::make_shared<List>(*current);
            next->push_back({id, std::move(handler)});
            return std::shared_ptr<const List>(std::move(next));
        });
        return id;
    }
    void Unsubscribe(std::uint64_t id) {
        std::shared_ptr<const List> old;  // released outside the lock
        slots_.Update([&](const std::shared_ptr<const List>& current) {
            old = current;
            auto next = std::make_shared<List>();
            for (const auto& slot : *current)
                if (slot.id != id) next->push_back(slot);
            return std::shared_ptr<const List>(std::move(next));
        });
    }
    std::size_t Count() const { return slots_.Load()->size(); }
    void Clear() { slots_.Store(std::make_shared<const List>()); }

    void Raise(Args... args) const {
        auto handlers = slots_.Load();
        for (const auto& slot : *handlers)
            if (slot.handler) slot.handler(args...);
    }

private:
    struct Slot {
        std::uint64_t id;
        Handler handler;
    };
    using List = std::vector<Slot>;
    static std::atomic<std::uint64_t>& NextId() {
        static std::atomic<std::uint64_t> next{0};
        return next;
    }
    Core::Util::SharedSlot<List> slots_{std::make_shared<const List>()};
};

struct StoreEvents {
    static StoreEvent<> OnStoreInitialized;
    static StoreEvent<const std::string&> OnStoreInitializationFailed;
    static StoreEvent<const PurchaseResult&> OnPurchaseCompleted;
    static StoreEvent<const PurchaseResult&> OnPurchaseFailed;
    static StoreEvent<> OnInventoryUpdated;
    static StoreEvent<const StoreProductList&> OnProductsUpdated;
    static StoreEvent<const PurchaseResult&> OnPurchaseConsumed;
    static StoreEvent<const std::string&> OnPurchaseConsumeFailed;
    static StoreEvent<const std::vector<PurchaseResult>&> OnPurchasesRestored;

    static void RaiseStoreInitialized() { OnStoreInitialized.Raise(); }
    static void RaiseStoreInitializationFailed(const std::string& error) { OnStoreInitializationFailed.Raise(error); }
    static void RaisePurchaseCompleted(const PurchaseResult& result) { OnPurchaseCompleted.Raise(result); }
    static void RaisePurchaseFailed(const PurchaseResult& result) { OnPurchaseFailed.Raise(result); }
    static void RaiseInventoryUpdated() { OnInventoryUpdated.Raise(); }
    static void RaiseProductsUpdated(const StoreProductList& products) { OnProductsUpdated.Raise(products); }
    static void RaisePurchaseConsumed(const PurchaseResult& result) { OnPurchaseConsumed.Raise(result); }
    static void RaisePurchaseConsumeFailed(const std::string& error) { OnPurchaseConsumeFailed.Raise(error); }
    static void RaisePurchasesRestored(const std::vector<PurchaseResult>& results) { OnPurchasesRestored.Raise(results); }

    // The reset point's part: every handler dropped.
    static void ResetForTests();
};

}  // namespace Quillmoor::Store
