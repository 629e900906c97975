/*
 * Turns a press of the watch-video button into a trace line, then raises SeeAdsBtnClicked with
 * this window.
 */
#include "economy/ad_receiver_window.h"

#include "economy/ads/ad_flow_log.h"

#include <string>

namespace Quillmoor::Economy {

void AdReceiverWindow::InvokeAdsBtnClick() {
    Ads::AdFlowLog::Step("AdReceiverWindow", "[CLICK] zone=" + std::string(Ads::ToString(AdZone)));
    SeeAdsBtnClicked.Raise(*this);
}

}  // namespace Quillmoor::Economy
