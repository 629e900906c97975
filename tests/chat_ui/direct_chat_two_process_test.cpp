// Two headless games on the local server program, each in a direct chat with the other: one
// challenges on arena 3, the other accepts, and both leave the chat for the same human match,
// which they play to its end.
#include <gtest/gtest.h>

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

namespace {

using Json = nlohmann::json;
using ChallengeClock = std::chrono::steady_clock;
using GameProcess = TestSupport::ProgramProcess;

// One seeded player. The same deviceId goes into the server's seed and into the game's own data
// folder, which ties the game's login to a userId known in advance.
struct Friend {
    std::string deviceId, userId, name;
    std::filesystem::path dataDir;
};

// Both accounts are written before a process starts, so each game can be given its peer's user id
// on the command line before either has logged in.
class DirectChatTwoProcess : public ::testing::Test {
protected:
    void SetUp() override {
#if !defined(QUILLMOOR_DEV_BUILD)
        GTEST_SKIP() << "the developer entry is not in this build";
#endif
        Json seed = {{"accounts", Json::array()}};
        for (const auto& f : friends) {
            std::filesystem::create_directories(f.dataDir);
            std::ofstream(f.dataDir / "device_id") << f.deviceId << "\n";
            seed["accounts"].push_back({{"device_id", f.deviceId}, {"user_id", f.userId}, {"username", f.name}});
        }
        // The temporary stream closes at the end of this statement, so the seed is complete on
        // disk before the server process is started with its path.
        std::ofstream(folder.Path() / "seed.json") << seed.dump();
        server = std::make_unique<TestSupport::ServerProcess>(
            std::vector<std::string>{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed", (folder.Path() / "seed.json").string(),
                                     "--matchmaker.interval_sec", "1", "--runtime.env", "online_match3_pregame_seconds=1",
                                     "--runtime.env", "online_match3_turns_per_player=2"},
            0, folder.Path() / "state.json");
        // A fatal failure in SetUp keeps the test body from running, so no game is started against
        // port 0.
        ASSERT_NE(server->Port(), 0);
    }

    std::unique_ptr<GameProcess> Game(const Friend& self, const Friend& peer, std::vector<std::string> automation) {
        std::vector<std::string> args{"--headless", "--data-dir", self.dataDir.string(), "--server",
                                      "http://127.0.0.1:" + std::to_string(server->Port()), "--auto-start", "--dev-profile",
                                      "level=20", "--dev-direct-chat", peer.userId, "--auto-play"};
        args.insert(args.end(), automation.begin(), automation.end());
        return std::make_unique<GameProcess>(GLIMMARK_PROGRAM, args);
    }
    // Pumps the games in turn between checks, so neither is left unattended while the other is
    // waited for. The bound is looked at once per round, and done() is asked a last time at the
    // end, so a condition met in the last round still counts.
    bool Until(const std::function<bool()>& done, const std::vector<GameProcess*>& games,
               std::chrono::seconds bound = std::chrono::seconds(240)) {
        const auto end = ChallengeClock::now() + bound;
        while (!done() && ChallengeClock::now() < end)
            for (auto* g : games) g->Pump(std::chrono::milliseconds(20));
        return done();
    }
    // Takes the second space-separated word: "humans abc 1" gives "abc". Without a third word, end
    // is npos and substr stops at the end of the text; without a space the result is empty.
    static std::string MatchIdOf(const std::string& outcome) {
        const auto space = outcome.find(' ');
        const auto end = outcome.find(' ', space + 1);
        return space == std::string::npos ? "" : outcome.substr(space + 1, end - space - 1);
    }

    // The order of these members matters: friends builds its paths from folder, and server,
    // declared last, is destroyed first, while the folder with its state file still exists.
    TestSupport::TempDir folder{"direct-chat-two-process"};
    std::vector<Friend> friends{
        {"5a1f0a52-7d2e-4b8a-9e61-5a4b3c2d1e0f", "3f8c1d3e-0000-4000-8000-00000000bb01", "ali", folder.Path() / "ali"},
        {"6d2e1b63-8e3f-4c9b-8f72-6b5c4d3e2f10", "3f8c1d3e-0000-4000-8000-00000000bb02", "sara", folder.Path() / "sara"},
    };
    std::unique_ptr<TestSupport::ServerProcess> server;
};

TEST_F(DirectChatTwoProcess, AChallengeAcceptedInTheChatTakesBothIntoOneMatchPlayedToItsEnd) {
    auto sender = Game(friends[0], friends[1], {"--auto-challenge", "3"});
    auto receiver = Game(friends[1], friends[0], {"--auto-accept"});
    const std::vector<GameProcess*> both{sender.get(), receiver.get()};
    auto dump = [&] { return sender->Output().substr(0, 6000) + "\n----\n" + receiver->Output().substr(0, 6000); };
    ASSERT_TRUE(Until([&] { return sender->Line("user ") && receiver->Line("user "); }, both)) << dump();
    EXPECT_EQ(sender->Line("user "), friends[0].userId);
    ASSERT_TRUE(Until([&] { return sender->Line("opponent ") && receiver->Line("opponent "); }, both)) << dump();
    // A missing line becomes an empty string, which fails the prefix checks below with a message
    // instead of reading an empty optional.
    const std::string a = sender->Line("matchmaking ").value_or(""), b = receiver->Line("matchmaking ").value_or("");
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(a.rfind("humans ", 0), 0u) << a;
    EXPECT_EQ(b.rfind("humans ", 0), 0u) << b;
    EXPECT_EQ(MatchIdOf(a), MatchIdOf(b));
    ASSERT_TRUE(Until([&] { return sender->Ended() && receiver->Ended(); }, both)) << dump();
    EXPECT_TRUE(sender->Line("match ended").has_value()) << dump();
    EXPECT_TRUE(receiver->Line("match ended").has_value()) << dump();
    EXPECT_EQ(sender->ExitCode(), 0);
    EXPECT_EQ(receiver->ExitCode(), 0);
}

}  // namespace
