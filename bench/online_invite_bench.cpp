// The friend challenge's server side, with the deployed modules:
//   BM_InviteStatusInCore       - one "match3_invite" "status" of a pending challenge through the
//                                 local server's core, no sockets (target <= 1 ms)
//   BM_InviteStatusRoundTrip    - the same call from our client over loopback until its reply
//                                 (target <= 10 ms; the chat window polls every 750 ms)
//   BM_PrivateTicketHook        - a private ticket of an accepted challenge from its frame to its
//                                 ticket, through the "MatchmakerAdd" before hook, no sockets
//                                 (target <= 1 ms; its removal is not timed)
//   BM_StrangerTicketRefused    - a stranger's ticket with the same id, refused by the hook
//                                 (target <= 1 ms)
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/app/headless_host.h"
#include "platform/nakama/client.h"
#include "server_core.h"
#include "support/fake_nakama_server.h"
#include "wire.h"

namespace {

namespace GS = GlimmarkServer;
namespace Nk = Quillmoor::Platform::Nakama;
using InviteBenchClock = std::chrono::steady_clock;
using Json = nlohmann::json;

// A sends the challenge, B receives it, and C has no part in it.
constexpr const char* kInviteA = "0a000000-0000-4000-8000-00000000000a";
constexpr const char* kInviteB = "0b000000-0000-4000-8000-00000000000b";
constexpr const char* kInviteC = "0c000000-0000-4000-8000-00000000000c";

// The challenge is looked up by the other player alone, with id and boardId sent as null. The peer
// id is pasted in without JSON escaping, so it must hold no quotes or backslashes.
std::string InviteStatusPayload(const std::string& peer) {
    return R"({"action":"status","peerId":")" + peer + R"(","id":null,"boardId":null})";
}

GS::RpcContext InviteCaller(const std::string& user) {
    GS::RpcContext context;
    context.userId = user;
    return context;
}

// A core with the deployed modules, three players and A's challenge to B.
struct InviteCore {
    // The benches declare this struct before the sink and the socket, so the core is destroyed
    // after the connection opened on it.
    GS::Core core;
    std::string id;

    // The modules must be loaded before the RPC can run, and the accounts are seeded before A
    // challenges B. With accept false the challenge stays pending, as the status bench needs; with
    // true B accepts it, as the ticket benches need.
    explicit InviteCore(bool accept) {
        core.LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        for (const char* user : {kInviteA, kInviteB, kInviteC}) core.SeedAccount(std::string("bench-invite-") + user, user);
        const auto sent = core.CallRpc("match3_invite", InviteCaller(kInviteA),
                                       R"({"action":"create","peerId":")" + std::string(kInviteB) + R"(","id":null,"boardId":3})");
        // The challenge's id comes from the server's reply; the acceptance and both ticket frames
        // are built from it.
        id = Json::parse(sent.payload).value("id", "");
        if (accept)
            core.CallRpc("match3_invite", InviteCaller(kInviteB),
                         R"({"action":"accept","peerId":")" + std::string(kInviteA) + R"(","id":")" + id +
                             R"(","boardId":null})");
    }
};

// Keeps just the newest frame. The ticket benches read it straight after OnText, so they rely on
// the reply being sent within that call; a further frame would replace it.
struct InviteSink : GS::RealtimeSink {
    void Send(std::string text) override { last = std::move(text); }
    void Close(int) override {}
    std::string last;
};

// Opens a realtime connection without a network: the request line carries the token as a socket
// client's would, URL-encoded because it sits in the query. std::get throws if the core answered
// with anything but a connection. OnOpened comes before the first frame is passed in.
std::unique_ptr<GS::RealtimeConnection> InviteSocket(GS::Core& core, const std::string& user,
                                                     const std::shared_ptr<InviteSink>& sink) {
    auto opened = core.OpenRealtime({"GET", "/ws?token=" + GS::UrlEncode(core.IssueToken(user)), {}, ""}, sink);
    auto connection = std::move(std::get<std::unique_ptr<GS::RealtimeConnection>>(opened));
    connection->OnOpened();
    return connection;
}

// In the matchmaker's query a leading "+" makes a term required. The string properties repeat the
// same four values because two tickets pair only when each one's query fits the other's
// properties. For id "x1" the query ends in "+properties.inviteId:x1" and the property inviteId is
// "x1".
std::string InviteTicketFrame(const std::string& id) {
    return Json{{"cid", "1"},
                {"matchmaker_add",
                 {{"min_count", 2},
                  {"max_count", 2},
                  {"query", "+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:private "
                            "+properties.inviteId:" + id},
                  {"string_properties",
                   {{"mode", "online_match3"}, {"playerCount", "2"}, {"queue", "private"}, {"inviteId", id}}}}}}
        .dump();
}

// B asks about A, the receiving side of the challenge. Asking for the status leaves it pending, so
// one payload serves every iteration.
void BM_InviteStatusInCore(benchmark::State& state) {
    InviteCore bench(false);
    const std::string payload = InviteStatusPayload(kInviteA);
    for (auto _ : state) {
        auto out = bench.core.CallRpc("match3_invite", InviteCaller(kInviteB), payload);
        // Looking for "pending" makes sure that a real challenge is being read, and not an empty
        // answer that would be quicker to give.
        if (out.failure || out.payload.find("pending") == std::string::npos) {
            state.SkipWithError(("not the pending challenge: " + out.payload).c_str());
            break;
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_InviteStatusInCore)->Unit(benchmark::kMicrosecond);

void BM_InviteStatusRoundTrip(benchmark::State& state) {
    Quillmoor::Platform::HeadlessHost host;
    Quillmoor::Testing::FakeNakamaServer server;
    server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    server.Start();
    auto api = std::make_shared<Nk::Client>(server.NetOptions());
    // The condition is tested between steps, so a reply is noticed up to one step and one sleep
    // after it arrives. That delay is part of the measured round trip.
    auto pump = [&host](const std::function<bool()>& done) {
        const auto end = InviteBenchClock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (InviteBenchClock::now() > end) return false;
            host.Step(0.005);
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
        return true;
    };
    // Both logins run at the same time and one wait covers the two.
    auto loginA = api->AuthenticateDeviceAsync("bench-invite-device-a");
    auto loginB = api->AuthenticateDeviceAsync("bench-invite-device-b");
    pump([&] { return loginA.IsCompleted() && loginB.IsCompleted(); });
    const Nk::Session a = loginA.Result(), b = loginB.Result();
    // The challenge has to exist before the first timed call. If it was not created, the first
    // status reply lacks "pending" and the bench stops with an error.
    auto create = api->RpcAsync(a, "match3_invite",
                                R"({"action":"create","peerId":")" + b.UserId() + R"(","id":null,"boardId":3})");
    pump([&] { return create.IsCompleted(); });
    const std::string payload = InviteStatusPayload(a.UserId());
    for (auto _ : state) {
        const auto start = InviteBenchClock::now();
        auto call = api->RpcAsync(b, "match3_invite", payload);
        const bool done = pump([&] { return call.IsCompleted(); });
        // The time is taken before the reply is checked, so searching the payload is not counted.
        state.SetIterationTime(std::chrono::duration<double>(InviteBenchClock::now() - start).count());
        if (!done || !call.IsCompletedSuccessfully() || call.Result().payload.find("pending") == std::string::npos) {
            state.SkipWithError("no pending challenge came back");
            break;
        }
    }
}
BENCHMARK(BM_InviteStatusRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_PrivateTicketHook(benchmark::State& state) {
    InviteCore bench(true);
    auto sink = std::make_shared<InviteSink>();
    auto socket = InviteSocket(bench.core, kInviteA, sink);
    const std::string frame = InviteTicketFrame(bench.id);
    for (auto _ : state) {
        socket->OnText(frame);
        const Json reply = Json::parse(sink->last);
        // A reply without "matchmaker_ticket" falls back to an empty object and then to an empty
        // string, so a refusal shows up as an empty ticket and not as an exception.
        const std::string ticket = reply.value("matchmaker_ticket", Json::object()).value("ticket", "");
        if (ticket.empty()) {
            state.SkipWithError(("the ticket was refused: " + sink->last).c_str());
            break;
        }
        // Each ticket is removed before the next is added, outside the timing. Otherwise A's
        // tickets would pile up in the matchmaker and later iterations would measure a fuller
        // pool.
        state.PauseTiming();
        socket->OnText(Json{{"cid", "2"}, {"matchmaker_remove", {{"ticket", ticket}}}}.dump());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PrivateTicketHook)->Unit(benchmark::kMicrosecond);

// C sends the very frame that A may send, with the id of a challenge already accepted, so only the
// sender differs. A refused frame leaves no ticket behind, and nothing has to be removed between
// iterations.
void BM_StrangerTicketRefused(benchmark::State& state) {
    InviteCore bench(true);
    auto sink = std::make_shared<InviteSink>();
    auto socket = InviteSocket(bench.core, kInviteC, sink);
    const std::string frame = InviteTicketFrame(bench.id);
    for (auto _ : state) {
        socket->OnText(frame);
        // The quotes tie the search to the JSON key "error", so the bare word inside a message
        // does not count as a refusal.
        if (sink->last.find("\"error\"") == std::string::npos) {
            state.SkipWithError(("the stranger got in: " + sink->last).c_str());
            break;
        }
    }
}
BENCHMARK(BM_StrangerTicketRefused)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
