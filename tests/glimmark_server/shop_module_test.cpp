// The game's shop module: the catalogue document is written at load when absent, owned by the
// system user with public read and no client write, and left alone when it is already there.
#include "server_fixture.h"

#include "platform/files/file_io.h"

namespace GlimmarkServerTest {
namespace {

const std::string kSystem = "00000000-0000-0000-0000-000000000000";

// The seed document parsed from the runtime folder, so that comparisons are between values and
// spacing in the file does not count.
Json ServerFile() {
    auto text = Quillmoor::Platform::Files::ReadText(std::filesystem::path(GLIMMARK_SERVER_RUNTIME_DIR) / "shop_products.json");
    return Json::parse(*text);
}

// Without a caller the read is the server's own; with a user id it is that player's, which is how
// the public read permission gets tested.
std::optional<StorageObject> Catalogue(Core& core, const std::optional<std::string>& caller = std::nullopt) {
    auto found = core.Data().ReadObjects(caller, {{"shop", "products", kSystem, ""}});
    if (found.empty()) return std::nullopt;
    return found.front();
}

TEST(ShopModule, SeedsTheCatalogueOnceAndLeavesAnEditedOneAlone) {
    TestSupport::TempDir dir{"glimmark-shop-test"};
    ServerOptions options;
    options.statePath = dir.Path() / "state.json";
    Json edited;
    {
        Core core(options);
        // The saved state goes in before the modules load, because loading is when the shop module
        // looks for an existing catalogue.
        core.LoadState();
        core.LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        auto object = Catalogue(core);
        ASSERT_TRUE(object);
        EXPECT_EQ(Json::parse(object->value), ServerFile());
        EXPECT_EQ(object->permissionRead, 2);
        EXPECT_EQ(object->permissionWrite, 0);
        // Every player reads it; no client writes it.
        core.SeedAccount("shop-device-01", "11111111-2222-3333-4444-555555555555", "shopper");
        EXPECT_TRUE(Catalogue(core, std::string("11111111-2222-3333-4444-555555555555")));
        // The write names the system user as owner but is made by a player, so it has to throw.
        StorageWrite w{"shop", "products", kSystem, Json{{"version", 1}}, std::nullopt, 2, 0};
        EXPECT_ANY_THROW(core.Data().WriteObjects(std::string("11111111-2222-3333-4444-555555555555"), {w}));

        edited = ServerFile();
        // The edit changes a value and drops a product, so a catalogue seeded afresh by the second
        // core could not pass for it.
        edited["version"] = 99;
        edited["normalProducts"].erase(0);
        core.Data().WriteObjects(std::nullopt, {{"shop", "products", kSystem, edited, std::nullopt, 2, 0}});
        std::ofstream(options.statePath) << core.Data().ToJson().dump();
    }
    Core again(options);
    again.LoadState();
    // This load finds the edited document already in place. Loading before LoadState would meet
    // empty storage and seed the file's version.
    again.LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    auto object = Catalogue(again);
    ASSERT_TRUE(object);
    EXPECT_EQ(Json::parse(object->value), edited);
}

TEST(ShopModule, FileReadStaysInsideTheRuntimeFolder) {
    TestSupport::TempDir dir{"glimmark-shop-read"};
    std::ofstream(dir.Path() / "data.json") << "{\"a\":1}";
    // The payload is passed to file_read as the path itself. An error raised there is caught by
    // pcall and becomes the reply "refused".
    std::ofstream(dir.Path() / "main.lua") << R"(
local nk = require("nakama")
nk.register_rpc(function(context, payload)
  local ok, text = pcall(nk.file_read, payload)
  if ok then return text end
  return "refused"
end, "read")
)";
    Core core;
    core.LoadRuntime(dir.Path());
    RpcContext ctx;
    EXPECT_EQ(core.CallRpc("read", ctx, "data.json").payload, "{\"a\":1}");
    // A climb out of the folder, an absolute path, a file that is absent, and a climb behind a
    // subfolder: a/../../x comes down to ../x.
    for (const char* bad : {"../state.json", "/etc/passwd", "missing.json", "a/../../x"})
        EXPECT_EQ(core.CallRpc("read", ctx, bad).payload, "refused") << bad;
}

}  // namespace
}  // namespace GlimmarkServerTest
