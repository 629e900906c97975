/*
 * Pays out a recorded purchase while keeping two separate stores in step: the purchase record in
 * the preferences and the marker in the player's profile. After the checks the marker decides: a
 * Purchased record without its marker is granted, one with it is only finished. The order is
 * marker, grant, commit, then record state; moving the record first could lose the rewards if the
 * game stopped before the save.
 */
#include "economy/payment/purchase_transaction_guard.h"

#include "economy/payment/iap_services.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/shop/product.h"
#include "economy/shop/shop_catalog.h"
#include "economy/wallet.h"
#include "economy/wallet_transaction.h"
#include "platform/content/content_system.h"

namespace Quillmoor::Payment {

namespace {
constexpr const char* Tag = "PurchaseTransactionGuard";

// The commit's save; its failure is logged and leaves the record Purchased.
bool CommitLogged(Economy::WalletTransaction& tx, const std::string& sku) {
    try {
        return tx.Commit();
    } catch (const std::exception& e) {
        IapPurchaseLogger::Error(Tag, "Profile save failed for sku='" + sku + "': " + e.what());
    } catch (...) {
        IapPurchaseLogger::Error(Tag, "Profile save failed for sku='" + sku + "'.");
    }
    return false;
}

bool Refuse(const std::string& sku, const std::string& why) {
    IapPurchaseLogger::Warn(Tag, "No rewards for sku='" + sku + "': " + why + ".");
    return false;
}

// The record is Applied only once the profile holding the grant and its marker is on disk.
void MarkAppliedAfterSave(const std::string& sku, bool saved) {
    if (!saved) {
        IapPurchaseLogger::Warn(Tag, "Profile not saved; the record of sku='" + sku + "' stays Purchased.");
        return;
    }
    if (!PurchaseRecordStore::TryMarkApplied(sku))
        IapPurchaseLogger::Warn(Tag, "The record of sku='" + sku + "' could not be moved to Applied.");
}
}  // namespace

// The same token gives the same marker, while a later purchase of the SKU with another token gives
// a different one and can therefore be paid.
std::string PurchaseTransactionGuard::MarkerValue(const std::string& token) {
    return Platform::Content::Sha256Hex(token.data(), token.size());
}

// The work runs synchronously inside the call; the returned task is already finished, and an
// exception is delivered through it instead of thrown at the caller.
Platform::Task<bool> PurchaseTransactionGuard::TryApplyPurchaseAsync(const Product* product, IPurchaseProfile* profile) {
    try {
        return Platform::Task<bool>::FromResult(TryApplyPurchase(product, profile));
    } catch (...) {
        return Platform::Task<bool>::FromException(std::current_exception());
    }
}

bool PurchaseTransactionGuard::TryApplyPurchase(const Product* product, IPurchaseProfile* profile) {
    if (!product) return Refuse("", "no product");
    const std::string& sku = product->Sku;
    if (sku.empty()) return Refuse(sku, "empty SKU");
    if (product->Earnings.empty()) return Refuse(sku, "the product has no earnings");
    if (!profile || !profile->Wallet()) return Refuse(sku, "no profile wallet");
    if (!ShopCatalog::IsKnownSku(sku)) return Refuse(sku, "SKU unknown to the built-in catalogue");
    auto record = PurchaseRecordStore::Get(sku);
    if (!record) return Refuse(sku, "no purchase record");
    if (record->State != PurchaseRecordState::Purchased)
        return Refuse(sku, "record state is " + std::to_string(static_cast<int>(record->State)) + ", not Purchased");

    const std::string name = MarkerName(sku);
    const std::string marker = MarkerValue(record->Token);
    // A marker that was never set is nullopt and compares unequal, so a first payment goes on
    // below. So does one whose marker still belongs to an earlier token.
    if (profile->FindStringVariable(name) == marker) {
        // Paid before a kill or a failed save: only the record is behind.
        IapPurchaseLogger::Log(Tag, "Rewards of sku='" + sku + "' were granted already; finishing the record.");
        // An empty grant: its commit stores the profile as it is.
        Economy::WalletTransaction tx(*profile->Wallet(), Economy::PurchaseGrantReason);
        MarkAppliedAfterSave(sku, CommitLogged(tx, sku));
        return false;
    }

    Economy::Wallet& wallet = *profile->Wallet();
    // Written with the grant, so what was granted is never granted again in this run, even when
    // the grant throws half-way.
    profile->SetStringVariable(name, marker);
    bool saved = false;
    try {
        saved = GrantRewards(wallet, *product);
    } catch (...) {
        IapPurchaseLogger::Error(Tag, "Granting the rewards of sku='" + sku + "' threw.");
        // The marker stays set and the record stays Purchased, so the next call in this run takes
        // the branch above instead of granting again.
        throw;
    }
    IapPurchaseLogger::Log(Tag, "Rewards of sku='" + sku + "' granted.");
    MarkAppliedAfterSave(sku, saved);
    // Reports the grant, not the save. With saved false the record is still Purchased; the next
    // call in this run finds the marker, commits once more and marks the record if that succeeds.
    return true;
}

bool PurchaseTransactionGuard::GrantRewards(Economy::Wallet& wallet, const Product& product) {
    Economy::WalletTransaction tx(wallet, Economy::PurchaseGrantReason);
    for (const auto& earning : product.Earnings) {
        if (earning.CurrencyToGet == Economy::CurrencyName::Energy) {
            // Infinite energy goes straight to the service and is not part of tx. Without a
            // registered service the amount is earned through the wallet like the other
            // currencies.
            if (auto energy = IapServiceRegistry::EnergyRewards()) {
                energy->GrantInfiniteEnergy(earning.AmountToGet);
                continue;
            }
        }
        tx.Earn(earning.CurrencyToGet, earning.AmountToGet, "Shop", -1);
    }
    return CommitLogged(tx, product.Sku);
}

}  // namespace Quillmoor::Payment
