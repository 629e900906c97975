// The server's arena modules on the local game server: the catalogue reply, the operator's
// storage object closing arenas, a stored object of the wrong shape, and the arena functions that
// the match module uses (called through a test module that requires them).
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "online_ui/arenas/online_visual_board_catalog.h"
#include "server/hub_fixture.h"
#include "support/reset_statics.h"
#include "support/temp_dir.h"
#include "platform/tasks/task.h"

namespace {

using namespace HubTest;
using Json = nlohmann::json;

// A test-only server function: what online_boards.lua's functions answer, as JSON.
const char* kProbe = R"(
local nk = require("nakama")
local boards = require("online_boards")
local function probe(_, payload)
  local input = nk.json_decode(payload)
  local enabled = boards.enabled_board(input.id)
  local picked = boards.pick_enabled_board(input.seed)
  return nk.json_encode({
    enabled = enabled and enabled.boardId or 0,
    picked = picked and picked.boardId or 0,
  })
end
nk.register_rpc(probe, "test_online_boards_probe")
)";

// Runs the game's own Lua modules on the local server and calls them through a connected hub, so
// the replies take the same road as a client's.
class OnlineBoardsServer : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        // The game's modules and the probe, as one runtime folder.
        for (const auto& file : std::filesystem::directory_iterator(GLIMMARK_SERVER_RUNTIME_DIR))
            if (file.path().extension() == ".lua" || file.path().extension() == ".json")
                std::filesystem::copy_file(file.path(), runtime.Path() / file.path().filename());
        // The stream is a temporary that closes at the end of this statement, so the probe is
        // completely written before LoadRuntime reads the folder.
        std::ofstream(runtime.Path() / "test_online_boards_probe.lua") << kProbe;
        server.Core().LoadRuntime(runtime.Path());
        auto& h = MakeHub();
        auto c = h.ConnectLocalAsync();
        // The connection has to succeed here, because Call dereferences the hub's session.
        ASSERT_TRUE(Finish(c));
        ASSERT_TRUE(c.Result());
    }
    void TearDown() override {
        // The client catalogue test installs a transport whose delay refers to a local variable of
        // that test, so the static state is reset before the next test.
        Quillmoor::Testing::ResetAllStatics();
        HubFixture::TearDown();
    }
    // The payload is passed on as raw text, which lets a test send something that is not JSON.
    Json Call(const std::string& id, const std::string& payload) {
        auto task = hub->Client()->RpcAsync(*hub->Session(), id, payload);
        EXPECT_TRUE(Finish(task));
        return Json::parse(task.Result().payload);
    }
    // Collection and key are fixed, so a later Store in the same test replaces the earlier object.
    // In Nakama's terms read permission 2 is public and write permission 0 lets no client change
    // the object.
    void Store(const Json& value) {
        GlimmarkServer::StorageWrite w;
        w.collection = "online_match3";
        w.key = "arenas";
        w.userId = "00000000-0000-0000-0000-000000000000";
        w.value = value;
        w.permissionRead = 2;
        w.permissionWrite = 0;
        server.Core().Data().WriteObjects(std::nullopt, {w});
    }
    TestSupport::TempDir runtime{"online-boards"};
    // Flags come in the order of the reply, so arena 2 is at index 1 in the lists the tests
    // compare with.
    std::vector<bool> Enabled(const Json& reply) {
        std::vector<bool> out;
        for (const auto& b : reply["boards"]) out.push_back(b["enabled"].get<bool>());
        return out;
    }
};

TEST_F(OnlineBoardsServer, TheCatalogueListsSevenArenasThatTheClientAccepts) {
    // The reply does not depend on the payload: an object, nothing, an array and broken JSON all
    // get the full catalogue.
    for (const char* payload : {"{}", "", "[1,2]", "not json"}) {
        const Json reply = Call("online_visual_boards", payload);
        EXPECT_EQ(reply["version"], 1) << payload;
        EXPECT_FALSE(reply["configId"].get<std::string>().empty());
        ASSERT_EQ(reply["boards"].size(), 7u);
        for (std::size_t i = 0; i < 7; ++i) {
            EXPECT_EQ(reply["boards"][i]["displayNumber"], i + 1);
            // The display number follows the position in the list, but the background follows the
            // boardId.
            EXPECT_EQ(reply["boards"][i]["background"], "OnlineArena_" + std::to_string(reply["boards"][i]["boardId"].get<int>()));
        }
        EXPECT_EQ(Enabled(reply), std::vector<bool>(7, true));
        // The reply goes through text into the client's own Json type, which is what Validate
        // takes.
        const auto ordered = Quillmoor::OnlineUi::Json::parse(reply.dump());
        EXPECT_NO_THROW(Quillmoor::OnlineUi::OnlineVisualBoardCatalog::Validate(&ordered));
    }
}

TEST_F(OnlineBoardsServer, TheOperatorsObjectClosesArenas) {
    // Keys are arena ids written as text. Arenas that the object does not name stay open, so only
    // indexes 1 and 4 of the list become false.
    Store({{"enabled", {{"2", false}, {"5", false}}}});
    EXPECT_EQ(Enabled(Call("online_visual_boards", "{}")), (std::vector<bool>{true, false, true, true, false, true, true}));
    // The probe turns a nil from the Lua function into 0, so 0 means that no open arena was found.
    EXPECT_EQ(Call("test_online_boards_probe", R"({"id":2,"seed":0})")["enabled"], 0);
    EXPECT_EQ(Call("test_online_boards_probe", R"({"id":3,"seed":0})")["enabled"], 3);
    // Seeds pick among the five open arenas only, the same seed the same arena.
    std::set<int> picked;
    // Ten seeds in a row for five open arenas: the set must hold every open one and neither 2 nor
    // 5.
    for (int seed = 0; seed < 10; ++seed)
        picked.insert(Call("test_online_boards_probe", R"({"id":1,"seed":)" + std::to_string(seed) + "}")["picked"].get<int>());
    EXPECT_EQ(picked, (std::set<int>{1, 3, 4, 6, 7}));

    Store({{"enabled", {{"1", false}, {"2", false}, {"3", false}, {"4", false}, {"5", false}, {"6", false}, {"7", false}}}});
    const Json none = Call("test_online_boards_probe", R"({"id":1,"seed":4})");
    // With nothing open there is no arena to pick whatever the seed, and the probe reports 0 for
    // both answers.
    EXPECT_EQ(none["picked"], 0);
    EXPECT_EQ(none["enabled"], 0);
}

TEST_F(OnlineBoardsServer, AStoredObjectOfTheWrongShapeLeavesTheBuiltInData) {
    // The four shapes are a text in place of the table, a flag that is not a boolean, a key that
    // is not an arena id, and an object without the enabled field. After each of them all seven
    // arenas are still open.
    for (const Json& bad : {Json{{"enabled", "none"}}, Json{{"enabled", {{"2", "off"}}}}, Json{{"enabled", {{"x", false}}}},
                            Json{{"other", 1}}}) {
        Store(bad);
        EXPECT_EQ(Enabled(Call("online_visual_boards", "{}")), std::vector<bool>(7, true)) << bad.dump();
    }
}

// The client's catalogue against the server: the module's reply accepted, an answer replaced by
// one of the wrong shape refused, and a held answer timed out and dropped when it comes late.
TEST_F(OnlineBoardsServer, TheClientCatalogueOverTheHub) {
    using Quillmoor::OnlineUi::OnlineVisualBoardCatalog;
    std::vector<Quillmoor::Platform::TaskCompletionSource<void>> timeouts;
    // With only the delay set, requests go through the connected hub, while a time-out happens
    // just when the test completes its source.
    Quillmoor::OnlineUi::OnlineVisualBoardTransport t;
    t.delay = [&timeouts](int) {
        timeouts.emplace_back();
        return timeouts.back().GetTask();
    };
    OnlineVisualBoardCatalog::UseTransport(t);

    auto ok = OnlineVisualBoardCatalog::LoadAsync(true);
    ASSERT_TRUE(Finish(ok));
    ASSERT_TRUE(ok.IsCompletedSuccessfully());
    EXPECT_EQ(ok.Result()["boards"].size(), 7u);

    // Version, configId and the count of seven are all valid here, so the refusal comes from the
    // entries, which are numbers and not objects.
    server.SetRpc("online_visual_boards", [](const GlimmarkServer::RpcContext&, const std::string&) {
        return std::string(R"({"version":1,"configId":"x","boards":[1,2,3,4,5,6,7]})");
    });
    // A refreshing load is needed, because a plain one would be served the good document from the
    // cache.
    auto bad = OnlineVisualBoardCatalog::LoadAsync(true);
    ASSERT_TRUE(Finish(bad));
    ASSERT_TRUE(bad.IsFaulted());
    EXPECT_THROW(bad.Result(), Quillmoor::OnlineUi::OnlineBoardsInvalid);

    server.HoldRequests("POST", "/v2/rpc/online_visual_boards");
    auto late = OnlineVisualBoardCatalog::LoadAsync(true);
    // Time for the request to reach the server, where it is held, so the load is still waiting.
    Advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(late.IsCompleted());
    // Each load added its own source, so the last one belongs to the held request.
    timeouts.back().TrySetResult();
    ASSERT_TRUE(Finish(late));
    EXPECT_THROW(late.Result(), Quillmoor::OnlineUi::OnlineBoardsTimeout);
    server.ReleaseHeld();
    Advance(std::chrono::milliseconds(200));
    // The cache still holds the first good document, not the late one.
    auto cached = OnlineVisualBoardCatalog::LoadAsync(false);
    // It is complete without any call to Finish, so it came from the cache: neither the refused
    // reply nor the time-out removed the good document.
    ASSERT_TRUE(cached.IsCompletedSuccessfully());
    EXPECT_EQ(cached.Result(), ok.Result());
}

}  // namespace
