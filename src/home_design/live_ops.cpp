/*
 * Runs a live-op event from its data and a small per-player state. Start sets the run's own end
 * time, Finish marks it done, and GetStatus derives one status from eligibility, state and dates.
 * The Read functions fetch typed values from the event's extra info, which is where
 * HomeDesignChallengeEvent finds its tutorial step.
 */
#include "home_design/live_ops.h"

#include "core/app/game_time.h"
#include "home_design/challenge_module.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::LiveOps {

using Networking::Wire::LegacyDateTime;
using Networking::Wire::LegacyValue;
using Platform::DateTime;

namespace {
DateTime ToDate(LegacyDateTime t) {
    return DateTime(t.Ticks, Platform::DateTimeKind::Utc);
}
LegacyDateTime ToLegacy(DateTime t) {
    return {t.Ticks()};
}

// A linear search: with duplicate names the first one wins.
const LegacyValue* Find(const LiveOpEventData& data, const std::string& key) {
    if (!data.ExtraInfo) return nullptr;
    for (const auto& [name, value] : *data.ExtraInfo)
        if (name == key) return &value;
    return nullptr;
}
}  // namespace

LiveOpEventData MakeLiveOpEventData(const ChallengeEventData& event) {
    LiveOpEventData d;
    d.Id = event.Id;
    d.Name = event.Name;
    d.AssetsKey = event.AssetsKey;
    d.InitiateDate = ToLegacy(event.InitiateDate());
    d.ExpirationDate = ToLegacy(event.ExpirationDate());
    // The duration spans the whole event window; Start adds it to the moment the player begins.
    d.Duration = event.ExpirationDate() - event.InitiateDate();
    d.ExtraInfo.emplace();
    d.ExtraInfo->emplace_back("Min", LegacyValue(event.MinMatch3Level));
    d.ExtraInfo->emplace_back("Max", LegacyValue(event.MaxMatch3Level));
    return d;
}

// A missing key and a value that is no number both give 0, so callers can't tell them from a
// stored 0. Fractions are cut toward zero: 2.9 reads as 2.
std::int32_t ReadInt(const LiveOpEventData& data, const std::string& key) {
    const LegacyValue* v = Find(data, key);
    if (!v) return 0;
    std::int64_t i = 0;
    if (v->TryGetInt(i)) return static_cast<std::int32_t>(i);
    if (auto* f = std::get_if<float>(&v->value)) return static_cast<std::int32_t>(*f);
    if (auto* f = std::get_if<double>(&v->value)) return static_cast<std::int32_t>(*f);
    return 0;
}

float ReadFloat(const LiveOpEventData& data, const std::string& key) {
    const LegacyValue* v = Find(data, key);
    if (!v) return 0;
    std::int64_t i = 0;
    if (v->TryGetInt(i)) return static_cast<float>(i);
    if (auto* f = std::get_if<float>(&v->value)) return *f;
    if (auto* f = std::get_if<double>(&v->value)) return static_cast<float>(*f);
    return 0;
}

std::optional<std::string> ReadString(const LiveOpEventData& data, const std::string& key) {
    const LegacyValue* v = Find(data, key);
    if (!v) return std::nullopt;
    if (auto* s = std::get_if<std::string>(&v->value)) return *s;
    return std::nullopt;
}

LiveOpEvent::LiveOpEvent(LiveOpEventData data, Core::AssetStreaming::AssetLoader* loader)
    : Data(std::move(data)), _assetLoader(loader) {
    State.Id = Data.Id;
}

DateTime LiveOpEvent::GetExpirationDate() const {
    return ToDate(Data.ExpirationDate);
}

bool LiveOpEvent::IsActive() const {
    // Compares with the end of the player's run, set by Start, not with the event's expiration
    // date.
    return State.IsStarted && Timers::GameTime::Now() < State.ExpirationDate;
}

bool LiveOpEvent::InEventDateRange(DateTime now) const {
    return ToDate(Data.InitiateDate) <= now && now <= ToDate(Data.ExpirationDate);
}

bool LiveOpEvent::CanStart() const {
    return InEventDateRange(Timers::GameTime::Now()) && IsPlayerEligible();
}

void LiveOpEvent::Start() {
    if (State.IsStarted) return;
    State.IsStarted = true;
    // The run gets the full duration from now. Starting one day into a three-day window, with a
    // three-day duration, ends it a day after the window closes.
    State.ExpirationDate = Timers::GameTime::Now() + Data.Duration;
}

void LiveOpEvent::Finish() {
    if (!IsActive() || State.IsDone) return;
    State.IsDone = true;
    State.CompletedDate = Timers::GameTime::Now();
}

// The order of the tests decides: a finished run stays Success after its time is up, and Expired
// is what remains for an eligible player when nothing else fits.
LiveOpStatus LiveOpEvent::GetStatus() const {
    if (!IsPlayerEligible()) return LiveOpStatus::NotEligible;
    if (State.IsDone) return LiveOpStatus::Success;
    if (IsActive()) return LiveOpStatus::InProgress;
    if (CanStart()) return LiveOpStatus::Playable;
    return LiveOpStatus::Expired;
}

HomeDesignChallengeEvent::HomeDesignChallengeEvent(LiveOpEventData data,
                                                   Core::AssetStreaming::AssetLoader* loader,
                                                   std::shared_ptr<Profile::PlayerProfile> profile)
    : LiveOpEvent(std::move(data), loader), _profile(std::move(profile)) {
    // Reads the member Data, because the parameter was already moved into the base class. Without
    // the tag the step is 0.
    _tutorialStep = ReadInt(Data, TutorialStepTag);
}

bool HomeDesignChallengeEvent::IsPlayerEligible() const {
    // The comparison is strict: for step 3 the player must have finished step 4. Without a profile
    // nobody is eligible.
    return _profile && _tutorialStep < _profile->TutorialStepFinished;
}

}  // namespace Quillmoor::HomeDesign::LiveOps
