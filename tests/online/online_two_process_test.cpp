// One online match between two headless game processes on the local server program: the first
// creates a two-player match and prints its id, the second joins it, both play by themselves to
// the end and settle. The server's own records then show one entry charge and one settlement for
// each player, and the winner's multiplayer win.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

#ifdef GLIMMARK_PROGRAM
constexpr const char* kGame = GLIMMARK_PROGRAM;
#else
constexpr const char* kGame = "glimmark";
#endif

constexpr const char* kSystemUser = "00000000-0000-0000-0000-000000000000";

// A game process whose standard output is read line by line; killed if still running at the end.
class GameProcess {
public:
    explicit GameProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> all{kGame};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            dup2(out[1], STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            execv(kGame, argv.data());
            _exit(127);
        }
        close(out[1]);
        fd_ = out[0];
        fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    }
    ~GameProcess() {
        if (pid_ > 0 && exit_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }

    // Reads what is there (waiting up to `wait`) and reaps the process once it ended.
    void Pump(std::chrono::milliseconds wait) {
        if (fd_ >= 0) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(wait.count())) > 0) {
                char buffer[4096];
                for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) text_.append(buffer, static_cast<size_t>(n));
            }
        }
        if (pid_ > 0 && exit_ < 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
    }
    // The first whole line that starts with `prefix`, without it.
    std::optional<std::string> Line(const std::string& prefix) const {
        for (std::size_t at = 0; at < text_.size();) {
            const std::size_t end = text_.find('\n', at);
            if (end == std::string::npos) break;
            if (text_.compare(at, prefix.size(), prefix) == 0) return text_.substr(at + prefix.size(), end - at - prefix.size());
            at = end + 1;
        }
        return std::nullopt;
    }
    bool Ended() const { return exit_ >= 0; }
    int ExitCode() const { return exit_; }
    const std::string& Output() const { return text_; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    int exit_ = -1;
    std::string text_;
};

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

TEST(OnlineTwoProcess, TwoHeadlessGamesPlayOneMatchAndTheServerPaysEachOnce) {
#if !defined(QUILLMOOR_DEV_BUILD)
    GTEST_SKIP() << "the developer entry is not in this build";
#endif
    const auto started = Clock::now();
    TestSupport::TempDir folder("online-two-process");
    std::vector<Player> players = {
        {"2f0c6a41-7d2e-4b8a-9c31-5e6f7a8b9c01", "a1111111-1111-4111-8111-111111111111", "alpha", folder / "a"},
        {"3e1d7b52-8e3f-4c9b-8d42-6f7a8b9cad12", "b2222222-2222-4222-8222-222222222222", "bravo", folder / "b"}};
    for (const auto& p : players) WriteText(p.dataDir / "device_id", p.deviceId + "\n");
    WriteText(folder / "seed.json", Seed(players).dump());

    const auto state = folder / "server-state.json";
    TestSupport::ServerProcess server({"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed", (folder / "seed.json").string(),
                                       "--runtime.env", "online_match3_turns_per_player=3", "--runtime.env",
                                       "online_match3_pregame_seconds=1", "--runtime.env",
                                       "online_match3_bot_think_seconds=0.2"},
                                      0, state);
    ASSERT_NE(server.Port(), 0) << "glimmark-server did not start";
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Port());
    auto game = [&](const Player& p, const std::string& mode) {
        return std::make_unique<GameProcess>(std::vector<std::string>{
            "--headless", "--data-dir", p.dataDir.string(), "--server", url, "--online-debug", mode, "--auto-play"});
    };

    // Generous bounds: a loaded machine is slow, and the run itself takes seconds.
    const auto limit = Clock::now() + 240s;
    auto creator = game(players[0], "create");
    std::optional<std::string> matchId;
    while (!matchId && !creator->Ended() && Clock::now() < limit) {
        creator->Pump(100ms);
        matchId = creator->Line("match ");
    }
    ASSERT_TRUE(matchId) << creator->Output();
    auto joiner = game(players[1], "join:" + *matchId);
    while (!(creator->Ended() && joiner->Ended()) && Clock::now() < limit) {
        creator->Pump(50ms);
        joiner->Pump(50ms);
    }
    ASSERT_TRUE(creator->Ended() && joiner->Ended()) << creator->Output() << "\n----\n" << joiner->Output();
    EXPECT_EQ(creator->ExitCode(), 0) << creator->Output();
    EXPECT_EQ(joiner->ExitCode(), 0) << joiner->Output();
    const auto a = ParseResult(creator->Line("result ").value_or(""));
    const auto b = ParseResult(joiner->Line("result ").value_or(""));
    ASSERT_TRUE(a && b) << creator->Output() << "\n----\n" << joiner->Output();
    EXPECT_EQ(a->scores, b->scores);
    const std::map<std::string, std::string> opposite = {{"win", "loss"}, {"loss", "win"}, {"draw", "draw"}};
    EXPECT_EQ(b->outcome, opposite.at(a->outcome));

    // The server's records, from the state file it writes when it stops.
    server.Stop();
    std::ifstream in(state);
    const Json saved = Json::parse(in);
    std::map<std::string, int> coins;
    for (const Json& account : saved["accounts"])
        coins[account["id"]] = Json::parse(account["wallet"].get<std::string>()).value("coins", -1);
    const std::vector<Result> results = {*a, *b};
    for (std::size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(players[i].name);
        const std::string& user = players[i].userId;
        std::vector<Json> entries, settlements;
        for (const Json& o : saved["storage"]) {
            if (o["collection"] != "online_match3" || o["user_id"] != user) continue;
            const std::string key = o["key"];
            if (key.rfind("settled:" + *matchId + ":" + user + ":", 0) != 0) continue;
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
        // Charged once and paid once: the balance shows nothing else moved.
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
    std::printf("two-process match: %.1f s\n", std::chrono::duration<double>(Clock::now() - started).count());
}

}  // namespace
