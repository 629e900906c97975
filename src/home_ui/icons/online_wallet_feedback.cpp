#include "home_ui/icons/online_wallet_feedback.h"

#include <algorithm>

namespace Quillmoor::HomeDesign::Ui_Menus {

namespace {
std::shared_ptr<OnlineWalletFeedback::Store>& Slot() {
    static std::shared_ptr<OnlineWalletFeedback::Store> store = std::make_shared<OnlineWalletFeedback::MemoryStore>();
    return store;
}
}  // namespace

void OnlineWalletFeedback::MemoryStore::Remove(const std::string& id) {
    _pending.erase(std::remove_if(_pending.begin(), _pending.end(), [&](const Change& c) { return c.Id == id; }),
                   _pending.end());
    ++saves;
}

OnlineWalletFeedback::Change OnlineWalletFeedback::MemoryStore::Add(Economy::CurrencyName currency,
                                                                    std::int32_t delta) {
    Change change{"receipt-" + std::to_string(++_next), currency, delta};
    _pending.push_back(change);
    return change;
}

void OnlineWalletFeedback::UseStore(std::shared_ptr<Store> store) {
    Slot() = store ? std::move(store) : std::make_shared<MemoryStore>();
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
    return oldest && *oldest == entry;
}

void OnlineWalletFeedback::Complete(const Change& entry) {
    if (IsCurrent(entry)) CurrentStore().Remove(entry.Id);
}

std::int32_t OnlineWalletFeedback::DisplayAmount(std::int64_t balance, Economy::CurrencyName currency) {
    std::int64_t shown = balance;
    for (const Change& c : CurrentStore().Pending())
        if (c.Currency == currency) shown -= c.Delta;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(shown, 0, 2147483647));
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
