#pragma once
// The server objects of the online economy, and where its code finds the player's profile.

#include <functional>
#include <memory>

namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::Online {

struct OnlineMatch3EconomyConstants {
    static constexpr const char* RewardsStorageCollection = "online_match3";
    static constexpr const char* RewardsStorageKey = "rewards";
    static constexpr const char* RewardsOwner = "00000000-0000-0000-0000-000000000000";
    static constexpr const char* RpcSettle = "online_match3_settle";
    static constexpr const char* RpcPayEntry = "online_match3_pay_entry";
    static constexpr const char* RpcEntryStatus = "online_match3_entry_status";

    // The loaded profile (its wallet and game state); installed at boot. Unset: the economy
    // service's profile wallet without a game state.
    using ProfileSource = std::function<std::shared_ptr<Profile::PlayerProfileV3>()>;
    static ProfileSource& Profile();
};

}  // namespace Quillmoor::Online
