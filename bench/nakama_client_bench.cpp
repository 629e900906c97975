// Our game-server client against the official JavaScript client on one local server over
// loopback (the glimmark-server program, started here): RPC round trips per second over REST and over the
// socket, one call at a time and 16 in flight, printed side by side with their ratio (target: ours/official
// >= 1 everywhere). Then the envelope codec per message (Google Benchmark). The official client's figures
// need `npm ci` in tests/conformance; without node they are left out.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/nakama/client.h"
#include "platform/nakama/envelope.h"
#include "platform/nakama/socket.h"
#include "platform/tasks/main_thread_queue.h"
#include "support/server_process.h"

namespace {

using TestSupport::ServerProcess;

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Nakama;
using Clock = std::chrono::steady_clock;

// The directory is fixed at build time; it holds the server's runtime modules and the Node script
// that drives the official client.
const std::filesystem::path kConformance = GLIMMARK_CONFORMANCE_DIR;
// Length of one measurement. With four rows, three runs and two clients, the table takes about 4 x
// 3 x 2 x 1.5 = 36 s, plus warm-up and start-up.
constexpr double kSeconds = 1.5;
constexpr int kRuns = 3;
const std::string kPayload = R"({"a":1})";

// Waiting loops call this instead of blocking, so work queued for this thread keeps running while
// they wait. The core is given up only when the drain reports nothing done, which keeps latency
// low under load.
void Pump() {
    if (MainThreadQueue::Instance().Drain() == 0) std::this_thread::yield();
}

// Keeps `inflight` calls going for the measuring time; calls per second.
template <typename Start>
double Measure(int inflight, Start start) {
    int done = 0;
    bool failed = false;
    std::vector<Task<RpcResult>> calls;
    // Run one after another before the clock starts, so first-call costs stay out of the rate.
    // Their outcomes are not checked or counted.
    for (int i = 0; i < 200; ++i) {  // warm-up
        auto t = start();
        while (!t.IsCompleted()) Pump();
    }
    const auto begin = Clock::now();
    const auto end =
        begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kSeconds));
    // Fills the window; from here until the deadline, a finished call is replaced in its own slot,
    // so the number in flight holds steady.
    for (int i = 0; i < inflight; ++i) calls.push_back(start());
    while (!calls.empty()) {
        Pump();
        // The index moves on only for a slot that stays occupied. After an erase the next call
        // slides into position i and must be looked at there.
        for (std::size_t i = 0; i < calls.size();) {
            if (!calls[i].IsCompleted()) {
                ++i;
                continue;
            }
            // A failed call still counts towards the rate; the flag only adds a warning on stderr,
            // so a figure printed with that warning should not be relied on.
            failed = failed || !calls[i].IsCompletedSuccessfully();
            ++done;
            // Past the deadline nothing new starts, but calls already in flight are waited for and
            // counted, which is how the list empties and the outer loop ends.
            if (Clock::now() < end) {
                calls[i] = start();
                ++i;
            } else {
                calls.erase(calls.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    if (failed) std::fprintf(stderr, "some calls failed\n");
    // Divides by the time really elapsed, drain included, not by kSeconds: 3010 calls finished
    // after 1.505 s give 2000 per second, where dividing by 1.5 would give about 2007.
    return done / std::chrono::duration<double>(Clock::now() - begin).count();
}

// Runs the official client in a child process and reads its rate from the output. A result of 0
// means no figure, whether the package is not installed, the pipe fails or no rate is printed.
double Official(std::uint16_t port, const std::string& key, const char* mode, int inflight) {
    if (!std::filesystem::exists(kConformance / "node_modules" / "@heroiclabs" / "nakama-js")) return 0;
    // Stderr is merged into the pipe, so messages from the shell or node are collected with the
    // output and do not break up the printed table.
    const std::string command = "cd '" + kConformance.string() + "' && node bench_rpc_rate.mjs --port " +
                                std::to_string(port) + " --key " + key + " --mode " + mode + " --inflight " +
                                std::to_string(inflight) + " --seconds " + std::to_string(kSeconds) + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    std::string out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    // Waits for the child to exit, so its load is gone before our next run begins.
    pclose(pipe);
    // The number is read from just past the five characters of the marker, and parsing stops at
    // the first character that cannot belong to it: "rate 8123.4" gives 8123.4.
    const auto at = out.find("rate ");
    return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 5);
}

void RoundTrips() {
    // In a process of its own, so both clients meet the same server and neither shares its process.
    ServerProcess server({"--runtime.path", (kConformance / "modules").string()});
    const std::uint16_t port = server.Port();
    if (port == 0) {
        std::fprintf(stderr, "glimmark-server did not start\n");
        return;
    }
    ClientOptions options;
    options.port = port;
    options.serverKey = GLIMMARK_SERVER_KEY;

    Client client(options);
    // This one session serves both transports: it is passed with every REST call and used to
    // connect the socket.
    auto login = client.AuthenticateDeviceAsync("bench-ours-device-0001");
    while (!login.IsCompleted()) Pump();
    const Session session = login.Result();
    Socket socket(options);
    auto connect = socket.ConnectAsync(session);
    while (!connect.IsCompleted()) Pump();
    if (!connect.IsCompletedSuccessfully()) {
        std::fprintf(stderr, "the socket did not connect\n");
        return;
    }

    // Both figures start at 0 so the running maximum works from the first run, and an official
    // figure still at 0 afterwards marks the column as unavailable.
    struct Row {
        const char* name;
        const char* mode;
        int inflight;
        double ours = 0, official = 0;
    } rows[] = {{"REST, 1 at a time", "rest", 1},
                {"REST, 16 in flight", "rest", 16},
                {"socket, 1 at a time", "socket", 1},
                {"socket, 16 in flight", "socket", 16}};
    // The machine is shared: each figure is the best of a few runs, ours and theirs taking turns.
    for (auto& row : rows) {
        const bool rest = std::string(row.mode) == "rest";
        for (int run = 0; run < kRuns; ++run) {
            const double ours =
                rest ? Measure(row.inflight,
                               [&] { return client.RpcAsync(session, "conformance_echo", kPayload); })
                     : Measure(row.inflight, [&] { return socket.RpcAsync("conformance_echo", kPayload); });
            row.ours = std::max(row.ours, ours);
            row.official = std::max(row.official, Official(port, options.serverKey, row.mode, row.inflight));
        }
    }
    std::printf(
        "RPC round trips per second against glimmark-server on loopback (best of %d runs of %.1f s)\n", kRuns,
        kSeconds);
    std::printf("%-22s %12s %12s %8s\n", "", "ours", "nakama-js", "ratio");
    for (const auto& row : rows) {
        // Also guards the division: without an official figure the row shows dashes instead of a
        // ratio over zero.
        if (row.official > 0)
            std::printf("%-22s %12.0f %12.0f %8.2f\n", row.name, row.ours, row.official,
                        row.ours / row.official);
        else
            std::printf("%-22s %12.0f %12s %8s\n", row.name, row.ours, "-", "-");
    }
    // Pushes the table out before the benchmark results that follow it.
    std::fflush(stdout);
    socket.Close();
}

void BM_EnvelopeEncodeDecode(benchmark::State& state) {
    // Built once outside the loop, so the timing covers encoding and decoding but not the making
    // of the 200-character payload.
    const Envelope rpc{"4711", "rpc", {{"id", "profile_cloud_save"}, {"payload", std::string(200, 'x')}}};
    for (auto _ : state) {
        std::string text = EncodeEnvelope(rpc);
        auto back = DecodeEnvelope(text);
        benchmark::DoNotOptimize(back);
    }
}
BENCHMARK(BM_EnvelopeEncodeDecode);

// Decoding alone, on a message with no request id, the shape the server sends unasked.
void BM_PushDecode(benchmark::State& state) {
    const std::string text =
        R"({"status_presence_event":{"joins":[{"user_id":"0b1e2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d","session_id":"s","username":"n","status":""}]}})";
    for (auto _ : state) benchmark::DoNotOptimize(DecodeEnvelope(text));
}
BENCHMARK(BM_PushDecode);

// ---- chat through our client on loopback: a channel join's round trip, a history page of 30 ----

struct ChatLoopback {
    // Declared first so that it is destroyed last: the socket and client go while the server still
    // exists.
    ServerProcess server;
    ClientOptions options;
    std::unique_ptr<Client> client;
    std::optional<Session> session;
    std::unique_ptr<Socket> socket;
    // Set only at the end of the constructor, so any early return leaves it false and the
    // half-built fixture is never handed out.
    bool ready = false;

    template <typename T>
    static bool Wait(const Task<T>& task) {
        while (!task.IsCompleted()) Pump();
        return task.IsCompletedSuccessfully();
    }

    ChatLoopback() {
        if (server.Port() == 0) return;
        options.port = server.Port();
        options.serverKey = GLIMMARK_SERVER_KEY;
        client = std::make_unique<Client>(options);
        auto login = client->AuthenticateDeviceAsync("bench-chat-device-0001");
        if (!Wait(login)) return;
        session = login.Result();
        socket = std::make_unique<Socket>(options);
        auto connect = socket->ConnectAsync(*session, true);
        if (!Wait(connect)) return;
        auto join = socket->JoinChatAsync("bench-history", ChannelType::Room, true);
        if (!Wait(join)) return;
        // Sixty messages are twice the page size, so a page of 30 can be filled with more left
        // behind it. Each write is waited for before the next, and the Persian text puts
        // multi-byte UTF-8 in the history.
        for (int i = 0; i < 60; ++i) {
            auto send = socket->WriteChatMessageAsync("2...bench-history",
                                                      "{\"text\":\"پیام شماره " + std::to_string(i) + "\"}");
            if (!Wait(send)) return;
        }
        ready = true;
    }
};

// Built on first use and shared by both chat benchmarks, so a filter that leaves them out starts
// no server here, and repeated calls by the library do not seed again. A failed set-up is kept
// too: later calls return null without a retry.
ChatLoopback* Chat() {
    static std::unique_ptr<ChatLoopback> chat;
    if (!chat) chat = std::make_unique<ChatLoopback>();
    return chat->ready ? chat.get() : nullptr;
}

// The join alone is timed; a leave between joins makes each one a first join.
void BM_ChannelJoinRoundTrip(benchmark::State& state) {
    ChatLoopback* chat = Chat();
    if (!chat) return state.SkipWithError("glimmark-server did not start");
    for (auto _ : state) {
        const auto begin = Clock::now();
        auto join = chat->socket->JoinChatAsync("bench-join", ChannelType::Room, true);
        if (!ChatLoopback::Wait(join)) return state.SkipWithError("the join failed");
        // Taken before the leave is sent, so the leave's cost never enters the reported time.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begin).count());
        auto leave = chat->socket->LeaveChatAsync("2...bench-join");
        ChatLoopback::Wait(leave);
    }
}
// Manual time makes the library use the value set in the loop; otherwise the leave would be
// measured as well.
BENCHMARK(BM_ChannelJoinRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_HistoryPageOf30(benchmark::State& state) {
    ChatLoopback* chat = Chat();
    if (!chat) return state.SkipWithError("glimmark-server did not start");
    for (auto _ : state) {
        auto page = chat->client->ListChannelMessagesAsync(*chat->session, "2...bench-history", 30, false);
        // The result is read only after success, and a short page ends the benchmark, since fewer
        // messages would make the time look better than it is.
        if (!ChatLoopback::Wait(page) || page.Result().messages.size() != 30)
            return state.SkipWithError("the page did not come back whole");
        benchmark::DoNotOptimize(page.Result().messages.front());
    }
}
BENCHMARK(BM_HistoryPageOf30)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // The round-trip table, unless a filter picks some of the Google benchmarks alone.
    bool filtered = false;
    // Compares the 18 characters of the flag's name, so "--benchmark_filter=BM_PushDecode" matches
    // whatever its value. This must come before Initialize, which removes the flags it recognises
    // from argv.
    for (int i = 1; i < argc; ++i) filtered |= std::strncmp(argv[i], "--benchmark_filter", 18) == 0;
    if (!filtered) RoundTrips();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
