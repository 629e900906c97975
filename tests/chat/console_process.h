#pragma once
// The game program run as a chat console (--chat-console) with a pipe on each of standard input
// and output, for tests that drive two or more of them against the local server program.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/program_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"
#include "wire.h"

namespace ChatConsoleTesting {

// The server key as basic authorization, which the server program's test routes take.
inline std::string ServerKeyAuthorization() {
    return "Basic " + GlimmarkServer::Base64Encode(std::string(GLIMMARK_SERVER_KEY) + ":");
}

// A bare HTTP POST to the server program on loopback; the status, 0 without an answer.
inline int PostToServer(std::uint16_t port, const std::string& target,
                        const std::string& authorization = ServerKeyAuthorization()) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int status = 0;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + authorization +
                                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            std::string reply;
            char buffer[1024];
            for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
            if (reply.rfind("HTTP/1.1 ", 0) == 0) status = std::atoi(reply.c_str() + 9);
        }
    }
    close(fd);
    return status;
}

#ifdef GLIMMARK_PROGRAM
inline const char* const kConsoleGame = GLIMMARK_PROGRAM;
#else
constexpr const char* kConsoleGame = "glimmark";
#endif

// The game program with a pipe on each of standard input and output; killed if still running.
class ConsoleProcess : public TestSupport::ProgramProcess {
public:
    explicit ConsoleProcess(std::vector<std::string> args) : ProgramProcess(kConsoleGame, std::move(args), true) {}
};

struct ConsolePlayer {
    std::string deviceId, userId, name;
    std::filesystem::path dataDir;
};

// The local server program with a seed giving each player 100 coins, and the players' consoles
// on it; every wait ends at the test's generous bound (a loaded machine is slow).
class ConsoleServerTest : public ::testing::Test {
protected:
    using Json = nlohmann::json;
    using Clock = std::chrono::steady_clock;

    struct Seat {
        std::string deviceId, userId, name;
    };
    ConsoleServerTest(const std::string& folderName, std::chrono::seconds bound, std::vector<Seat> seats)
        : limit(Clock::now() + bound), folder(folderName) {
        char letter = 'a';
        for (auto& s : seats) players.push_back({s.deviceId, s.userId, s.name, folder / std::string(1, letter++)});
    }

    void SetUp() override {
#if !defined(QUILLMOOR_DEV_BUILD)
        GTEST_SKIP() << "the developer entry is not in this build";
#endif
        signal(SIGPIPE, SIG_IGN);  // a console that ended must not end the test with it
        Json seed = {{"accounts", Json::array()}};
        for (const auto& p : players) {
            std::filesystem::create_directories(p.dataDir);
            std::ofstream(p.dataDir / "device_id") << p.deviceId << "\n";
            seed["accounts"].push_back({{"device_id", p.deviceId}, {"user_id", p.userId}, {"username", p.name},
                                        {"wallet", {{"coins", seedCoins}}}});
        }
        std::ofstream(folder / "seed.json") << seed.dump();
        server = std::make_unique<TestSupport::ServerProcess>(
            ServerArgs(), 0, folder / "server-state.json");
        ASSERT_NE(server->Port(), 0) << "glimmark-server did not start";
    }

    std::vector<std::string> ServerArgs() const {
        std::vector<std::string> args{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed", (folder / "seed.json").string()};
        args.insert(args.end(), extraServerArgs.begin(), extraServerArgs.end());
        return args;
    }

    std::unique_ptr<ConsoleProcess> Console(const ConsolePlayer& p) {
        return std::make_unique<ConsoleProcess>(std::vector<std::string>{
            "--headless", "--data-dir", p.dataDir.string(), "--server",
            "http://127.0.0.1:" + std::to_string(server->Port()), "--chat-console"});
    }
    // Pumps until `done` holds or the bound passed.
    bool Until(const std::function<bool()>& done, const std::vector<ConsoleProcess*>& consoles) {
        while (!done() && Clock::now() < limit)
            for (auto* c : consoles) c->Pump(std::chrono::milliseconds(20));
        return done();
    }
    // The first line after `from` that starts with `prefix`, waited for.
    std::string Await(ConsoleProcess& c, const std::string& prefix, std::size_t from,
                      const std::vector<ConsoleProcess*>& consoles) {
        Until([&] { return !c.Lines(prefix, from).empty() || c.Ended(); }, consoles);
        const auto found = c.Lines(prefix, from);
        return found.empty() ? std::string("(none)") : found.front();
    }
    // Types the command and waits for the line that ends its answer.
    std::string Ask(ConsoleProcess& c, const std::string& command, const std::string& answer,
                    const std::vector<ConsoleProcess*>& consoles) {
        const std::size_t mark = c.LineCount();
        c.Type(command);
        return Await(c, answer, mark, consoles);
    }
    void Quit(ConsoleProcess& c) {
        c.Type("quit");
        EXPECT_TRUE(Until([&] { return c.Ended(); }, {&c})) << c.Output();
        EXPECT_EQ(c.ExitCode(), 0) << c.Output();
    }

    int seedCoins = 100;  // each player's, set before SetUp
    std::vector<std::string> extraServerArgs;
    const Clock::time_point limit;
    TestSupport::TempDir folder;
    std::vector<ConsolePlayer> players;
    std::unique_ptr<TestSupport::ServerProcess> server;
};

}  // namespace ChatConsoleTesting
