#pragma once
// Mirrors a server reply of the online economy into the local wallet: coins through the economy
// service's authoritative balance, gems set to the server's balance once per settlement id (the
// id last applied is kept per user in a preference entry, saved at once).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "online/online_json.h"

namespace Quillmoor::Economy {
class Wallet;
}

namespace Quillmoor::Online {

struct OnlineMatch3Reply {
    std::int32_t coinDelta = 0;
    std::int32_t gemDelta = 0;
    std::uint32_t coinBalance = 0;
    std::int64_t coinSeq = 0;
    std::int32_t gemBalance = -1;  // -1: the reply carries none
    std::int64_t onlineEntryRevision = 0;

    // Values of the wrong type, negative balances or fractions read as missing.
    static OnlineMatch3Reply Read(const Json& reply);
};

struct OnlineMatch3WalletMirror {
    struct Target {
        std::shared_ptr<Economy::Wallet> wallet;
        int spendLevel = 1;  // the game state's last won level + 1
    };
    // The profile's wallet, or none.
    static std::optional<Target> Find();
    // Coins (when the reply carries any), then gems once per settlement id.
    static void Apply(const OnlineMatch3Reply& reply, const Target& target, const std::string& settlementId,
                      const std::string& preferenceKey, const char* reason);
    // "success" is the JSON value true (a string "true" is a refusal).
    static bool Succeeded(const Json& reply);
    // The first present string of "error_code", "errorCode" and "code"; the text "error", else "message".
    static std::string ErrorCode(const Json& reply);
    static std::string ErrorText(const Json& reply);
};

}  // namespace Quillmoor::Online
