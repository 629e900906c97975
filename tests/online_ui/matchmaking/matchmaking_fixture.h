#pragma once
// The matchmaking bench: the local server's core on loopback with the deployed modules, its
// matchmaker every second on a clock the test moves (Tick), and players that each have a match
// socket client and a matchmaking service. Frames step the engine (virtual time) while the
// network runs for real.
//   Player(n)                      - the n-th player (logged in on first use), its client and service
//   Rival(count, invite)           - another player whose ticket is in the pool
//   Search(player, count, invite)  - a search started with the player's own token
//   Tick()                         - one matchmaker interval on the server
//   Pump(pred) / Await(task)       - steps frames until pred holds (10 s of wall time)
//   SetEntryCost(coins, gems)      - the server's entry price; every player then has 100 coins

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/network/online_match3_network_client.h"
#include "online/online_statics.h"
#include "online_ui/matchmaking/online_match3_matchmaking_service.h"
#include "platform/nakama/client.h"
#include "platform/nakama/socket.h"
#include "platform/util/diag.h"
#include "support/fake_nakama_server.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"
#include "match_runtime.h"
#include "matchmaker.h"
#include "server_core.h"

namespace MatchmakingTest {

namespace P = Quillmoor::Platform;
namespace Nk = Quillmoor::Platform::Nakama;
namespace O = Quillmoor::Online;
namespace OU = Quillmoor::OnlineUi;
using Json = nlohmann::json;

struct MatchmakingPlayer {
    Nk::Session session = *Nk::Session::Restore(
        "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJ1aWQiOiJtZSIsInVzbiI6Im1lIiwiZXhwIjo0MTAyNDQ0ODAwfQ.c2ln", "");
    O::OnlineMatch3Hub hub;
    std::shared_ptr<O::OnlineMatch3NetworkClient> network;
    std::shared_ptr<OU::OnlineMatch3MatchmakingService> service;
    std::vector<OU::OnlineMatchmakingProgress> progress;
    std::vector<std::string> errors;
    std::vector<P::ScopedConnection> subscriptions;
    P::CancellationTokenSource cancel;
};

// Another player on a plain socket of its own (one match socket client runs per process): it
// places the same ticket and keeps the notices it gets.
struct MatchmakingRival {
    Nk::Session session = MatchmakingPlayer().session;
    std::unique_ptr<Nk::Socket> socket;
    std::vector<Nk::MatchmakerMatched> notices;
    P::Connection listening;
};

class MatchmakingFixture : public Quillmoor::Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
        P::Diag::SetSink([this](P::Diag::Level, std::string_view, std::string_view m) {
            std::lock_guard lock(logMutex);
            logLines.emplace_back(m);
        });
        GlimmarkServer::ServerOptions options;
        options.matchmakerIntervalSec = 1;
        server = std::make_unique<Quillmoor::Testing::FakeNakamaServer>(std::vector<std::pair<std::string, std::string>>{},
                                                                        options);
        server->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        server->Core().SetNow(now);
        server->Core().RunDueTicks();  // the matchmaker's schedule starts here
        server->Start();
        api = std::make_shared<Nk::Client>(server->NetOptions());
    }

    void TearDown() override {
        players.clear();
        rivals.clear();
        server.reset();
        P::Diag::SetSink(nullptr);
        Quillmoor::Testing::ResetAllStatics();
        HeadlessFixture::TearDown();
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
    template <typename T>
    bool Await(const P::Task<T>& task) {
        const bool ok = Pump([&] { return task.IsCompleted(); });
        EXPECT_TRUE(ok) << "the task did not end\n" << LogText();
        return ok;
    }

    Nk::Session Login(const std::string& device) {
        auto login = api->AuthenticateDeviceAsync(device);
        Await(login);
        return login.Result();
    }

    O::OnlineMatch3Hub HubFor(const Nk::Session& s) {
        O::OnlineMatch3Hub hub;
        hub.isConnected = [] { return true; };
        hub.localUserId = [s] { return s.UserId(); };
        hub.client = [this] { return api; };
        hub.session = [s]() -> std::optional<Nk::Session> { return s; };
        return hub;
    }

    MatchmakingPlayer& Player(std::size_t n) {
        while (players.size() <= n) {
            auto p = std::make_unique<MatchmakingPlayer>();
            p->session = Login("matchmaking-device-" + std::to_string(++logins));
            p->hub = HubFor(p->session);
            p->network = std::make_shared<O::OnlineMatch3NetworkClient>(p->hub);
            p->service = std::make_shared<OU::OnlineMatch3MatchmakingService>(p->network.get(), p->hub);
            MatchmakingPlayer* raw = p.get();
            p->subscriptions.emplace_back(p->service->MatchmakingProgress.Subscribe(
                [raw](const OU::OnlineMatchmakingProgress& e) { raw->progress.push_back(e); }));
            p->subscriptions.emplace_back(
                p->network->ConnectionError.Subscribe([raw](const std::string& e) { raw->errors.push_back(e); }));
            players.push_back(std::move(p));
        }
        return *players[n];
    }

    MatchmakingRival& Rival(int playerCount = 2, std::optional<std::string> invite = std::nullopt) {
        auto r = std::make_unique<MatchmakingRival>();
        r->session = Login("matchmaking-rival-" + std::to_string(rivals.size() + 1));
        r->socket = std::make_unique<Nk::Socket>(server->NetOptions());
        auto connect = r->socket->ConnectAsync(r->session);
        EXPECT_TRUE(Await(connect) && connect.IsCompletedSuccessfully());
        MatchmakingRival* raw = r.get();
        r->listening = r->socket->OnMatchmakerMatched([raw](const Nk::MatchmakerMatched& m) { raw->notices.push_back(m); });
        auto add = r->socket->AddMatchmakerAsync(OU::OnlineMatch3MatchmakingService::BuildTicket(playerCount, invite));
        EXPECT_TRUE(Await(add) && add.IsCompletedSuccessfully());
        rivals.push_back(std::move(r));
        return *rivals.back();
    }

    P::Task<OU::MatchmakingResult> Search(MatchmakingPlayer& p, int count = 2,
                                          std::optional<std::string> invite = std::nullopt, std::string peer = {}) {
        return p.service->FindMatchAsync(api, p.session, count, p.cancel.Token(), std::move(invite), std::move(peer));
    }

    // One matchmaker interval, run on the server's clock.
    void Tick() {
        now += std::chrono::seconds(1);
        server->Core().SetNow(now);
        server->Core().RunDueTicks();
    }
    std::size_t Tickets() { return server->Core().Matchmaking().TicketCount(); }

    // An accepted friend challenge between the two users, as the challenge module stores it: its
    // id is the only one the private queue lets those two in with.
    std::string AcceptedChallenge(const std::string& a, const std::string& b,
                                  std::string id = "7e000000-0000-4000-8000-000000000007") {
        const std::string system = "00000000-0000-0000-0000-000000000000";
        const std::string pair = a < b ? a + ":" + b : b + ":" + a;
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
        GlimmarkServer::StorageWrite invite;
        invite.collection = "online_match3_invites";
        invite.key = pair;
        invite.userId = system;
        invite.value = {{"id", id},     {"sender", a},          {"recipient", b},
                        {"boardId", 3}, {"status", "accepted"}, {"expiresAt", seconds + 3600}};
        invite.permissionRead = 0;
        invite.permissionWrite = 0;
        GlimmarkServer::StorageWrite index = invite;
        index.collection = "online_match3_invite_ids";
        index.key = id;
        index.value = {{"pair", pair}};
        server->Core().Data().WriteObjects(std::nullopt, {invite, index});
        return id;
    }

    void SetEntryCost(int coins, int gems) {
        GlimmarkServer::StorageWrite rewards;
        rewards.collection = "online_match3";
        rewards.key = "rewards";
        rewards.userId = "00000000-0000-0000-0000-000000000000";
        rewards.value = {{"schemaVersion", 1}, {"configVersion", 3}, {"entryCoinCost", coins}, {"entryGemCost", gems}};
        rewards.permissionRead = 2;
        rewards.permissionWrite = 0;
        server->Core().Data().WriteObjects(std::nullopt, {rewards});
    }
    void GiveCoins(const std::string& userId, int coins) { server->Core().Data().UpdateWallet(userId, {{"coins", coins}}); }
    int Coins(const std::string& userId) {
        return server->Core().Data().UpdateWallet(userId, Json::object()).first.value("coins", -1);
    }

    std::size_t RpcCalls(const std::string& id) const {
        std::size_t n = 0;
        for (const auto& r : server->Requests("http", "POST")) n += r.path == "/v2/rpc/" + id;
        return n;
    }
    // The bodies of the socket messages of that name the server read.
    std::vector<Json> Envelopes(const std::string& name) const {
        std::vector<Json> out;
        for (const auto& r : server->Core().RecordedRequests())
            if (r.kind == "ws" && r.method == name) out.push_back(Json::parse(r.body).value(name, Json::object()));
        return out;
    }
    bool MatchLive(const std::string& id) const {
        for (const auto& m : server->Core().LiveMatches())
            if (m.matchId == id) return true;
        return false;
    }

    std::size_t Logged(std::string_view text) {
        std::lock_guard lock(logMutex);
        std::size_t n = 0;
        for (const auto& line : logLines) n += line.find(text) != std::string::npos;
        return n;
    }
    std::string LogText() {
        std::lock_guard lock(logMutex);
        std::string out;
        for (const auto& line : logLines) out += line + "\n";
        return out;
    }

public:  // table rows reach the bench through a reference
    std::chrono::system_clock::time_point now =
        std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());
    std::unique_ptr<Quillmoor::Testing::FakeNakamaServer> server;
    std::shared_ptr<Nk::Client> api;
    std::vector<std::unique_ptr<MatchmakingPlayer>> players;
    int logins = 0;  // a cleared player list starts with new accounts
    std::vector<std::unique_ptr<MatchmakingRival>> rivals;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

}  // namespace MatchmakingTest
