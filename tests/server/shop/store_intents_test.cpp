// The rate-us link: which market's review page opens over the billing clients present and the
// store configuration, with the links, packages and actions of each market.
#include "server/shop/store_intents.h"

#include "core/logging/log.h"
#include "economy/payment/iap_manager.h"
#include "economy/payment/myket_billing_client.h"
#include "economy/store/store_configuration.h"
#include "platform/device/device_intents.h"
#include "platform/market/market_backend.h"
#include "platform/resources/resources.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace Quillmoor;
using Store::StoreMarketType;

// Checks which market's page the rate-us link opens, and with what link, package and action. Each
// case sets up billing clients and a store configuration, calls Like, then reads the launch from a
// recording launcher and the log lines from an observer. The launcher, observer, configuration and
// asset root are all global, so SetUp installs what the tests need and TearDown undoes it. The
// market table calls both itself to give each row a fresh start.
class StoreIntentsTest : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        Platform::MarketLibrary::Use("recording");
        // Cleared after the base set-up and before the observer goes in, so only lines written
        // from here on are counted.
        logs.clear();
        Logger::Log::SetObserver([this](const Logger::LogCall& c) { logs.push_back(c); });
        Platform::Intents::Use(intents);
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        // The observer holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        Logger::Log::SetObserver(nullptr);
        Store::StoreConfiguration::ResetForTests();
        Platform::Resources::ResetForTests();
        HeadlessFixture::TearDown();
        Platform::MarketLibrary::ResetForTests();
    }
    std::vector<Logger::LogCall> logs;
    // Shared with the platform, which launches through it while the tests read Started from the
    // same object.
    std::shared_ptr<Platform::RecordingIntentLauncher> intents = std::make_shared<Platform::RecordingIntentLauncher>();
};

TEST_F(StoreIntentsTest, MarketChoiceTable) {
    // Absent means that no configuration can be found at all, which is not the same as one naming
    // either market.
    enum class Config { Absent, Bazaar, Myket };
    struct Case {
        const char* what;
        bool myket, bazaar;
        Config config;
        bool opens;
        const char* link;
        const char* package;
        const char* action;
        const char* log;  // the one line written, or empty
    };
    // A billing client that is present beats the configuration, with a warning if they disagree.
    // The configuration decides when there is no client, and a lone client is enough without one.
    // Two clients are refused even though the configuration names a market.
    const Case cases[] = {
        {"myket client, bazaar configured", true, false, Config::Bazaar, true, "myket://comment?id=com.Quillmoor.Glimmark",
         "ir.mservices.market", "android.intent.action.VIEW",
         "[StoreIntents] Market mismatch: configured=CafeBazaar runtime=Myket. Using runtime market=Myket."},
        {"bazaar configured", false, false, Config::Bazaar, true, "bazaar://details?id=com.Quillmoor.Glimmark",
         "com.farsitel.bazaar", "android.intent.action.EDIT", ""},
        {"myket configured", false, false, Config::Myket, true, "myket://comment?id=com.Quillmoor.Glimmark",
         "ir.mservices.market", "android.intent.action.VIEW", ""},
        {"bazaar client only", false, true, Config::Absent, true, "bazaar://details?id=com.Quillmoor.Glimmark",
         "com.farsitel.bazaar", "android.intent.action.EDIT", ""},
        {"both clients", true, true, Config::Bazaar, false, "", "", "",
         "[RateUs] Both MyketBillingClient and IapManager are present. Cannot resolve store market for Rate Us. Rate Us "
         "store intent was not opened."},
        {"nothing", false, false, Config::Absent, false, "", "", "",
         "[RateUs] Unable to resolve active store market. StoreConfiguration is unavailable and no billing client was "
         "found. Rate Us store intent was not opened."},
    };
    const auto empty = std::filesystem::temp_directory_path() / "quillmoor-no-assets";
    std::filesystem::create_directories(empty);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // All rows run inside one test, so each restarts the fixture by hand. The calls stay
        // paired: the first TearDown ends the framework's SetUp, and the last SetUp is ended by
        // the framework.
        TearDown();
        SetUp();
        // SetUp installs the same launcher again, and its list would still hold the launches of
        // earlier rows.
        intents = std::make_shared<Platform::RecordingIntentLauncher>();
        Platform::Intents::Use(intents);
        // Must follow the restart, because TearDown resets the asset root and the market override.
        if (c.config == Config::Absent) Platform::Resources::SetAssetRoot(empty);
        if (c.config == Config::Myket) Store::StoreConfiguration::SetActiveMarketOverride(StoreMarketType::Myket);
        if (c.config == Config::Bazaar) Store::StoreConfiguration::SetActiveMarketOverride(StoreMarketType::CafeBazaar);
        if (c.myket) MakeObject("MyketBillingClient").AddComponent<Payment::MyketBillingClient>();
        if (c.bazaar) MakeObject("IapManager").AddComponent<Payment::IapManager>();
        StoreIntents intent;
        EXPECT_EQ(intent.Like("com.Quillmoor.Glimmark"), c.opens);
        if (c.opens) {
            // Exactly one launch, and a failure stops here before the list is indexed.
            ASSERT_EQ(intents->Started().size(), 1u);
            EXPECT_EQ(intents->Started()[0].data, c.link);
            EXPECT_EQ(intents->Started()[0].package, c.package);
            EXPECT_EQ(intents->Started()[0].action, c.action);
        } else {
            EXPECT_TRUE(intents->Started().empty());
        }
        if (std::string(c.log).empty()) {
            // The message is only built when the check fails, and then the list has a first line
            // to show.
            EXPECT_TRUE(logs.empty()) << logs.front().message;
        } else {
            ASSERT_EQ(logs.size(), 1u);
            EXPECT_EQ(logs[0].message, c.log);
            // A logged line on a row that opens is a warning; on a row that opens nothing it is an
            // error.
            EXPECT_EQ(logs[0].level, c.opens ? Logger::LogFacadeLevel::Warn : Logger::LogFacadeLevel::Error);
        }
    }
}

TEST_F(StoreIntentsTest, LinksActionsAndTheDesktop) {
    EXPECT_EQ(StoreIntents::GetRateUsIntentUri(StoreMarketType::CafeBazaar, "com.Quillmoor.Glimmark"),
              "bazaar://details?id=com.Quillmoor.Glimmark");
    EXPECT_EQ(StoreIntents::GetRateUsIntentUri(StoreMarketType::Myket, "p"), "myket://comment?id=p");
    // A value outside the enum gives an empty link rather than another market's.
    EXPECT_EQ(StoreIntents::GetRateUsIntentUri(static_cast<StoreMarketType>(9), "p"), "");
    EXPECT_EQ(StoreIntents::GetIntentAction(StoreIntents::EAction::ACTION_VIEW), "android.intent.action.VIEW");
    EXPECT_EQ(StoreIntents::GetIntentAction(StoreIntents::EAction::ACTION_EDIT), "android.intent.action.EDIT");
    StoreIntents intent;
    EXPECT_FALSE(intent.SkipInEditor("Like"));
    EXPECT_TRUE(intent.OpenAPP("p"));
    // OpenAPP uses the view action with the Bazaar link, whereas Like sends the edit action for
    // that same kind of link.
    EXPECT_EQ(intents->Started().back().action, "android.intent.action.VIEW");
    EXPECT_EQ(intents->Started().back().data, "bazaar://details?id=p");
    // The desktop has no market apps: the window's own failure handling takes over.
    Platform::Intents::ResetForTests();
    // With the market fixed to Myket, the refusal comes from the launcher and not from an
    // unresolved market.
    Store::StoreConfiguration::SetActiveMarketOverride(StoreMarketType::Myket);
    EXPECT_FALSE(intent.Like("p"));
}

}  // namespace
