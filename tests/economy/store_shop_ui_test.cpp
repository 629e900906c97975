// The store shop screen headless: its code-built layout, the switch to Myket, the delayed
// connection, prices and rows, messages and their durations, the off-device status, and bad
// configurations. The price formatter as a table.

#include "economy/store/store_events.h"
#include "economy/store/ui/store_product_item_ui.h"
#include "economy/store/ui/store_shop_layout_factory.h"
#include "economy/store/ui/store_shop_theme.h"
#include "economy/store/ui/store_shop_ui.h"
#include "economy/store/ui/store_ui_price_formatter.h"
#include "platform/market/market_backend.h"
#include "platform/market/standin_market.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/layout.h"
#include "platform/ui/rect_transform.h"
#include "support/economy/store_fixture.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Quillmoor::Store {
namespace {

using ::testing::HasSubstr;
using Platform::SceneObject;
using Platform::UI::RectTransform;

using Testing::FakeStoreProvider;

// Runs the shop screen frame by frame over a recording market, mostly with fake providers that
// answer only when the test tells them to. A usual test starts the screen, steps until the manager
// has created a provider, then answers through that provider or raises a Myket event and reads the
// labels and buttons. The fakes must be installed before the screen connects, or the real
// providers would be created.
class StoreShopUITest : public Testing::StoreFixture {
protected:
    // The screen on an object of its own, woken with `assigned` (none: it loads one).
    StoreShopUI& MakeScreen(std::shared_ptr<StoreConfiguration> assigned) {
        SceneObject& object = MakeObject("ShopCanvas");
        // The object stays inactive while the component is added, so that the screen wakes at
        // SetActive(true), with its configuration already assigned. On an active object it would
        // wake first and go looking for one itself.
        object.SetActive(false);
        auto& screen = object.AddComponent<StoreShopUI>();
        screen.AssignConfiguration(std::move(assigned));
        object.SetActive(true);
        return screen;
    }
    StoreShopUI& StartedScreen() {
        UseFakeProviders();
        StoreShopUI& screen = MakeScreen(config);
        Step();
        return screen;
    }
    // Frames until the screen has asked the manager to connect.
    FakeStoreProvider* Connect() {
        // 200 frames of 1/60 s are about 3.3 s, enough to cover the screen's wait of three frames
        // and one second. The result is null if no provider appeared, so callers assert on it.
        // Once there is a provider, no frames are stepped.
        for (int i = 0; i < 200 && !LastProvider(); ++i) Step(1.0 / 60);
        return LastProvider();
    }
    static const RectTransform& Rect(const char* path) {
        SceneObject* o = SceneObject::Find(std::string("ShopCanvas/") + path);
        EXPECT_NE(o, nullptr) << path;
        return *o->GetComponent<RectTransform>();
    }
    // A missing object gives "<missing>", so a wrong path shows up as a readable mismatch.
    static std::string Text(const char* path) {
        SceneObject* o = SceneObject::Find(std::string("ShopCanvas/") + path);
        return o ? o->GetComponent<Platform::UI::TextLabel>()->text() : "<missing>";
    }
};

TEST_F(StoreShopUITest, BuildsTheLayoutTreeWithItsNamesAndSizes) {
    StoreShopUI& screen = StartedScreen();
    Step();
    EXPECT_FLOAT_EQ(Rect("Panel/Header").rect().height, 132);
    EXPECT_EQ(Text("Panel/Header/TitleText"), "Shop");
    EXPECT_EQ(Text("Panel/Header/StatusText"), "Current Store: Myket — initializing...");
    const auto& first = Rect("Panel/ProductList/Gem100Item");
    const auto& second = Rect("Panel/ProductList/Gem550Item");
    EXPECT_FLOAT_EQ(first.rect().height, 104);
    EXPECT_FLOAT_EQ(second.rect().height, 104);
    // Rows are 118 apart: 104 of height plus a gap of 14. The first minus the second is positive
    // because the first row sits higher.
    EXPECT_NEAR(first.sceneObject().localPosition().y - second.sceneObject().localPosition().y, 104 + 14, 0.01);
    EXPECT_FLOAT_EQ(Rect("Panel/MessagePanel").rect().height, 72);
    // The row expands its children both ways: the button asks for 196 x 72 and gets the row's 72.
    const auto& buy = Rect("Panel/ProductList/Gem100Item/BuyButton");
    auto* buyElement = buy.sceneObject().GetComponent<Platform::UI::LayoutElement>();
    EXPECT_FLOAT_EQ(buyElement->preferredWidth(), 196);
    EXPECT_FLOAT_EQ(buyElement->preferredHeight(), 72);
    EXPECT_FLOAT_EQ(buyElement->flexibleWidth(), 0);
    EXPECT_FLOAT_EQ(buy.rect().height, 72);
    EXPECT_GE(buy.rect().width, 196);
    // The list fills the reference width less 36 on either side: 1080 - 72 = 1008.
    EXPECT_NEAR(Rect("Panel/ProductList").rect().width, 1080 - 2 * 36, 0.5);
    EXPECT_EQ(Text("Panel/ProductList/Gem100Item/BuyButton/Text"), "Buy");
    ASSERT_EQ(screen.ProductItems().size(), 2u);
    EXPECT_EQ(screen.ProductItems()[0]->ProductId(), ProductId::Gem100);
    EXPECT_EQ(screen.ProductItems()[1]->ProductId(), ProductId::Gem550);
    EXPECT_NE(SceneObject::Find("EventSystem"), nullptr);
    EXPECT_GT(recording->myket->receiverRequests, 0);
}

// The switch happens while the screen wakes, before any frame, and changes the shared
// configuration object itself. The manager holds the same object, so the provider created later is
// already Myket's.
TEST_F(StoreShopUITest, SwitchesACafeBazaarConfigurationToMyketBeforeConnecting) {
    UseFakeProviders();
    config->ActiveMarket = StoreMarketType::CafeBazaar;
    StoreShopUI& screen = MakeScreen(config);
    EXPECT_EQ(config->ActiveMarket, StoreMarketType::Myket);
    EXPECT_EQ(StoreManager::Instance().Configuration(), config);
    EXPECT_TRUE(providers.empty());
    Step();
    ASSERT_NE(Connect(), nullptr);
    EXPECT_EQ(LastProvider()->market, StoreMarketType::Myket);
    EXPECT_EQ(screen.Configuration(), config);
}

// The wait has two parts, a number of frames and then a span of unscaled time. With the time scale
// at 0, a wait on game time would never end.
TEST_F(StoreShopUITest, ConnectsAfterThreeFramesAndOneSecondOfRealTime) {
    StoreShopUI& screen = StartedScreen();
    ASSERT_TRUE(screen.IsConnecting());
    Platform::Time::SetTimeScale(0);  // game time stands still; the wait is real time
    // The three short frames use up the frame count and next to no time. Adding 0.9 s stays under
    // the second, and the further 0.2 s brings it to about 1.1 s and over the limit.
    for (int i = 0; i < 3; ++i) Step(0.001);
    Step(0.9);
    EXPECT_TRUE(providers.empty());
    Step(0.2);
    ASSERT_NE(LastProvider(), nullptr);
    EXPECT_TRUE(Logged("[StoreShopUI] Calling StoreManager.ConnectMyketDirect() (IABTestScene path)."));
    EXPECT_TRUE(StoreManager::Instance().IsInitializing());
}

TEST_F(StoreShopUITest, DisablingDuringTheWaitStopsTheConnection) {
    StoreShopUI& screen = StartedScreen();
    screen.SetEnabled(false);
    // Two seconds are longer than the whole wait, so the empty provider list means that the
    // connection was dropped and not just still to come.
    RunRealSeconds(2);
    EXPECT_TRUE(providers.empty());
    EXPECT_TRUE(Logged("[StoreShopUI] Init aborted — StoreShopUI disabled."));
    EXPECT_FALSE(StoreManager::Instance().IsInitializing());
}

// Follows a row from placeholder to price. Having a provider is not enough: the price and the
// button change only when the provider answers its initialisation.
TEST_F(StoreShopUITest, PricesWaitForTheStoreThenShowFormatted) {
    StoreShopUI& screen = StartedScreen();
    StoreProductItemUI& row = *screen.ProductItems()[0];
    EXPECT_EQ(row.PriceText()->text(), "...");
    EXPECT_EQ(row.PriceText()->color(), StoreShopTheme::PriceText);
    EXPECT_FALSE(row.BuyButton()->interactable());
    ASSERT_NE(Connect(), nullptr);
    EXPECT_EQ(row.PriceText()->text(), "...");
    LastProvider()->AnswerInit(true);
    EXPECT_TRUE(screen.ShopReady());
    EXPECT_EQ(row.PriceText()->text(), "10,000 IRR");
    EXPECT_EQ(row.PriceText()->color(), StoreShopTheme::PriceReadyText);
    EXPECT_TRUE(row.BuyButton()->interactable());
    EXPECT_EQ(screen.StatusText()->text(), "Current Store: Myket — ready");

    // A tap buys through the manager; the outcome is the message line's for 3 s.
    row.BuyButton()->Press();
    EXPECT_EQ(LastProvider()->calls.back(), "purchase:gem100:Gem100");
    // The result carries neither a product nor an error text, so the screen has to fall back to
    // its general message.
    LastProvider()->purchase(PurchaseResult::Failed(ProductId::None, "", ""));
    EXPECT_EQ(screen.MessageText()->text(), "Purchase failed.");
    EXPECT_NEAR(screen.MessageHideTime() - Platform::Time::unscaledTime(), 3, 1e-6);
    row.BuyButton()->Press();
    // This result names no product either, yet the message says Gem100, so the product is worked
    // out from the purchase in progress and not from `ProductId`.
    LastProvider()->purchase(PurchaseResult::Succeeded(ProductId::None, "", "gem100", "o", "t", StoreProductType::Consumable, false));
    // The consume that follows fails, but the line still reports the purchase as completed: the
    // buyer is not shown the consume error "x".
    LastProvider()->consume(PurchaseResult::Failed(ProductId::None, "", "x"));
    EXPECT_EQ(screen.MessageText()->text(), "Purchase of Gem100 completed successfully.");
    RunRealSeconds(3.1);
    EXPECT_EQ(screen.MessageText()->text(), "");
    // -1 marks that no message is waiting to be hidden.
    EXPECT_EQ(screen.MessageHideTime(), -1);
}

TEST_F(StoreShopUITest, RowsWithoutAUsablePriceAndTitleFallbacks) {
    SceneObject& object = MakeObject("Rows");
    auto& built = StoreShopLayoutFactory::CreateProductItem(object, "Row", ProductId::Gem100, "100 Gems");
    // Purchasing is allowed from the start, so a disabled button below can only come from the
    // row's own state.
    built.SetPurchaseEnabled(true);
    auto& gem100 = (*config->Products)[0];
    // Looks the mapping up on each call, so the table below can change the list in between. It
    // throws when there is no Myket entry, and so cannot be used once the mappings are cleared.
    auto mapping = [&]() -> StoreProductMapping& {
        for (auto& m : *gem100->Mappings)
            if (m->MarketType == StoreMarketType::Myket) return *m;
        throw std::logic_error("no mapping");
    };
    // Titles: the display name, else the market's title, else the internal id.
    gem100->DisplayName = "Gems";
    mapping().LocalizedTitle = "Market gems";
    built.Refresh(config.get());
    EXPECT_EQ(built.TitleText()->text(), "Gems");
    // A name made only of spaces counts as missing, so the market's title takes over.
    gem100->DisplayName = "  ";
    built.Refresh(config.get());
    EXPECT_EQ(built.TitleText()->text(), "Market gems");
    mapping().LocalizedTitle.reset();
    built.Refresh(config.get());
    EXPECT_EQ(built.TitleText()->text(), "Gem100");
    EXPECT_TRUE(built.BuyButton()->interactable());

    // The changes add up, as nothing is restored between rows, so the order matters: the SKU is
    // blanked while a mapping still exists, then the mappings, the id and finally the whole
    // product list go.
    struct Row {
        const char* name;
        std::function<void()> change;
        const char* price;
    } rows[] = {
        {"blank SKU", [&] { mapping().Sku = " "; }, "Price unavailable"},
        {"no mapping", [&] { gem100->Mappings->clear(); }, "Price unavailable"},
        {"blank id", [&] { gem100->InternalProductId = ""; }, "Product not found"},
        {"no products", [&] { config->Products = std::nullopt; }, "Product not found"},
    };
    for (const auto& r : rows) {
        r.change();
        built.SetPurchaseEnabled(true);
        built.Refresh(config.get());
        EXPECT_EQ(built.PriceText()->text(), r.price) << r.name;
        // The title stays "Gem100" even with the internal id blank and the products gone, so the
        // last fallback comes from the row's own product id.
        EXPECT_EQ(built.TitleText()->text(), "Gem100") << r.name;
        EXPECT_FALSE(built.BuyButton()->interactable()) << r.name;
    }
    built.Refresh(nullptr);
    EXPECT_EQ(built.PriceText()->text(), "Invalid product");
    built.Configure(ProductId::None, built.TitleText(), built.PriceText(), built.BuyButton());
    // The temporary configuration is gone at the end of this statement, so it is valid only during
    // the Refresh call.
    built.Refresh(MakeConfiguration().get());
    EXPECT_EQ(built.PriceText()->text(), "Invalid product");
    EXPECT_EQ(built.TitleText()->text(), "Product");
    // A disabled or empty row never buys.
    built.BuyButton()->Press();
    // Refreshing the row and pressing its button must not even create the manager; any purchase
    // would need one.
    EXPECT_EQ(StoreManager::Existing(), nullptr);
}

TEST_F(StoreShopUITest, ErrorsStayTwelveSecondsWithATip) {
    StoreShopUI& screen = StartedScreen();
    ASSERT_NE(Connect(), nullptr);
    // The fake provider is never answered, so the failure has to come from the manager's own time
    // limit. The loop allows up to 2000 frames, about 33 s, and stops at the first failure event.
    for (int i = 0; i < 2000 && Events("initFailed").empty(); ++i) Step(1.0 / 60);
    ASSERT_EQ(Events("initFailed").size(), 1u);
    EXPECT_EQ(screen.StatusText()->text(), "Current Store: Myket — error");
    EXPECT_THAT(screen.MessageText()->text(), HasSubstr("did not respond in time"));
    EXPECT_THAT(screen.MessageText()->text(), HasSubstr("\n\nTip: Install the app from the store (Myket/Cafe Bazaar)"));
    EXPECT_FALSE(screen.ProductItems()[0]->BuyButton()->interactable());
    // The message is still there after 11.9 s and gone after 12.1 s, which pins the 12 s limit
    // from both sides.
    RunRealSeconds(11.9);
    EXPECT_NE(screen.MessageText()->text(), "");
    RunRealSeconds(0.2);
    EXPECT_EQ(screen.MessageText()->text(), "");

    // An empty or blank error gets the general text. "NOT SUPPORTED" is matched whatever its case
    // and brings the installation tip, while the login error is shown as it is, because the tip
    // would not help there.
    struct Row {
        const char* error;
        const char* shown;
    } rows[] = {
        {"", "Store initialization failed."},
        {"  ", "Store initialization failed."},
        {"Billing NOT SUPPORTED here",
         "Billing NOT SUPPORTED here\n\nTip: Install the app from the store (Myket/Cafe Bazaar), not sideloaded APK, and "
         "confirm package name matches your store console."},
        {"Please log in to Cafe Bazaar.", "Please log in to Cafe Bazaar."},
    };
    for (const auto& r : rows) EXPECT_EQ(StoreShopUI::FormatInitError(r.error), r.shown) << r.error;
}

// The fake provider gives no answer here; the raised Myket events alone move the screen to error
// or ready. The order matters: a supported signal lifts an earlier failure, but a not-supported
// signal cannot take a ready shop back.
TEST_F(StoreShopUITest, MyketSignalsDriveTheScreen) {
    StoreShopUI& screen = StartedScreen();
    ASSERT_NE(Connect(), nullptr);
    recording->myket->events().billingNotSupported.Raise("Billing not supported: no Myket");
    EXPECT_EQ(screen.StatusText()->text(), "Current Store: Myket — error");
    EXPECT_THAT(screen.MessageText()->text(), HasSubstr("Tip:"));
    EXPECT_FALSE(StoreManager::Instance().IsInitializing());
    // A later billing-supported signal makes a failed screen ready.
    recording->myket->events().billingSupported.Raise();
    EXPECT_TRUE(screen.ShopReady());
    EXPECT_EQ(screen.StatusText()->text(), "Current Store: Myket — ready");
    // and a not-supported signal afterwards does not undo it.
    recording->myket->events().billingNotSupported.Raise("late");
    EXPECT_TRUE(screen.ShopReady());
}

TEST_F(StoreShopUITest, OffADeviceTheScreenOnlySaysSo) {
    // Set before the screen starts, because the start is where it decides whether to connect at
    // all.
    recording->myket->onDevice = false;
    StoreShopUI& screen = StartedScreen();
    EXPECT_EQ(screen.StatusText()->text(), "Current Store: Myket — Editor Only");
    EXPECT_EQ(screen.MessageText()->text(),
              "Myket billing cannot run in the Quillmoor Editor. Build the Android APK, install it from Myket on your "
              "phone, then test there.");
    EXPECT_NEAR(screen.MessageHideTime() - Platform::Time::unscaledTime(), 12, 1e-6);
    // Three seconds are well past the normal connection delay, so this shows that no connection is
    // planned and not just that it is late.
    RunRealSeconds(3);
    EXPECT_TRUE(providers.empty());
    EXPECT_FALSE(screen.IsConnecting());
}

TEST_F(StoreShopUITest, BadConfigurations) {
    // None assigned and no built-in record: the manager has none either.
    TestSupport::TempDir assets("quill-store-assets");
    // An empty asset folder makes the built-in record impossible to find, so neither the screen
    // nor the manager can load a configuration.
    Platform::Resources::SetAssetRoot(assets.Path());
    UseFakeProviders();
    StoreShopUI* none = nullptr;
    {
        SceneObject& object = MakeObject("Bare");
        object.SetActive(false);
        none = &object.AddComponent<StoreShopUI>();
        object.SetActive(true);
    }
    Step();
    // The asset root is put back only after the screen has started and failed; an earlier reset
    // would let it find the built-in record.
    Platform::Resources::ResetForTests();
    EXPECT_EQ(none->StatusText()->text(), "Config Error");
    EXPECT_EQ(none->MessageText()->text(),
              "Missing StoreConfiguration. Assign it on StoreShopUI or place it at Resources/StoreConfiguration.");
    // A configuration error uses the short 3 s message time, not the 12 s of initialisation
    // errors.
    EXPECT_NEAR(none->MessageHideTime() - Platform::Time::unscaledTime(), 3, 1e-6);
    EXPECT_TRUE(Logged("[StoreShopUI] Config validation failed: Missing StoreConfiguration."));
    EXPECT_FALSE(none->ProductItems()[0]->BuyButton()->interactable());

    // An active market without an entry, set between creation and start.
    auto odd = MakeConfiguration();
    SceneObject& object = MakeObject("Odd");
    object.SetActive(false);
    auto& oddScreen = object.AddComponent<StoreShopUI>();
    oddScreen.AssignConfiguration(odd);
    object.SetActive(true);
    // Waking has already set the market, so the value is changed afterwards to reach the check
    // made at start. No entry exists for 3, and the message prints the number itself.
    odd->ActiveMarket = static_cast<StoreMarketType>(3);
    Step();
    EXPECT_EQ(oddScreen.StatusText()->text(), "Config Error");
    EXPECT_EQ(oddScreen.MessageText()->text(), "No market configuration found for '3'.");
    EXPECT_FALSE(oddScreen.IsConnecting());
    EXPECT_TRUE(providers.empty());
}

TEST_F(StoreShopUITest, BuysAGemPackOnTheStandInMarketsMyketShape) {
    // The sample as --store-sample runs it: the built-in configuration over the stand-in market.
    TestSupport::TempDir data("quill-store-sample");
    auto options = Platform::StandInOptions::Default();
    options.dataDir = data.Path();
    options.script = Platform::MarketScript::Parse(R"({"dialog": "buy"})");
    auto backend = std::make_unique<Platform::StandInMarketBackend>(options);
    // The reference is taken before the backend is moved into the library, which keeps the market
    // alive for the check at the end.
    auto& market = backend->Market();
    Platform::MarketLibrary::Use(std::move(backend));

    StoreShopUI& screen = MakeScreen(nullptr);
    ASSERT_NE(screen.Configuration(), nullptr);
    EXPECT_EQ(screen.Configuration()->ActiveMarket, StoreMarketType::Myket);  // the record says Cafe Bazaar
    ASSERT_TRUE(host().RunUntil([&] { return screen.ShopReady(); }, 600));
    StoreProductItemUI& gem100 = *screen.ProductItems()[0];
    // 50,000 and not the 10,000 of the fixture's configuration, which shows that the built-in
    // record is the one in use.
    EXPECT_EQ(gem100.PriceText()->text(), "50,000 IRR");
    EXPECT_EQ(screen.ProductItems()[1]->PriceText()->text(), "220,000 IRR");

    gem100.BuyButton()->Press();
    // The purchase finishes over several frames, so the test runs until a message appears; the
    // limit of 600 keeps a lost answer from hanging it.
    ASSERT_TRUE(host().RunUntil([&] { return !screen.MessageText()->text().empty(); }, 600));
    EXPECT_EQ(screen.MessageText()->text(), "Purchase of Gem100 completed successfully.");
    EXPECT_EQ(Events("consumed"), std::vector<std::string>{"consumed:Gem100"});
    EXPECT_TRUE(market.Owned().empty());  // consumed at once: it can be bought again
}

// Whole numbers are stripped of commas and spaces and grouped again, and a leading plus is
// dropped. Other texts, such as "12.5", are only trimmed. The currency follows unless it is blank,
// but a blank price gives an empty text even with a currency. The smallest 64-bit value has no
// positive counterpart, so it checks that grouping does not rely on negating; twenty nines do not
// fit in 64 bits and stay as they are.
TEST(StoreUIPriceFormatter, FormatsWholeNumbersAndKeepsOtherTexts) {
    struct Row {
        const char* price;
        const char* currency;
        const char* shown;
    } rows[] = {
        {"10000000", "IRR", "10,000,000 IRR"},
        {"1,500", "", "1,500"},
        {"12.5", "IRR", "12.5 IRR"},
        {" 42 ", "", "42"},
        {"", "IRR", ""},
        {"   ", "IRR", ""},
        {"-1234567", " ", "-1,234,567"},
        {"+900", "IRR", "900 IRR"},
        {"-9223372036854775808", "", "-9,223,372,036,854,775,808"},
        {"99999999999999999999", "", "99999999999999999999"},
        {" free ", "IRR", "free IRR"},
        {"+-5", "", "+-5"},
    };
    for (const auto& r : rows) EXPECT_EQ(StoreUIPriceFormatter::Format(r.price, r.currency), r.shown) << r.price;
    std::int64_t value = 1;
    EXPECT_FALSE(StoreUIPriceFormatter::TryFormatNumber("", value));
    // Commas are removed wherever they stand, without checking for groups of three, so " 1,0,0 "
    // reads as 100.
    EXPECT_TRUE(StoreUIPriceFormatter::TryFormatNumber(" 1,0,0 ", value));
    EXPECT_EQ(value, 100);
}

}  // namespace
}  // namespace Quillmoor::Store
