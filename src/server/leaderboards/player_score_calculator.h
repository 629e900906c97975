#pragma once
// The weighted local score that the own-profile window shows from the saved profile before the
// server's record arrives. server/leaderboard_rules.lua scores the cloud profile the same way.

#include <cstdint>

namespace Quillmoor::Profile {
class PlayerProfileV3;
}

namespace Quillmoor::Server {

class PlayerScoreCalculator {
public:
    // Runs the profile's null repair first; a missing profile scores 0, and no score is below 0.
    static std::int64_t Calculate(Profile::PlayerProfileV3* profile);
};

}  // namespace Quillmoor::Server
