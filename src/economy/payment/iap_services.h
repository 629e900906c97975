#pragma once
// Small pieces of the purchase code: the slot through which the purchase reward reaches the
// energy, the purchase log (silent), and the switch for simulated purchases in an editor (off).

#include <cstdint>
#include <memory>
#include <string_view>

namespace Quillmoor::Payment {

class IPurchaseEnergyReward {
public:
    virtual ~IPurchaseEnergyReward() = default;
    virtual void GrantInfiniteEnergy(std::uint32_t amountMinutes) = 0;
};

class IapServiceRegistry {
public:
    static std::shared_ptr<IPurchaseEnergyReward> EnergyRewards() { return energyRewards_; }
    static void SetEnergyRewards(std::shared_ptr<IPurchaseEnergyReward> rewards) { energyRewards_ = std::move(rewards); }
    // Part of the economy's reset point.
    static void ResetForTests() { energyRewards_.reset(); }

private:
    static inline std::shared_ptr<IPurchaseEnergyReward> energyRewards_;
};

// Every step of the purchase code reports here; nothing depends on it, and it writes nothing.
class IapPurchaseLogger {
public:
    static void Log(std::string_view, std::string_view) {}
    static void Warn(std::string_view, std::string_view) {}
    static void Error(std::string_view, std::string_view) {}
    static void Real(std::string_view, std::string_view) {}
    static void RealWarn(std::string_view, std::string_view) {}
};

// Purchases always go to the market: the preference entry is never read.
class IapPlayModeSettings {
public:
    static constexpr const char* PrefKey = "Quillmoor.IAP.UseSimulation";
    static constexpr bool UseSimulationInEditor() { return false; }
    static constexpr bool IsRealModeInEditor() { return false; }
};

}  // namespace Quillmoor::Payment
