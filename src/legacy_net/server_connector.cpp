#include "legacy_net/server_connector.h"

#include "core/logging/log.h"

namespace Quillmoor::Networking {

ServerConnector::ServerConnector(Factory factory, Publish publish)
    : factory_(std::move(factory)), publish_(std::move(publish)) {}

ServerConnector::~ServerConnector() { *alive_ = false; }

void ServerConnector::Run(const ConnectionInfo& info) {
    _connectionInfo = info;
    _attempt = -1;
    _elapsed = 0.0f;
    finished_ = false;
    published_.reset();
    _server = factory_ ? factory_(info.Address) : nullptr;
    if (!_server) {
        finished_ = true;
        return;
    }
    ConnectOnce();
}

void ServerConnector::ConnectOnce() {
    inFlight_ = true;
    ++attempts_;
    auto alive = alive_;
    auto server = _server;
    _server->Connect(
        _connectionInfo,
        [this, alive, server] {
            if (!*alive || finished_ || server != _server) return;
            inFlight_ = false;
            published_ = server;
            finished_ = true;
            if (publish_) publish_(server);
        },
        [this, alive, server](std::shared_ptr<Wexor::Common::BaseErrorMessage>) {
            if (!*alive || finished_ || server != _server) return;
            inFlight_ = false;
            OnError();
        });
}

void ServerConnector::OnError() {
    ++_attempt;
    if (_attempt >= _connectionInfo.RetryCount && !finished_) {
        Logger::Log::Networking.Warn("legacy server: giving up after " + std::to_string(attempts_) + " attempts");
        finished_ = true;
    }
}

void ServerConnector::Update(float deltaTime) {
    if (finished_ || inFlight_) return;
    if (_attempt < 0 || _attempt >= _connectionInfo.RetryCount) return;
    _elapsed += deltaTime;
    if (_elapsed >= _connectionInfo.RetryInterval) {
        _elapsed = 0.0f;
        ConnectOnce();
    }
}

}  // namespace Quillmoor::Networking
