#pragma once
// HubRouter: one subsystem's routing on the home UI hub. The hub fetches the windows (their set-up
// order is observable) and keeps the window stack and the shared cover; a router listens to its
// subsystem's windows once they are fetched, and its subscriptions leave with it.
// A new subsystem adds a router, registers it in GameUiManager::AddRouters and is a friend of the
// hub (for the owners' state it shares); no other router changes.

#include <cstddef>
#include <utility>

#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class GameUiManager;

class HubRouter {
public:
    explicit HubRouter(GameUiManager& hub) : _hub(hub) {}
    virtual ~HubRouter() = default;
    HubRouter(const HubRouter&) = delete;
    HubRouter& operator=(const HubRouter&) = delete;

    // The hub has fetched every window: subscribe to this subsystem's.
    virtual void Wire() = 0;
    // The hub is leaving: every subscription goes, the static sources' too.
    virtual void Unwire() { _subscriptions.DisconnectAll(); }
    std::size_t subscriptionCount() const { return _subscriptions.Size(); }

protected:
    template <typename... Args, typename F>
    void Listen(Platform::Event<Args...>& event, F handler) {
        _subscriptions.Add(event.Subscribe(std::move(handler)));
    }

    GameUiManager& _hub;
    Platform::ConnectionBag _subscriptions;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
