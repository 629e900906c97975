#pragma once
// AdReceiverWindow: the base of every window with a watch-a-video-for-a-reward button (the home
// icon layer, the shop, the level start, out-of-moves and win windows). It carries the window's
// ad zone and raises SeeAdsBtnClicked with itself when its video button is pressed; the ad flow
// plays the zone's video and calls back RewardConfirmed.

#include <cstdint>

#include "core/ui/window.h"
#include "economy/ads/ads_manager.h"
#include "platform/util/event.h"

namespace Quillmoor::Ads {

class AdReceiverWindow : public Core::Modules::GUI::Window {
public:
    AdReceiverWindow() = default;
    AdReceiverWindow(const AdReceiverWindow& o) : Window(o), AdZone(o.AdZone) {}

    AdsManager::EAdZone AdZone = AdsManager::EAdZone::MainPage;
    Platform::Event<AdReceiverWindow&> SeeAdsBtnClicked;

    // The handler of the window's video button.
    void InvokeAdsBtnClick();
    // The zone's reward was granted: each window grants or shows its own reward.
    virtual void RewardConfirmed() = 0;
    // Shows or hides the window's video button; the base shows none.
    virtual void VideoAvailable(bool isAvailable, std::int32_t lastMatch3LevelWon) {
        (void)isAvailable;
        (void)lastMatch3LevelWon;
    }
};

}  // namespace Quillmoor::Ads
