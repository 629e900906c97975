/*
 * Decides whether a purchase may be recorded, and logs a refusal. The signature is checked over
 * the exact text received and before parsing, so SKU, token and state are read only from data that
 * passed it. The first failed check gives the reason; nullopt means that all passed.
 */
#include "economy/payment/purchase_verification.h"

#include "core/logging/log.h"
#include "economy/store/store_provider.h"
#include "platform/market/market_signing.h"

#include <nlohmann/json.hpp>

namespace Quillmoor::Payment {

std::optional<std::string> CheckSignedPurchase(std::string_view publicKey, std::string_view sku, std::string_view token,
                                               std::string_view originalJson, std::string_view signature) {
    if (originalJson.empty()) return std::string("the market sent no signed purchase data");
    std::string why;
    if (!Platform::MarketSigning::Verify(publicKey, originalJson, signature, &why)) return why;
    nlohmann::json data;
    try {
        data = nlohmann::json::parse(originalJson);
    } catch (const nlohmann::json::exception&) {
        return std::string("the signed purchase data is not JSON");
    }
    if (!data.is_object()) return std::string("the signed purchase data is not a JSON object");
    // The contains test comes first because operator[] on a non-const object would insert a null
    // for a missing key. A missing or non-string field gives nullopt, which never equals the
    // wrapped SKU or token below.
    auto text = [&](const char* key) -> std::optional<std::string> {
        if (!data.contains(key) || !data[key].is_string()) return std::nullopt;
        return data[key].get<std::string>();
    };
    if (text("productId") != std::optional<std::string>(std::string(sku)))
        return std::string("the signed data names another SKU");
    // An empty token is refused by itself, otherwise it would match an empty signed one.
    if (token.empty() || text("purchaseToken") != std::optional<std::string>(std::string(token)))
        return std::string("the signed data holds another purchase token");
    // The integer 0 passes; the string "0", 0.0 and a missing field do not.
    if (!data.contains("purchaseState") || !data["purchaseState"].is_number_integer() || data["purchaseState"].get<long long>() != 0)
        return std::string("the signed purchase is not in state purchased");
    return std::nullopt;
}

// An 80-character SKU is logged as its first 64, a shorter one whole.
void LogRefusedPurchase(std::string_view who, std::string_view sku, std::string_view token, std::string_view why) {
    // SKUs come from the market: keep a hostile one from filling the log.
    std::string shownSku(sku.substr(0, 64));
    Logger::Log::Warn("IAP", "[" + std::string(who) + "] Purchase of '" + shownSku + "' (token " + Store::TokenTail(token) +
                                 ") refused: " + std::string(why) + ".");
}

}  // namespace Quillmoor::Payment
