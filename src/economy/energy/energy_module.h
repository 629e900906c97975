#pragma once
// Energy: one point back every EnergyInterval minutes up to the capacity, also while the game is
// closed (caught up at start and on each resume); infinite-energy periods lock the currency so
// levels are free; on pause, the energy-full and day-3 reminders are scheduled.

#include "core/di/mono_module.h"
#include "economy/currency_name.h"
#include "economy/energy_capacity_rules.h"
#include "economy/energy/energy_timers.h"
#include "platform/device/local_notifications.h"
#include "platform/time/date_time.h"
#include "platform/time/time_span.h"
#include "platform/util/event.h"
#include "profile/game_data.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace Quillmoor::Profile {
class PlayerProfileV3;
class ProfileModule;
}  // namespace Quillmoor::Profile

namespace Quillmoor::Economy {

class Wallet;

class EnergyModule : public Core::DI::MonoModule {
public:
    static constexpr const char* Day3Title = "فالوئرهات منتظرن! 📱";
    static constexpr const char* Day3Body = "برگرد و محتوای جدید منتشر کن؛ فالوئرهای بیشتری در انتظار تو هستند.";
    static constexpr const char* EnergyFullTitle = "انرژیت پر شد! ⚡";
    static constexpr const char* EnergyFullBody = "برگرد بازی کن؛ فالوئرهای جدید منتظر محتوای تو هستن.";

    EnergyModule() = default;
    EnergyModule(const EnergyModule&) = delete;
    ~EnergyModule() override;

    void OnRegister(Core::DI::IContext& context) override;
    void Init() override;
    void Init(const Profile::GameData& gameData);

    Platform::TimeSpan TimeToNext() const;
    bool IsEnergyFull() const;
    bool IsInfiniteEnergyActive() const;
    void ActiveInfiniteEnergy(Platform::TimeSpan duration);
    void TerminateInfiniteEnergy();
    Platform::TimeSpan GetInterval() const;

    // The app's pause and resume (the engine delivers them to the component as well).
    void OnPause();
    void OnResume();

    // Tests run the delayed calls by hand; the game's default is routines of this object.
    void SetTimers(std::unique_ptr<IEnergyTimers> timers) { _timers = std::move(timers); }
    Platform::DateTime NextUpdateTime() const { return _nextUpdateTime; }
    Wallet* GetWallet() const { return _wallet; }
    Profile::ProfileModule* GetProfileModule() const { return _profileModule.get(); }

protected:
    void OnApplicationPause(bool paused) override;

private:
    IEnergyTimers& Timers();
    void GetInitialEnergy();
    std::int64_t CalcEnergySinceLastSession() const;
    void ManageNextEarnTime();
    void TimerOnElapsed();
    void OnCurrencyChanged(CurrencyName currency, std::uint32_t amount);
    void DeactivateInfiniteEnergy();
    void ScheduleEndCheck(Platform::TimeSpan after);
    Platform::DateTime& CollectStart() const;
    Platform::DateTime& InfiniteEnd() const;
    std::int32_t LevelForReport() const;
    std::optional<std::int32_t> IntVariable(const char* name) const;
    void SetIntVariable(const char* name, std::int32_t value);
    void DeleteIntVariable(const char* name);

    Core::DI::IContext* _context = nullptr;
    std::shared_ptr<Profile::ProfileModule> _profileModule;
    std::shared_ptr<Profile::PlayerProfileV3> _profile;
    Wallet* _wallet = nullptr;
    std::uint32_t _capacity = 0;
    std::uint32_t _lastEnergyAmount = 0;
    Profile::GameData _gameData;
    Platform::DateTime _nextUpdateTime;
    CurrencyName _currency = CurrencyName::Energy;
    std::unique_ptr<Notifications::NotificationManager> _notifications;
    std::unique_ptr<IEnergyTimers> _timers;
    Platform::ScopedConnection _walletChanges;
};

}  // namespace Quillmoor::Economy
