// The market choice over the billing clients present and the store configuration, the client the
// provider creates, and the purchase code's small switches.

#include "core/logging/log.h"
#include "economy/payment/billing_client_provider.h"
#include "economy/payment/iap_services.h"
#include "economy/store/store_configuration.h"
#include "support/headless_fixture.h"
#include "platform/market/market_backend.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace Quillmoor::Payment {
namespace {

using Store::StoreMarketType;

// Fixture for the provider tests. It runs each test in a headless app over a recording market
// backend and gathers log calls in logs, so a test can compare the exact lines written. A test
// sets the store configuration and the client objects first and then asks the provider, which
// answers from both.
class BillingClientProviderTest : public Quillmoor::Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // The clients reach the market through the app's backend: a recording one that never answers.
        Platform::MarketLibrary::Use("recording");
        // MarketChoiceTable runs SetUp again for each row on the same fixture object, so lines
        // from the row before have to be dropped here.
        logs.clear();
        // The observer captures this, which is why TearDown has to remove it before the fixture
        // goes away.
        Logger::Log::SetObserver([this](const Logger::LogCall& c) { logs.push_back(c); });
    }
    void TearDown() override {
        // The observer goes first, so anything logged by the rest of the teardown does not land in
        // logs.
        Logger::Log::SetObserver(nullptr);
        Store::StoreConfiguration::ResetForTests();
        Platform::Resources::ResetForTests();
        HeadlessFixture::TearDown();
        // Reset after the base teardown, so the recording backend stays in place while the app
        // objects are taken down.
        Platform::MarketLibrary::ResetForTests();
    }
    std::vector<Logger::LogCall> logs;
};

TEST_F(BillingClientProviderTest, MarketChoiceTable) {
    // Bazaar has no branch in the loop below: such a row uses the configuration as SetUp leaves
    // it, which the first row shows resolves to CafeBazaar.
    enum class Config { Absent, Bazaar, Myket };
    struct Case {
        const char* what;
        bool myket, bazaar;
        Config config;
        StoreMarketType expected;
        const char* log;  // the one line written, or empty
    };
    const std::string none;
    // A lone client decides the market, even against the configuration, and a mismatch is logged.
    // With no client the configuration decides. With neither, or with both clients, the answer is
    // Myket and one line says why. For example, a Myket client under a Bazaar configuration gives
    // Myket plus the mismatch line.
    const Case cases[] = {
        {"bazaar configured, no client", false, false, Config::Bazaar, StoreMarketType::CafeBazaar, ""},
        {"myket configured, no client", false, false, Config::Myket, StoreMarketType::Myket, ""},
        {"nothing", false, false, Config::Absent, StoreMarketType::Myket,
         "[BillingClientProvider] Unable to resolve active store market. StoreConfiguration is missing and no billing "
         "client was found. Defaulting to Myket."},
        {"myket client, bazaar configured", true, false, Config::Bazaar, StoreMarketType::Myket,
         "[BillingClientProvider] Market mismatch: configured=CafeBazaar runtime=Myket. Using runtime market=Myket."},
        {"bazaar client, nothing configured", false, true, Config::Absent, StoreMarketType::CafeBazaar, ""},
        {"bazaar client, bazaar configured", false, true, Config::Bazaar, StoreMarketType::CafeBazaar, ""},
        {"both clients", true, true, Config::Myket, StoreMarketType::Myket,
         "[BillingClientProvider] Both MyketBillingClient and IapManager are present. Cannot resolve active store "
         "market. Defaulting to Myket."},
    };
    // An asset root with nothing in it is what makes the configuration absent for the rows that
    // ask for that.
    const auto empty = std::filesystem::temp_directory_path() / "quillmoor-no-assets";
    std::filesystem::create_directories(empty);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework has already called SetUp, so each pass tears down first. This clears
        // the objects, override and asset root of the previous row and leaves the last SetUp to be
        // matched by the framework's own TearDown.
        TearDown();
        SetUp();
        if (c.config == Config::Absent) Platform::Resources::SetAssetRoot(empty);
        if (c.config == Config::Myket) Store::StoreConfiguration::SetActiveMarketOverride(StoreMarketType::Myket);
        Platform::SceneObject* myket = nullptr;
        if (c.myket) (myket = &MakeObject("MyketBillingClient"))->AddComponent<MyketBillingClient>();
        if (c.bazaar) MakeObject("IapManager").AddComponent<IapManager>();
        EXPECT_EQ(BillingClientProvider::GetActiveMarket(), c.expected);
        if (std::string(c.log).empty()) {
            // The message is built only when the expectation fails, that is when logs has a first
            // entry to show.
            EXPECT_TRUE(logs.empty()) << logs.front().message;
        } else {
            ASSERT_EQ(logs.size(), 1u) << logs[0].message << " / " << logs.back().message;
            EXPECT_EQ(logs[0].message, c.log);
        }
        // This also covers the row with both clients, where the existing client found is the Myket
        // one, in line with the default market.
        if (c.myket) { EXPECT_EQ(BillingClientProvider::FindExisting(), myket->GetComponent<MyketBillingClient>()); }
    }
}

// No override and no client exist here, so the configured CafeBazaar market makes the provider
// create the IapManager object. It goes into the persistent scene, and a second call returns the
// same component.
TEST_F(BillingClientProviderTest, EnsureClientCreatesTheActiveMarketsClientOnce) {
    auto* client = BillingClientProvider::EnsureClient();
    auto* object = Platform::SceneObject::Find("IapManager");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(client, object->GetComponent<IapManager>());
    EXPECT_EQ(&object->scene(), &scenes().PersistentScene());
    EXPECT_EQ(BillingClientProvider::EnsureClient(), client);
    EXPECT_EQ(BillingClientProvider::ExistingClientName(), "IapManager");

    // The market never answers the connect: not ready; a product the catalogue does not know is
    // refused as not cancelled.
    RunFrames(3);
    EXPECT_FALSE(client->IsReady());
    // The optional tells a callback that never ran (no value) from one that ran with false; a
    // plain bool would let a missing refusal pass.
    std::optional<bool> cancelled;
    bool succeeded = false;
    // No frames run between this call and the checks, so the refusal has to arrive before the call
    // returns.
    client->PurchaseWithCallBack(
        "not_sold_here",
        [&](const std::string&) {
            succeeded = true;
            return Platform::CompletedTask();
        },
        [&](bool c) { cancelled = c; });
    EXPECT_EQ(cancelled, false);
    EXPECT_FALSE(succeeded);
}

TEST_F(BillingClientProviderTest, MyketConfiguredCreatesTheMyketClient) {
    // The override has to be in place before EnsureClient, which picks the client to create from
    // the active market.
    Store::StoreConfiguration::SetActiveMarketOverride(StoreMarketType::Myket);
    auto* client = BillingClientProvider::EnsureClient();
    auto* object = Platform::SceneObject::Find("MyketBillingClient");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(client, object->GetComponent<MyketBillingClient>());
}

TEST(IapServices, SwitchesAndRegistry) {
    EXPECT_FALSE(IapPlayModeSettings::UseSimulationInEditor());
    EXPECT_FALSE(IapPlayModeSettings::IsRealModeInEditor());
    EXPECT_STREQ(IapPlayModeSettings::PrefKey, "Quillmoor.IAP.UseSimulation");
    EXPECT_EQ(IapServiceRegistry::EnergyRewards(), nullptr);
    struct Reward : IPurchaseEnergyReward {
        void GrantInfiniteEnergy(std::uint32_t) override {}
    };
    // The registry is static and keeps the service beyond this test, so the reset below is needed
    // for later tests that expect it empty.
    IapServiceRegistry::SetEnergyRewards(std::make_shared<Reward>());
    EXPECT_NE(IapServiceRegistry::EnergyRewards(), nullptr);
    IapServiceRegistry::ResetForTests();
    EXPECT_EQ(IapServiceRegistry::EnergyRewards(), nullptr);
}

}  // namespace
}  // namespace Quillmoor::Payment
