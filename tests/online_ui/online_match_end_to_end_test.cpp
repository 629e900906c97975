// Online matches from the lobby's button to the end screen's reward, between headless game
// processes on the local server program with short match settings: two games that start their
// searches together meet, play the match through the online screens, settle it and exit 0 with
// one result for both; the server holds one entry charge and one settlement a player, and only
// the winner's data folder remembers its win window. A game alone plays a bot match to its end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/prefs/preferences.h"
#include "support/program_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using GameProcess = TestSupport::ProgramProcess;

constexpr const char* kEndToEndSystemUser = "00000000-0000-0000-0000-000000000000";

struct EndPlayer {
    std::string deviceId, userId, name;
    std::filesystem::path dataDir;
};

// "match <id> result win|loss|draw scores <local>:<others> coins <n> gems <n>"
struct EndLine {
    std::string matchId, outcome;
    std::vector<int> scores;
    int coins = -1, gems = -1;
};

std::optional<EndLine> ParseEndLine(const std::string& line) {
    static const std::regex form("^(\\S+) result (win|loss|draw) scores ([0-9]+(?::[0-9]+)+) coins ([0-9]+) gems ([0-9]+)$");
    std::smatch m;
    if (!std::regex_match(line, m, form)) return std::nullopt;
    EndLine out{m[1], m[2], {}, std::stoi(m[4]), std::stoi(m[5])};
    const std::string scores = m[3];
    for (std::size_t at = 0; at <= scores.size();) {
        const std::size_t colon = std::min(scores.find(':', at), scores.size());
        out.scores.push_back(std::stoi(scores.substr(at, colon - at)));
        at = colon + 1;
    }
    return out;
}

class OnlineMatchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(QUILLMOOR_DEV_BUILD)
        GTEST_SKIP() << "the developer entry is not in this build";
#endif
        started = Clock::now();
        // A free entry (the home screen publishes its own wallet at the start, which holds no
        // coins here); a win pays 50 coins and a gem.
        Json seed = {{"accounts", Json::array()}, {"storage", Json::array()}};
        for (const auto& p : players) {
            std::filesystem::create_directories(p.dataDir);
            std::ofstream(p.dataDir / "device_id") << p.deviceId << "\n";
            seed["accounts"].push_back(
                {{"device_id", p.deviceId}, {"user_id", p.userId}, {"username", p.name}, {"wallet", {{"coins", 100}}}});
            seed["storage"].push_back({{"collection", "PlayerData"},
                                       {"key", "json_profile_v3"},
                                       {"user_id", p.userId},
                                       {"value", {{"Wallet", {{"_currencies", {{"Gem", {{"Amount", 10}}}}}}}}},
                                       {"permission_read", 1},
                                       {"permission_write", 1}});
        }
        seed["storage"].push_back({{"collection", "online_match3"},
                                   {"key", "rewards"},
                                   {"user_id", kEndToEndSystemUser},
                                   {"permission_read", 2},
                                   {"permission_write", 0},
                                   {"value",
                                    {{"schemaVersion", 1},
                                     {"configVersion", 3},
                                     {"entryCoinCost", 0},
                                     {"entryGemCost", 0},
                                     {"winCoinReward", 50},
                                     {"winGemReward", 1},
                                     {"lossCoinPenalty", 0},
                                     {"lossGemPenalty", 0}}}});
        std::ofstream(folder.Path() / "seed.json") << seed.dump();
        std::vector<std::string> args{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed", (folder.Path() / "seed.json").string(),
                                      "--matchmaker.interval_sec", "1"};
        // Short matches: three turns each, a second of pregame, quick bots.
        for (const char* setting : {"online_match3_turns_per_player=3", "online_match3_pregame_seconds=1",
                                    "online_match3_bot_think_seconds=0.2"}) {
            args.push_back("--runtime.env");
            args.push_back(setting);
        }
        server = std::make_unique<TestSupport::ServerProcess>(args, 0, folder.Path() / "state.json");
        ASSERT_NE(server->Port(), 0);
    }
    void TearDown() override {
        std::printf("online end to end: %.1f s\n", std::chrono::duration<double>(Clock::now() - started).count());
    }

    std::unique_ptr<GameProcess> Game(const EndPlayer& p, bool held) {
        std::vector<std::string> args{"--headless", "--data-dir", p.dataDir.string(), "--server",
                                      "http://127.0.0.1:" + std::to_string(server->Port()), "--auto-start", "--dev-profile",
                                      "level=20", "--auto-online", "2"};
        if (held) args.push_back("--auto-online-hold");
        return std::make_unique<GameProcess>(GLIMMARK_PROGRAM, args, held);
    }
    // Reads the games until `done` holds or the generous bound passed (a loaded machine is slow).
    bool Until(const std::function<bool()>& done, const std::vector<GameProcess*>& games,
               std::chrono::seconds bound = std::chrono::seconds(240)) {
        const auto end = Clock::now() + bound;
        while (!done() && Clock::now() < end)
            for (auto* g : games) g->Pump(std::chrono::milliseconds(20));
        return done();
    }
    static std::string Both(const GameProcess& a, const GameProcess& b) {
        return a.Output().substr(0, 6000) + "\n----\n" + b.Output().substr(0, 6000);
    }
    // The game ended well and printed one end line.
    static std::optional<EndLine> EndOf(const GameProcess& g) {
        EXPECT_EQ(g.ExitCode(), 0) << g.Output().substr(0, 6000);
        auto line = ParseEndLine(g.Line("match ").value_or(""));
        EXPECT_TRUE(line.has_value()) << g.Output().substr(0, 6000);
        return line;
    }
    // The server's records from the state it writes when it stops: the match's entry charges and
    // result settlements of `user`.
    struct Records {
        std::vector<Json> entries, settlements;
    };
    std::map<std::string, Records> ServerRecords(const std::string& matchId) {
        server->Stop();
        std::ifstream in(folder.Path() / "state.json");
        const Json saved = Json::parse(in, nullptr, false);
        std::map<std::string, Records> out;
        if (!saved.is_object()) return out;
        for (const Json& o : saved.value("storage", Json::array())) {
            if (o.value("collection", "") != "online_match3") continue;
            const std::string user = o.value("user_id", ""), key = o.value("key", "");
            if (key.rfind("settled:" + matchId + ":" + user + ":", 0) != 0) continue;
            const Json value = o["value"].is_string() ? Json::parse(o["value"].get<std::string>()) : o["value"];
            const bool entry = key.size() > 6 && key.compare(key.size() - 6, 6, ":entry") == 0;
            (entry ? out[user].entries : out[user].settlements).push_back(value);
        }
        return out;
    }
    static std::string Celebrated(const EndPlayer& p) {
        Quillmoor::Platform::Preferences prefs(p.dataDir / "prefs.sqlite");
        return prefs.GetString("OnlineMatch3.Celebration." + p.userId);
    }

    Clock::time_point started;
    TestSupport::TempDir folder{"online-end-to-end"};
    std::vector<EndPlayer> players{
        {"5a2e0b61-8d3f-4c9b-9f72-7c6d5e4f3a21", "3a9d2e4f-0000-4000-8000-00000000bb01", "nima", folder.Path() / "nima"},
        {"6b3f1c72-9e40-4dac-8083-8d7e6f5a4b32", "3a9d2e4f-0000-4000-8000-00000000bb02", "mina", folder.Path() / "mina"},
    };
    std::unique_ptr<TestSupport::ServerProcess> server;
};

TEST_F(OnlineMatchEndToEnd, TwoGamesMeetPlayTheMatchAndSettleItOnce) {
    auto first = Game(players[0], true);
    auto second = Game(players[1], true);
    // Both in the lobby first, so slow starts do not decide how far apart the searches begin.
    ASSERT_TRUE(Until([&] { return first->Line("lobby ready") && second->Line("lobby ready"); }, {first.get(), second.get()}))
        << Both(*first, *second);
    first->Type("go");
    second->Type("go");
    ASSERT_TRUE(Until([&] { return first->Ended() && second->Ended(); }, {first.get(), second.get()})) << Both(*first, *second);
    EXPECT_EQ(first->Line("matchmaking ").value_or("").rfind("humans ", 0), 0u) << Both(*first, *second);
    const auto a = EndOf(*first), b = EndOf(*second);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->matchId, b->matchId);
    // Each prints its own score first.
    ASSERT_EQ(a->scores.size(), 2u);
    EXPECT_EQ(a->scores, (std::vector<int>{b->scores.at(1), b->scores.at(0)}));
    const std::map<std::string, std::string> opposite{{"win", "loss"}, {"loss", "win"}, {"draw", "draw"}};
    EXPECT_EQ(b->outcome, opposite.at(a->outcome));
    const std::vector<EndLine> lines{*a, *b};
    std::printf("human match: %s %s, %s %s\n", players[0].name.c_str(), a->outcome.c_str(), players[1].name.c_str(),
                b->outcome.c_str());
    // The reward shown is the server's settlement.
    const auto records = ServerRecords(a->matchId);
    for (std::size_t i = 0; i < players.size(); ++i) {
        SCOPED_TRACE(players[i].name);
        const auto it = records.find(players[i].userId);
        ASSERT_NE(it, records.end());
        ASSERT_EQ(it->second.entries.size(), 1u);
        EXPECT_EQ(it->second.entries[0].value("state", ""), "done");
        ASSERT_EQ(it->second.settlements.size(), 1u);
        EXPECT_EQ(it->second.settlements[0].value("state", ""), "done");
        EXPECT_EQ(it->second.settlements[0].value("coinDelta", 0), lines[i].outcome == "win" ? 50 : 0);
        EXPECT_EQ(lines[i].coins, lines[i].outcome == "win" ? 50 : 0);
        EXPECT_EQ(lines[i].gems, lines[i].outcome == "win" ? 1 : 0);
        // Only the winner's folder remembers the win window of this match.
        EXPECT_EQ(Celebrated(players[i]), lines[i].outcome == "win" ? a->matchId : "");
    }
}

TEST_F(OnlineMatchEndToEnd, AGameAlonePlaysABotMatchToItsEnd) {
    auto alone = Game(players[0], false);
    ASSERT_TRUE(Until([&] { return alone->Ended(); }, {alone.get()})) << alone->Output().substr(0, 6000);
    EXPECT_EQ(alone->Line("matchmaking ").value_or("").rfind("bots ", 0), 0u) << alone->Output().substr(0, 6000);
    const auto line = EndOf(*alone);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->scores.size(), 2u);
    const auto records = ServerRecords(line->matchId);
    const auto it = records.find(players[0].userId);
    ASSERT_NE(it, records.end());
    EXPECT_EQ(it->second.entries.size(), 1u);
    EXPECT_EQ(it->second.settlements.size(), 1u);
    EXPECT_EQ(Celebrated(players[0]), line->outcome == "win" ? line->matchId : "");
}

}  // namespace
