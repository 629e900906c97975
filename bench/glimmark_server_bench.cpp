// The local game server under load, and its core without sockets.
//   - 500 socket clients against the glimmark-server program with a state file, each calling an
//     RPC that counts its calls in storage, one call at a time in a loop. Targets: at least
//     3,000 RPC/s, p99 at most 250 ms, and no lost write: after a clean stop (SIGTERM) and a start
//     from the same state file, each client reads back the count its answers reached. The
//     environment variable GLIMMARK_SERVER_UNDER_LOAD names another build of the program to compare.
//   - A Lua echo RPC and a storage write plus read, each as a full REST request (token check,
//     JSON, handler). Target: at most 20 µs per call.
//   - Authoritative matches: one tick with 4 presences, 10 incoming messages and 4 broadcasts,
//     without sockets (target at most 50 µs); a match_data_send from its frame to the handler's
//     queue (target at most 20 µs); the echo round trip over loopback at tick rate 10 (recorded;
//     about one tick).
//   - The matchmaker: one interval over 1,000 waiting tickets with the game's query, min 2 and
//     max 2, which pairs them all off (target at most 20 ms), and 1,000 tickets none of which
//     another's query takes, so every ticket scans every other (recorded); a
//     matchmaker_add from its frame to its reply with a before hook, without sockets (target at
//     most 50 µs).
//   - The friend graph without sockets: a list of 100 relations as a full REST request (target at
//     most 1 ms); an add with the game's AddFriends after hook, its invite push and its 103 push
//     to the target's socket (target at most 500 µs).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <latch>
#include <thread>

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "match_runtime.h"
#include "matchmaker.h"
#include "net_server.h"
#include "server_core.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using namespace GlimmarkServer;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Runs a socket load test against a separate server process, then the registered benchmarks, most
// of which hand requests or WebSocket text straight to a Core. In the load test, client threads
// log in, wait on a latch and call a counting RPC until a shared deadline; SocketLoad then
// restarts the server and compares the stored counts with the answered ones. The in-process
// fixtures seed accounts, and those with sockets send the replies to NullSink. MatchBench also
// moves the clock by hand, so its ticks do not wait for real time.
constexpr int kClients = 500;
constexpr double kSeconds = 3.0;

// The counter is kept per user, so clients do not disturb each other and the n-th call of one user
// returns n. The first call finds no object and writes 1; the second reads 1 and writes 2. A
// client can therefore spot a lost or doubled write from the answer alone.
const char* kCounterModule = R"(local nk = require("nakama")
nk.register_rpc(function(context, payload)
  local found = nk.storage_read({{collection = "bench", key = "counter", user_id = context.user_id}})
  local n = 1
  if #found > 0 then n = found[1].value.n + 1 end
  nk.storage_write({{collection = "bench", key = "counter", user_id = context.user_id, value = {n = n},
                     permission_read = 1, permission_write = 0}})
  return nk.json_encode({n = n})
end, "bench_count")
)";

// Opens a new connection for each call and returns only the body. The HTTP status is dropped, so
// callers notice a refusal when a JSON field they need is missing. Connect, write and read
// failures throw.
std::string Request(uint16_t port, http::verb verb, const std::string& target, const std::string& body,
                    const std::string& authorization) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> req{verb, target, 11};
    req.set(http::field::host, "127.0.0.1");
    req.set(http::field::authorization, authorization);
    req.set(http::field::content_type, "application/json");
    req.body() = body;
    // Derives Content-Length from the body, so it has to follow the assignment of the body.
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response<http::string_body> res;
    http::read(stream, buffer, res);
    // With an error code the shutdown does not throw, so a peer that closed first cannot cost the
    // caller a body already read.
    beast::error_code ec;
    stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    return res.body();
}

// Each thread writes only its own entry and SocketLoad reads the entries after joining the
// threads, so the fields need no lock. An empty token marks a client that did not get through
// login.
struct LoadClient {
    std::string token, userId;
    // Counts answers received, not requests sent; SocketLoad holds this number against the stored
    // counter.
    int64_t answered = 0;
    std::vector<float> latenciesMs;
    bool failed = false;
};

// `ready` counts clients logged in and connected; `go` opens once the measured time is set.
void RunClient(uint16_t port, int index, LoadClient& c, std::latch& ready, std::latch& go,
               const std::atomic<Clock::rep>& endAt) {
    // Tells the catch block whether this thread has already counted down. A client that fails
    // during login must still release its share of the latch, or SocketLoad would wait forever;
    // counting down twice would break the latch's precondition.
    bool counted = false;
    try {
        // Basic authentication encodes user:password. The key takes the place of the user and the
        // password is empty, which is why the colon ends the string.
        std::string key = Base64Encode(std::string(GLIMMARK_SERVER_KEY) + ":");
        // The index in the device id gives each thread its own account, and so its own counter.
        Json session = Json::parse(Request(port, http::verb::post, "/v2/account/authenticate/device?create=true",
                                           Json{{"id", "bench-load-device-" + std::to_string(index)}}.dump(),
                                           "Basic " + key));
        c.token = session.at("token");
        Json account = Json::parse(Request(port, http::verb::get, "/v2/account", "", "Bearer " + c.token));
        c.userId = account.at("user").at("id");
        asio::io_context ioc;
        websocket::stream<beast::tcp_stream> ws(ioc);
        beast::get_lowest_layer(ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        ws.handshake("127.0.0.1", "/ws?token=" + c.token);
        ws.text(true);
        beast::flat_buffer buffer;
        int64_t cid = 0;
        // Writes one request and blocks for one message, so a client has at most one call in
        // flight. A message without an rpc member makes at() throw, which ends this client as
        // failed.
        auto call = [&] {
            std::string frame = R"({"cid":")" + std::to_string(++cid) + R"(","rpc":{"id":"bench_count","payload":""}})";
            ws.write(asio::buffer(frame));
            buffer.clear();
            ws.read(buffer);
            Json reply = Json::parse(beast::buffers_to_string(buffer.data()));
            Json count = Json::parse(reply.at("rpc").at("payload").get<std::string>());
            // With 3 answers so far, this reply must say 4. A wrong number marks the client as
            // failed but lets it go on calling.
            if (count.at("n") != c.answered + 1) c.failed = true;
            ++c.answered;
        };
        call();  // warm-up, counted like the rest
        ready.count_down();
        counted = true;
        go.wait();
        // Loaded only after the latch opens. SocketLoad stores the deadline before it counts go
        // down, so this thread sees that value and not the initial 0.
        const Clock::time_point end{Clock::duration(endAt.load())};
        while (Clock::now() < end) {
            auto start = Clock::now();
            call();
            c.latenciesMs.push_back(std::chrono::duration<float, std::milli>(Clock::now() - start).count());
        }
        ws.close(websocket::close_code::normal);
    } catch (const std::exception& e) {
        // A client already marked by a wrong count prints no second message.
        if (!c.failed) std::fprintf(stderr, "client %d: %s\n", index, e.what());
        c.failed = true;
        if (!counted) ready.count_down();
    }
}

// Starts the server with a state file, releases all clients together, stops and restarts the
// server, and reads every logged-in client's counter back. Results are only printed: a missed
// target does not change the exit code, and a server that fails to start ends this test but not
// the benchmarks after it.
void SocketLoad() {
    TestSupport::TempDir dir{"glimmark-server-load"};
    std::ofstream(dir / "counter.lua") << kCounterModule;
    const auto state = dir.Path() / "state.json";
    const char* other = std::getenv("GLIMMARK_SERVER_UNDER_LOAD");
    TestSupport::ServerProcess server({"--runtime.path", dir.Path().string()}, 0, state,
                                      other ? other : TestSupport::ServerProcess::DefaultProgram);
    const uint16_t port = server.Port();
    if (port == 0) {
        std::fprintf(stderr, "glimmark-server did not start\n");
        return;
    }
    // Sized once before the threads start, because each thread holds a reference to its entry and
    // a later reallocation would leave it dangling.
    std::vector<LoadClient> clients(kClients);
    // ready takes one count from each client; go has a single count that frees all of them at
    // once.
    std::latch ready(kClients), go(1);
    std::atomic<Clock::rep> endAt{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] { RunClient(port, i, clients[i], ready, go, endAt); });
    // Every client is logged in and connected before the clock starts.
    ready.wait();
    const auto measuredFrom = Clock::now();
    // The deadline travels as a raw steady-clock tick count, which RunClient turns back into a
    // time_point. It must be stored before go opens.
    endAt = (measuredFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kSeconds)))
                .time_since_epoch()
                .count();
    go.count_down();
    for (auto& t : threads) t.join();
    // Measured after the joins and not taken from kSeconds: a call begun just before the deadline
    // still finishes and is counted, so the time it took has to be in the divisor.
    const double elapsed = std::chrono::duration<double>(Clock::now() - measuredFrom).count();

    std::vector<float> all;
    int failed = 0;
    for (const auto& c : clients) {
        all.insert(all.end(), c.latenciesMs.begin(), c.latenciesMs.end());
        failed += c.failed;
    }
    std::sort(all.begin(), all.end());
    // Picks by position in the sorted list: of 1,000 samples, p 0.50 takes index 500. The min
    // keeps p 1.0 on the last element, and an empty list gives 0.
    auto percentile = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * all.size()))]; };

    // A clean stop, a start from the same file: every answered count must be there.
    server.Stop();
    // Read between Stop and Start, so the size is that of the file the stopped process left
    // behind.
    const auto stateBytes = std::filesystem::exists(state) ? std::filesystem::file_size(state) : 0;
    int64_t lost = 0;
    if (!server.Start()) {
        std::fprintf(stderr, "glimmark-server did not start again\n");
        return;
    }
    for (const auto& c : clients) {
        // Without a token there was no login, so there is no counter to ask for.
        if (c.token.empty()) continue;
        Json read = Json::parse(Request(server.Port(), http::verb::post, "/v2/storage",
                                        Json{{"object_ids", {{{"collection", "bench"}, {"key", "counter"},
                                                              {"user_id", c.userId}}}}}.dump(),
                                        "Bearer " + c.token));
        int64_t stored = 0;
        // The stored value is JSON text inside the JSON reply and needs a second parse. A missing
        // object or a missing n counts as 0, so all of that client's answers are then reported as
        // lost.
        if (read.contains("objects")) stored = Json::parse(read["objects"][0].value("value", "{}")).value("n", int64_t{0});
        // Only a shortfall counts. With 40 answered and 38 stored, 2 writes are lost; with 41
        // stored none is, since a write can land although its answer did not reach the client.
        lost += std::max<int64_t>(0, c.answered - stored);
    }
    std::printf(
        "%d socket clients, one counting RPC at a time each, state file on (%.0f KB): %.0f RPC/s, p50 %.1f ms, "
        "p99 %.1f ms, max %.1f ms; lost writes after a clean stop: %lld; failed clients: %d "
        "(targets: >= 3000 RPC/s, p99 <= 250 ms, 0 lost)\n",
        kClients, stateBytes / 1024.0, all.size() / elapsed, percentile(0.50), percentile(0.99),
        all.empty() ? 0.0 : all.back(), static_cast<long long>(lost), failed);
    std::fflush(stdout);
}

// The Lua file must be on disk before LoadRuntime reads the folder, and the account is seeded
// before a token is issued for it. dir is declared before core, so it is destroyed after the core
// that loaded from it.
struct BenchServer {
    BenchServer() {
        std::ofstream(dir / "echo.lua") << "local nk = require('nakama')\n"
                                           "nk.register_rpc(function(context, payload) return payload end, 'echo')\n";
        core.LoadRuntime(dir.Path());
        core.SeedAccount("bench-device-01", "0b1e2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d", "bench");
        auth = "Bearer " + core.IssueToken("0b1e2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    }
    TestSupport::TempDir dir{"glimmark-server-bench"};
    Core core;
    std::string auth;
};

void BM_LuaEchoRpc(benchmark::State& state) {
    BenchServer s;
    // The body is a JSON string that itself holds JSON text, hence the two levels of escaping.
    HttpRequest req{"POST", "/v2/rpc/echo", {{"Authorization", s.auth}}, "\"{\\\"a\\\":1}\""};
    for (auto _ : state) {
        HttpResponse res = s.core.Handle(req);
        if (res.status != 200) state.SkipWithError("the echo failed");
        benchmark::DoNotOptimize(res.body.data());
        if (state.iterations() % 1000 == 0) s.core.ClearRecordedRequests();
    }
}
BENCHMARK(BM_LuaEchoRpc);

// One pass is a write and a read, and the reported time covers both. Every pass writes the same
// collection and key for the same user, so it replaces one object and does not add more.
void BM_StorageWriteThenRead(benchmark::State& state) {
    BenchServer s;
    HttpRequest write{"PUT", "/v2/storage", {{"Authorization", s.auth}},
                      R"({"objects":[{"collection":"bench","key":"save","value":"{\"coins\":120,\"level\":37}"}]})"};
    HttpRequest read{"POST", "/v2/storage", {{"Authorization", s.auth}},
                     R"({"object_ids":[{"collection":"bench","key":"save","user_id":"0b1e2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"}]})"};
    for (auto _ : state) {
        HttpResponse w = s.core.Handle(write);
        HttpResponse r = s.core.Handle(read);
        if (w.status != 200 || r.status != 200) state.SkipWithError("storage failed");
        benchmark::DoNotOptimize(r.body.data());
    }
}
BENCHMARK(BM_StorageWriteThenRead);

// ---- matches ----

const char* kMatchModule = R"(local M = {}
function M.match_init(c, p) return {}, 10, "bench" end
function M.match_join_attempt(c, d, t, s, p, m) return s, true end
function M.match_join(c, d, t, s, p) return s end
function M.match_leave(c, d, t, s, p) return s end
function M.match_loop(c, d, t, s, messages)
  local n = 0
  for _, m in ipairs(messages) do
    n = n + 1
    if n <= 4 then d.broadcast_message(m.op_code, m.data, nil, m.sender, true) end
  end
  return s
end
function M.match_terminate(c, d, t, s, g) return s end
function M.match_signal(c, d, t, s, data) return s, data end
return M
)";

// Takes the place of the transport: what the core sends to a client ends here. DoNotOptimize keeps
// the text from being treated as unused, and Close has no connection to end.
class NullSink : public RealtimeSink {
public:
    void Send(std::string text) override { benchmark::DoNotOptimize(text.data()); }
    void Close(int) override {}
};

// Puts four users into one match before any timing starts. The clock is fixed before the match is
// created, and Tick carries on from that instant. sockets is declared after core, so the
// connections are destroyed before the core that opened them.
struct MatchBench {
    MatchBench() {
        std::ofstream(dir / "bench_match.lua") << kMatchModule;
        core.LoadRuntime(dir.Path());
        core.SetNow(now);
        matchId = core.Matches().CreateMatch("bench_match", Json::object());
        for (int i = 0; i < 4; ++i) {
            // The stem has 35 characters, so one more digit completes a UUID; this works for
            // indexes 0 to 9 only.
            std::string user = "0b1e2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4" + std::to_string(i);
            core.SeedAccount("bench-match-device-" + std::to_string(i), user, "bench" + std::to_string(i));
            auto opened = core.OpenRealtime({"GET", "/ws?token=" + core.IssueToken(user), {}, ""}, std::make_shared<NullSink>());
            // OpenRealtime returns a variant, and std::get throws if it holds something other than
            // a connection, so a refused login stops the setup here.
            sockets.push_back(std::move(std::get<std::unique_ptr<RealtimeConnection>>(opened)));
            sockets.back()->OnOpened();
            sockets.back()->OnText(R"({"cid":"1","match_join":{"match_id":")" + matchId + R"("}})");
        }
        members = core.LiveMatches().at(0).presences;
    }
    // Moves the clock by 100 ms, one period at the rate of 10 that match_init returns, so each
    // call makes one tick due. BM_MatchTick relies on this and treats any result but 1 as an
    // error.
    size_t Tick() {
        now += std::chrono::milliseconds(100);
        core.SetNow(now);
        return core.RunDueTicks();
    }
    TestSupport::TempDir dir{"glimmark-match-bench"};
    Core core;
    std::chrono::system_clock::time_point now{std::chrono::seconds(1798000000)};
    std::string matchId;
    std::vector<std::unique_ptr<RealtimeConnection>> sockets;
    std::vector<MatchMember> members;
};

// ---- chat ----

// Users with one socket each on the core, no transport.
struct ChatBench {
    // The same index refers to one user in ids and in sockets, and the benchmarks use index 0 as
    // the acting user. status goes into the connection URL as text; the status and friend
    // benchmarks pass "true".
    explicit ChatBench(int users, const char* status = "false") {
        for (int i = 0; i < users; ++i) {
            // The prefix has 24 characters and the number is padded to 12, which with the
            // terminator makes 37 bytes. User 7 gets an id ending in 000000000007.
            char id[40];
            std::snprintf(id, sizeof id, "0c1e2c3d-4e5f-4a6b-8c7d-%012d", i);
            core.SeedAccount("bench-chat-device-" + std::to_string(i), id, "chat" + std::to_string(i));
            ids.push_back(id);
            auto opened = core.OpenRealtime({"GET", "/ws?status=" + std::string(status) + "&token=" + core.IssueToken(id), {}, ""},
                                            std::make_shared<NullSink>());
            sockets.push_back(std::move(std::get<std::unique_ptr<RealtimeConnection>>(opened)));
            sockets.back()->OnOpened();
        }
    }
    Core core;
    std::vector<std::string> ids;
    std::vector<std::unique_ptr<RealtimeConnection>> sockets;
};

void BM_ChannelMessageTo10(benchmark::State& state) {
    ChatBench b(10);
    // All ten users join, the sender included, before the first send is timed. The send below
    // names the channel by its id, 2...bench, and not by the join's target.
    for (auto& s : b.sockets) s->OnText(R"({"cid":"1","channel_join":{"target":"bench","type":1,"persistence":true}})");
    const std::string send = R"({"cid":"2","channel_message_send":{"channel_id":"2...bench","content":"{\"text\":\"salaam\"}"}})";
    for (auto _ : state) b.sockets[0]->OnText(send);
}
BENCHMARK(BM_ChannelMessageTo10)->Unit(benchmark::kMicrosecond);

// Fills the store directly and untimed, so a pass measures only one full request, token check and
// JSON included, for 100 of the 10,000 messages.
void BM_HistoryPageOf100From10000(benchmark::State& state) {
    ChatBench b(1);
    for (int i = 0; i < 10000; ++i) {
        ChannelMessage m;
        m.channelId = "2...bench";
        m.senderId = b.ids[0];
        m.username = "chat0";
        m.content = R"({"text":"message )" + std::to_string(i) + R"("})";
        // Integer division gives ten messages in a row the same second: indexes 0 to 9 get
        // 1798000000 and index 10 gets 1798000001. Time alone therefore does not order them.
        m.createTime = 1798000000 + i / 10;
        b.core.SeedMessage(m);
    }
    std::string token = b.core.IssueToken(b.ids[0]);
    HttpRequest req{"GET", "/v2/channel/2...bench?limit=100&forward=false", {{"Authorization", "Bearer " + token}}, ""};
    for (auto _ : state) {
        HttpResponse r = b.core.Handle(req);
        if (r.status != 200) state.SkipWithError("history failed");
        benchmark::DoNotOptimize(r.body.data());
    }
}
BENCHMARK(BM_HistoryPageOf100From10000)->Unit(benchmark::kMicrosecond);

void BM_StatusUpdateTo100Followers(benchmark::State& state) {
    // 101 users make one who updates and 100 who follow; the follows are sent before the loop.
    ChatBench b(101, "true");
    const std::string follow = R"({"cid":"1","status_follow":{"user_ids":[")" + b.ids[0] + R"("]}})";
    for (size_t i = 1; i < b.sockets.size(); ++i) b.sockets[i]->OnText(follow);
    // Its parity switches the status between s1 and s0, so each update differs from the one
    // before.
    int n = 0;
    for (auto _ : state)
        b.sockets[0]->OnText(R"({"cid":"2","status_update":{"status":"s)" + std::to_string(++n % 2) + R"("}})");
}
BENCHMARK(BM_StatusUpdateTo100Followers)->Unit(benchmark::kMicrosecond);

void BM_FriendListOf100(benchmark::State& state) {
    ChatBench b(101, "true");
    for (size_t i = 1; i < b.ids.size(); ++i) {
        // A relation is two edges whose states must fit together. For i = 1 user 0 holds 1 and the
        // other side 3 - 1 = 2; for i = 2 it is 2 and 1; for i = 3 both sides hold 0.
        b.core.Data().PutFriendEdge(b.ids[0], b.ids[i], static_cast<int>(i % 3));
        b.core.Data().PutFriendEdge(b.ids[i], b.ids[0], i % 3 == 0 ? 0 : 3 - static_cast<int>(i % 3));
    }
    const std::string token = b.core.IssueToken(b.ids[0]);
    HttpRequest req{"GET", "/v2/friend?limit=100", {{"Authorization", "Bearer " + token}}, ""};
    for (auto _ : state) {
        HttpResponse r = b.core.Handle(req);
        // The size test catches a short list: 100 relations at 150 bytes or more each make at
        // least 15,000 bytes.
        if (r.status != 200 || r.body.size() < 100 * 150) return state.SkipWithError("the list did not come back");
        benchmark::DoNotOptimize(r.body.data());
    }
}
BENCHMARK(BM_FriendListOf100)->Unit(benchmark::kMicrosecond);

// Each add asks a new target, so each is an invite with both pushes; the hook runs the game's module.
void BM_FriendAddWithItsHookAnd103(benchmark::State& state) {
    ChatBench b(2, "true");
    b.core.LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    const std::string token = b.core.IssueToken(b.ids[0]);
    // The add and the removal share this path and differ only in the verb.
    const std::string remove = "/v2/friend?ids=" + b.ids[1];
    HttpRequest add{"POST", remove, {{"Authorization", "Bearer " + token}}, ""};
    HttpRequest undo{"DELETE", remove, {{"Authorization", "Bearer " + token}}, ""};
    for (auto _ : state) {
        HttpResponse r = b.core.Handle(add);
        state.PauseTiming();
        // Looked up from the target's side, where an invite must show as 2. Without the check, an
        // add that did nothing would be timed as a quick success.
        if (r.status != 200 || b.core.Data().FriendState(b.ids[1], b.ids[0]) != 2) return state.SkipWithError("no invite");
        // Every pass invites the same user, so the relation has to be removed, untimed, to make
        // the next add an invite again.
        b.core.Handle(undo);
        state.ResumeTiming();
    }
    // Looks once, after the loop, for a notification with code 103 among the target's first 100,
    // so a run in which none was stored ends as an error.
    const auto page = b.core.Data().ListNotifications(b.ids[1], 100, "");
    bool told = false;
    for (const auto& n : page.notifications) told = told || n.code == 103;
    if (!told) state.SkipWithError("no 103 was kept");
}
BENCHMARK(BM_FriendAddWithItsHookAnd103)->Unit(benchmark::kMicrosecond);

void BM_MatchTick(benchmark::State& state) {
    MatchBench b;
    const std::string data(64, 'm');
    for (auto _ : state) {
        // i % 4 spreads the ten messages over the members: the first two send three each, the
        // others two. Queuing them is part of the measured time, and the Lua loop broadcasts only
        // the first four.
        for (int i = 0; i < 10; ++i) b.core.Matches().Data(b.members[i % 4], b.matchId, 1, data, true);
        if (b.Tick() != 1) state.SkipWithError("the tick did not run");
    }
    state.SetLabel("4 presences, 10 messages, 4 broadcasts (target <= 50 us)");
}
BENCHMARK(BM_MatchTick)->Unit(benchmark::kMicrosecond);

void BM_MatchDataSendToQueue(benchmark::State& state) {
    MatchBench b;
    // The frame carries its data as Base64, so decoding 64 bytes is part of this path, while
    // BM_MatchTick passes the raw bytes.
    const std::string frame = R"({"match_data_send":{"match_id":")" + b.matchId + R"(","op_code":"1","data":")" +
                              Base64Encode(std::string(64, 'm')) + R"(","reliable":true}})";
    int64_t queued = 0;
    for (auto _ : state) {
        b.sockets[0]->OnText(frame);
        // 100 sends stay below the queue's limit, so no timed send meets a full queue. The tick
        // that drains it is not timed.
        if (++queued % 100 == 0) {
            state.PauseTiming();
            b.Tick();  // empties the queue, which holds 128
            state.ResumeTiming();
        }
    }
    state.SetLabel("frame to queue (target <= 20 us)");
}
BENCHMARK(BM_MatchDataSendToQueue)->Unit(benchmark::kMicrosecond);

// The program's own ticks on real time: an echo waits for the next tick of ten a second.
void BM_MatchEchoOverLoopback(benchmark::State& state) {
    TestSupport::TempDir dir{"glimmark-match-echo"};
    std::ofstream(dir / "bench_match.lua") << kMatchModule;
    Core core;
    core.LoadRuntime(dir.Path());
    // Declared after core, so it is destroyed first and the core outlives the server that uses it.
    NetServer net(core, NetServerOptions{0, "", "", 2});
    uint16_t port = net.Start();
    const std::string user = "0b1e2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c5f";
    core.SeedAccount("bench-echo-device", user, "echo");
    std::string matchId = core.Matches().CreateMatch("bench_match", Json::object());
    asio::io_context ioc;
    websocket::stream<beast::tcp_stream> ws(ioc);
    beast::get_lowest_layer(ws).connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    ws.handshake("127.0.0.1", "/ws?token=" + core.IssueToken(user));
    ws.text(true);
    beast::flat_buffer buffer;
    // Reads and drops messages until one has the wanted member, because other pushes may come in
    // between. A failed read throws out of the loop.
    auto readUntil = [&](const char* member) {
        for (;;) {
            buffer.clear();
            ws.read(buffer);
            if (Json::parse(beast::buffers_to_string(buffer.data())).contains(member)) return;
        }
    };
    ws.write(asio::buffer(R"({"cid":"1","match_join":{"match_id":")" + matchId + R"("}})"));
    // Waits for the answer to the join, so the data frames that follow come from a user already in
    // the match.
    readUntil("match");
    const std::string frame = R"({"match_data_send":{"match_id":")" + matchId + R"(","op_code":"1","data":"aGk="}})";
    for (auto _ : state) {
        ws.write(asio::buffer(frame));
        readUntil("match_data");
    }
    ws.close(websocket::close_code::normal);
    state.SetLabel("tick rate 10 (recorded; about one tick)");
}
// The count is fixed because a pass waits for a tick: at about 100 ms each, 40 passes take about
// four seconds.
BENCHMARK(BM_MatchEchoOverLoopback)->Unit(benchmark::kMillisecond)->Iterations(40);

// ---- the matchmaker ----

void BM_MatchmakerInterval(benchmark::State& state) {
    const bool apart = state.range(0) == 1;
    Matchmaker::Hooks hooks;
    hooks.nowMillis = [] { return int64_t{1798000000000}; };
    hooks.clockFixed = [] { return true; };
    hooks.push = [](const std::string&, const std::string& text) { benchmark::DoNotOptimize(text.data()); };
    hooks.tokenKey = "bench-key";
    const std::string query = "+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:public";
    size_t formed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Built anew and filled while the clock is off, so that each timed interval starts with
        // all 1,000 tickets waiting.
        Matchmaker m({}, hooks);
        for (int i = 0; i < 1000; ++i) {
            std::string n = std::to_string(i);
            // In the apart case ticket 7 asks for seat 7 but offers x7, so no query accepts
            // another ticket. Otherwise the seat is still offered but no query mentions it, and
            // any two tickets fit together.
            m.Add({"user-" + n, "session-" + n, "u" + n}, apart ? query + " +properties.seat:" + n : query, 2, 2, 1,
                  {{{"mode", "online_match3"}, {"playerCount", "2"}, {"queue", "public"}, {"seat", apart ? "x" + n : n}}, {}});
        }
        state.ResumeTiming();
        formed += m.Process().size();
        state.PauseTiming();
        // Stop does its work while the clock is off, since m itself is destroyed at the end of the
        // pass, after timing has resumed.
        m.Stop();
        state.ResumeTiming();
    }
    // kAvgIterations divides the sum by the number of passes, so the counter reads 500 when 1,000
    // tickets pair off and 0 when none match.
    state.counters["matches"] = benchmark::Counter(static_cast<double>(formed), benchmark::Counter::kAvgIterations);
    state.SetLabel(apart ? "1,000 tickets, none matched (recorded)" : "1,000 tickets pair off (target <= 20 ms)");
}
BENCHMARK(BM_MatchmakerInterval)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_MatchmakerAddWithHook(benchmark::State& state) {
    TestSupport::TempDir dir{"glimmark-matchmaker-bench"};
    // The hook sees each add before the matchmaker does. The benchmark's frame has no refuse
    // property, so the hook returns the envelope unchanged and the timing covers the accepting
    // path.
    std::ofstream(dir / "hook.lua") << R"(local nk = require("nakama")
nk.register_rt_before(function(context, envelope)
  local p = envelope.matchmaker_add.string_properties
  if p and p.refuse == "yes" then error("refused") end
  return envelope
end, "MatchmakerAdd")
)";
    ServerOptions options;
    // Far above the 1,000 adds made on one connection, so the ticket limit does not end the run.
    options.matchmakerMaxTickets = 1 << 30;
    Core core(options);
    core.LoadRuntime(dir.Path());
    core.SetNow(std::chrono::system_clock::time_point(std::chrono::seconds(1798000000)));
    const std::string user = "0b1e2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c99";
    core.SeedAccount("bench-matchmaker-device", user, "benchmm");
    auto opened = core.OpenRealtime({"GET", "/ws?token=" + core.IssueToken(user), {}, ""}, std::make_shared<NullSink>());
    auto socket = std::move(std::get<std::unique_ptr<RealtimeConnection>>(opened));
    socket->OnOpened();
    const std::string frame =
        R"({"cid":"1","matchmaker_add":{"min_count":2,"max_count":2,"query":"+properties.mode:online_match3 +properties.playerCount:2 +properties.queue:public","string_properties":{"mode":"online_match3","playerCount":"2","queue":"public"}}})";
    int64_t added = 0;
    for (auto _ : state) {
        socket->OnText(frame);
        // After 1,000 adds the connection is closed and replaced while the clock is off. This
        // keeps the pool bounded, so a late add is not slowed by all the tickets before it.
        if (++added % 1000 == 0) {
            state.PauseTiming();
            socket->OnClosed();  // empties the pool
            opened = core.OpenRealtime({"GET", "/ws?token=" + core.IssueToken(user), {}, ""}, std::make_shared<NullSink>());
            socket = std::move(std::get<std::unique_ptr<RealtimeConnection>>(opened));
            socket->OnOpened();
            state.ResumeTiming();
        }
    }
    state.SetLabel("frame to reply, before hook (target <= 50 us)");
}
BENCHMARK(BM_MatchmakerAddWithHook)->Unit(benchmark::kMicrosecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the load test runs first. SocketLoad comes before
// the flags are read, so a benchmark filter on the command line does not skip it.
int main(int argc, char** argv) {
    SocketLoad();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
