#pragma once
// The start-up state that connects to the legacy server (the preload machine hosts it; the
// default start-up never enters it). It wraps ServerConnector: entering reads the settings and
// makes the first attempt, each update advances the retries, and the state finishes once the
// proxy is published or the last attempt failed.

#include "core/fsm/state.h"
#include "legacy_net/server_connector.h"

#include <functional>
#include <utility>

namespace Quillmoor::Networking {

class ConnectState : public StateMachine::State<> {
public:
    using Settings = std::function<ConnectionInfo()>;

    ConnectState(Settings settings, ServerConnector::Factory factory, ServerConnector::Publish publish)
        : settings_(std::move(settings)), connector_(std::move(factory), std::move(publish)) {}

    void OnEnter() override {
        State<>::OnEnter();
        connector_.Run(settings_ ? settings_() : ConnectionInfo{});
    }
    void OnUpdate(float deltaTime) override {
        connector_.Update(deltaTime);
        if (connector_.IsFinished()) Finished();
    }

    const ServerConnector& Connector() const { return connector_; }

private:
    Settings settings_;
    ServerConnector connector_;
};

}  // namespace Quillmoor::Networking
