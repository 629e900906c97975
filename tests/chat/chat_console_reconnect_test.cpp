// Chat consoles (the game program with --chat-console) on the local server program, end to end.
// B is away (its sockets closed through the server's test routes, its socket upgrades refused for
// a while) while A sends three messages: B comes back by itself with the three in its list,
// unread and the last one as preview; away again with that conversation open, B prints the next
// three as received, oldest first. B restarts on the same data folder and lists the conversation
// from the server inbox with its read boundary. A scripted run goes through friends, a direct
// chat with a read receipt, the server program killed and started again, and a block.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console_process.h"
#include "economy/chat_ui_strings.h"
#include "wire.h"

namespace {

using ChatConsoleTesting::ConsoleProcess;

const std::string kReconnectServerKey =
    "Basic " + GlimmarkServer::Base64Encode(std::string(GLIMMARK_SERVER_KEY) + ":");

// A bare HTTP POST to the server program's test routes; the status, 0 without an answer.
int ReconnectPost(std::uint16_t port, const std::string& target) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int status = 0;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " +
                                    kReconnectServerKey + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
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

class ChatConsoleReconnect : public ChatConsoleTesting::ConsoleServerTest {
protected:
    ChatConsoleReconnect()
        : ConsoleServerTest("chat-console-reconnect", std::chrono::seconds(240),
                            {{"9a6c2e57-8dab-4fbc-8c65-4e5f6a7b8c95", "a7777777-7777-4777-8777-777777777777", "arash"},
                             {"0b7d3f68-9ebc-4acd-9d76-5f6a7b8c9da6", "b8888888-8888-4888-8888-888888888888", "bita"}}) {
        extraServerArgs = {"--test.routes", "on"};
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
    // B's sockets close while upgrades are refused; B shows the loss and its reconnection run.
    void SendAway(ConsoleProcess& b, const std::vector<ConsoleProcess*>& all) {
        const std::size_t mark = b.LineCount();
        ASSERT_EQ(ReconnectPost(server->Port(), "/test/refuse_upgrades?ms=600000"), 200);
        ASSERT_EQ(ReconnectPost(server->Port(), "/test/close_sockets?user_id=" + players[1].userId), 200);
        ASSERT_EQ(Await(b, "event state disconnected", mark, all), "") << b.Output();
        ASSERT_EQ(Await(b, "event state reconnecting", mark, all), "") << b.Output();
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
    SendAway(*consoleB, both);
    std::size_t mark = consoleB->LineCount();
    const auto first = SendSpaced(*consoleA, channel, {"yek", "do", "se"}, both);
    ASSERT_EQ(ReconnectPost(server->Port(), "/test/refuse_upgrades?ms=0"), 200);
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
    SendAway(*consoleB, both);
    mark = consoleB->LineCount();
    const auto second = SendSpaced(*consoleA, channel, {"chahar", "panj", "shesh"}, both);
    ASSERT_EQ(ReconnectPost(server->Port(), "/test/refuse_upgrades?ms=0"), 200);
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

TEST_F(ChatConsoleReconnect, FriendsADirectChatAServerRestartAndABlock) {
    const std::string a = players[0].userId, b = players[1].userId;
    auto consoleA = Console(players[0]);
    auto consoleB = Console(players[1]);
    std::vector<ConsoleProcess*> both{consoleA.get(), consoleB.get()};
    ASSERT_EQ(Await(*consoleA, "event state connected", 0, both), "") << consoleA->Output();
    ASSERT_EQ(Await(*consoleB, "event state connected", 0, both), "") << consoleB->Output();

    // Friends.
    ASSERT_EQ(Ask(*consoleA, "friend-add " + b, "friend-add ", both).rfind("ok", 0), 0u) << consoleA->Output();
    ASSERT_NE(Await(*consoleB, "event notification 103 ", 0, both), "(none)") << consoleB->Output();
    ASSERT_EQ(Ask(*consoleB, "friend-accept " + a, "friend-accept ", both).rfind("ok", 0), 0u) << consoleB->Output();
    std::size_t mark = consoleA->LineCount();
    consoleA->Type("friends");
    EXPECT_EQ(Await(*consoleA, "friend " + b + " ", mark, both), "bita online") << consoleA->Output();

    // A direct chat: the message, then B's read receipt at A.
    const std::string opened = Ask(*consoleA, "dm " + b, "dm ", both);
    ASSERT_EQ(opened.rfind("ok 4.", 0), 0u) << consoleA->Output();
    const std::string channel = opened.substr(3, opened.find(' ', 3) - 3);
    ASSERT_EQ(Ask(*consoleB, "dm " + a, "dm ", both).rfind("ok " + channel, 0), 0u) << consoleB->Output();
    mark = consoleB->LineCount();
    const std::string sent = Ask(*consoleA, "send " + channel + " salam", "send ", both);
    ASSERT_EQ(sent.rfind("ok " + channel + " ", 0), 0u) << consoleA->Output();
    const std::string message = sent.substr(sent.rfind(' ') + 1);
    EXPECT_EQ(Await(*consoleB, "event received " + channel + " " + message + " ", mark, both), "from " + a + " salam")
        << consoleB->Output();
    mark = consoleA->LineCount();
    consoleB->Type("read " + a + " " + message);
    EXPECT_NE(Await(*consoleA, "event read " + b + " " + message + " ", mark, both), "(none)") << consoleA->Output();

    // The server program goes away and comes back on the same port and state: both reconnect by
    // themselves (in either order), and the chat goes on.
    const std::size_t markA = consoleA->LineCount(), markB = consoleB->LineCount();
    server->Kill();
    ASSERT_EQ(Await(*consoleA, "event state disconnected", markA, both), "") << consoleA->Output();
    ASSERT_EQ(Await(*consoleB, "event state disconnected", markB, both), "") << consoleB->Output();
    ASSERT_TRUE(server->Start());
    for (auto* c : {consoleA.get(), consoleB.get()}) {
        const std::size_t from = c == consoleA.get() ? markA : markB;
        ASSERT_EQ(Await(*c, "event state reconnecting", from, both), "") << c->Output();
        ASSERT_EQ(Await(*c, "event state connected", from, both), "") << c->Output();
        ASSERT_NE(Await(*c, "event recovered ", from, both), "(none)") << c->Output();
    }
    mark = consoleB->LineCount();
    const std::string again = Ask(*consoleA, "send " + channel + " dobare", "send ", both);
    ASSERT_EQ(again.rfind("ok " + channel + " ", 0), 0u) << consoleA->Output();
    EXPECT_NE(Await(*consoleB, "event received " + channel + " " + again.substr(again.rfind(' ') + 1) + " ", mark, both),
              "(none)")
        << consoleB->Output();

    // B blocks A: A's next message is refused.
    ASSERT_EQ(Ask(*consoleB, "block " + a, "block ", both).rfind("ok", 0), 0u) << consoleB->Output();
    EXPECT_EQ(Ask(*consoleA, "send " + channel + " hanooz", "send ", both),
              "failed " + Quillmoor::Chat::Application::ChatUiStrings::UserBlocked())
        << consoleA->Output();
    Quit(*consoleA);
    Quit(*consoleB);
}

}  // namespace
