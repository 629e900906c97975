/*
 * Traces the button press with its zone before raising the event, so the trace precedes the
 * handlers' own.
 */
#include "economy/ads/ad_receiver_window.h"

#include <string>

#include "economy/ads/ad_flow_log.h"

namespace Quillmoor::Ads {

void AdReceiverWindow::InvokeAdsBtnClick() {
    AdFlowLog::Step("AdReceiverWindow", "[CLICK] zone=" + std::string(ToString(AdZone)));
    SeeAdsBtnClicked.Raise(*this);
}

}  // namespace Quillmoor::Ads
