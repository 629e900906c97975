// Our game-server client and the official JavaScript client (tests/conformance, pinned in
// package.json) against one local server: the same answers for the same calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/nakama/client.h"
#include "platform/nakama/socket.h"
#include "platform/tasks/main_thread_queue.h"
#include "support/fake_nakama_server.h"

namespace {

using namespace Quillmoor::Platform;
using namespace Quillmoor::Platform::Nakama;
using nlohmann::json;

const std::filesystem::path kDir = GLIMMARK_CONFORMANCE_DIR;

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

template <typename T>
T Await(Task<T> task) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!task.IsCompleted() && std::chrono::steady_clock::now() < end) {
        MainThreadQueue::Instance().Drain();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return task.Result();
}

class ConformanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(kDir / "node_modules" / "@heroiclabs" / "nakama-js"))
            GTEST_SKIP() << "run npm ci in tests/conformance first";
        fake.Start();
        client = std::make_unique<Client>(fake.NetOptions());
    }

    // One call of the official client; its JSON answer.
    json Peer(json request) {
        request["port"] = fake.Port();
        request["key"] = fake.ServerKey();
        setenv("PEER_REQUEST", request.dump().c_str(), 1);
        const std::string command = "cd '" + kDir.string() + "' && node peer_client.mjs";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        while (pipe && fgets(buffer, sizeof buffer, pipe)) out += buffer;
        const int status = pipe ? pclose(pipe) : -1;
        EXPECT_EQ(status, 0) << out;
        return json::parse(out, nullptr, false);
    }

    Quillmoor::Testing::FakeNakamaServer fake{
        {{"conformance_module.lua", ReadFile(kDir / "modules" / "conformance_module.lua")}}};
    std::unique_ptr<Client> client;
};

TEST_F(ConformanceTest, SameDeviceSameUser) {
    Session ours = Await(client->AuthenticateDeviceAsync("agreement-device-0001"));
    json theirs = Peer({{"op", "auth"}, {"device", "agreement-device-0001"}});
    EXPECT_EQ(theirs["user_id"], ours.UserId());
}

TEST_F(ConformanceTest, StorageWrittenByOneIsReadByTheOther) {
    // Ours writes, theirs reads.
    Session ours = Await(client->AuthenticateDeviceAsync("agreement-device-0002"));
    auto acks = Await(client->WriteStorageObjectsAsync(
        ours, {{"saves", "ours", R"({"coins":12,"name":"نیما"})", "", 2, 1}}));
    ASSERT_EQ(acks.size(), 1u);
    json read = Peer({{"op", "read"},
                      {"device", "agreement-device-0003"},
                      {"collection", "saves"},
                      {"storageKey", "ours"},
                      {"owner", ours.UserId()}});
    EXPECT_EQ(read["value"], (json{{"coins", 12}, {"name", "نیما"}}));
    EXPECT_EQ(read["version"], acks[0].version);
    EXPECT_EQ(read["permission_read"], 2);
    EXPECT_EQ(read["permission_write"], 1);

    // Theirs writes, ours reads.
    json written = Peer({{"op", "write"},
                         {"device", "agreement-device-0004"},
                         {"collection", "saves"},
                         {"storageKey", "theirs"},
                         {"value", R"({"level":37,"tiles":[1,2]})"}});
    auto objects =
        Await(client->ReadStorageObjectsAsync(ours, {{"saves", "theirs", written["user_id"], ""}}));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(json::parse(objects[0].value), (json{{"level", 37}, {"tiles", {1, 2}}}));
    EXPECT_EQ(objects[0].version, written["version"].get<std::string>());
    EXPECT_EQ(objects[0].permissionRead, 2);
    EXPECT_EQ(objects[0].permissionWrite, 1);
}

TEST_F(ConformanceTest, PersianRpcGetsTheSameReply) {
    const std::string payload = R"({"text":"سلام، خانه‌ی ما","n":7})";
    Session ours = Await(client->AuthenticateDeviceAsync("agreement-device-0005"));
    RpcResult mine = Await(client->RpcAsync(ours, "conformance_echo", payload));
    json theirs = Peer({{"op", "rpc"},
                        {"device", "agreement-device-0006"},
                        {"id", "conformance_echo"},
                        {"payload", payload}});
    EXPECT_EQ(json::parse(mine.payload), theirs["payload"]);
    EXPECT_EQ(json::parse(mine.payload), json::parse(payload));
}

TEST_F(ConformanceTest, TheSameDirectChannelHistoryPageAndNotificationList) {
    Session ours = Await(client->AuthenticateDeviceAsync("agreement-device-0007"));
    json dm = Peer({{"op", "dm"}, {"device", "agreement-device-0008"}, {"target", ours.UserId()}});
    Socket socket(fake.NetOptions());
    auto connect = socket.ConnectAsync(ours, true);
    Await(connect);
    Channel mine = Await(socket.JoinChatAsync(dm["user_id"], ChannelType::DirectMessage, true));
    EXPECT_EQ(mine.id, dm["channel_id"].get<std::string>());
    socket.Close();

    // Two messages share a second: both clients see them ordered by message id.
    for (int i = 0; i < 12; ++i) {
        GlimmarkServer::ChannelMessage m;
        m.channelId = "2...agree";
        m.senderId = ours.UserId();
        m.username = ours.Username();
        m.content = json{{"text", "پیام " + std::to_string(i)}, {"n", i}}.dump();
        m.createTime = 1798000000 + (i == 11 ? 10 : i);
        fake.SeedMessage(m);
    }
    auto same = [](const ChannelMessageList& a, const json& b) {
        ASSERT_EQ(a.messages.size(), b["messages"].size());
        for (std::size_t i = 0; i < a.messages.size(); ++i) {
            const auto& m = a.messages[i];
            const json& t = b["messages"][i];
            EXPECT_EQ(m.messageId, t["message_id"].get<std::string>());
            EXPECT_EQ(json::parse(m.content), t["content"]);
            EXPECT_EQ(m.createTime, t["create_time"].get<std::string>());
            EXPECT_EQ(m.updateTime, t["update_time"].get<std::string>());
            EXPECT_EQ(m.senderId, t["sender_id"].get<std::string>());
            EXPECT_EQ(m.username, t["username"].get<std::string>());
            EXPECT_EQ(m.code, t["code"]);
            EXPECT_EQ(m.persistent, t.value("persistent", false));
            EXPECT_EQ(m.roomName, t["room_name"].get<std::string>());
        }
        EXPECT_EQ(a.nextCursor, b.value("next_cursor", ""));
    };
    ChannelMessageList page = Await(client->ListChannelMessagesAsync(ours, "2...agree", 5, false));
    json theirs = Peer({{"op", "history"}, {"device", "agreement-device-0008"}, {"channel", "2...agree"},
                        {"limit", 5}, {"forward", false}});
    same(page, theirs);
    ASSERT_FALSE(page.nextCursor.empty());
    ChannelMessageList next = Await(client->ListChannelMessagesAsync(ours, "2...agree", 5, false, page.nextCursor));
    same(next, Peer({{"op", "history"}, {"device", "agreement-device-0008"}, {"channel", "2...agree"},
                     {"limit", 5}, {"forward", false}, {"cursor", page.nextCursor}}));

    for (int i = 0; i < 3; ++i) {
        GlimmarkServer::Notification n;
        n.userId = ours.UserId();
        n.subject = "اعلان " + std::to_string(i);
        n.content = json{{"group_id", "g" + std::to_string(i)}, {"name", "گروه"}}.dump();
        n.code = -4 - i;
        n.senderId = dm["user_id"];
        n.createTime = 1798000000 + i;
        fake.SeedNotification(n);
    }
    NotificationList notes = Await(client->ListNotificationsAsync(ours, 10));
    json listed = Peer({{"op", "notifications"}, {"device", "agreement-device-0007"}, {"limit", 10}});
    // The three, and the "wants to chat" of the direct channel's join.
    ASSERT_EQ(notes.notifications.size(), 4u);
    ASSERT_EQ(listed["notifications"].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& n = notes.notifications[i];
        const json& t = listed["notifications"][i];
        EXPECT_EQ(n.id, t["id"].get<std::string>());
        EXPECT_EQ(n.subject, t["subject"].get<std::string>());
        EXPECT_EQ(json::parse(n.content), t["content"]);
        EXPECT_EQ(n.code, t["code"]);
        EXPECT_EQ(n.senderId, t["sender_id"].get<std::string>());
        EXPECT_EQ(n.createTime, t["create_time"].get<std::string>());
        EXPECT_EQ(n.persistent, t.value("persistent", false));
    }
    EXPECT_EQ(notes.cacheableCursor.empty(), listed.value("cacheable_cursor", "").empty());
}

// Each client reads the relation the other made, from both sides.
TEST_F(ConformanceTest, BothClientsReadTheSameFriendStatesFromBothSides) {
    const Session ours = Await(client->AuthenticateDeviceAsync("agreement-device-0021"));
    const json asked = Peer({{"op", "friends"}, {"device", "agreement-device-0022"}, {"add", {ours.UserId()}}});
    const std::string theirs = asked.value("user_id", "");
    ASSERT_EQ(asked["friends"], json({{{"id", ours.UserId()}, {"state", 1}}}));
    const FriendList list = Await(client->ListFriendsAsync(ours));
    ASSERT_EQ(list.friends.size(), 1u);
    EXPECT_EQ(list.friends[0].user.id, theirs);
    EXPECT_EQ(list.friends[0].state, 2);
    Await(client->AddFriendsAsync(ours, {theirs}));  // accepts the request
    EXPECT_EQ(Peer({{"op", "friends"}, {"device", "agreement-device-0022"}})["friends"],
              json({{{"id", ours.UserId()}, {"state", 0}}}));
    EXPECT_EQ(Await(client->ListFriendsAsync(ours)).friends.at(0).state, 0);
}

// Both clients read the same membership of a closed group: a request, then a member.
TEST_F(ConformanceTest, BothClientsReadTheSameGroupMembership) {
    const Session ours = Await(client->AuthenticateDeviceAsync("agreement-device-0031"));
    const Group group = Await(client->CreateGroupAsync(ours, {"agreement-group", "", "", "", false, std::nullopt}));
    ASSERT_FALSE(group.open);
    const json asked = Peer({{"op", "groups"}, {"device", "agreement-device-0032"}, {"join", group.id}, {"group", group.id}});
    const std::string theirs = asked.value("user_id", "");
    ASSERT_EQ(asked["groups"], json({{{"id", group.id}, {"state", 3}}}));
    auto members = [&] {
        json out = json::array();
        for (const GroupUser& u : Await(client->ListGroupUsersAsync(ours, group.id, 100)).groupUsers)
            out.push_back({{"id", u.user.id}, {"state", u.state}});
        return out;
    };
    EXPECT_EQ(members(), asked["members"]);
    Await(client->AddGroupUsersAsync(ours, group.id, {theirs}));
    const json after = Peer({{"op", "groups"}, {"device", "agreement-device-0032"}, {"group", group.id}});
    EXPECT_EQ(after["groups"], json({{{"id", group.id}, {"state", 2}}}));
    EXPECT_EQ(members(), after["members"]);
    const UserGroupList theirGroups = Await(client->ListUserGroupsAsync(ours, theirs, 100));
    ASSERT_EQ(theirGroups.userGroups.size(), 1u);
    EXPECT_EQ(theirGroups.userGroups[0].state, 2);
}

}  // namespace
