// --demo-shop headless with --auto-buy, on each market's client: the pack's gems, the success
// window, the stand-in's purchase consumed and no record left; a restart changes nothing; an
// unknown SKU stops the run with exit code 2.

#include "economy/economy_statics.h"
#include "main/app_bootstrap.h"
#include "main/shop_demo.h"
#include "platform/ads/ad_backend.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace Quillmoor::Main {
namespace {

// Each test runs the whole program inside this process, through Main, and checks the last JSON
// line it printed. The economy's statics are reset before each run, so a balance that carries over
// between runs is expected to come through the data folder.
class ShopDemoRun : public ::testing::Test {
protected:
    void TearDown() override {
        SetShopDemoOutput(nullptr);
        Platform::AdLibrary::ResetForTests();
        Economy::ResetStatics();
    }
    // The extra arguments follow the fixed ones, code receives what Main returned, and data picks
    // the subfolder: the same name continues one player, another name starts a separate one.
    nlohmann::json Run(std::vector<std::string> extra, int& code, const std::string& data = "data") {
        std::vector<std::string> args = {"glimmark", "--headless", "--demo-shop", "--frames", "20000", "--data-dir", (dir.Path() / data).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        // argv points into the strings held by args, so args has to be complete before this loop;
        // adding to it later could move them.
        for (auto& a : args) argv.push_back(a.data());
        std::ostringstream out;
        SetShopDemoOutput(&out);
        Economy::ResetStatics();
        code = Main(static_cast<int>(argv.size()), argv.data());
        std::istringstream in(out.str());
        std::string line;
        // Stays null when the run prints nothing, which the is_object check below catches. A line
        // that isn't JSON makes parse throw.
        nlohmann::json last;
        while (std::getline(in, line)) last = nlohmann::json::parse(line);
        return last;
    }
    TestSupport::TempDir dir{"shop-demo"};
};

TEST_F(ShopDemoRun, BuyingAGemPackOnEachMarket) {
    for (const char* market : {"bazaar", "myket"}) {
        SCOPED_TRACE(market);
        int code = -1;
        // The market's name doubles as its folder, so a purchase in one market can't raise the
        // other's starting balance.
        auto before = Run({"--market", market}, code, market);
        ASSERT_EQ(code, 0);
        ASSERT_TRUE(before.is_object());
        // Read from a run without a purchase, so no starting balance is fixed here: 100 gems would
        // have to become 600 after gem_500 and still be 600 in the run after that.
        const int gems = before["wallet"]["Gem"].get<int>();
        auto bought = Run({"--market", market, "--auto-buy", "gem_500"}, code, market);
        ASSERT_EQ(code, 0);
        EXPECT_EQ(bought["purchase"]["success"], true) << bought.dump();
        EXPECT_EQ(bought["purchase"]["successWindow"], "خرید موفق");
        EXPECT_FALSE(bought["purchase"]["orderId"].get<std::string>().empty());
        EXPECT_EQ(bought["wallet"]["Gem"].get<int>(), gems + 500);
        EXPECT_TRUE(bought["purchaseRecords"].empty()) << bought.dump();
        EXPECT_TRUE(bought["marketOwned"].empty()) << bought.dump();
        auto again = Run({"--market", market}, code, market);
        EXPECT_EQ(again["wallet"]["Gem"].get<int>(), gems + 500);
    }
}

TEST_F(ShopDemoRun, AWatchedMainPageClipPaysItsGemsOnce) {
    int code = -1;
    auto before = Run({}, code);
    ASSERT_EQ(code, 0);
    const auto script = dir.Path() / "ads.json";
    std::ofstream(script) << R"({"shows": [{"steps": [{"event": "closed", "state": "Completed"}, "closed"]}], "watch": ["MainPage"]})";
    auto watched = Run({"--ads-script", script.string()}, code);
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(watched.contains("ad")) << watched.dump();
    EXPECT_EQ(watched["ad"]["granted"], true);
    EXPECT_EQ(watched["ad"]["AdsWatched"], 1);
    EXPECT_EQ(watched["ad"]["MainPage"], 1);
    const int paid = watched["ad"]["gems"].get<int>();
    // Without this check a reward of zero would let both balance comparisons below pass.
    EXPECT_GT(paid, 0);
    EXPECT_EQ(watched["wallet"]["Gem"].get<int>(), before["wallet"]["Gem"].get<int>() + paid);
    auto again = Run({}, code);
    EXPECT_EQ(again["wallet"]["Gem"].get<int>(), before["wallet"]["Gem"].get<int>() + paid);
}

TEST_F(ShopDemoRun, AnUnknownSkuStopsWithExitCode2) {
    int code = -1;
    Run({"--auto-buy", "no_such_pack"}, code);
    EXPECT_EQ(code, 2);
}

}  // namespace
}  // namespace Quillmoor::Main
