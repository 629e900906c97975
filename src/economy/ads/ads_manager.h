#pragma once
// AdsManager: rewarded videos in four ad zones over the ad library (platform/ads). It preloads one
// video per zone (one request per zone at a time, each with a 15 s time-out on the manager's own
// object), announces each zone's availability, shows a zone's video, and decides from the
// library's callbacks whether the view earned its reward. Every view opens a reward session
// (RewardTransactionGuard); a granted view adds 1 to the profile's counter named after the zone.
// Built from the prototype "AdsManager", which reads the four placement ids from the record
// "Ads/AdsManager" into the static TapsellRewardIDs.
//   Trace: AdFlowLog. Main thread only.

#include "core/di/mono_module.h"
#include "economy/ads/ads_settings.h"
#include "platform/util/event.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quillmoor::Platform {
class AdBackend;
class SceneTree;
}  // namespace Quillmoor::Platform

namespace Quillmoor::Ads {

class AdsManager : public Core::DI::MonoModule {
public:
    enum class EAdZone : std::int32_t { MainPage = 0, Match3Start = 1, Match3Finish = 2, Match3Lose = 3 };
    static constexpr std::array<EAdZone, 4> ZonesInMemberOrder = {EAdZone::MainPage, EAdZone::Match3Start,
                                                                  EAdZone::Match3Finish, EAdZone::Match3Lose};

    static constexpr double LoadRequestTimeoutSeconds = 15.0;
    static constexpr const char* PrototypeName = "AdsManager";
    static constexpr const char* PlacementRecord = "Ads/AdsManager";
    static constexpr const char* NotReadyMessage =
        "تبلیغ ویدیویی در حال حاضر آماده نیست. لطفاً چند لحظه دیگر دوباره تلاش کنید.";
    static constexpr const char* ShowFailedMessage = "نمایش تبلیغ ویدیویی با خطا مواجه شد.";

    // Zone → placement id, in the order they were filled (MainPage, Match3Start, Match3Lose,
    // Match3Finish); empty until the placement record was read, and when it was malformed.
    static const std::vector<std::pair<EAdZone, std::string>>& TapsellRewardIDs();
    // Reads the placement record once; false (and an error in the log) when it is missing or
    // malformed: ads stay off.
    static bool LoadTapsellRewardIDs();
    static void RegisterPrototype(Platform::SceneTree& tree);
    // The reset point of the manager's statics (tests).
    static void ResetStatics();

    // The switch record: none, or the one start-up gives it (the built-in "AdsSettings").
    std::optional<AdsSettings> _adsSettings;
    // The ad library; null: the app's (Platform::AdLibrary::Current()).
    Platform::AdBackend* library = nullptr;

    // (zone, granted, session id)
    Platform::Event<EAdZone, bool, std::int32_t> AdRewardStatus;
    // (zone, ready)
    Platform::Event<EAdZone, bool> VideoReadyToPlay;
    Platform::Event<EAdZone> VideoDismissed;
    Platform::Event<EAdZone, const std::string&> VideoPlayFailed;

    std::string ToString() const override { return "AdsManager"; }
    void Init() override;
    virtual void OnVideoReadyToPlay(EAdZone zone, bool ready);

    bool AreVideoAdsEnabled() const;
    void RequestForVideoAd();
    void NotifyCurrentAvailability();
    void TapsellRequestAddForAddZone(EAdZone zone);
    void NotifyZoneAvailability(EAdZone zone);
    void PlayVideoAd(EAdZone zone);
    void DisableAllZones();
    void SetVideoAvailability(EAdZone zone);

    // What the zone holds now (for windows, developer screens and tests).
    bool IsLoading(EAdZone zone) const { return _loadingAds.count(zone) > 0; }
    bool IsAvailable(EAdZone zone) const;
    std::string LoadedAdId(EAdZone zone) const;
    EAdZone CurrentAdZone() const { return _currAdZone; }

private:
    struct View {
        EAdZone zone = EAdZone::MainPage;
        std::string adId;
        bool rewarded = false;
    };

    Platform::AdBackend* Library() const;
    void RequestTapsellRewarded(EAdZone zone);
    void CancelTimeout(EAdZone zone);
    void OnLoadTimedOut(EAdZone zone);
    void OnLoadSucceeded(EAdZone zone, const std::string& adId);
    void OnLoadFailed(EAdZone zone, const std::string& error);
    // The view `viewId`, when `adId` is the one it shows; nullptr otherwise (ignored callbacks).
    View* FindView(std::uint64_t viewId, const std::string& adId);
    void OnViewClosed(std::uint64_t viewId, const std::string& adId, int state);
    void OnViewFailed(std::uint64_t viewId, const std::string& adId, const std::string& message);
    // The shown video is used up: forget it (unless a newer one was loaded meanwhile) and load again.
    void ConsumeView(const View& view);
    void ShouldPlayerBeRewarded(bool granted, EAdZone zone);

    std::set<EAdZone> _loadingAds;
    std::map<EAdZone, std::uint64_t> _loadTimeouts;  // zone → routine id
    std::map<EAdZone, bool> _tapsellAvailability;
    std::map<EAdZone, std::string> _loadedAdIds;
    EAdZone _currAdZone = EAdZone::MainPage;
    std::map<std::uint64_t, View> _views;
    std::uint64_t _nextView = 0;
};

using EAdZone = AdsManager::EAdZone;

// The member name ("MainPage" …), which is also the profile counter's name.
std::string_view ToString(EAdZone zone);
std::optional<EAdZone> ParseAdZone(std::string_view name);

}  // namespace Quillmoor::Ads
