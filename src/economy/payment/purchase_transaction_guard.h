#pragma once
// The one path by which a market purchase adds to the player's profile. A record moves from
// Purchased to Applied only after the grant has been saved with the profile, and the profile keeps
// a marker of the paid purchase (the string variable "IapApplied:<SKU>" holding the SHA-256 of its
// token, never the token itself): a kill at any moment neither loses nor repeats the rewards. A
// Purchased record whose marker is in the profile was paid already and only moves to Applied.

#include "platform/tasks/task.h"

#include <optional>
#include <string>

namespace Quillmoor::Economy {
class Wallet;
}

namespace Quillmoor::Payment {

struct Product;

// The player's profile as the guard sees it (filled by the profile's folder).
class IPurchaseProfile {
public:
    virtual ~IPurchaseProfile() = default;
    // Null when the profile has no wallet.
    virtual Economy::Wallet* Wallet() = 0;
    virtual std::optional<std::string> FindStringVariable(const std::string& name) const = 0;
    virtual void SetStringVariable(const std::string& name, const std::string& value) = 0;
};

class PurchaseTransactionGuard {
public:
    static constexpr const char* AppliedMarkerPrefix = "IapApplied:";

    // True when this call granted the rewards. Refusals give false; an exception of the grant ends
    // the task with it (the flag is cleared first).
    static Platform::Task<bool> TryApplyPurchaseAsync(const Product* product, IPurchaseProfile* profile);
    static bool TryApplyPurchase(const Product* product, IPurchaseProfile* profile);
    // The grant as one wallet transaction; true when the wallet's owner stored its commit (the
    // profile writes a purchase grant to disk before it answers).
    static bool GrantRewards(Economy::Wallet& wallet, const Product& product);

    static std::string MarkerName(const std::string& sku) { return AppliedMarkerPrefix + sku; }
    // Lower-case hexadecimal SHA-256 of the token.
    static std::string MarkerValue(const std::string& token);

};

}  // namespace Quillmoor::Payment
