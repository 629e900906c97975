/*
 * Loads and shows rewarded video ads per zone and decides their rewards. LoadTapsellRewardIDs
 * fills the shared placement list, without which ads stay off. RequestTapsellRewarded asks the
 * library for an ad, and its success, failure or timeout is announced through VideoReadyToPlay.
 * PlayVideoAd opens a numbered view; the close or failure callback finds that view, settles the
 * reward through ShouldPlayerBeRewarded and requests the zone's next ad through ConsumeView.
 * Library callbacks hold a Ref to the manager and do nothing once it is gone.
 */
#include "economy/ads/ads_manager.h"

#include "core/logging/game_log.h"
#include "economy/ads/ad_flow_log.h"
#include "economy/ads/ads_profile.h"
#include "economy/ads/reward_transaction_guard.h"
#include "platform/ads/ad_backend.h"
#include "platform/resources/resources.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_tree.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/routine.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace Quillmoor::Ads {

using Platform::AdCompletionState;
using Tolme::Logging::GameLog;
using Tolme::Logging::LogCategory;

namespace {

constexpr const char* Source = "AdsManager";
// Views kept for late callbacks of the library; older ones are forgotten.
constexpr std::size_t kViewsKept = 16;

// Shared by all managers. The read flag tells "not tried yet" from "tried and failed", since ids
// is empty in both cases.
struct Placements {
    bool read = false;
    std::vector<std::pair<EAdZone, std::string>> ids;
};
Placements& PlacementState() {
    static Placements placements;
    return placements;
}

bool IsPlacementId(const std::string& id) {
    if (id.size() != 24) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Runs `onTimeout` after `seconds` of game time; stopped with the manager's object.
Platform::Routine LoadTimeout(double seconds, std::function<void()> onTimeout) {
    co_await Platform::WaitSeconds(seconds);
    onTimeout();
}

}  // namespace

std::string_view ToString(EAdZone zone) {
    switch (zone) {
        case EAdZone::MainPage: return "MainPage";
        case EAdZone::Match3Start: return "Match3Start";
        case EAdZone::Match3Finish: return "Match3Finish";
        case EAdZone::Match3Lose: return "Match3Lose";
    }
    // A value outside the enum reads as the main page.
    return "MainPage";
}

// The reverse of ToString. The match is exact, so "mainpage" gives nothing.
std::optional<EAdZone> ParseAdZone(std::string_view name) {
    for (EAdZone zone : AdsManager::ZonesInMemberOrder)
        if (Ads::ToString(zone) == name) return zone;
    return std::nullopt;
}

// ---- placements and prototype ----

const std::vector<std::pair<EAdZone, std::string>>& AdsManager::TapsellRewardIDs() { return PlacementState().ids; }

bool AdsManager::LoadTapsellRewardIDs() {
    auto& state = PlacementState();
    if (state.read) return !state.ids.empty();
    // Set before the attempt, so an unusable record is reported once and not read again until
    // ResetStatics.
    state.read = true;
    try {
        auto text = Platform::Resources::TryLoadText(PlacementRecord);
        if (!text) throw std::runtime_error("the record is missing");
        auto j = nlohmann::json::parse(*text);
        if (!j.is_object() || !j.contains("TapsellRewardIDs") || !j["TapsellRewardIDs"].is_object())
            throw std::runtime_error("no object \"TapsellRewardIDs\"");
        const auto& ids = j["TapsellRewardIDs"];
        // Collected aside and moved into the state only after every zone has passed, so one bad id
        // leaves the list empty instead of partly filled.
        std::vector<std::pair<EAdZone, std::string>> filled;
        // The list keeps this order, and RequestForVideoAd sends its requests in it.
        for (EAdZone zone : {EAdZone::MainPage, EAdZone::Match3Start, EAdZone::Match3Lose, EAdZone::Match3Finish}) {
            std::string name(Ads::ToString(zone));
            if (!ids.contains(name) || !ids[name].is_string() || !IsPlacementId(ids[name].get<std::string>()))
                throw std::runtime_error("the placement id of " + name + " is not 24 lower-case hexadecimal digits");
            filled.emplace_back(zone, ids[name].get<std::string>());
        }
        state.ids = std::move(filled);
        return true;
    } catch (const std::exception& e) {
        GameLog::Error(LogCategory::Ads, Source,
                       std::string("placement record \"") + PlacementRecord + "\" unusable, ads are off: " + e.what());
        return false;
    }
}

void AdsManager::RegisterPrototype(Platform::SceneTree& tree) {
    if (tree.HasPrototype(PrototypeName)) return;
    tree.RegisterPrototype(PrototypeName, [](Platform::SceneObject& root) {
        // Runs before the component is added, so the new manager already finds the placement list
        // in place.
        LoadTapsellRewardIDs();
        root.AddComponent<AdsManager>();
    });
}

void AdsManager::ResetStatics() { PlacementState() = Placements{}; }

// ---- switches and announcements ----

Platform::AdBackend* AdsManager::Library() const { return library ? library : Platform::AdLibrary::Current(); }

// Ads need a filled placement list. Missing settings count as enabled; only a settings object can
// switch ads off.
bool AdsManager::AreVideoAdsEnabled() const {
    if (TapsellRewardIDs().empty()) return false;
    return !_adsSettings || _adsSettings->VideoAdsEnabled;
}

void AdsManager::Init() {
    MonoModule::Init();
    if (!AreVideoAdsEnabled()) return;
    if (auto* lib = Library()) lib->SetUserConsent(true);
}

void AdsManager::OnVideoReadyToPlay(EAdZone zone, bool ready) { VideoReadyToPlay.Raise(zone, ready); }

// A zone that was never requested has no entry and counts as unavailable.
bool AdsManager::IsAvailable(EAdZone zone) const {
    auto it = _tapsellAvailability.find(zone);
    return it != _tapsellAvailability.end() && it->second;
}

std::string AdsManager::LoadedAdId(EAdZone zone) const {
    auto it = _loadedAdIds.find(zone);
    return it == _loadedAdIds.end() ? std::string() : it->second;
}

void AdsManager::SetVideoAvailability(EAdZone zone) { OnVideoReadyToPlay(zone, AreVideoAdsEnabled() && IsAvailable(zone)); }

// Clearing the loading mark matters for later: RequestTapsellRewarded returns at once while a zone
// is still marked, so a leftover mark would block new loads.
void AdsManager::DisableAllZones() {
    for (EAdZone zone : ZonesInMemberOrder) {
        CancelTimeout(zone);
        _loadingAds.erase(zone);
        _loadedAdIds.erase(zone);
        _tapsellAvailability[zone] = false;
        OnVideoReadyToPlay(zone, false);
    }
}

void AdsManager::RequestForVideoAd() {
    if (!AreVideoAdsEnabled()) {
        DisableAllZones();
        return;
    }
    for (const auto& [zone, id] : TapsellRewardIDs()) RequestTapsellRewarded(zone);
}

void AdsManager::NotifyCurrentAvailability() {
    if (!AreVideoAdsEnabled()) {
        DisableAllZones();
        return;
    }
    for (EAdZone zone : ZonesInMemberOrder) SetVideoAvailability(zone);
}

// Starts a load, whereas NotifyZoneAvailability only repeats the present state to the listeners.
void AdsManager::TapsellRequestAddForAddZone(EAdZone zone) {
    if (AreVideoAdsEnabled()) RequestTapsellRewarded(zone);
    else OnVideoReadyToPlay(zone, false);
}

void AdsManager::NotifyZoneAvailability(EAdZone zone) {
    if (!AreVideoAdsEnabled()) OnVideoReadyToPlay(zone, false);
    else SetVideoAvailability(zone);
}

// ---- loading ----

void AdsManager::CancelTimeout(EAdZone zone) {
    // Having no entry is normal: the timeout may have run already, or there was no scheduler to
    // start one.
    auto it = _loadTimeouts.find(zone);
    if (it == _loadTimeouts.end()) return;
    StopRoutine(Platform::RoutineHandle{it->second});
    _loadTimeouts.erase(it);
}

void AdsManager::RequestTapsellRewarded(EAdZone zone) {
    // One load per zone at a time; a second request is dropped until the first one succeeds, fails
    // or times out.
    if (_loadingAds.count(zone)) return;
    std::string placement;
    for (const auto& [z, id] : TapsellRewardIDs())
        if (z == zone) placement = id;
    auto* lib = Library();
    if (placement.empty() || !lib) {
        GameLog::Warning(LogCategory::Ads, Source, std::string("no ad library or placement for ") + std::string(Ads::ToString(zone)));
        _tapsellAvailability[zone] = false;
        OnVideoReadyToPlay(zone, false);
        return;
    }
    // Marked before the library is called, so a callback that arrives during the call finds the
    // mark and can clear it.
    _loadingAds.insert(zone);
    _tapsellAvailability[zone] = false;
    OnVideoReadyToPlay(zone, false);

    CancelTimeout(zone);
    Platform::Ref<AdsManager> self(this);
    // Without a scheduler no timeout runs, and the load ends only through the library's callbacks
    // or DisableAllZones.
    if (Platform::FrameScheduler::Current()) {
        auto handle = StartRoutine(LoadTimeout(LoadRequestTimeoutSeconds, [self, zone] {
            if (auto* m = self.Get()) m->OnLoadTimedOut(zone);
        }));
        if (handle) _loadTimeouts[zone] = handle.id;
    }
    AdFlowLog::Step("RequestTapsellRewarded", std::string(Ads::ToString(zone)) + " " + placement);
    try {
        lib->RequestRewardedAd(
            placement,
            [self, zone](const std::string& adId) {
                if (auto* m = self.Get()) m->OnLoadSucceeded(zone, adId);
            },
            [self, zone](const std::string& error) {
                if (auto* m = self.Get()) m->OnLoadFailed(zone, error);
            });
    } catch (const std::exception& e) {
        // An exception from the library ends the load just as its error callback would, so the
        // zone does not stay marked as loading.
        OnLoadFailed(zone, e.what());
    }
}

void AdsManager::OnLoadTimedOut(EAdZone zone) {
    // The routine is already at its end here, so its entry is only forgotten, not stopped. An ad
    // that arrives after the timeout is still accepted, because OnLoadSucceeded does not ask for
    // the loading mark.
    _loadTimeouts.erase(zone);
    if (!_loadingAds.count(zone)) return;
    AdFlowLog::Step("LoadTimeout", Ads::ToString(zone));
    _loadingAds.erase(zone);
    _tapsellAvailability[zone] = false;
    OnVideoReadyToPlay(zone, false);
}

void AdsManager::OnLoadSucceeded(EAdZone zone, const std::string& adId) {
    if (adId.empty()) {
        // An empty ad id is no video.
        OnLoadFailed(zone, "empty ad id");
        return;
    }
    CancelTimeout(zone);
    _loadingAds.erase(zone);
    _loadedAdIds[zone] = adId;
    _tapsellAvailability[zone] = true;
    AdFlowLog::Step("LoadSucceeded", std::string(Ads::ToString(zone)) + " " + adId);
    // Raised last, so a listener that asks IsAvailable or LoadedAdId already sees the new ad.
    OnVideoReadyToPlay(zone, true);
}

void AdsManager::OnLoadFailed(EAdZone zone, const std::string& error) {
    CancelTimeout(zone);
    _loadingAds.erase(zone);
    _loadedAdIds.erase(zone);
    _tapsellAvailability[zone] = false;
    GameLog::Info(LogCategory::RewardedAds, Source, std::string("load failed for ") + std::string(Ads::ToString(zone)) + ": " + error);
    OnVideoReadyToPlay(zone, false);
}

// ---- showing ----

void AdsManager::PlayVideoAd(EAdZone zone) {
    if (!AreVideoAdsEnabled()) return;
    _currAdZone = zone;
    // Comes before any outcome, even the not-ready one below, because ShouldPlayerBeRewarded
    // checks each decision against the guard's session and zone.
    RewardTransactionGuard::Reset(zone);
    std::string adId = LoadedAdId(zone);
    auto* lib = Library();
    // With nothing to show, the zone is announced as unavailable, the caller gets a failure and a
    // refusal, and a new load is started for the next try.
    if (adId.empty() || !lib) {
        _tapsellAvailability[zone] = false;
        OnVideoReadyToPlay(zone, false);
        VideoPlayFailed.Raise(zone, NotReadyMessage);
        ShouldPlayerBeRewarded(false, zone);
        RequestTapsellRewarded(zone);
        return;
    }
    // Each show gets its own number, so a late callback leads to the view it belongs to and not to
    // the zone's latest one.
    std::uint64_t viewId = ++_nextView;
    _views[viewId] = View{zone, adId, false};
    while (_views.size() > kViewsKept) _views.erase(_views.begin());
    AdFlowLog::Step("ShowRewardedAd", std::string(Ads::ToString(zone)) + " " + adId);

    Platform::Ref<AdsManager> self(this);
    Platform::RewardedAdCallbacks callbacks;
    callbacks.onImpression = [](const std::string&) {};
    callbacks.onClick = [](const std::string&) {};
    // Only notes the reward; the decision waits for onClosed.
    callbacks.onRewarded = [self, viewId](const std::string& id) {
        if (auto* m = self.Get())
            if (View* view = m->FindView(viewId, id)) view->rewarded = true;
    };
    callbacks.onClosed = [self, viewId](const std::string& id, AdCompletionState state) {
        if (auto* m = self.Get()) m->OnViewClosed(viewId, id, static_cast<int>(state));
    };
    callbacks.onFailed = [self, viewId](const std::string& id, const std::string& message) {
        if (auto* m = self.Get()) m->OnViewFailed(viewId, id, message);
    };
    try {
        lib->ShowRewardedAd(adId, std::move(callbacks));
    } catch (const std::exception& e) {
        // A show that throws takes the same path as one the library reports as failed.
        OnViewFailed(viewId, adId, e.what());
    }
}

// Both the view number and the ad id must match. The pointer leads into _views and is good only
// until that entry is erased.
AdsManager::View* AdsManager::FindView(std::uint64_t viewId, const std::string& adId) {
    auto it = _views.find(viewId);
    if (it == _views.end() || adId.empty() || it->second.adId != adId) {
        GameLog::Warning(LogCategory::RewardedAds, Source, "callback for an unknown ad id ignored: " + adId);
        return nullptr;
    }
    return &it->second;
}

// Clears the zone and loads its next ad, unless another ad has taken the place of the shown one.
// If the view showed "a1" and the zone now holds "b2", "b2" stays available and nothing is
// requested.
void AdsManager::ConsumeView(const View& view) {
    auto stored = _loadedAdIds.find(view.zone);
    if (stored != _loadedAdIds.end() && stored->second != view.adId) return;  // a newer video is ready
    _loadedAdIds.erase(view.zone);
    _tapsellAvailability[view.zone] = false;
    OnVideoReadyToPlay(view.zone, false);
    RequestTapsellRewarded(view.zone);
}

void AdsManager::OnViewClosed(std::uint64_t viewId, const std::string& adId, int state) {
    View* found = FindView(viewId, adId);
    if (!found) return;
    // A copy, because listeners raised below may start another show, and PlayVideoAd can erase old
    // views.
    View view = *found;
    // Either sign is enough: a view that reported its reward and then closed in another state is
    // still granted.
    bool granted = state == static_cast<int>(AdCompletionState::Completed) || view.rewarded;
    AdFlowLog::Step("Closed", std::string(Ads::ToString(view.zone)) + " state " + std::to_string(state) +
                                  (view.rewarded ? " after rewarded" : ""));
    // The decision comes before VideoDismissed, so listeners to the dismissal find the reward
    // already settled.
    ShouldPlayerBeRewarded(granted, view.zone);
    VideoDismissed.Raise(view.zone);
    ConsumeView(view);
}

void AdsManager::OnViewFailed(std::uint64_t viewId, const std::string& adId, const std::string& message) {
    View* found = FindView(viewId, adId);
    if (!found) return;
    View view = *found;
    GameLog::Info(LogCategory::RewardedAds, Source, std::string("show failed for ") + std::string(Ads::ToString(view.zone)) + ": " + message);
    // The used ad is cleared first, so a listener to VideoPlayFailed does not find the failed ad
    // still offered.
    ConsumeView(view);
    VideoPlayFailed.Raise(view.zone, message.empty() ? std::string(ShowFailedMessage) : message);
    ShouldPlayerBeRewarded(false, view.zone);
}

// ---- the reward ----

void AdsManager::ShouldPlayerBeRewarded(bool granted, EAdZone zone) {
    const std::int32_t session = RewardTransactionGuard::ActiveSessionId();
    // A session number of zero or less means none is open. A decision for a zone other than the
    // session's is dropped without an announcement.
    if (session <= 0 || zone != RewardTransactionGuard::SessionZone()) return;
    // A second grant is never paid, and a later refusal does not take a grant back.
    if (RewardTransactionGuard::IsRewardGranted(zone, session)) return;

    // The profile counts grants per zone under the zone's name: a completed main page video adds 1
    // to "MainPage". A refusal makes sure the counter exists but leaves its value alone. Without a
    // profile nothing is counted, yet a grant is still marked and announced.
    if (IAdsProfile* profile = AdsProfileReach::Find()) {
        const std::string counter(Ads::ToString(zone));
        profile->EnsureIntVariable(counter);
        if (granted) {
            profile->AddToIntVariable(counter, 1);
            RewardTransactionGuard::MarkRewardGranted(zone, session);
        }
    } else if (granted) {
        RewardTransactionGuard::MarkRewardGranted(zone, session);
    }
    AdFlowLog::Step("Decision", std::string(Ads::ToString(zone)) + (granted ? " granted" : " refused") + " session " +
                                    std::to_string(session));
    // Raised after the grant is marked, so a listener that leads back here for the same session is
    // stopped by the check above.
    AdRewardStatus.Raise(zone, granted, session);
}

}  // namespace Quillmoor::Ads
