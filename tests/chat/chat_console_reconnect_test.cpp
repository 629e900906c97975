// Chat consoles (the game program with --chat-console) on the local server program, end to end.
// B is away (its sockets closed through the server's test routes, its socket upgrades refused for
// a while) while A sends three messages: B comes back by itself with the three in its list,
// unread and the last one as preview; away again with that conversation open, B prints the next
// three as received, oldest first. B restarts on the same data folder and lists the conversation
// from the server inbox with its read boundary. A scripted run goes through friends, a direct
// chat with a read receipt, a group with a moderator, the server program killed and started
// again (the group's channel joined again, its missed messages recovered, the moderator's right
// kept), and a block.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console_process.h"
#include "economy/chat_ui_strings.h"
#include "wire.h"

namespace {

using ChatConsoleTesting::ConsoleProcess;


class ChatConsoleReconnect : public ChatConsoleTesting::ConsoleServerTest {
protected:
    ChatConsoleReconnect()
        : ConsoleServerTest("chat-console-reconnect", std::chrono::seconds(300),
                            {{"9a6c2e57-8dab-4fbc-8c65-4e5f6a7b8c95", "a7777777-7777-4777-8777-777777777777", "arash"},
                             {"0b7d3f68-9ebc-4acd-9d76-5f6a7b8c9da6", "b8888888-8888-4888-8888-888888888888", "bita"},
                             {"1c8e4079-afcd-4bde-ae87-6a7b8c9daeb7", "c9999999-9999-4999-8999-999999999999", "cyrus"}}) {
        seedCoins = 1000;  // a group costs 500
        extraServerArgs = {"--test.routes", "on"};
    }

    // Whether a line after `from` starts with `prefix` and holds `needle`, waited for.
    bool Saw(ConsoleProcess& c, const std::string& prefix, const std::string& needle, std::size_t from,
             const std::vector<ConsoleProcess*>& all) {
        return Until(
            [&] {
                for (const std::string& line : c.Lines(prefix, from))
                    if (line.find(needle) != std::string::npos) return true;
                return false;
            },
            all);
    }

    // Sends the texts one by one, each in a second of its own (the order of one second is by id).
    std::vector<std::string> SendSpaced(ConsoleProcess& from, const std::string& channel,
                                        const std::vector<std::string>& texts, const std::vector<ConsoleProcess*>& all) {
        std::vector<std::string> ids;
        for (const auto& text : texts) {
            const auto sent = Ask(from, "send " + channel + " " + text, "send ", all);
            EXPECT_EQ(sent.rfind("ok " + channel + " ", 0), 0u) << from.Output();
            ids.push_back(sent.substr(sent.rfind(' ') + 1));
            const auto until = Clock::now() + std::chrono::milliseconds(1100);
            Until([&] { return Clock::now() >= until; }, all);
        }
        return ids;
    }
    // The player's sockets close while upgrades are refused; its console shows the loss and its
    // reconnection run.
    void SendAway(ConsoleProcess& away, const std::string& userId, const std::vector<ConsoleProcess*>& all) {
        const std::size_t mark = away.LineCount();
        ASSERT_EQ(ChatConsoleTesting::PostToServer(server->Port(), "/test/refuse_upgrades?ms=600000"), 200);
        ASSERT_EQ(ChatConsoleTesting::PostToServer(server->Port(), "/test/close_sockets?user_id=" + userId), 200);
        ASSERT_EQ(Await(away, "event state disconnected", mark, all), "") << away.Output();
        ASSERT_EQ(Await(away, "event state reconnecting", mark, all), "") << away.Output();
    }
};

TEST_F(ChatConsoleReconnect, AnAwayPlayerComesBackWithWhatItMissed) {
    const std::string a = players[0].userId, b = players[1].userId;
    auto consoleA = Console(players[0]);
    auto consoleB = Console(players[1]);
    std::vector<ConsoleProcess*> both{consoleA.get(), consoleB.get()};
    ASSERT_EQ(Await(*consoleA, "event state connected", 0, both), "") << consoleA->Output();
    ASSERT_EQ(Await(*consoleB, "event state connected", 0, both), "") << consoleB->Output();
    const std::string opened = Ask(*consoleA, "dm " + b, "dm ", both);
    ASSERT_EQ(opened.rfind("ok 4.", 0), 0u) << consoleA->Output();
    const std::string channel = opened.substr(3, opened.find(' ', 3) - 3);
    ASSERT_EQ(Ask(*consoleB, "dm " + a, "dm ", both).rfind("ok " + channel, 0), 0u) << consoleB->Output();

    // Away with no conversation open: the three come back as unread, the last one as preview.
    SendAway(*consoleB, b, both);
    std::size_t mark = consoleB->LineCount();
    const auto first = SendSpaced(*consoleA, channel, {"yek", "do", "se"}, both);
    ASSERT_EQ(ChatConsoleTesting::PostToServer(server->Port(), "/test/refuse_upgrades?ms=0"), 200);
    ASSERT_EQ(Await(*consoleB, "event state connected", mark, both), "") << consoleB->Output();
    ASSERT_EQ(Await(*consoleB, "event recovered ", mark, both).rfind("merged 3 ", 0), 0u) << consoleB->Output();
    EXPECT_TRUE(consoleB->Lines("event received ", mark).empty()) << consoleB->Output();
    mark = consoleB->LineCount();
    consoleB->Type("list");
    ASSERT_EQ(Await(*consoleB, "list end ", mark, both), "1") << consoleB->Output();
    const std::string listed = Await(*consoleB, "conversation " + a + " ", mark, both);
    EXPECT_EQ(listed.rfind(channel + " unread 3 read - activity ", 0), 0u) << listed;
    EXPECT_NE(listed.find(" preview " + first[2] + " se"), std::string::npos) << listed;

    // Away with it open: the next three are printed as received, oldest first.
    consoleB->Type("active " + channel);
    ASSERT_NE(Await(*consoleB, "active " + channel, mark, both), "(none)");
    SendAway(*consoleB, b, both);
    mark = consoleB->LineCount();
    const auto second = SendSpaced(*consoleA, channel, {"chahar", "panj", "shesh"}, both);
    ASSERT_EQ(ChatConsoleTesting::PostToServer(server->Port(), "/test/refuse_upgrades?ms=0"), 200);
    ASSERT_NE(Await(*consoleB, "event recovered merged 3 ", mark, both), "(none)") << consoleB->Output();
    const auto received = consoleB->Lines("event received " + channel + " ", mark);
    ASSERT_EQ(received.size(), 3u) << consoleB->Output();
    const std::vector<std::string> texts{"chahar", "panj", "shesh"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(received[i], second[i] + " from " + a + " " + texts[i]) << consoleB->Output();

    // B reads up to the last one and restarts on the same data folder: the conversation comes
    // back from the server inbox with that boundary.
    consoleB->Type("read " + a + " " + second[2]);
    ASSERT_NE(Await(*consoleB, "read " + a, mark, both), "(none)");
    Quit(*consoleB);
    consoleB = Console(players[1]);
    both = {consoleA.get(), consoleB.get()};
    ASSERT_EQ(Await(*consoleB, "event state connected", 0, both), "") << consoleB->Output();
    consoleB->Type("list");
    ASSERT_EQ(Await(*consoleB, "list end ", 0, both), "1") << consoleB->Output();
    const std::string back = Await(*consoleB, "conversation " + a + " ", 0, both);
    EXPECT_EQ(back.rfind(channel + " unread 0 read " + second[2] + " ", 0), 0u) << back;
    Quit(*consoleA);
    Quit(*consoleB);
}

TEST_F(ChatConsoleReconnect, FriendsADirectChatAGroupWithAModeratorAServerRestartAndABlock) {
    const std::string a = players[0].userId, b = players[1].userId, c = players[2].userId;
    auto consoleA = Console(players[0]);
    auto consoleB = Console(players[1]);
    auto consoleC = Console(players[2]);
    auto &ca = *consoleA, &cb = *consoleB, &cc = *consoleC;
    const std::vector<ConsoleProcess*> all{&ca, &cb, &cc};
    for (auto* console : all) ASSERT_EQ(Await(*console, "event state connected", 0, all), "") << console->Output();

    // Friends.
    ASSERT_EQ(Ask(ca, "friend-add " + b, "friend-add ", all).rfind("ok", 0), 0u) << ca.Output();
    ASSERT_NE(Await(cb, "event notification 103 ", 0, all), "(none)") << cb.Output();
    ASSERT_EQ(Ask(cb, "friend-accept " + a, "friend-accept ", all).rfind("ok", 0), 0u) << cb.Output();
    std::size_t mark = ca.LineCount();
    ca.Type("friends");
    EXPECT_EQ(Await(ca, "friend " + b + " ", mark, all), "bita online") << ca.Output();

    // A direct chat: the message, then B's read receipt at A.
    const std::string opened = Ask(ca, "dm " + b, "dm ", all);
    ASSERT_EQ(opened.rfind("ok 4.", 0), 0u) << ca.Output();
    const std::string channel = opened.substr(3, opened.find(' ', 3) - 3);
    ASSERT_EQ(Ask(cb, "dm " + a, "dm ", all).rfind("ok " + channel, 0), 0u) << cb.Output();
    mark = cb.LineCount();
    const std::string sent = Ask(ca, "send " + channel + " salam", "send ", all);
    ASSERT_EQ(sent.rfind("ok " + channel + " ", 0), 0u) << ca.Output();
    const std::string message = sent.substr(sent.rfind(' ') + 1);
    EXPECT_EQ(Await(cb, "event received " + channel + " " + message + " ", mark, all), "from " + a + " salam")
        << cb.Output();
    mark = ca.LineCount();
    cb.Type("read " + a + " " + message);
    EXPECT_NE(Await(ca, "event read " + b + " " + message + " ", mark, all), "(none)") << ca.Output();

    // A group: A creates it, B and C join and open its channel, A makes B a moderator; a message
    // of A and one of B reach the other two.
    const std::string created = Ask(ca, "group-create Kooche", "group-create ", all);
    ASSERT_EQ(created.rfind("ok ", 0), 0u) << ca.Output();
    const std::string group = created.substr(3, created.find(' ', 3) - 3);
    const std::string groupChannel = "3." + group + "..";
    for (auto* member : {&cb, &cc}) {
        ASSERT_EQ(Ask(*member, "group-join " + group, "group-join ", all), "ok " + group + " ") << member->Output();
        ASSERT_EQ(Ask(*member, "group-open " + group, "group-open ", all).rfind("ok " + groupChannel, 0), 0u)
            << member->Output();
    }
    ASSERT_EQ(Ask(ca, "mod-assign " + group + " " + b, "mod-assign ", all).rfind("ok", 0), 0u) << ca.Output();
    mark = cb.LineCount();
    cb.Type("members " + group);
    EXPECT_EQ(Await(cb, "members end ", mark, all), "3") << cb.Output();
    EXPECT_EQ(Await(cb, "member " + b + " ", mark, all), "2 1 -") << cb.Output();
    EXPECT_EQ(Await(cb, "member " + c + " ", mark, all), "3 1 kb") << cb.Output();
    std::size_t markA = ca.LineCount(), markB = cb.LineCount(), markC = cc.LineCount();
    ASSERT_EQ(Ask(ca, "gsend " + group + " salaam", "gsend ", all).rfind("ok " + groupChannel, 0), 0u) << ca.Output();
    ASSERT_EQ(Ask(cb, "gsend " + group + " dorood", "gsend ", all).rfind("ok " + groupChannel, 0), 0u) << cb.Output();
    EXPECT_TRUE(Saw(cb, "event received " + groupChannel, " from " + a + " salaam", markB, all)) << cb.Output();
    EXPECT_TRUE(Saw(ca, "event received " + groupChannel, " from " + b + " dorood", markA, all)) << ca.Output();
    for (const auto& [sender, text] : {std::pair{a, "salaam"}, std::pair{b, "dorood"}})
        EXPECT_TRUE(Saw(cc, "event received " + groupChannel, " from " + sender + " " + text, markC, all)) << cc.Output();

    // The server program goes away and comes back on the same port and state: all three reconnect
    // by themselves (in any order) and recover every channel they hold, the group's included.
    markA = ca.LineCount(), markB = cb.LineCount(), markC = cc.LineCount();
    const auto markOf = [&](ConsoleProcess* console) { return console == &ca ? markA : console == &cb ? markB : markC; };
    server->Kill();
    for (auto* console : all)
        ASSERT_EQ(Await(*console, "event state disconnected", markOf(console), all), "") << console->Output();
    ASSERT_TRUE(server->Start());
    for (auto* console : all) {
        ASSERT_EQ(Await(*console, "event state reconnecting", markOf(console), all), "") << console->Output();
        ASSERT_EQ(Await(*console, "event state connected", markOf(console), all), "") << console->Output();
        const std::string recovered = Await(*console, "event recovered ", markOf(console), all);
        // A and B: the direct channel and the group's; C: the group's.
        EXPECT_NE(recovered.find(console == &cc ? " reconciled 1 failed 0" : " reconciled 2 failed 0"), std::string::npos)
            << console->Output();
    }
    mark = cb.LineCount();
    const std::string again = Ask(ca, "send " + channel + " dobare", "send ", all);
    ASSERT_EQ(again.rfind("ok " + channel + " ", 0), 0u) << ca.Output();
    EXPECT_NE(Await(cb, "event received " + channel + " " + again.substr(again.rfind(' ') + 1) + " ", mark, all),
              "(none)")
        << cb.Output();
    // The group's channel is joined again: a message of A reaches B and C as it is sent.
    markB = cb.LineCount(), markC = cc.LineCount();
    ASSERT_EQ(Ask(ca, "gsend " + group + " baz", "gsend ", all).rfind("ok " + groupChannel, 0), 0u) << ca.Output();
    EXPECT_TRUE(Saw(cb, "event received " + groupChannel, " from " + a + " baz", markB, all)) << cb.Output();
    EXPECT_TRUE(Saw(cc, "event received " + groupChannel, " from " + a + " baz", markC, all)) << cc.Output();

    // C is away with the group's channel open while A and B write to it: C comes back with both,
    // printed as received (compared as a set: they may share a second), and the group is no
    // direct conversation of C's.
    cc.Type("active " + groupChannel);
    ASSERT_NE(Await(cc, "active " + groupChannel, markC, all), "(none)") << cc.Output();
    SendAway(cc, c, all);
    markC = cc.LineCount();
    const std::string yek = Ask(ca, "gsend " + group + " yek", "gsend ", all);
    const std::string du = Ask(cb, "gsend " + group + " du", "gsend ", all);
    ASSERT_EQ(yek.rfind("ok " + groupChannel + " ", 0), 0u) << ca.Output();
    ASSERT_EQ(du.rfind("ok " + groupChannel + " ", 0), 0u) << cb.Output();
    ASSERT_EQ(ChatConsoleTesting::PostToServer(server->Port(), "/test/refuse_upgrades?ms=0"), 200);
    ASSERT_EQ(Await(cc, "event state connected", markC, all), "") << cc.Output();
    EXPECT_EQ(Await(cc, "event recovered ", markC, all), "merged 2 reconciled 1 failed 0") << cc.Output();
    auto missed = cc.Lines("event received " + groupChannel + " ", markC);
    std::sort(missed.begin(), missed.end());
    std::vector<std::string> expected{yek.substr(yek.rfind(' ') + 1) + " from " + a + " yek",
                                      du.substr(du.rfind(' ') + 1) + " from " + b + " du"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(missed, expected) << cc.Output();
    mark = cc.LineCount();
    cc.Type("list");
    EXPECT_EQ(Await(cc, "list end ", mark, all), "0") << cc.Output();

    // The moderator's right outlived the restart: B kicks the member C, not the owner A.
    ASSERT_EQ(Ask(cb, "kick " + group + " " + c, "kick ", all).rfind("ok", 0), 0u) << cb.Output();
    EXPECT_EQ(Ask(cb, "kick " + group + " " + a, "kick ", all),
              "failed " + Quillmoor::Chat::Application::ChatUiStrings::PermissionDenied())
        << cb.Output();
    mark = ca.LineCount();
    ca.Type("members " + group);
    EXPECT_EQ(Await(ca, "members end ", mark, all), "2") << ca.Output();
    EXPECT_TRUE(ca.Lines("member " + c + " ", mark).empty()) << ca.Output();
    mark = cc.LineCount();
    cc.Type("groups");
    EXPECT_EQ(Await(cc, "groups end ", mark, all), "0") << cc.Output();

    // B blocks A: A's next message is refused.
    ASSERT_EQ(Ask(cb, "block " + a, "block ", all).rfind("ok", 0), 0u) << cb.Output();
    EXPECT_EQ(Ask(ca, "send " + channel + " hanooz", "send ", all),
              "failed " + Quillmoor::Chat::Application::ChatUiStrings::UserBlocked())
        << ca.Output();
    for (auto* console : all) Quit(*console);
}

}  // namespace
