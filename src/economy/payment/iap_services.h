#pragma once
// Small pieces of the purchase code: the slot through which the purchase reward reaches the
// energy, the purchase log (silent), and the switch for simulated purchases in an editor (off).

#include <cstdint>
#include <functional>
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

// Every step of the purchase code reports here; nothing depends on it, and it writes nothing
// unless a sink is set (tests read the lines; they name SKUs, never tokens).
class IapPurchaseLogger {
public:
    using Sink = std::function<void(std::string_view level, std::string_view tag, std::string_view message)>;
    static void Log(std::string_view tag, std::string_view message) { Emit("Log", tag, message); }
    static void Warn(std::string_view tag, std::string_view message) { Emit("Warn", tag, message); }
    static void Error(std::string_view tag, std::string_view message) { Emit("Error", tag, message); }
    static void Real(std::string_view tag, std::string_view message) { Emit("Real", tag, message); }
    static void RealWarn(std::string_view tag, std::string_view message) { Emit("RealWarn", tag, message); }
    static void SetSink(Sink sink) { sink_ = std::move(sink); }

private:
    static void Emit(std::string_view level, std::string_view tag, std::string_view message) {
        if (sink_) sink_(level, tag, message);
    }
    static inline Sink sink_;
};

// Purchases always go to the market: the preference entry is never read.
class IapPlayModeSettings {
public:
    static constexpr const char* PrefKey = "Quillmoor.IAP.UseSimulation";
    static constexpr bool UseSimulationInEditor() { return false; }
    static constexpr bool IsRealModeInEditor() { return false; }
};

}  // namespace Quillmoor::Payment
