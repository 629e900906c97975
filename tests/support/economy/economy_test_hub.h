#pragma once
// EconomyTestHub: the economy's view of a game-server hub for tests below the server folder. It
// talks to a FakeNakamaServer (in memory, or on loopback) through the real client, and is
// scriptable: present or not, connected or not, what a connect answers, the cloud gate, an
// expired session. Install() makes it the hub the economy sees (until
// Networking::EconomyHubAccess::ResetForTests).
//   SignIn(device)   - logs a device in (pumping the main-thread queue) and keeps the session
//   Pump(task)       - drains the main-thread queue until the task ends (or 10 s pass)

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "core/networking/economy_hub.h"
#include "platform/nakama/client.h"
#include "platform/nakama/session.h"
#include "platform/tasks/main_thread_queue.h"
#include "support/fake_nakama_server.h"

namespace Quillmoor::Economy::Testing {

template <typename T>
bool Pump(const Platform::Task<T>& task, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < end) {
        if (Platform::MainThreadQueue::Instance().Pending() > 0)
            Platform::MainThreadQueue::Instance().Drain();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return task.IsCompleted();
}

inline void DrainQueue() {
    for (int i = 0; i < 1000 && Platform::MainThreadQueue::Instance().Pending() > 0; ++i)
        Platform::MainThreadQueue::Instance().Drain();
}

class EconomyTestHub final : public Networking::IEconomyHub, public std::enable_shared_from_this<EconomyTestHub> {
public:
    // `onLoopback`: the server's sockets (it must have been started).
    static std::shared_ptr<EconomyTestHub> Install(Quillmoor::Testing::FakeNakamaServer& server, bool onLoopback = false);
    ~EconomyTestHub() override;

    std::string SignIn(const std::string& deviceId = "economy-test-device-0001");
    const std::optional<Platform::Nakama::Session>& Session() const { return session_; }
    void DropSession() { session_.reset(); }

    bool exists = true;
    bool connected = true;
    bool cloudAllowed = true;
    bool expired = false;
    // What a connect answers; nothing: true when a session is held. A true answer connects.
    std::optional<bool> connectAnswer;
    int connectCalls = 0;
    int rpcCalls = 0;

    bool Exists() const override { return exists; }
    bool HasUsableSession() const override { return exists && connected && session_ && !expired; }
    bool HasClientAndSession() const override { return exists && session_.has_value(); }
    std::string SessionUserId() const override { return session_ ? session_->UserId() : std::string(); }
    Platform::Task<bool> ConnectLocalAsync() override;
    Platform::Task<std::string> RpcAsync(std::string id, std::string payload) override;
    bool ShouldAttemptNakamaCloud() const override { return exists && cloudAllowed; }

private:
    std::shared_ptr<Platform::Nakama::Client> client_;
    std::optional<Platform::Nakama::Session> session_;
};

}  // namespace Quillmoor::Economy::Testing
