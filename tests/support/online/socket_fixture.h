#pragma once
// The match socket's test bench: the local server's core on loopback running only the scripted
// match modules of tests/online/modules, a logged-in player, and match socket clients whose
// events are recorded. Frames step the engine (virtual time) while the network runs for real.
//   Pump(pred)                    - steps frames (20 ms each) until pred holds (10 s of wall time)
//   Await(task)                   - Pump until the task ended
//   Rpc(id, json)                 - a server function called over REST as the player
//   Script(matchId, step)         - hands one script step to the match
//   Envelopes(name)               - the realtime envelopes of that name the server read

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "online/network/online_match3_network_client.h"
#include "online/online_statics.h"
#include "platform/nakama/client.h"
#include "platform/util/diag.h"
#include "support/fake_nakama_server.h"
#include "support/headless_fixture.h"
#include "match_runtime.h"

namespace Quillmoor::Online::Testing {

inline std::vector<std::pair<std::string, std::string>> ScriptModules() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const char* name : {"online_match3_script.lua", "online_match3_script_api.lua"}) {
        std::ifstream in(std::string(ONLINE_TEST_MODULES) + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        out.emplace_back(name, text.str());
    }
    return out;
}

// What one client raised.
struct ClientRecord {
    std::vector<Json> events, chats;
    std::vector<std::string> errors, lost;
    std::vector<Platform::ScopedConnection> subscriptions;
};

class SocketFixture : public Quillmoor::Testing::HeadlessFixture {
protected:
    using Client = OnlineMatch3NetworkClient;
    using Session = Platform::Nakama::Session;

    void SetUp() override {
        HeadlessFixture::SetUp();
        ResetOnlineStatics();
        Platform::Diag::SetSink([this](Platform::Diag::Level, std::string_view, std::string_view m) {
            std::lock_guard lock(logMutex);
            logLines.emplace_back(m);
        });
        server = std::make_unique<Quillmoor::Testing::FakeNakamaServer>(ScriptModules());
        server->Start();
        api = std::make_shared<Platform::Nakama::Client>(server->NetOptions());
        session = Login("socket-device-0001");
    }

    void TearDown() override {
        clients.clear();
        records.clear();
        server.reset();
        Platform::Diag::SetSink(nullptr);
        HeadlessFixture::TearDown();
        ResetOnlineStatics();
    }

    bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Steps frames for a while of wall time, whatever happens (to see that nothing comes).
    void Settle(std::chrono::milliseconds wall = std::chrono::milliseconds(400)) {
        Pump([] { return false; }, wall);
    }
    template <typename T>
    bool Await(const Platform::Task<T>& task) {
        const bool ok = Pump([&] { return task.IsCompleted(); });
        EXPECT_TRUE(ok) << "the task did not end";
        return ok;
    }

    Session Login(const std::string& device) {
        auto login = api->AuthenticateDeviceAsync(device);
        Await(login);
        return login.Result();
    }

    OnlineMatch3Hub HubFor(const Session& s) {
        OnlineMatch3Hub hub;
        hub.isConnected = [] { return true; };
        hub.localUserId = [s] { return s.UserId(); };
        hub.client = [this] { return api; };
        hub.session = [s]() -> std::optional<Session> { return s; };
        return hub;
    }

    // A client of the player (or of `who`) with its events recorded in `records`.
    Client& MakeClient(std::optional<Session> who = std::nullopt, Client::Options options = {}) {
        clients.push_back(std::make_unique<Client>(HubFor(who.value_or(session)), std::move(options)));
        records.push_back(std::make_unique<ClientRecord>());
        Client& c = *clients.back();
        ClientRecord& r = *records.back();
        r.subscriptions.emplace_back(c.ServerEventReceived.Subscribe([&r](const Json& e) { r.events.push_back(e); }));
        r.subscriptions.emplace_back(c.QuickChatReceived.Subscribe([&r](const Json& e) { r.chats.push_back(e); }));
        r.subscriptions.emplace_back(
            c.ConnectionError.Subscribe([&r](const std::string& e) { r.errors.push_back(e); }));
        r.subscriptions.emplace_back(c.ConnectionLost.Subscribe([&r](const std::string& e) { r.lost.push_back(e); }));
        return c;
    }
    ClientRecord& RecordOf(std::size_t index = 0) { return *records.at(index); }

    // A client in a match made by "match3_create".
    Client& Joined(Client::Options options = {}) {
        Client& c = MakeClient(std::nullopt, std::move(options));
        auto created = c.ConnectAndCreateMatchAsync(api, session);
        EXPECT_TRUE(Await(created) && created.Result()) << LogText();
        return c;
    }

    std::string Rpc(const std::string& id, const Json& payload, std::optional<Session> as = std::nullopt) {
        auto call = api->RpcAsync(as.value_or(session), id, payload.dump());
        if (!Await(call) || !call.IsCompletedSuccessfully()) return {};
        return call.Result().payload;
    }
    void Script(const std::string& matchId, const Json& step) {
        Json input;
        input["matchId"] = matchId;
        input["step"] = step;
        Rpc("test_match_script", input);
    }

    bool MatchLive(const std::string& id) const {
        for (const auto& m : server->Core().LiveMatches())
            if (m.matchId == id) return true;
        return false;
    }

    std::vector<std::string> Envelopes(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& r : server->Core().RecordedRequests())
            if (r.kind == "ws" && r.method == name) out.push_back(r.body);
        return out;
    }
    std::vector<std::string> RpcBodies(const std::string& id) const {
        std::vector<std::string> out;
        for (const auto& r : server->Requests("http", "POST"))
            if (r.path == "/v2/rpc/" + id) out.push_back(r.body);
        return out;
    }

    std::size_t Logged(std::string_view text) {
        std::lock_guard lock(logMutex);
        std::size_t n = 0;
        for (const auto& line : logLines)
            if (line.find(text) != std::string::npos) ++n;
        return n;
    }
    std::string LogText() {
        std::lock_guard lock(logMutex);
        std::string out;
        for (const auto& line : logLines) out += line + "\n";
        return out;
    }

    std::unique_ptr<Quillmoor::Testing::FakeNakamaServer> server;
    std::shared_ptr<Platform::Nakama::Client> api;
    // Replaced by the login in SetUp.
    Session session = *Session::Restore("eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ1aWQiOiJtZSIsInVzbiI6Im1lIiwiZXhwIjo0MTAyNDQ0ODAwfQ.c2ln", "");
    std::vector<std::unique_ptr<Client>> clients;
    std::vector<std::unique_ptr<ClientRecord>> records;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

}  // namespace Quillmoor::Online::Testing
