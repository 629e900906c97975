// Two chat consoles (the game program with --chat-console) on the local server program, each
// player seeded with 100 coins: A opens the conversation while B is away, B starts and finds A's
// request in the page kept for it, A sends a Persian greeting, B gets it from A with that exact
// text and marks it read, A sees B's boundary, then A's edit and delete reach B. The server's
// state afterwards shows one charge of 5. A console fed unknown commands, missing arguments and
// bytes that are not text prints the usage line each time and does nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "console_process.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using ConsoleJson = nlohmann::json;

using ChatConsoleTesting::ConsolePlayer;
using ChatConsoleTesting::ConsoleProcess;

class ChatConsoleTwoProcess : public ChatConsoleTesting::ConsoleServerTest {
protected:
    ChatConsoleTwoProcess()
        : ConsoleServerTest("chat-console-two-process", std::chrono::seconds(120),
                            {{"5c2e8a13-4f6d-4b7a-9e21-0a1b2c3d4e51", "a3333333-3333-4333-8333-333333333333", "azar"},
                             {"6d3f9b24-5a7e-4c8b-8f32-1b2c3d4e5f62", "b4444444-4444-4444-8444-444444444444", "bahar"}}) {}

    // The server's state, written when it stops.
    ConsoleJson StoppedState() {
        server->Stop();
        std::ifstream in(folder / "server-state.json");
        return ConsoleJson::parse(in);
    }
    static ConsoleJson WalletOf(const ConsoleJson& state, const std::string& user) {
        for (const ConsoleJson& account : state["accounts"])
            if (account["id"] == user) return ConsoleJson::parse(account["wallet"].get<std::string>());
        return nullptr;
    }
    static std::size_t KeptRequests(const ConsoleJson& state, const std::string& user) {
        std::size_t n = 0;
        for (const ConsoleJson& o : state["storage"]) n += o["collection"] == "economy_requests" && o["user_id"] == user;
        return n;
    }

};

TEST_F(ChatConsoleTwoProcess, TwoPlayersChatAndTheSendIsChargedOnce) {
    const std::string a = players[0].userId, b = players[1].userId;
    const std::string greeting = "سلام", edited = "سلام دوباره";
    auto consoleA = Console(players[0]);
    ASSERT_EQ(Await(*consoleA, "event state connected", 0, {consoleA.get()}), "") << consoleA->Output();

    // A opens while B is away; B starts, finds that in the page kept for it, and opens too.
    consoleA->Type("dm " + b);
    const std::string opened = Await(*consoleA, "dm ok ", 0, {consoleA.get()});
    const std::string channel = opened.substr(0, opened.find(' '));
    ASSERT_EQ(channel.rfind("4.", 0), 0u) << consoleA->Output();
    auto consoleB = Console(players[1]);
    const std::vector<ConsoleProcess*> both{consoleA.get(), consoleB.get()};
    EXPECT_NE(Await(*consoleB, "event notification -1 ", 0, both).find(" from " + a + " azar wants to chat"),
              std::string::npos)
        << consoleB->Output();
    ASSERT_EQ(Await(*consoleB, "event state connected", 0, both), "") << consoleB->Output();
    consoleB->Type("dm " + a);
    ASSERT_EQ(Await(*consoleB, "dm ok ", 0, both).substr(0, channel.size()), channel) << consoleB->Output();

    std::size_t markB = consoleB->LineCount();
    consoleA->Type("send " + channel + " " + greeting);
    const std::string sent = Await(*consoleA, "send ok " + channel + " ", 0, both);
    ASSERT_NE(sent, "(none)") << consoleA->Output();
    const std::string message = sent;
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(Await(*consoleB, "event received " + channel + " " + message + " ", markB, both), "from " + a + " " + greeting)
        << consoleB->Output();

    // B's boundary reaches A as B's read state of that message.
    const std::size_t markA = consoleA->LineCount();
    consoleB->Type("read " + a + " " + message);
    const std::string read = Await(*consoleA, "event read " + b + " " + message + " ", markA, both);
    ASSERT_NE(read, "(none)") << consoleA->Output();
    EXPECT_GT(std::stoll(read), 0);

    markB = consoleB->LineCount();
    consoleA->Type("edit " + channel + " " + message + " " + edited);
    EXPECT_EQ(Await(*consoleB, "event updated " + channel + " " + message + " ", markB, both), edited) << consoleB->Output();
    consoleA->Type("delete " + channel + " " + message);
    EXPECT_NE(Await(*consoleB, "event removed " + channel + " " + message, markB, both), "(none)") << consoleB->Output();
    EXPECT_EQ(consoleA->Lines("edit failed").size() + consoleA->Lines("delete failed").size(), 0u) << consoleA->Output();

    Quit(*consoleA);
    Quit(*consoleB);
    const ConsoleJson state = StoppedState();
    const ConsoleJson walletA = WalletOf(state, a), walletB = WalletOf(state, b);
    EXPECT_EQ(walletA.value("coins", -1), 95) << walletA;
    EXPECT_EQ(walletA.value("coin_seq", -1), 1) << "one change of A's wallet";
    EXPECT_EQ(KeptRequests(state, a), 1u);
    EXPECT_EQ(walletB.value("coins", -1), 100) << walletB;
    EXPECT_EQ(KeptRequests(state, b), 0u);
}

TEST_F(ChatConsoleTwoProcess, BadInputPrintsTheUsageLineAndChangesNothing) {
    static constexpr char kControlJunk[] = "send \x01\x02\0\x7f junk";
    const std::string b = players[1].userId;
    auto console = Console(players[0]);
    ASSERT_EQ(Await(*console, "event state connected", 0, {console.get()}), "") << console->Output();
    const std::size_t mark = console->LineCount();
    const std::vector<std::string> bad = {
        "frobnicate",
        "dm",
        "send 4.only-a-channel.",
        "edit 4.x. m1",
        "delete 4.x.",
        "read " + b,
        "history",
        "state now",
        "quit please",
        std::string("\xff\xfe\x80 dm ") + b,
        std::string(kControlJunk, sizeof kControlJunk - 1),
        std::string("\xc3\x28\xa0\xa1"),
    };
    for (const auto& line : bad) console->Type(line);
    console->Type("state");
    console->Type("badge");
    ASSERT_NE(Await(*console, "badge ", mark, {console.get()}), "(none)") << console->Output();
    EXPECT_EQ(console->Lines("usage: ", mark).size(), bad.size()) << console->Output();
    for (const auto& usage : console->Lines("usage: ", mark)) EXPECT_NE(usage.find("dm USER"), std::string::npos);
    EXPECT_EQ(console->Lines("state ", mark), std::vector<std::string>{"connected"});
    EXPECT_EQ(console->Lines("badge ", mark), std::vector<std::string>{"0"});
    for (const char* result : {"dm ", "send ", "edit ", "delete ", "read ", "history "})
        EXPECT_TRUE(console->Lines(result, mark).empty()) << result << "\n" << console->Output();
    EXPECT_FALSE(console->Ended()) << console->Output();
    Quit(*console);
    const ConsoleJson state = StoppedState();
    EXPECT_EQ(WalletOf(state, players[0].userId).value("coins", -1), 100);
    EXPECT_EQ(KeptRequests(state, players[0].userId), 0u);
}

}  // namespace
