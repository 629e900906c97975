#pragma once
// The hub's player A and a second player B on the in-memory server with the game's modules: B has
// a client, a session and a socket of its own, opened with status.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/hub_fixture.h"

namespace Quillmoor::Chat::Testing {

class TwoPlayerFixture : public HubTest::HubFixture {
protected:
    std::unique_ptr<Platform::Nakama::Client> clientB;
    std::optional<Platform::Nakama::Session> b;
    std::unique_ptr<Platform::Nakama::Socket> socketB;
    std::string a;

    // Connects the hub as A and logs B in on `deviceB`; `beforeOpen` subscribes to B's socket
    // before it opens. Callers check HasFatalFailure().
    void ConnectBoth(const std::string& deviceB,
                     const std::function<void(Platform::Nakama::Socket&)>& beforeOpen) {
        server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        auto& h = MakeHub();
        auto connect = h.ConnectLocalAsync();
        ASSERT_TRUE(Finish(connect));
        ASSERT_TRUE(connect.Result());
        a = h.Session()->UserId();
        clientB = std::make_unique<Platform::Nakama::Client>(server.MemoryOptions(), server.HttpTransport(), clock);
        auto login = clientB->AuthenticateDeviceAsync(deviceB);
        ASSERT_TRUE(Finish(login));
        b = login.Result();
        socketB = std::make_unique<Platform::Nakama::Socket>(server.MemoryOptions(), server.WebSocketTransport(), clock);
        beforeOpen(*socketB);
        auto open = socketB->ConnectAsync(*b, true);
        ASSERT_TRUE(Finish(open));
    }
    void TearDown() override {
        socketB.reset();
        HubFixture::TearDown();
    }
    template <typename T>
    T Run(Platform::Task<T> task) {
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }
};

}  // namespace Quillmoor::Chat::Testing
