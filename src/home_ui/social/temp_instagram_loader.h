#pragma once
// TempInstagramLoader: opens the Instagram link straight from the home screen's social button
// (after the hub's confirmation box) and reports the outcome the same way the social menu does:
// done once the game lost focus and got it back, failed when it kept focus for 2 s. The hub sets
// the link from the Instagram record; the icon layer relays the events. It makes no internet check.

#include <string>

#include "home_ui/social/outside_app_watch.h"
#include "platform/scene/component.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class TempInstagramLoader : public Platform::Component {
public:
    TempInstagramLoader() = default;
    TempInstagramLoader(const TempInstagramLoader& o) : Component(o), _linkAddress(o._linkAddress) {}

    Platform::Event<> InstaActionDone, InstaActionStarted, InstaFailedToOpenApp;
    // Never raised by the loader itself; the icon layer listens to it with the others.
    Platform::Event<const std::string&> NoInternetConnection;

    void Configure(std::string link) { _linkAddress = std::move(link); }
    void SetLink(std::string link) { Configure(std::move(link)); }
    virtual void OpenInstagram();

    const std::string& linkAddress() const { return _linkAddress; }
    int openCount() const { return _openCount; }
    bool isClicked() const { return _watch.isClicked(); }

protected:
    void OnDestroy() override;

private:
    std::string _linkAddress;
    int _openCount = 0;
    Social::OutsideAppWatch _watch;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
