// --demo-shop headless through the shop module: an offer bought from the offers window and the
// move pack from the out-of-moves window's pack event, each with the success window, its goods,
// one revenue line in the analytics stand-in's file with the market's order id, and the bought
// single-purchase offer gone at the next open.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "main/app_bootstrap.h"
#include "main/dev/shop_demo.h"
#include "platform/ads/ad_backend.h"
#include "platform/time/clock.h"
#include "support/main/shop_demo_run.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

namespace Quillmoor::Main {
namespace {

class ShopDemoOffersRun : public ::testing::Test {
protected:
    void SetUp() override {
        // A Friday: the built-in weekend offer runs on Thursdays and Fridays.
        Platform::Clock::InstallFake(Platform::DateTime(2026, 3, 20, 10, 0, 0, Platform::DateTimeKind::Utc));
    }
    void TearDown() override {
        SetShopDemoOutput(nullptr);
        Quillmoor::Testing::ResetAllStatics();
    }
    nlohmann::json Run(std::vector<std::string> extra, int& code) {
        return TestBoot::RunShopDemo(dir.Path() / "data", extra, code);
    }
    TestSupport::TempDir dir{"shop-demo-offers"};
};

TEST_F(ShopDemoOffersRun, AnOfferAndTheMovePackAreBoughtThroughTheShopModule) {
    int code = -1;
    auto before = Run({}, code);
    ASSERT_EQ(code, 0);
    auto offer = Run({"--auto-buy", "offer_weekly"}, code);
    ASSERT_EQ(code, 0);
    const auto& bought = offer["purchase"];
    ASSERT_EQ(bought["success"], true) << offer.dump();
    EXPECT_EQ(bought["successWindow"], "خرید موفق");
    EXPECT_EQ(bought["offerShownAtNextOpen"], false);
    ASSERT_EQ(bought["revenueEvents"].size(), 1u) << offer.dump();
    const auto& line = bought["revenueEvents"][0];
    EXPECT_EQ(line["slug"], "bazaar");
    EXPECT_EQ(line["revenue"], 90000.0);
    EXPECT_EQ(line["currency"], "IRR");
    EXPECT_EQ(line["orderId"], bought["orderId"]);
    EXPECT_FALSE(bought["orderId"].get<std::string>().empty());
    EXPECT_EQ(offer["wallet"]["Gem"].get<int>(), before["wallet"]["Gem"].get<int>() + 1000);

    auto pack = Run({"--auto-buy", "move_pack"}, code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(pack["purchase"]["success"], true) << pack.dump();
    EXPECT_EQ(pack["wallet"]["ExtraMovePack"].get<int>(), before["wallet"]["ExtraMovePack"].get<int>() + 1);
    ASSERT_EQ(pack["purchase"]["revenueEvents"].size(), 2u);
    EXPECT_EQ(pack["purchase"]["revenueEvents"][1]["orderId"], pack["purchase"]["orderId"]);
    EXPECT_EQ(pack["purchase"]["revenueEvents"][1]["revenue"], 20000.0);
    EXPECT_TRUE(pack["marketOwned"].empty()) << pack.dump();
}

}  // namespace
}  // namespace Quillmoor::Main
