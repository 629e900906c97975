// The shop's remote catalogue through the hub against the local game server running the game's
// own modules: the seeded document loads and converts to the server file's products and version.
#include <nlohmann/json.hpp>

#include "server/hub_fixture.h"

#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_remote_loader.h"
#include "platform/files/file_io.h"
#include "server/shop/shop_storage_access.h"
#include "support/reset_statics.h"

namespace {

using namespace HubTest;
using Quillmoor::Payment::ShopRemoteLoader;

class ShopCatalogueHubTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        HubFixture::TearDown();
    }
    // Waits that never end: the time limit is not what this test looks at.
    std::vector<Platform::TaskCompletionSource<void>> timers;
};

TEST_F(ShopCatalogueHubTest, TheSeededDocumentLoadsWithTheServerFilesVersion) {
    server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    auto& h = MakeHub();
    ASSERT_TRUE(Finish(h.ConnectLocalAsync()));
    Server::InstallShopStorageAccess();
    ShopRemoteLoader::SetDelay([this](int, Platform::CancellationToken) {
        timers.emplace_back();
        return timers.back().GetTask();
    });
    auto load = ShopRemoteLoader::LoadAsync();
    ASSERT_TRUE(Finish(load));
    ASSERT_TRUE(load.Result()) << ShopRemoteLoader::LastFailureReason();
    auto file = nlohmann::json::parse(*Platform::Files::ReadText(std::filesystem::path(GLIMMARK_SERVER_RUNTIME_DIR) / "shop_products.json"));
    EXPECT_EQ(ShopRemoteLoader::CachedVersion(), file["version"].get<int>());
    EXPECT_EQ(ShopRemoteLoader::LastFailureReason(), "None");
    auto builtIn = Payment::ShopCatalog::LoadDefault();
    ASSERT_TRUE(builtIn);
    EXPECT_EQ(load.Result()->NormalProducts, builtIn->NormalProducts);
    EXPECT_EQ(load.Result()->PackageProducts, builtIn->PackageProducts);
}

}  // namespace
