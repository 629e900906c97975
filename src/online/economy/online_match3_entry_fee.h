#pragma once
// OnlineMatch3EntryFee: the entry status, and the entry fee of one concrete match paid just before
// it is joined. The server decides the price; a refusal comes back as a text for the player, never
// as a throw. The flows pay more than once for a match (matchmaking, the join, resume): a
// settlement id this process has paid is answered as paid at once, and the server answers a
// repeat that still reaches it without charging again.

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "online/online_json.h"
#include "online/online_match3_controller.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Economy {
class Wallet;
}

namespace Quillmoor::Online {

struct OnlineMatch3RewardsConfig;

class OnlineMatch3EntryFee {
public:
    static constexpr const char* RpcPayEntry = "online_match3_pay_entry";
    static constexpr const char* RpcEntryStatus = "online_match3_entry_status";
    static constexpr const char* AppliedKeyPrefix = "OnlineMatch3.EntryApplied.";
    static constexpr std::size_t PaidMemory = 64;

    struct PayResult {
        bool paid = false;
        std::string error;  // empty when paid
    };

    // The highest gem price the player confirmed; sent as "maxGemCost".
    static std::int32_t ApprovedGemCost;

    // "<match>:<user>:entry": paying twice for one match names the same settlement.
    static std::string SettlementId(const std::string& matchId, const std::string& userId);

    // The server's reply ("canEnter", "gemCost", "coinCost", "windowEndsAt", "serverTime");
    // fails with a text for the player.
    static Platform::Task<Json> GetEntryStatusAsync(OnlineMatch3Hub hub = OnlineMatch3Hub::FromNakamaController());
    static Platform::Task<PayResult> TryPayEntryAsync(std::string matchId,
                                                      OnlineMatch3Hub hub = OnlineMatch3Hub::FromNakamaController());
    static std::string MapPayEntryError(const std::string& code, const std::string& text);
    static void ApplyWalletFromRpc(const Json& reply, const std::string& settlementId, const std::string& userId);
    static bool TryAffordLocally(const OnlineMatch3RewardsConfig* config, const Economy::Wallet* wallet, std::string& message);

    static void ResetStatics();

private:
    static bool WasPaid(const std::string& userId, const std::string& settlementId);
    static void RememberPaid(const std::string& userId, const std::string& settlementId);
    static std::map<std::string, std::deque<std::string>> _paid;
};

}  // namespace Quillmoor::Online
