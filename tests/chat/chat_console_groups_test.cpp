// Four chat consoles share a group on the local server program: A creates it (500 coins), B and D
// join, all three talk at 2 coins a message and the join notices print as no message; A makes B
// an admin, the group is closed through the test API, C asks to join and B accepts; A makes D a
// moderator: D kicks C (the server's own kick refuses, the moderator call does it) and D's kick
// of the admin B is refused with the permission text; A deletes the group: it leaves every list,
// its channel cannot be joined and a send to it is refused without a charge.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "console_process.h"
#include "economy/chat_ui_strings.h"
#include "wire.h"

namespace {

using GroupsConsoleJson = nlohmann::json;


class ChatConsoleGroups : public ChatConsoleTesting::ConsoleServerTest {
public:
    bool Saw(ChatConsoleTesting::ConsoleProcess& c, const std::string& prefix, const std::string& needle, std::size_t from,
             const std::vector<ChatConsoleTesting::ConsoleProcess*>& all) {
        auto found = [&] {
            for (const std::string& line : c.Lines(prefix, from))
                if (line.find(needle) != std::string::npos) return true;
            return false;
        };
        return Until(found, all);
    }

protected:
    ChatConsoleGroups()
        : ConsoleServerTest("chat-console-groups", std::chrono::seconds(240),
                            {{"6d3a1c24-5b7e-4c8d-9a32-1b2c3d4e5f01", "a7777777-7777-4777-8777-777777777771", "arash"},
                             {"6d3a1c24-5b7e-4c8d-9a32-1b2c3d4e5f02", "b7777777-7777-4777-8777-777777777772", "bahar"},
                             {"6d3a1c24-5b7e-4c8d-9a32-1b2c3d4e5f03", "c7777777-7777-4777-8777-777777777773", "cyrus"},
                             {"6d3a1c24-5b7e-4c8d-9a32-1b2c3d4e5f04", "d7777777-7777-4777-8777-777777777774", "donya"}}) {
        seedCoins = 1000;
        extraServerArgs = {"--test.routes", "on"};
    }
};

TEST_F(ChatConsoleGroups, CreateJoinTalkModerateAndDeleteAGroup) {
    const std::string a = players[0].userId, b = players[1].userId, c = players[2].userId, d = players[3].userId;
    std::vector<std::unique_ptr<ChatConsoleTesting::ConsoleProcess>> owned;
    for (const auto& p : players) owned.push_back(Console(p));
    auto &ca = *owned[0], &cb = *owned[1], &cc = *owned[2], &cd = *owned[3];
    const std::vector<ChatConsoleTesting::ConsoleProcess*> all{&ca, &cb, &cc, &cd};
    for (auto* console : all) ASSERT_EQ(Await(*console, "event state connected", 0, all), "") << console->Output();

    std::size_t mark = ca.LineCount();
    const std::string created = Ask(ca, "group-create Kooche", "group-create ", all);
    ASSERT_EQ(created.rfind("ok ", 0), 0u) << ca.Output();
    const std::string group = created.substr(3, created.find(' ', 3) - 3);
    const std::string channel = "3." + group + "..";
    EXPECT_EQ(Await(ca, "event groups changed", mark, all), "") << ca.Output();
    ASSERT_EQ(Ask(cb, "group-join " + group, "group-join ", all), "ok " + group + " ") << cb.Output();
    ASSERT_EQ(Ask(cd, "group-join " + group, "group-join ", all), "ok " + group + " ") << cd.Output();

    mark = ca.LineCount();
    const std::size_t markB = cb.LineCount(), markD = cd.LineCount();
    ASSERT_EQ(Ask(ca, "gsend " + group + " salaam", "gsend ", all).rfind("ok " + channel, 0), 0u) << ca.Output();
    ASSERT_EQ(Ask(cb, "gsend " + group + " dorood", "gsend ", all).rfind("ok " + channel, 0), 0u) << cb.Output();
    ASSERT_EQ(Ask(cd, "gsend " + group + " khosh", "gsend ", all).rfind("ok " + channel, 0), 0u) << cd.Output();
    for (const auto& [console, from] : {std::pair{&cb, markB}, std::pair{&cd, markD}, std::pair{&ca, mark}})
        for (const auto& [sender, text] : {std::pair{a, "salaam"}, std::pair{b, "dorood"}, std::pair{d, "khosh"}})
            EXPECT_TRUE(Saw(*console, "event received " + channel, " from " + sender + " " + text, from, all))
                << console->Output();
    // A was in the channel when B and D joined: their notices carry no text and print as nothing.
    for (const std::string& line : ca.Lines("event received " + channel, 0))
        EXPECT_NE(line.back(), ' ') << ca.Output();

    // B becomes an admin; the group is closed; C asks and B accepts.
    ASSERT_EQ(Ask(ca, "promote " + group + " " + b, "promote ", all).rfind("ok", 0), 0u) << ca.Output();
    ASSERT_EQ(ChatConsoleTesting::PostToServer(server->Port(), "/test/group_open?group_id=" + group + "&open=false"),
              200);
    ASSERT_EQ(Ask(cc, "group-join " + group, "group-join ", all), "ok " + group + " ") << cc.Output();
    mark = cc.LineCount();
    cc.Type("group-find");
    EXPECT_EQ(Await(cc, "group " + group + " ", mark, all), "4 closed Kooche") << cc.Output();
    EXPECT_EQ(Ask(cc, "gsend " + group + " too-early", "gsend ", all),
              "failed " + Quillmoor::Chat::Application::ChatUiStrings::NotGroupMember())
        << cc.Output();
    mark = cb.LineCount();
    cb.Type("requests-of " + group);
    EXPECT_EQ(Await(cb, "requests-of end ", mark, all), "1") << cb.Output();
    EXPECT_EQ(Await(cb, "join-request " + c + " ", mark, all), "cyrus") << cb.Output();
    ASSERT_EQ(Ask(cb, "accept-join " + group + " " + c, "accept-join ", all).rfind("ok", 0), 0u) << cb.Output();
    ASSERT_EQ(Ask(cc, "gsend " + group + " salam", "gsend ", all).rfind("ok " + channel, 0), 0u) << cc.Output();

    // D, a moderator, kicks the member C but not the admin B.
    ASSERT_EQ(Ask(ca, "mod-assign " + group + " " + d, "mod-assign ", all).rfind("ok", 0), 0u) << ca.Output();
    mark = cd.LineCount();
    cd.Type("members " + group);
    EXPECT_EQ(Await(cd, "members end ", mark, all), "4") << cd.Output();
    EXPECT_EQ(Await(cd, "member " + c + " ", mark, all), "3 1 kb") << cd.Output();
    EXPECT_EQ(Await(cd, "member " + b + " ", mark, all), "1 1 -") << cd.Output();
    EXPECT_EQ(Await(cd, "member " + d + " ", mark, all), "2 1 -") << cd.Output();
    ASSERT_EQ(Ask(cd, "kick " + group + " " + c, "kick ", all).rfind("ok", 0), 0u) << cd.Output();
    EXPECT_EQ(Ask(cd, "kick " + group + " " + b, "kick ", all),
              "failed " + Quillmoor::Chat::Application::ChatUiStrings::PermissionDenied())
        << cd.Output();
    mark = ca.LineCount();
    ca.Type("members " + group);
    EXPECT_EQ(Await(ca, "members end ", mark, all), "3") << ca.Output();
    EXPECT_EQ(Await(ca, "member " + b + " ", mark, all), "1 1 kbd") << ca.Output();
    EXPECT_TRUE(ca.Lines("member " + c + " ", mark).empty()) << ca.Output();

    // A deletes the group.
    ASSERT_EQ(Ask(ca, "group-delete " + group, "group-delete ", all).rfind("ok", 0), 0u) << ca.Output();
    for (auto* console : {&ca, &cb, &cd}) {
        mark = console->LineCount();
        console->Type("groups");
        EXPECT_EQ(Await(*console, "groups end ", mark, all), "0") << console->Output();
    }
    EXPECT_EQ(Ask(cb, "group-open " + group, "group-open ", all).rfind("failed", 0), 0u) << cb.Output();
    EXPECT_EQ(Ask(ca, "gsend " + group + " gone", "gsend ", all).rfind("failed", 0), 0u) << ca.Output();

    for (auto* console : all) Quit(*console);
    server->Stop();
    std::ifstream in(folder / "server-state.json");
    const auto state = GroupsConsoleJson::parse(in);
    std::map<std::string, int> coins;
    for (const GroupsConsoleJson& account : state["accounts"])
        coins[account["id"]] = GroupsConsoleJson::parse(account["wallet"].get<std::string>()).value("coins", -1);
    EXPECT_EQ(coins[a], 1000 - 500 - 2);
    EXPECT_EQ(coins[b], 1000 - 2);
    EXPECT_EQ(coins[c], 1000 - 2);
    EXPECT_EQ(coins[d], 1000 - 2);
    EXPECT_TRUE(state["groups"].empty()) << state["groups"].dump();
}

}  // namespace
