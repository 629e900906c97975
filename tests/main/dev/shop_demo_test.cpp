// --demo-shop headless with --auto-buy, on each market's client: the pack's gems, the success
// window, the stand-in's purchase consumed and no record left; a restart changes nothing; an
// unknown SKU stops the run with exit code 2. With --server, against the local game server on
// loopback: the server's catalogue, the coin bundle's coins on the server, and a restart that
// shows the same and publishes nothing.

#include "main/app_bootstrap.h"
#include "main/dev/shop_demo.h"
#include "platform/ads/ad_backend.h"
#include "platform/prefs/credential_store.h"
#include "server/cloud/cloud_sync_coordinator.h"
#include "server/cloud/connectivity_service.h"
#include "server/hub/game_server_config.h"
#include "server/hub/nakama_server_time.h"
#include "server/cloud/server_data_sender.h"
#include "support/fake_nakama_server.h"
#include "support/hung_http_server.h"
#include "support/main/shop_demo_run.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace Quillmoor::Main {
namespace {

// Runs the shop demo several times per test and compares the JSON reports it returns. Run names a
// folder below the fixture's temporary one: the same name again acts as a restart on the saved
// data, and a new name gives a new player. The tests therefore take a baseline report, run once
// more with a purchase or an ad script, and often run a third time to see that nothing is granted
// twice. ShopDemoOnline adds a loopback game server that outlives the single runs, and clears the
// statics around them, so that the data folder and the server are what links one run to the next.
class ShopDemoRun : public ::testing::Test {
protected:
    void TearDown() override {
        SetShopDemoOutput(nullptr);
        Quillmoor::Testing::ResetAllStatics();
    }
    nlohmann::json Run(std::vector<std::string> extra, int& code, const std::string& data = "data") {
        return TestBoot::RunShopDemo(dir.Path() / data, extra, code);
    }
    TestSupport::TempDir dir{"shop-demo"};
};

TEST_F(ShopDemoRun, BuyingAGemPackOnEachMarket) {
    for (const char* market : {"bazaar", "myket"}) {
        SCOPED_TRACE(market);
        int code = -1;
        // The folder is named after the market, so the second market does not start from the first
        // one's wallet or purchases.
        auto before = Run({"--market", market}, code, market);
        ASSERT_EQ(code, 0);
        ASSERT_TRUE(before.is_object());
        const int gems = before["wallet"]["Gem"].get<int>();
        auto bought = Run({"--market", market, "--auto-buy", "gem_500"}, code, market);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(bought["purchase"]["success"], true) << bought.dump();
        EXPECT_EQ(bought["purchase"]["successWindow"], "خرید موفق");
        EXPECT_FALSE(bought["purchase"]["orderId"].get<std::string>().empty());
        EXPECT_EQ(bought["wallet"]["Gem"].get<int>(), gems + 500);
        EXPECT_TRUE(bought["purchaseRecords"].empty()) << bought.dump();
        EXPECT_TRUE(bought["marketOwned"].empty()) << bought.dump();
        // No purchase is asked for this time: a pack delivered again at start-up would show as
        // gems + 1000.
        auto again = Run({"--market", market}, code, market);
        EXPECT_EQ(again["wallet"]["Gem"].get<int>(), gems + 500);
    }
}

TEST_F(ShopDemoRun, AWatchedMainPageClipPaysItsGemsOnce) {
    int code = -1;
    auto before = Run({}, code);
    ASSERT_EQ(code, 0);
    const auto script = dir.Path() / "ads.json";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the run reads it.
    std::ofstream(script) << R"({"shows": [{"steps": [{"event": "closed", "state": "Completed"}, "closed"]}], "watch": ["MainPage"]})";
    auto watched = Run({"--ads-script", script.string()}, code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(watched.contains("ad")) << watched.dump();
    EXPECT_EQ(watched["ad"]["granted"], true);
    EXPECT_EQ(watched["ad"]["AdsWatched"], 1);
    EXPECT_EQ(watched["ad"]["MainPage"], 1);
    const int paid = watched["ad"]["gems"].get<int>();
    // The payment is taken from the report, so it must be above zero, or the wallet sums below
    // would also hold for a clip that paid nothing.
    EXPECT_GT(paid, 0);
    EXPECT_EQ(watched["wallet"]["Gem"].get<int>(), before["wallet"]["Gem"].get<int>() + paid);
    // Same folder but no ad script: the wallet must still hold exactly one payment.
    auto again = Run({}, code);
    EXPECT_EQ(again["wallet"]["Gem"].get<int>(), before["wallet"]["Gem"].get<int>() + paid);
}

// What one run of the program leaves in statics; a new process starts without it.
void ResetOnlineRun() {
    Quillmoor::Testing::ResetAllStatics();
    Server::ServerDataSender::SetPendingLoginCloudPush(false);
}

// The client is restarted by RunOnline while the server object lives for the whole test, so the
// account, the balance and the request log carry over from run to run.
class ShopDemoOnline : public ShopDemoRun {
protected:
    void SetUp() override {
        ResetOnlineRun();
        server = std::make_unique<Testing::FakeNakamaServer>();
        server->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        // The server's catalogue differs from the built-in one: its large bundle grants 1500 coins.
        std::ifstream in(std::string(GLIMMARK_SERVER_RUNTIME_DIR) + "/shop_products.json");
        auto products = nlohmann::json::parse(in);
        // The loops go by reference because they edit the parsed catalogue in place; the bundle's
        // other earnings stay as they were.
        for (auto& bundle : products["bundleProducts"])
            if (bundle["sku"] == "bundle_large")
                for (auto& earn : bundle["earn"])
                    if (earn["currency"] == 0) earn["amount"] = 1500;
        GlimmarkServer::StorageWrite w;
        w.collection = "shop";
        w.key = "products";
        w.userId = "00000000-0000-0000-0000-000000000000";
        w.value = products;
        w.permissionRead = 2;
        w.permissionWrite = 0;
        // The catalogue is stored before the server starts listening, so the first client already
        // gets the changed bundle.
        server->Core().Data().WriteObjects(std::nullopt, {w});
        url = "http://127.0.0.1:" + std::to_string(server->Start());
    }
    void TearDown() override {
        // The client's statics are cleared while the server still exists; the server goes last.
        ShopDemoRun::TearDown();
        ResetOnlineRun();
        server.reset();
    }
    nlohmann::json RunOnline(std::vector<std::string> extra, int& code) {
        // The reset before the run drops what an earlier plain Run left, and the one after it ends
        // this run's client state before the test looks at the server.
        ResetOnlineRun();
        extra.insert(extra.begin(), {"--server", url, "--market", "bazaar"});
        // The folder is the same in each call, so a second call is the same player coming back.
        auto out = Run(extra, code, "online");
        ResetOnlineRun();
        return out;
    }
    std::size_t Publishes() const {
        std::size_t n = 0;
        // A call over HTTP has the name in its path, one over the web socket in its body, so both
        // are searched. The condition adds at most one per request.
        for (const auto& r : server->Requests())
            n += r.path.find("economy_publish_wallet") != std::string::npos ||
                 (r.kind == "ws" && r.body.find("economy_publish_wallet") != std::string::npos);
        return n;
    }
    std::unique_ptr<Testing::FakeNakamaServer> server;
    std::string url;
};

TEST_F(ShopDemoOnline, TheCoinBundleOnTheServersCatalogueAndARestartThatPublishesNothing) {
    int code = -1;
    // This run buys nothing: it sets up the account and gives the coin balance that the purchase
    // is measured against.
    auto first = RunOnline({}, code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(first.contains("server")) << first.dump();
    EXPECT_EQ(first["server"]["catalogue"]["source"], "remote") << first.dump();
    EXPECT_FALSE(first["server"]["userId"].is_null());
    EXPECT_EQ(first["server"]["coinBalance"], first["wallet"]["Coin"]) << first.dump();
    const int coins = first["wallet"]["Coin"].get<int>();

    const auto script = dir.Path() / "ads.json";
    std::ofstream(script) << R"({"shows": [{"steps": [{"event": "closed", "state": "Completed"}, "closed"]}], "watch": ["MainPage"]})";
    auto bought = RunOnline({"--auto-buy", "bundle_large", "--ads-script", script.string()}, code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(bought["purchase"]["success"], true) << bought.dump();
    EXPECT_EQ(bought["wallet"]["Coin"].get<int>(), coins + 1500) << "the server's bundle, not the built-in one";
    EXPECT_EQ(bought["server"]["coinBalance"], bought["wallet"]["Coin"]) << bought.dump();
    // The same user id shows that the second run came back to the first one's account and did not
    // open a new one.
    EXPECT_EQ(bought["server"]["userId"], first["server"]["userId"]);
    EXPECT_TRUE(bought["purchaseRecords"].empty()) << bought.dump();
    EXPECT_GT(Publishes(), 0u) << "the guard's save with cloud push published the coins";
    EXPECT_EQ(bought["ad"]["granted"], true) << bought.dump();

    // Publishes counts the whole request log, so without this the purchase's own publishes would
    // fail the zero check below.
    server->ClearRequests();
    auto again = RunOnline({}, code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(again["wallet"]["Coin"], bought["wallet"]["Coin"]);
    EXPECT_EQ(again["wallet"]["Gem"], bought["wallet"]["Gem"]) << "the gems stay";
    EXPECT_EQ(again["server"]["coinBalance"], bought["server"]["coinBalance"]);
    // The sequence is compared as well as the balance, because writing the same amount again would
    // not show in the balance.
    EXPECT_EQ(again["server"]["coinSeq"], bought["server"]["coinSeq"]);
    EXPECT_EQ(Publishes(), 0u) << "a restart publishes nothing";
}

TEST_F(ShopDemoOnline, AServerThatNeverServesDoesNotHoldTheShop) {
    using Mode = Testing::HungHttpServer::Mode;
    for (Mode mode : {Mode::Silent, Mode::Error500, Mode::Drip}) {
        SCOPED_TRACE(static_cast<int>(mode));
        Testing::HungHttpServer hung(mode);
        ResetOnlineRun();
        int code = -1;
        // 2.5 s of the fixed frame step; the window must be up by 2 s.
        auto opened = Run({"--server", hung.Url(), "--market", "bazaar", "--frames", "150"}, code, "hung");
        ResetOnlineRun();
        ASSERT_TRUE(opened.contains("shopOpened")) << opened.dump();
        EXPECT_LE(opened["shopOpened"]["seconds"].get<double>(), 2.0);
        EXPECT_EQ(opened["shopOpened"]["catalogue"], "built-in");
        // At least one connection must have arrived; otherwise the built-in catalogue would only
        // show that the server was never asked.
        EXPECT_GT(hung.Accepted(), 0);
    }
    // A server that answers fills in its catalogue after the window opened.
    int code = -1;
    auto filled = RunOnline({}, code);
    ASSERT_EQ(code, 0);
    EXPECT_EQ(filled["server"]["catalogue"]["source"], "remote") << filled.dump();
}

TEST_F(ShopDemoRun, AFreshRunNeverHoldsMoreEnergyThanItsCapacity) {
    int code = -1;
    // The second pass starts from the first one's save, so energy granted again on a restart would
    // be caught too.
    for (int run = 0; run < 2; ++run) {
        auto out = Run({}, code);
        ASSERT_EQ(code, 0);
        EXPECT_LE(out["wallet"]["Energy"].get<int>(), 5) << out.dump();
    }
}

TEST_F(ShopDemoRun, AnUnknownSkuStopsWithExitCode2) {
    int code = -1;
    // The report is ignored here; only the exit code counts.
    Run({"--auto-buy", "no_such_pack"}, code);
    EXPECT_EQ(code, 2);
}

}  // namespace
}  // namespace Quillmoor::Main
