#pragma once
// OnlineMatch3RewardSettler: asks the server to settle a finished match once the end screen shows,
// mirrors the new balances into the wallet (gems once per settlement id) and records the change
// receipts. The server pays from the match's own result; the client only names its outcome.

#include <cstdint>
#include <optional>
#include <string>

#include "online/online_match3_controller.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Online {

class OnlineMatch3State;

class OnlineMatch3RewardSettler {
public:
    static constexpr const char* GemKeyPrefix = "OnlineMatch3.GemSettlement.";

    struct Settlement {
        std::string MatchId;
        std::string UserId;
        std::string Outcome;
        std::int32_t Coins = 0;
        std::int32_t Gems = 0;
        bool operator==(const Settlement&) const = default;
    };

    // None when nothing was settled now (the end screen retries with the same id).
    static Platform::Task<std::optional<Settlement>> TrySettleAsync(const OnlineMatch3State* state,
                                                                    OnlineMatch3Hub hub = OnlineMatch3Hub::FromNakamaController());
    static std::string ResolveOutcome(const OnlineMatch3State& state);
    // The body: settlementId, matchId, outcome, then arenaId and levelId when set.
    static std::string RequestBody(const std::string& settlementId, const OnlineMatch3State& state, const std::string& outcome);

private:
    static Platform::Task<std::optional<Settlement>> SettleAsync(std::string matchId, std::string body, std::string userId,
                                                                 std::string outcome, std::string settlementId, OnlineMatch3Hub hub);
};

}  // namespace Quillmoor::Online
