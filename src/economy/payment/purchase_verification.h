#pragma once
// The check a billing client runs before it records a purchase: the market's signature over the
// purchase data verifies under the market's public key, and the signed data names the same SKU
// and token, in state purchased (0). Reasons never contain the token, the data or the signature.

#include <optional>
#include <string>
#include <string_view>

namespace Quillmoor::Payment {

// None when the purchase holds; else why it is refused.
std::optional<std::string> CheckSignedPurchase(std::string_view publicKey, std::string_view sku, std::string_view token,
                                               std::string_view originalJson, std::string_view signature);

// The one log line of a refused purchase ("[Who] Purchase of 'sku' (token …abcd) refused: why.").
void LogRefusedPurchase(std::string_view who, std::string_view sku, std::string_view token, std::string_view why);

}  // namespace Quillmoor::Payment
