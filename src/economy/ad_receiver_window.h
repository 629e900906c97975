#pragma once
// AdReceiverWindow: a window with a watch-video button. Its ad zone names the rewarded video it
// asks for; the home UI hub answers SeeAdsBtnClicked, shows the zone's video and calls
// RewardConfirmed when the video has paid out. VideoAvailable tells the window whether its zone
// has a video ready (with the last level won, which some windows need to decide their button).

#include "core/ui/window.h"
#include "economy/ads/ads_manager.h"
#include "platform/util/event.h"

#include <cstdint>

namespace Quillmoor::Economy {

class AdReceiverWindow : public Core::Modules::GUI::Window {
public:
    AdReceiverWindow() = default;
    AdReceiverWindow(const AdReceiverWindow& o) : Window(o), AdZone(o.AdZone) {}

    Ads::EAdZone AdZone = Ads::EAdZone::MainPage;
    Platform::Event<AdReceiverWindow&> SeeAdsBtnClicked;

    virtual void RewardConfirmed() = 0;
    virtual void VideoAvailable(bool /*isAvailable*/, std::int32_t /*lastMatch3LevelWon*/) {}

    // The watch-video button's handler.
    void InvokeAdsBtnClick();
};

}  // namespace Quillmoor::Economy
