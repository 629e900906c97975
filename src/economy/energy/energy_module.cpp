/*
 * Regenerates energy from a stored timestamp: the profile's collect start marks the beginning of
 * the current interval, and whole intervals passed since then become points in the wallet. The
 * wallet's change event keeps the cycle going, as a change of energy rearms a one-shot timer whose
 * tick earns the next point and so raises the event again. Infinite energy is an end time in the
 * profile together with a lock on the wallet's currency. Init has to find the profile and wallet
 * before the rest has any effect; pausing and resuming then swap the reminders and save the
 * profile.
 */
#include "economy/energy/energy_module.h"

#include "core/app/game_time.h"
#include "core/di/context.h"
#include "core/logging/log.h"
#include "economy/wallet.h"
#include "platform/time/time.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

#include <algorithm>
#include <cmath>

namespace Quillmoor::Economy {

using Platform::DateTime;
using Platform::TimeSpan;
using Timers::GameTime;

namespace {
constexpr const char* EnergyNotificationKey = "EnergyNotification";
constexpr const char* Day3NotificationKey = "Day3Notification";
constexpr const char* SessionMinutesKey = "ThisSessionTimePassedSync";

// The accessors below return references, so they need an object to refer to when there is no
// profile state.
DateTime& Fallback() {
    static DateTime none;
    return none;
}
}  // namespace

EnergyModule::~EnergyModule() = default;

void EnergyModule::OnRegister(Core::DI::IContext& context) { _context = &context; }

void EnergyModule::Init() { Init(Profile::GameData::Load()); }

void EnergyModule::Init(const Profile::GameData& gameData) {
    // Dropping the old subscription first keeps a repeated Init from reacting to the previous
    // wallet while the fields change.
    _walletChanges = Platform::ScopedConnection();
    _notifications = std::make_unique<Notifications::NotificationManager>();
    _profileModule = _context ? _context->Get<Profile::ProfileModule>() : nullptr;
    _profile = _profileModule ? _profileModule->GetLatestActiveProfile() : nullptr;
    _wallet = _profile ? _profile->Wallet.get() : nullptr;
    _gameData = gameData;
    if (!_wallet || !_profile->State) {
        Logger::Log::Error("Energy", "EnergyModule.Init: no profile or wallet");
        return;
    }

    // The order matters: setting the capacity can clamp the amount, so the amount is read after
    // it, and the subscription stands before GetInitialEnergy so that the points earned there
    // reach OnCurrencyChanged.
    EnergyCapacityRules::ApplyFromGameData(_wallet, _gameData.MaximumEnergy);
    _lastEnergyAmount = _wallet->GetAmount(_currency);
    _walletChanges = _wallet->CurrencyChanged.Subscribe([this](CurrencyName c, std::uint32_t a) { OnCurrencyChanged(c, a); });
    GetInitialEnergy();

    // The end time lives in the profile, so a period begun in an earlier session gets its lock and
    // end check back for the time that remains.
    if (IsInfiniteEnergyActive()) {
        const TimeSpan left = InfiniteEnd() - GameTime::Now();
        _wallet->LockCurrency(_currency, left);
        ScheduleEndCheck(left);
    }
    // The energy-full reminder was timed for a closed game and is out of date once the game runs.
    if (auto id = IntVariable(EnergyNotificationKey)) {
        _notifications->Cancel(*id);
        DeleteIntVariable(EnergyNotificationKey);
    }
}

IEnergyTimers& EnergyModule::Timers() {
    // Created on first use, so timers given through SetTimers beforehand are kept.
    if (!_timers) _timers = std::make_unique<RoutineEnergyTimers>(*this);
    return *_timers;
}

// The reference points into the profile state, so assigning to the result changes what the next
// save stores, even from a const method.
DateTime& EnergyModule::CollectStart() const {
    return _profile && _profile->State ? _profile->State->EnergyCollectStartTime : Fallback();
}

DateTime& EnergyModule::InfiniteEnd() const {
    return _profile && _profile->State ? _profile->State->InfiniteEnergyEndTime : Fallback();
}

std::int32_t EnergyModule::LevelForReport() const {
    // Reports the level being tried, one past the last one won: 12 won gives 13.
    return _profile && _profile->State ? _profile->State->LastMatch3LevelWon + 1 : 0;
}

// The floor of one minute matters because CalcEnergySinceLastSession divides by this interval.
TimeSpan EnergyModule::GetInterval() const { return TimeSpan::FromMinutes(std::max<std::int32_t>(1, _gameData.EnergyInterval)); }

// Zero or negative once the planned time has passed; callers have to expect that.
TimeSpan EnergyModule::TimeToNext() const { return _nextUpdateTime - GameTime::Now(); }

bool EnergyModule::IsEnergyFull() const { return _wallet && _wallet->GetAmount(_currency) >= _capacity; }

bool EnergyModule::IsInfiniteEnergyActive() const { return _profile && InfiniteEnd() > GameTime::Now(); }

std::int64_t EnergyModule::CalcEnergySinceLastSession() const {
    const TimeSpan elapsed = GameTime::Now() - CollectStart();
    // A clock set back behind the collect start earns nothing instead of a negative count.
    // Otherwise the division drops the unfinished interval: 95 minutes at 30 per point give 3.
    if (elapsed < TimeSpan::Zero()) return 0;
    return elapsed.Ticks() / GetInterval().Ticks();
}

void EnergyModule::GetInitialEnergy() {
    if (!_wallet) return;
    // A wallet without an energy entry has no capacity to cap with yet: the tuning's is the same.
    _capacity = _wallet->GetCapacity(_currency);
    if (_capacity == 0) _capacity = _gameData.MaximumEnergy;
    // A profile that never collected counts from now, not from the year 1.
    if (CollectStart() == DateTime()) CollectStart() = GameTime::Now();
    const std::int64_t n = CalcEnergySinceLastSession();
    if (n > 0) {
        // The start moves by whole intervals only, so the remainder still counts: after 95 minutes
        // at 30 per point it moves 90 and keeps 5. It moves even when the wallet has no room, so
        // surplus intervals are not paid out later.
        CollectStart() = CollectStart() + TimeSpan::FromTicks(n * GetInterval().Ticks());
        const std::uint32_t amount = _wallet->GetAmount(_currency);
        // Both values are unsigned, so the comparison guards the subtraction from wrapping. With 3
        // intervals due, an amount of 4 and a capacity of 5, the room is 1 and one point is
        // earned.
        const std::int64_t room = amount < _capacity ? static_cast<std::int64_t>(_capacity - amount) : 0;
        const auto points = static_cast<std::uint32_t>(std::min<std::int64_t>(n, room));
        if (points > 0) {
            _wallet->Earn(_currency, points, "Initial", -1);
            // The earning made the entry: it takes the capacity now.
            if (_wallet->GetCapacity(_currency) == 0) EnergyCapacityRules::ApplyFromGameData(_wallet, _gameData.MaximumEnergy);
        }
    }
    // When nothing was earned no change event has armed the timer, so it is done here.
    ManageNextEarnTime();
}

void EnergyModule::ManageNextEarnTime() {
    // This runs both from the change event and directly, so the pending tick is cancelled first to
    // keep at most one.
    Timers().CancelPending(EnergyTimerKind::RegenerationTick);
    if (IsEnergyFull()) return;
    const DateTime next = CollectStart() + GetInterval();
    _nextUpdateTime = next;
    const DateTime now = GameTime::Now();
    if (next > now)
        Timers().After(EnergyTimerKind::RegenerationTick, (next - now).TotalSeconds(), [this] { TimerOnElapsed(); });
}

void EnergyModule::TimerOnElapsed() {
    if (!_wallet || IsEnergyFull()) return;
    // The start moves before Earn because the change event leads to ManageNextEarnTime, which
    // computes the next point from it. Adding an interval instead of taking the current time keeps
    // a late tick from shifting the schedule.
    CollectStart() = CollectStart() + GetInterval();
    _wallet->Earn(_currency, 1, "Time", LevelForReport());
}

void EnergyModule::OnCurrencyChanged(CurrencyName currency, std::uint32_t amount) {
    if (currency != _currency) return;
    // The field still holds the amount before this change. Leaving full energy starts a fresh
    // interval, while spending below full keeps the progress made: with a capacity of 5, going
    // from 5 to 4 restarts the clock and from 4 to 3 does not.
    if (_lastEnergyAmount >= _capacity) CollectStart() = GameTime::Now();
    _lastEnergyAmount = amount;
    ManageNextEarnTime();
}

void EnergyModule::ActiveInfiniteEnergy(TimeSpan duration) {
    if (!_wallet) return;
    const DateTime now = GameTime::Now();
    // A running period is extended and an expired one starts from now: 10 minutes left plus 30
    // gives 40, while an end an hour ago gives 30.
    InfiniteEnd() = std::max(InfiniteEnd(), now) + duration;
    if (IsEnergyFull())
        ManageNextEarnTime();
    else
        _wallet->Earn(_currency, _capacity, "Infinite", -1);
    // The old lock is released first so that the new one covers the whole extended span.
    if (_wallet->IsCurrencyLocked(_currency)) _wallet->UnlockCurrency(_currency);
    const TimeSpan left = InfiniteEnd() - GameTime::Now();
    _wallet->LockCurrency(_currency, left);
    ScheduleEndCheck(left);
}

void EnergyModule::ScheduleEndCheck(TimeSpan after) {
    const double wholeSeconds = std::floor(std::max(0.0, after.TotalSeconds()));
    Timers().After(EnergyTimerKind::InfiniteEnergyEnd, wholeSeconds, [this] { TerminateInfiniteEnergy(); });
}

void EnergyModule::TerminateInfiniteEnergy() {
    // End checks are not cancelled when a period is extended, so an older one can fire early; it
    // finds the end still ahead and leaves the period alone.
    if (!_profile || InfiniteEnd() > GameTime::Now()) return;
    DeactivateInfiniteEnergy();
}

void EnergyModule::DeactivateInfiniteEnergy() {
    // IsInfiniteEnergyActive compares strictly, so an end time of now already counts as over.
    InfiniteEnd() = GameTime::Now();
    ManageNextEarnTime();
    if (_wallet) _wallet->UnlockCurrency(_currency);
}

// An empty result means there is no entry, which keeps a stored value of 0 distinct from a missing
// one.
std::optional<std::int32_t> EnergyModule::IntVariable(const char* name) const {
    if (!_profile || !_profile->IntVariables) return std::nullopt;
    auto it = _profile->IntVariables->find(name);
    if (it == _profile->IntVariables->end()) return std::nullopt;
    return it->second;
}

void EnergyModule::SetIntVariable(const char* name, std::int32_t value) {
    if (_profile) _profile->SetIntVariable(name, value);
}

void EnergyModule::DeleteIntVariable(const char* name) {
    if (_profile && _profile->IntVariables) _profile->IntVariables->erase(name);
}

void EnergyModule::OnApplicationPause(bool paused) {
    if (paused)
        OnPause();
    else
        OnResume();
}

void EnergyModule::OnPause() {
    if (!_profile || !_notifications) return;
    const DateTime now = GameTime::Now();
    const std::int32_t day3 = _notifications->Schedule(Day3Title, Day3Body, now + TimeSpan::FromDays(3));
    // Reminder ids are kept in the profile, so a later run of the app can still cancel what this
    // one scheduled.
    if (auto previous = IntVariable(Day3NotificationKey)) _notifications->Cancel(*previous);
    SetIntVariable(Day3NotificationKey, day3);
    // A pause without a resume between (the app killed in the background) must not leave the
    // earlier energy-full reminder behind with its stale time.
    if (auto previous = IntVariable(EnergyNotificationKey)) {
        _notifications->Cancel(*previous);
        DeleteIntVariable(EnergyNotificationKey);
    }
    if (_lastEnergyAmount < _capacity) {
        // Counts the points still missing after the next one. With a capacity of 5, an amount of 2
        // and 30 minutes per point, 2 remain, so the reminder fires 60 minutes after the next
        // point. The condition above keeps the unsigned subtraction from wrapping.
        const auto missingAfterNext = static_cast<std::int64_t>(_capacity - _lastEnergyAmount - 1);
        const DateTime fire = _nextUpdateTime + TimeSpan::FromTicks(missingAfterNext * GetInterval().Ticks());
        SetIntVariable(EnergyNotificationKey, _notifications->Schedule(EnergyFullTitle, EnergyFullBody, fire));
    }
    // Saving comes last so that the new reminder ids are stored too.
    if (_profileModule) _profileModule->Save(Profile::SaveReason::AppPausedOrQuitting);
}

void EnergyModule::OnResume() {
    if (!_profile || !_notifications) return;
    SetIntVariable(SessionMinutesKey, static_cast<std::int32_t>(std::floor(Platform::Time::realtimeSinceStartup() / 60.0)));
    // Points for the time spent paused come from the stored collect start, not from timers.
    GetInitialEnergy();
    for (const char* key : {EnergyNotificationKey, Day3NotificationKey}) {
        if (auto id = IntVariable(key)) {
            // The id is erased along with the reminder, so the next pause does not cancel a stale
            // one.
            _notifications->Cancel(*id);
            DeleteIntVariable(key);
        }
    }
    if (_profileModule) _profileModule->Save(Profile::SaveReason::EnergyChanged);
}

}  // namespace Quillmoor::Economy
