// Headless games searching on the local server program, as players do from the lobby: two
// searches started two seconds apart meet in one human match and name each other with
// their server display names; a game alone plays against bots; two four-player searches meet in
// a four-seat match the server fills with two bots.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/program_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using GameProcess = TestSupport::ProgramProcess;

struct Searcher {
    std::string deviceId, userId, name;
    std::filesystem::path dataDir;
};

class MatchmakingTwoProcess : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(QUILLMOOR_DEV_BUILD)
        GTEST_SKIP() << "the developer entry is not in this build";
#endif
        Json seed = {{"accounts", Json::array()}};
        for (const auto& s : searchers) {
            std::filesystem::create_directories(s.dataDir);
            std::ofstream(s.dataDir / "device_id") << s.deviceId << "\n";
            seed["accounts"].push_back({{"device_id", s.deviceId}, {"user_id", s.userId}, {"username", s.name}});
        }
        std::ofstream(folder.Path() / "seed.json") << seed.dump();
        // The deployment's matchmaker: an interval of a second.
        server = std::make_unique<TestSupport::ServerProcess>(
            std::vector<std::string>{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed", (folder.Path() / "seed.json").string(),
                                     "--matchmaker.interval_sec", "1", "--runtime.env", "online_match3_pregame_seconds=1"},
            0, folder.Path() / "state.json");
        ASSERT_NE(server->Port(), 0);
    }

    // A held game waits in the lobby for "go", so a loaded machine's slow starts do not decide
    // how far apart the searches begin.
    std::unique_ptr<GameProcess> Game(const Searcher& s, int players, bool held = false) {
        std::vector<std::string> args{"--headless", "--data-dir", s.dataDir.string(), "--server",
                                      "http://127.0.0.1:" + std::to_string(server->Port()), "--auto-start", "--dev-profile",
                                      "level=20", "--auto-online", std::to_string(players)};
        if (held) args.push_back("--auto-online-hold");
        return std::make_unique<GameProcess>(GLIMMARK_PROGRAM, args, held);
    }
    bool InLobby(const std::vector<GameProcess*>& games) {
        return Until([&] { return std::all_of(games.begin(), games.end(), [](auto* g) { return g->Line("lobby ready").has_value(); }); },
                     games);
    }
    // Reads the games until `done` holds or the bound passed.
    bool Until(const std::function<bool()>& done, const std::vector<GameProcess*>& games,
               std::chrono::seconds bound = std::chrono::seconds(90)) {
        const auto end = Clock::now() + bound;
        while (!done() && Clock::now() < end)
            for (auto* g : games) g->Pump(std::chrono::milliseconds(20));
        return done();
    }
    // The display names the server holds, by user id (from the state it writes when it stops).
    std::map<std::string, std::string> ServerDisplayNames() {
        server->Stop();
        std::ifstream in(folder.Path() / "state.json");
        const Json saved = Json::parse(in, nullptr, false);
        std::map<std::string, std::string> names;
        if (saved.is_object())
            for (const Json& a : saved.value("accounts", Json::array())) names[a.value("id", "")] = a.value("display_name", "");
        return names;
    }
    static std::string Outcome(const GameProcess& g) { return g.Line("matchmaking ").value_or(""); }
    static std::string MatchIdOf(const std::string& outcome) {
        const auto space = outcome.find(' ');
        const auto end = outcome.find(' ', space + 1);
        return space == std::string::npos ? "" : outcome.substr(space + 1, end - space - 1);
    }
    // The search's time from the button to the joined match, as the game printed it.
    static void Record(const std::string& what, const std::string& outcome) {
        const auto after = outcome.find(" after ");
        if (after != std::string::npos) std::printf("%s: button to joined match %s\n", what.c_str(), outcome.substr(after + 7).c_str());
    }

    TestSupport::TempDir folder{"matchmaking-two-process"};
    std::vector<Searcher> searchers{
        {"3c1f0a52-7d2e-4b8a-9e61-5a4b3c2d1e0f", "2f8c1d3e-0000-4000-8000-00000000aa01", "ali", folder.Path() / "ali"},
        {"8d2e1b63-8e3f-4c9b-8f72-6b5c4d3e2f10", "2f8c1d3e-0000-4000-8000-00000000aa02", "sara", folder.Path() / "sara"},
    };
    std::unique_ptr<TestSupport::ServerProcess> server;
};

TEST_F(MatchmakingTwoProcess, TwoSearchesStartedTwoSecondsApartMeetAndNameEachOther) {
    auto first = Game(searchers[0], 2, true);
    auto second = Game(searchers[1], 2, true);
    ASSERT_TRUE(InLobby({first.get(), second.get()})) << first->Output().substr(0, 4000) << "\n----\n" << second->Output().substr(0, 4000);
    first->Type("go");
    const auto second_at = Clock::now() + std::chrono::seconds(2);
    Until([&] { return Clock::now() >= second_at; }, {first.get(), second.get()}, std::chrono::seconds(3));
    second->Type("go");
    // The names follow the outcome's line.
    ASSERT_TRUE(Until([&] { return first->Line("opponent ") && second->Line("opponent "); }, {first.get(), second.get()}))
        << first->Output().substr(0, 4000) << "\n----\n" << second->Output().substr(0, 4000);
    const std::string a = Outcome(*first), b = Outcome(*second);
    EXPECT_EQ(a.rfind("humans ", 0), 0u) << a;
    EXPECT_EQ(b.rfind("humans ", 0), 0u) << b;
    EXPECT_EQ(MatchIdOf(a), MatchIdOf(b));
    const std::string aSees = first->Line("opponent ").value_or(""), bSees = second->Line("opponent ").value_or("");
    EXPECT_FALSE(aSees.empty());
    EXPECT_FALSE(bSees.empty());
    EXPECT_NE(aSees, "بازیکن");
    EXPECT_NE(bSees, "بازیکن");
    Record("human match", a);
    Record("human match", b);
    // Each names the other as the server has it (the games set their names at their first start).
    auto names = ServerDisplayNames();
    EXPECT_FALSE(names[searchers[1].userId].empty());
    EXPECT_EQ(aSees, names[searchers[1].userId]);
    EXPECT_EQ(bSees, names[searchers[0].userId]);
}

TEST_F(MatchmakingTwoProcess, AGameAloneFallsBackToBots) {
    auto alone = Game(searchers[0], 2);
    ASSERT_TRUE(Until([&] { return !Outcome(*alone).empty() || alone->Ended(); }, {alone.get()})) << alone->Output().substr(0, 4000);
    EXPECT_EQ(Outcome(*alone).rfind("bots ", 0), 0u) << alone->Output().substr(0, 4000);
    ASSERT_TRUE(Until([&] { return alone->Line("seats ").has_value(); }, {alone.get()}));
    EXPECT_EQ(alone->Line("seats "), "2 bots 1");
    Record("bot match", Outcome(*alone));
}

TEST_F(MatchmakingTwoProcess, TwoFourPlayerSearchesMeetInAFourSeatMatchWithTwoBots) {
    auto first = Game(searchers[0], 4, true);
    auto second = Game(searchers[1], 4, true);
    ASSERT_TRUE(InLobby({first.get(), second.get()})) << first->Output().substr(0, 4000) << "\n----\n" << second->Output().substr(0, 4000);
    first->Type("go");
    second->Type("go");
    ASSERT_TRUE(Until([&] { return first->Line("seats ").has_value() && second->Line("seats ").has_value(); },
                      {first.get(), second.get()}))
        << first->Output().substr(0, 4000) << "\n----\n" << second->Output().substr(0, 4000);
    EXPECT_EQ(Outcome(*first).rfind("humans ", 0), 0u) << Outcome(*first);
    EXPECT_EQ(MatchIdOf(Outcome(*first)), MatchIdOf(Outcome(*second)));
    EXPECT_EQ(first->Line("seats "), "4 bots 2");
    EXPECT_EQ(second->Line("seats "), "4 bots 2");
}

}  // namespace
