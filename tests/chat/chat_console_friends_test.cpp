// Two chat consoles befriend each other on the local server program and watch each other come and
// go: A asks B while B is away; B starts, prints the invite and the game's 103 from the page kept
// for it and a badge of 1, lists A's request and accepts; both list the other as a friend, online.
// A quits and B prints A offline; A comes back and B ends with A online; a second socket of A
// opening and closing leaves A online at B. A blocks B while both have the conversation open: B
// cannot open it again, and B's send is refused without a charge.
#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "console_process.h"
#include "economy/chat_ui_strings.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using ChatConsoleTesting::ConsolePlayer;
using ChatConsoleTesting::ConsoleProcess;
using FriendsConsoleJson = nlohmann::json;

class ChatConsoleFriends : public ChatConsoleTesting::ConsoleServerTest {
protected:
    ChatConsoleFriends()
        : ConsoleServerTest("chat-console-friends", std::chrono::seconds(150),
                            {{"7e4a0c35-6b8f-4d9c-8a43-2c3d4e5f6a73", "a5555555-5555-4555-8555-555555555555", "azita"},
                             {"8f5b1d46-7c9a-4eab-9b54-3d4e5f6a7b84", "b6666666-6666-4666-8666-666666666666", "bijan"}}) {}
};

TEST_F(ChatConsoleFriends, TwoPlayersBefriendWatchEachOtherAndABlockShutsTheConversation) {
    const std::string a = players[0].userId, b = players[1].userId;
    auto consoleA = Console(players[0]);
    ASSERT_EQ(Await(*consoleA, "event state connected", 0, {consoleA.get()}), "") << consoleA->Output();
    ASSERT_EQ(Ask(*consoleA, "search bijan", "search end ", {consoleA.get()}), "1") << consoleA->Output();
    ASSERT_EQ(Ask(*consoleA, "friend-add " + b, "friend-add ", {consoleA.get()}).rfind("ok", 0), 0u) << consoleA->Output();

    // B was away: the page kept for it holds the invite and the game's 103.
    auto consoleB = Console(players[1]);
    std::vector<ConsoleProcess*> both{consoleA.get(), consoleB.get()};
    EXPECT_NE(Await(*consoleB, "event notification -2 ", 0, both).find(" from " + a + " "), std::string::npos)
        << consoleB->Output();
    EXPECT_NE(Await(*consoleB, "event notification 103 ", 0, both).find(" from " + a + " "), std::string::npos)
        << consoleB->Output();
    EXPECT_EQ(Await(*consoleB, "event badge 1", 0, both), "") << consoleB->Output();
    ASSERT_EQ(Await(*consoleB, "event state connected", 0, both), "") << consoleB->Output();
    std::size_t mark = consoleB->LineCount();
    consoleB->Type("requests");
    EXPECT_EQ(Await(*consoleB, "requests end ", mark, both), "1") << consoleB->Output();
    EXPECT_EQ(Await(*consoleB, "request " + a + " ", mark, both).rfind("azita", 0), 0u) << consoleB->Output();
    ASSERT_EQ(Ask(*consoleB, "friend-accept " + a, "friend-accept ", both).rfind("ok", 0), 0u) << consoleB->Output();

    mark = consoleB->LineCount();
    consoleB->Type("friends");
    EXPECT_EQ(Await(*consoleB, "friend " + a + " ", mark, both), "azita online") << consoleB->Output();
    mark = consoleA->LineCount();
    consoleA->Type("friends");
    EXPECT_EQ(Await(*consoleA, "friend " + b + " ", mark, both), "bijan online") << consoleA->Output();

    // A goes and comes back.
    mark = consoleB->LineCount();
    Quit(*consoleA);
    EXPECT_EQ(Await(*consoleB, "event presence " + a + " 2", mark, {consoleB.get()}), "") << consoleB->Output();
    mark = consoleB->LineCount();
    consoleA = Console(players[0]);
    both = {consoleA.get(), consoleB.get()};
    ASSERT_EQ(Await(*consoleA, "event state connected", 0, both), "") << consoleA->Output();
    EXPECT_EQ(Await(*consoleB, "event presence " + a + " 1", mark, both), "") << consoleB->Output();

    // A second socket of A opens and closes: A stays online at B.
    mark = consoleB->LineCount();
    ASSERT_EQ(Ask(*consoleA, "second-socket open", "second-socket ", both), "open") << consoleA->Output();
    ASSERT_EQ(Ask(*consoleA, "second-socket close", "second-socket ", both), "closed") << consoleA->Output();
    for (int i = 0; i < 25; ++i)  // the socket's leave lands meanwhile, if it changed anything
        for (auto* c : both) c->Pump(std::chrono::milliseconds(20));
    EXPECT_TRUE(consoleB->Lines("event presence " + a + " 2", mark).empty()) << consoleB->Output();
    EXPECT_EQ(Ask(*consoleB, "presence " + a, "presence " + a + " ", both), "1") << consoleB->Output();

    // A blocks B.
    const std::string opened = Ask(*consoleA, "dm " + b, "dm ", both);
    ASSERT_EQ(opened.rfind("ok 4.", 0), 0u) << consoleA->Output();
    const std::string channel = opened.substr(3, opened.find(' ', 3) - 3);
    ASSERT_EQ(Ask(*consoleB, "dm " + a, "dm ", both).rfind("ok " + channel, 0), 0u) << consoleB->Output();
    ASSERT_EQ(Ask(*consoleA, "block " + b, "block ", both).rfind("ok", 0), 0u) << consoleA->Output();
    EXPECT_EQ(Ask(*consoleB, "dm " + a, "dm ", both).rfind("failed", 0), 0u) << consoleB->Output();
    EXPECT_EQ(Ask(*consoleB, "send " + channel + " salaam", "send ", both),
              "failed " + Quillmoor::Chat::Application::ChatUiStrings::UserBlocked())
        << consoleB->Output();
    Quit(*consoleA);
    Quit(*consoleB);
    server->Stop();
    std::ifstream in(folder / "server-state.json");
    const auto state = FriendsConsoleJson::parse(in);
    for (const FriendsConsoleJson& account : state["accounts"])
        if (account["id"] == b) {
            EXPECT_EQ(FriendsConsoleJson::parse(account["wallet"].get<std::string>()).value("coins", -1), 100);
        }
}

}  // namespace
