#pragma once
// FakeNakamaServer: the local game server's core with scripting for client tests. It serves
// in memory (transports for the client, answered through the main-thread queue) or on loopback
// (plain or TLS, through the server's own sockets).
//   Seed data through Core() (accounts, storage, tokens) or Lua modules given at construction.
//   SetRoute(method, path, status, body)   - that route answers this instead (until ClearRoutes)
//   SetRpc(id, fn)                          - a server function written in C++ (wins over Lua)
//   HoldRequests(method, path)              - in memory: such requests get no answer until ReleaseHeld
//   DropHeld()                              - in memory: the held requests end as a lost connection
//   FailNextDeviceLogins(n)                 - 500 {"code":13,"message":"Error finding or creating user
//   account."} DropSockets()                           - in memory: every socket ends without a close frame
//   SetIgnorePing(true)                     - `ping` gets no `pong`
//   ShiftDate(seconds)                      - the server clock ("Date", token times) fixed at now + shift
//   SendToSockets(frame)                    - a raw frame to every open socket (in memory or not)
//   CloseSocketsOf(user, code)              - closes that user's sockets with the close code (0: none)
//   RefuseSocketsFor(span)                  - socket upgrades answer 503 for that long
//   HoldChannelJoins(true)                  - channel joins wait unanswered until HoldChannelJoins(false),
//                                             which lets them through in order; ChannelJoinsInFlight()
//                                             counts those waiting (in memory and on loopback)
//   DropRpcReplies(id, n)                   - the function's next n calls run, their replies are lost
//   SeedMessage(m), SeedNotification(n)     - history and stored notifications, with no push
//   PresencesOf(user)                       - the channels that user's sockets are in now
//   Requests()                              - what came in: HTTP with headers, socket envelopes

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "net_server.h"
#include "platform/nakama/client.h"
#include "platform/nakama/transports.h"
#include "server_core.h"
#include "support/temp_dir.h"

namespace Quillmoor::Testing {

struct FakeRequest {
    std::string kind;    // "http" or "ws"
    std::string method;  // HTTP method, or the envelope's message name
    std::string path, query, body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string Header(std::string_view name) const;
};

class FakeNakamaServer {
public:
    // Lua modules as (file name, text); the conformance module's folder may be loaded too.
    explicit FakeNakamaServer(std::vector<std::pair<std::string, std::string>> luaModules = {},
                              GlimmarkServer::ServerOptions options = {});
    ~FakeNakamaServer();
    FakeNakamaServer(const FakeNakamaServer&) = delete;
    FakeNakamaServer& operator=(const FakeNakamaServer&) = delete;

    GlimmarkServer::Core& Core() { return core_; }
    const std::string& ServerKey() const { return core_.Options().serverKey; }

    // ---- in memory ----
    std::shared_ptr<Platform::Nakama::IHttpTransport> HttpTransport();
    std::shared_ptr<Platform::Nakama::IWebSocketTransport> WebSocketTransport();
    // Client options for the in-memory transports (the address only names the server).
    Platform::Nakama::ClientOptions MemoryOptions() const;

    // ---- on loopback ----
    // Starts the sockets (TLS when both files are given); the port.
    std::uint16_t Start(const std::string& certificateFile = {}, const std::string& privateKeyFile = {});
    Platform::Nakama::ClientOptions NetOptions(const std::string& host = "127.0.0.1") const;
    std::uint16_t Port() const { return port_; }

    // ---- scripting ----
    void SetRoute(const std::string& method, const std::string& path, int status, std::string body);
    void ClearRoutes();
    void SetRpc(const std::string& id, GlimmarkServer::CppRpc fn);
    void HoldRequests(const std::string& method, const std::string& path);
    std::size_t HeldCount() const;
    void ReleaseHeld();
    void DropHeld();
    void FailNextDeviceLogins(int count);
    void DropSockets();
    void SetIgnorePing(bool ignore);
    void ShiftDate(std::chrono::seconds shift);
    void SendToSockets(const std::string& frame);
    std::size_t OpenSocketCount() const;
    void CloseSocketsOf(const std::string& userId, int code);
    void RefuseSocketsFor(std::chrono::milliseconds span);
    void HoldChannelJoins(bool hold);
    std::size_t ChannelJoinsInFlight() const;
    void DropRpcReplies(const std::string& id, int count = 1);
    void SeedMessage(GlimmarkServer::ChannelMessage message);
    void SeedNotification(GlimmarkServer::Notification notification);
    std::vector<GlimmarkServer::ChannelPresence> PresencesOf(const std::string& userId) const;

    std::vector<FakeRequest> Requests() const;
    std::vector<FakeRequest> Requests(const std::string& kind, const std::string& method) const;
    void ClearRequests();

    struct Shared;

private:
    TestSupport::TempDir dir_{"fake-nakama"};
    GlimmarkServer::Core core_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<GlimmarkServer::NetServer> net_;
    std::uint16_t port_ = 0;
};

}  // namespace Quillmoor::Testing
