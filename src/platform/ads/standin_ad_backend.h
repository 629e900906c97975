#pragma once
// The desktop stand-in of the ad library ("standin"). A load succeeds after LoadDelaySeconds of
// real time with a fresh ad id; every ad id plays once. Showing it plays the game's own clip
// (the video record StandInAdBackend::ClipRecord) full-screen above every canvas, with a
// countdown of the seconds left and a Skip button:
//   Skip            -> closed(Skipped), no rewarded callback
//   the clip's end  -> rewarded, then closed(Completed)
// An unknown or already shown ad id fails the view with a message. The overlay is its own
// scene object (it survives scene changes) and goes away when the view ends.

#include "platform/ads/ad_backend.h"

#include <cstdint>
#include <set>
#include <string>

namespace Quillmoor::Platform {

class SceneObject;

class StandInAdBackend : public AdBackend {
public:
    static constexpr double LoadDelaySeconds = 0.5;
    static constexpr const char* ClipRecord = "Video/RewardedAdClip";
    static constexpr const char* OverlayName = "RewardedAdOverlay";

    ~StandInAdBackend() override;

    std::string_view Name() const override { return "standin"; }
    void RequestRewardedAd(const std::string& placementId, LoadSuccess onSuccess, LoadFailure onFailure) override;
    void ShowRewardedAd(const std::string& adId, RewardedAdCallbacks callbacks) override;

    // The overlay of the view playing now; nullptr when none plays.
    static SceneObject* ActiveOverlay();
    // What the overlay's Skip button does (tests and developer runs press it through this too).
    static bool PressSkip();

private:
    std::uint64_t next_ = 0;
    std::set<std::string> loaded_;
    detail::AliveToken alive_ = detail::MakeAliveToken();
};

}  // namespace Quillmoor::Platform
