#pragma once
// OnlineMatch3EntryFee: pays the entry of one concrete match just before it is joined. The
// server decides the price; a refusal comes back as a text for the player, never as a throw.

#include <cstdint>
#include <string>

#include "online/online_match3_controller.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Online {

class OnlineMatch3EntryFee {
public:
    static constexpr const char* RpcPayEntry = "online_match3_pay_entry";

    struct PayResult {
        bool paid = false;
        std::string error;  // empty when paid
    };

    // The highest gem price the player confirmed; sent as "maxGemCost".
    static std::int32_t ApprovedGemCost;

    // "<match>:<user>:entry": paying twice for one match names the same settlement.
    static std::string SettlementId(const std::string& matchId, const std::string& userId);

    static Platform::Task<PayResult> TryPayEntryAsync(std::string matchId,
                                                      OnlineMatch3Hub hub = OnlineMatch3Hub::FromNakamaController());

    static void ResetStatics() { ApprovedGemCost = 0; }
};

}  // namespace Quillmoor::Online
