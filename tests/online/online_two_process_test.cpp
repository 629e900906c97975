// Online matches between two headless game processes on the local server program: the first
// creates a two-player match and prints its id, the second joins it, both play by themselves to
// the end and settle. The server's own records then show one entry charge and one settlement for
// each player, and the winner's multiplayer win; a game killed mid-match and started again with
// its data folder resumes the match.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/program_process.h"
#include "support/server_process.h"
#include "wire.h"
#include "support/temp_dir.h"

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#ifdef GLIMMARK_PROGRAM
const char* const kGame = GLIMMARK_PROGRAM;
#else
constexpr const char* kGame = "glimmark";
#endif
// A game process whose standard output is read line by line.
using GameProcess = TestSupport::ProgramProcess;

constexpr const char* kSystemUser = "00000000-0000-0000-0000-000000000000";
// The server's own key, as a client sends it.
const std::string kServerKeyAuthorization = "Basic " + GlimmarkServer::Base64Encode(std::string(GLIMMARK_SERVER_KEY) + ":");


// A bare HTTP POST to the local server; the status code, 0 when there was no answer.
int Post(std::uint16_t port, const std::string& target, const std::string& authorization) {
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

struct Player {
    std::string deviceId, userId, name;
    std::filesystem::path dataDir;
};

Json Profile(int gems) { return {{"Wallet", {{"_currencies", {{"Gem", {{"Amount", gems}}}}}}}}; }

// The seed: both accounts with 100 coins and 10 gems, and an entry of 20 coins and 1 gem.
Json Seed(const std::vector<Player>& players) {
    Json seed = {{"accounts", Json::array()}, {"storage", Json::array()}};
    for (const auto& p : players) {
        seed["accounts"].push_back({{"device_id", p.deviceId}, {"user_id", p.userId}, {"username", p.name},
                                    {"wallet", {{"coins", 100}}}});
        seed["storage"].push_back({{"collection", "PlayerData"}, {"key", "json_profile_v3"}, {"user_id", p.userId},
                                   {"value", Profile(10)}, {"permission_read", 1}, {"permission_write", 1}});
    }
    seed["storage"].push_back({{"collection", "online_match3"},
                               {"key", "rewards"},
                               {"user_id", kSystemUser},
                               {"permission_read", 2},
                               {"permission_write", 0},
                               {"value",
                                {{"schemaVersion", 1},
                                 {"configVersion", 3},
                                 {"entryCoinCost", 20},
                                 {"entryGemCost", 1},
                                 {"winCoinReward", 50},
                                 {"winGemReward", 1},
                                 {"lossCoinPenalty", 0},
                                 {"lossGemPenalty", 0}}}});
    return seed;
}

void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

struct Result {
    std::string outcome, scores;
    int coins = -1;
};

std::optional<Result> ParseResult(const std::string& line) {
    static const std::regex form("^(win|loss|draw) scores ([0-9]+(?::[0-9]+)+) coins ([0-9]+)$");
    std::smatch m;
    if (!std::regex_match(line, m, form)) return std::nullopt;
    return Result{m[1], m[2], std::stoi(m[3])};
}

class OnlineTwoProcess : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(QUILLMOOR_DEV_BUILD)
        GTEST_SKIP() << "the developer entry is not in this build";
#endif
        started = Clock::now();
        for (const auto& p : players) WriteText(p.dataDir / "device_id", p.deviceId + "\n");
        WriteText(folder / "seed.json", Seed(players).dump());
    }
    // The local server program on a free port with short settings (and `env`'s KEY=VALUE).
    bool StartServer(const std::vector<std::string>& env = {}) {
        std::vector<std::string> args{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed", (folder / "seed.json").string(),
                                      "--test.routes", "on"};
        for (const char* setting : {"online_match3_turns_per_player=3", "online_match3_pregame_seconds=1",
                                    "online_match3_bot_think_seconds=0.2"}) {
            args.push_back("--runtime.env");
            args.push_back(setting);
        }
        for (const auto& setting : env) {
            args.push_back("--runtime.env");
            args.push_back(setting);
        }
        server = std::make_unique<TestSupport::ServerProcess>(args, 0, state);
        url = "http://127.0.0.1:" + std::to_string(server->Port());
        return server->Port() != 0;
    }
    void TearDown() override {
        std::printf("two-process run: %.1f s\n", std::chrono::duration<double>(Clock::now() - started).count());
    }

    std::unique_ptr<GameProcess> Game(const Player& p, const std::string& mode, bool printEvents = false) {
        std::vector<std::string> args{"--headless", "--data-dir", p.dataDir.string(), "--server", url,
                                      "--online-debug", mode, "--auto-play"};
        if (printEvents) args.push_back("--print-events");
        return std::make_unique<GameProcess>(kGame, args);
    }
    // Pumps until `done` holds or the generous bound passed (a loaded machine is slow).
    bool Until(const std::function<bool()>& done, const std::vector<GameProcess*>& games) {
        while (!done() && Clock::now() < limit)
            for (auto* g : games) g->Pump(std::chrono::milliseconds(50 / static_cast<int>(games.size())));
        return done();
    }
    std::string MatchOf(GameProcess& creator) {
        std::optional<std::string> id;
        Until([&] { return (id = creator.Line("match ")).has_value() || creator.Ended(); }, {&creator});
        return id.value_or("");
    }
    // Both ended well with one match's results: the same scores, opposite outcomes.
    std::vector<Result> Results(GameProcess& a, GameProcess& b) {
        EXPECT_TRUE(Until([&] { return a.Ended() && b.Ended(); }, {&a, &b})) << a.Output() << "\n----\n" << b.Output();
        EXPECT_EQ(a.ExitCode(), 0) << a.Output();
        EXPECT_EQ(b.ExitCode(), 0) << b.Output();
        const auto ra = ParseResult(a.Line("result ").value_or(""));
        const auto rb = ParseResult(b.Line("result ").value_or(""));
        if (!ra || !rb) {
            ADD_FAILURE() << a.Output() << "\n----\n" << b.Output();
            return {};
        }
        EXPECT_EQ(ra->scores, rb->scores);
        const std::map<std::string, std::string> opposite = {{"win", "loss"}, {"loss", "win"}, {"draw", "draw"}};
        EXPECT_EQ(rb->outcome, opposite.at(ra->outcome));
        return {*ra, *rb};
    }
    // The server's records, from the state file it writes when it stops: one entry charge and
    // one settlement a player, the balance moved by nothing else, the winner's win counted.
    void CheckRecords(const std::string& matchId, const std::vector<Result>& results) {
        ASSERT_EQ(results.size(), players.size());
        server->Stop();
        std::ifstream in(state);
        const Json saved = Json::parse(in);
        std::map<std::string, int> coins;
        for (const Json& account : saved["accounts"])
            coins[account["id"]] = Json::parse(account["wallet"].get<std::string>()).value("coins", -1);
        for (std::size_t i = 0; i < players.size(); ++i) {
            SCOPED_TRACE(players[i].name);
            const std::string& user = players[i].userId;
            std::vector<Json> entries, settlements;
            for (const Json& o : saved["storage"]) {
                if (o["collection"] != "online_match3" || o["user_id"] != user) continue;
                const std::string key = o["key"];
                if (key.rfind("settled:" + matchId + ":" + user + ":", 0) != 0) continue;
                const Json value = o["value"].is_string() ? Json::parse(o["value"].get<std::string>()) : o["value"];
                (key.size() > 6 && key.compare(key.size() - 6, 6, ":entry") == 0 ? entries : settlements).push_back(value);
            }
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0]["state"], "done");
            EXPECT_EQ(entries[0]["coinDelta"], -20);
            ASSERT_EQ(settlements.size(), 1u);
            EXPECT_EQ(settlements[0]["state"], "done");
            const int paid = settlements[0].value("coinDelta", 0);
            EXPECT_EQ(paid, results[i].outcome == "win" ? 50 : 0);
            EXPECT_EQ(coins[user], 100 - 20 + paid);
            EXPECT_EQ(results[i].coins, coins[user]);
        }
        std::map<std::string, std::int64_t> wins;
        for (const Json& r : saved["records"])
            if (r["leaderboard_id"] == "multiplayer_leaderboard") wins[r["owner_id"]] = r["score"];
        for (std::size_t i = 0; i < players.size(); ++i) {
            if (results[i].outcome == "win") {
                EXPECT_EQ(wins[players[i].userId], 1);
            } else {
                EXPECT_EQ(wins.count(players[i].userId), 0u);
            }
        }
    }

    Clock::time_point started;
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(240);
    TestSupport::TempDir folder{"online-two-process"};
    std::vector<Player> players = {
        {"2f0c6a41-7d2e-4b8a-9c31-5e6f7a8b9c01", "a1111111-1111-4111-8111-111111111111", "alpha", folder / "a"},
        {"3e1d7b52-8e3f-4c9b-8d42-6f7a8b9cad12", "b2222222-2222-4222-8222-222222222222", "bravo", folder / "b"}};
    std::filesystem::path state = folder / "server-state.json";
    std::unique_ptr<TestSupport::ServerProcess> server;
    std::string url;
};

TEST_F(OnlineTwoProcess, TwoHeadlessGamesPlayOneMatchAndTheServerPaysEachOnce) {
    ASSERT_TRUE(StartServer()) << "glimmark-server did not start";
    auto creator = Game(players[0], "create");
    const std::string matchId = MatchOf(*creator);
    ASSERT_FALSE(matchId.empty()) << creator->Output();
    auto joiner = Game(players[1], "join:" + matchId);
    const auto results = Results(*creator, *joiner);
    CheckRecords(matchId, results);
}

// Each game says one phrase of its tray during the match: both games show each phrase once, their
// own in stack 0 and the other's in stack 1.
TEST_F(OnlineTwoProcess, EachGameSeesBothPhrasesOnce) {
    ASSERT_TRUE(StartServer()) << "glimmark-server did not start";
    auto creator = Game(players[0], "create", true);
    const std::string matchId = MatchOf(*creator);
    ASSERT_FALSE(matchId.empty()) << creator->Output();
    auto joiner = Game(players[1], "join:" + matchId, true);
    const auto results = Results(*creator, *joiner);
    auto count = [](const std::string& output, const std::string& prefix) {
        std::size_t n = 0;
        for (std::size_t at = output.find("\n" + prefix); at != std::string::npos; at = output.find("\n" + prefix, at + 1)) ++n;
        return n;
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& output = (i == 0 ? creator : joiner)->Output();
        const Player& me = players[i];
        const Player& other = players[1 - i];
        EXPECT_EQ(count(output, "chat 0 " + me.userId + " "), 1u) << output;
        EXPECT_EQ(count(output, "chat 1 " + other.userId + " "), 1u) << output;
        EXPECT_EQ(count(output, "chat "), 2u) << output;
    }
    CheckRecords(matchId, results);
}

// The server drops the joining game's socket while a turn is being played: the game notices,
// rejoins through the resume call within the reconnect window, and both play the match to the end
// with the same scores; the entry is charged once.
TEST_F(OnlineTwoProcess, ASocketDroppedMidTurnRecoversAndBothFinishTheMatch) {
    ASSERT_TRUE(StartServer()) << "glimmark-server did not start";
    auto creator = Game(players[0], "create", true);
    const std::string matchId = MatchOf(*creator);
    ASSERT_FALSE(matchId.empty()) << creator->Output();
    auto joiner = Game(players[1], "join:" + matchId, true);
    // A turn after the first one is open.
    auto openTurnAfterFirst = [&]() -> std::size_t {
        const std::size_t resolved = joiner->Output().find("\"type\":\"turn_resolved\"");
        if (resolved == std::string::npos) return std::string::npos;
        const std::size_t open = joiner->Output().find("\"lifecycle\":\"turn_active\"", resolved);
        return open == std::string::npos ? std::string::npos : joiner->Output().find('\n', open);
    };
    ASSERT_TRUE(Until([&] { return openTurnAfterFirst() != std::string::npos || joiner->Ended(); }, {creator.get(), joiner.get()}))
        << joiner->Output();
    ASSERT_FALSE(joiner->Ended()) << joiner->Output();
    // Off without the server key.
    EXPECT_EQ(Post(server->Port(), "/test/close_sockets?user_id=" + players[1].userId, "Basic eDo="), 401);
    ASSERT_EQ(Post(server->Port(), "/test/close_sockets?user_id=" + players[1].userId, kServerKeyAuthorization), 200);
    const std::size_t dropped = joiner->Output().size();
    // The rejoin's snapshot of the running match.
    auto rejoined = [&] {
        const std::size_t at = joiner->Output().find("\"type\":\"state_sync\"", dropped);
        if (at == std::string::npos) return false;
        const std::size_t end = joiner->Output().find('\n', at);
        const std::string line = joiner->Output().substr(at, end - at);
        return line.find("\"lifecycle\":\"turn_active\"") != std::string::npos ||
               line.find("\"lifecycle\":\"resolving\"") != std::string::npos;
    };
    EXPECT_TRUE(Until([&] { return rejoined() || joiner->Ended(); }, {creator.get(), joiner.get()})) << joiner->Output();
    EXPECT_NE(joiner->Output().find("[OnlineMatch3] Connection lost: ", dropped), std::string::npos) << joiner->Output();
    const auto results = Results(*creator, *joiner);
    // Within the window: nobody was removed for the drop.
    EXPECT_EQ(creator->Output().find("\"reason\":\"disconnect\""), std::string::npos) << creator->Output();
    CheckRecords(matchId, results);
}

// The joining game is killed during the match and started again with the same data folder: its
// resume rejoins the running match, which both then play to the end; the entry is charged once.
TEST_F(OnlineTwoProcess, AGameKilledMidMatchResumesItWhenStartedAgain) {
    ASSERT_TRUE(StartServer()) << "glimmark-server did not start";
    auto creator = Game(players[0], "create");
    const std::string matchId = MatchOf(*creator);
    ASSERT_FALSE(matchId.empty()) << creator->Output();
    auto joiner = Game(players[1], "join:" + matchId, true);
    ASSERT_TRUE(Until([&] { return joiner->Output().find("\"type\":\"turn_resolved\"") != std::string::npos || joiner->Ended(); },
                      {creator.get(), joiner.get()}))
        << joiner->Output();
    ASSERT_FALSE(joiner->Ended()) << joiner->Output();
    joiner.reset();  // killed
    auto again = Game(players[1], "join:" + matchId);
    ASSERT_TRUE(Until([&] { return again->Line("resumed ").has_value() || again->Ended(); }, {creator.get(), again.get()}))
        << again->Output();
    EXPECT_EQ(again->Line("resumed ").value_or(""), matchId) << again->Output();
    const auto results = Results(*creator, *again);
    CheckRecords(matchId, results);
}

// The joining game is killed and the match ends without it (its reconnect window runs out): the
// next start shows the result once and settles it; the start after that finds nothing to show.
TEST_F(OnlineTwoProcess, AMatchThatEndedWhileAGameWasAwayShowsItsResultOnceAtTheNextStart) {
    ASSERT_TRUE(StartServer({"online_match3_reconnect_seconds=3"})) << "glimmark-server did not start";
    auto creator = Game(players[0], "create");
    const std::string matchId = MatchOf(*creator);
    ASSERT_FALSE(matchId.empty()) << creator->Output();
    auto joiner = Game(players[1], "join:" + matchId, true);
    ASSERT_TRUE(Until([&] { return joiner->Output().find("\"type\":\"turn_resolved\"") != std::string::npos || joiner->Ended(); },
                      {creator.get(), joiner.get()}))
        << joiner->Output();
    joiner.reset();  // killed
    ASSERT_TRUE(Until([&] { return creator->Ended(); }, {creator.get()})) << creator->Output();

    auto again = Game(players[1], "join:" + matchId);
    const auto results = Results(*creator, *again);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].outcome, "win");
    EXPECT_TRUE(again->Line("resumed ").has_value()) << again->Output();

    // Seen on this device: not shown again, and the ended match takes no join.
    auto third = Game(players[1], "join:" + matchId);
    ASSERT_TRUE(Until([&] { return third->Ended(); }, {third.get()})) << third->Output();
    EXPECT_NE(third->ExitCode(), 0);
    EXPECT_FALSE(third->Line("result ").has_value()) << third->Output();
    EXPECT_FALSE(third->Line("resumed ").has_value()) << third->Output();
    CheckRecords(matchId, results);
}

}  // namespace
