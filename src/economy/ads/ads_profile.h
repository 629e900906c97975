#pragma once
// The player's profile as the ad flow reaches it: on the game's side, the profile module held by
// the cloud-push bridge. The folders above economy install the way to it at boot; without one the
// profile is not reachable and rewards are decided without counters.

#include <cstdint>
#include <functional>
#include <string>

namespace Quillmoor::Economy {
class Wallet;
}

namespace Quillmoor::Ads {

class IAdsProfile {
public:
    virtual ~IAdsProfile() = default;
    virtual bool HasIntVariable(const std::string& name) const = 0;
    // 0 for a missing variable.
    virtual std::int32_t GetIntVariable(const std::string& name) const = 0;
    // Creates the variable with 0 when missing; its value.
    virtual std::int32_t EnsureIntVariable(const std::string& name) = 0;
    virtual void AddToIntVariable(const std::string& name, std::int32_t delta) = 0;
    // The profile's wallet; null when it has none.
    virtual Economy::Wallet* Wallet() = 0;
    // Stores an ad reward's count (its gems are saved by their own wallet commit).
    virtual void SaveAdReward() = 0;
};

class AdsProfileReach {
public:
    using Finder = std::function<IAdsProfile*()>;
    static void Install(Finder finder) { Slot() = std::move(finder); }
    // The profile now; nullptr when none is reachable.
    static IAdsProfile* Find() { return Slot() ? Slot()() : nullptr; }
    static void ResetStatics() { Slot() = nullptr; }

private:
    static Finder& Slot() {
        static Finder finder;
        return finder;
    }
};

}  // namespace Quillmoor::Ads
