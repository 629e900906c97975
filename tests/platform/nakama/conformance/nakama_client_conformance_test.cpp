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
    EXPECT_EQ(objects[0].version, written["version"]);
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

}  // namespace
