// The shop window: its button rows and their sizes, prices and discounts, bundle items, the
// watch-video button, the profile entries of opening and closing, and purchases from a button.

#include "core/logging/log.h"
#include "economy/economy_statics.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_menu.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "support/economy/purchase_fakes.h"
#include "support/economy/scripted_billing_client.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

#include <map>

namespace Quillmoor::HomeDesign::Ui_Menus {
namespace {

using Answer = Testing::ScriptedBillingClient::Answer;
using Economy::CurrencyName;
using Payment::Product;
using Payment::ShopData;

// Keeps the profile in plain public maps, so a test can seed a value before opening the shop and
// read back what the menu wrote without going through the interface.
class FakeShopProfile : public IShopProfile {
public:
    // Its commits are the purchase environment's saves.
    Economy::Wallet* Wallet() override {
        // Init runs on each call, so asking for the wallet is not a plain read. A test that wants
        // to look at a balance reads the wallet field itself, as the purchase test does.
        wallet.Init({}, Testing::FakePurchaseProfile::commits);
        return &wallet;
    }
    // A missing name gives nullopt, which stays distinct from a name stored with an empty value.
    // The closing test relies on this to see that the source entry was removed and not just
    // blanked.
    std::optional<std::string> FindStringVariable(const std::string& name) const override {
        auto it = strings.find(name);
        return it == strings.end() ? std::nullopt : std::optional(it->second);
    }
    void SetStringVariable(const std::string& name, const std::string& value) override { strings[name] = value; }
    std::int32_t LastMatch3LevelWon() const override { return lastWon; }
    // Looks the name up with find, so reading an unknown counter gives 0 without adding an entry
    // to the map.
    std::int32_t GetIntVariable(const std::string& name) const override {
        auto it = ints.find(name);
        return it == ints.end() ? 0 : it->second;
    }
    // The map creates a missing counter at 0 before adding, so the first visit needs no seeding: 0
    // + 1 gives 1.
    void AddToIntVariable(const std::string& name, std::int32_t delta) override { ints[name] += delta; }
    void RemoveStringVariable(const std::string& name) override { strings.erase(name); }

    Economy::Wallet wallet;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::int32_t> ints;
    std::int32_t lastWon = 5;
};

// Both prices are fixed whatever the discount: 45000 paid against 60000 before. They fit a
// discount of 25, but a pack made with 0 still carries the higher old price, which the price test
// uses to see what decides whether it is shown. The button picture is left at its default.
Product GemPack(const std::string& sku, std::uint32_t gems, std::int32_t discount = 0) {
    Product p;
    p.Name = std::to_string(gems) + " الماس";
    p.Sku = sku;
    p.Price = 45000;
    p.UnDiscountedPrice = 60000;
    p.DiscountPercent = discount;
    p.Earnings = {{CurrencyName::Gem, gems}};
    return p;
}

// Brings together a scene without a display and the purchase environment. Each test gets its own
// menu, profile, billing client and log, and drives the menu through its public calls.
class ShopMenuTest : public Testing::HeadlessFixture, public Testing::PurchaseEnvironment {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        Install();
        // The observer captures this fixture and writes into its gameLog, so TearDown has to take
        // it off before the fixture goes away; a later log call would otherwise write into a
        // destroyed vector.
        Logger::Log::SetObserver([this](const Logger::LogCall& c) { gameLog.push_back(c.message); });
        auto& canvas = MakeObject("Canvas");
        canvas.AddComponent<Platform::UI::Canvas>();
        menu = &ShopMenu::Build(canvas);
        shopProfile = std::make_shared<FakeShopProfile>();
    }
    // The observer goes first, so nothing logged while the scene is torn down reaches the fixture.
    // The scene then goes while the purchase environment is still installed, and the statics of
    // the shop buttons are cleared last so that nothing in them carries over to the next test.
    void TearDown() override {
        Logger::Log::SetObserver(nullptr);
        HeadlessFixture::TearDown();
        Uninstall();
        ShopButton::ResetStatics();
    }
    // Init has to come before Open, as it hands over the catalogue, the profile and the billing
    // client. The step afterwards lets the opened window run once before a test looks at it. The
    // client is passed by address and lives as long as the fixture.
    void OpenWith(std::shared_ptr<const ShopData> data) {
        menu->Init(std::move(data), shopProfile, &client);
        menu->Open();
        Step();
    }
    float Width(const Platform::Ref<Platform::UI::RectTransform>& rt) { return rt->sizeDelta().x; }
    // Finds the button by the SKU of its product and casts it to the wanted kind. The result is
    // null both when no button has the SKU and when the button is of the other kind, so the
    // assertions on it check the row as well.
    template <typename T>
    T* Button(const std::string& sku) {
        for (auto& ref : menu->ShopBtns())
            if (ref && ref->Product() && ref->Product()->Sku == sku) return dynamic_cast<T*>(ref.Get());
        return nullptr;
    }

    ShopMenu* menu = nullptr;
    std::shared_ptr<FakeShopProfile> shopProfile;
    Testing::ScriptedBillingClient client;
    std::vector<std::string> gameLog;
};

TEST_F(ShopMenuTest, RowsAreSizedForTheirButtons) {
    auto data = std::make_shared<ShopData>();
    // Five products need three columns, which means two to a column with the last one half filled:
    // 2 + 2 + 1.
    for (int i = 0; i < 5; ++i) data->NormalProducts.push_back(GemPack("gem_" + std::to_string(i), 100));
    for (int i = 0; i < 2; ++i) {
        Product bundle = GemPack("bundle_" + std::to_string(i), 300);
        bundle.ShopBtnImage = Payment::ShopBtnImageName::bundle1;
        data->PackageProducts.push_back(bundle);
    }
    OpenWith(data);
    // Five simple buttons and two bundles make seven, in that order: the checks on the front and
    // back of the list rely on the simple ones being added before the bundles.
    ASSERT_EQ(menu->ShopBtns().size(), 7u);
    EXPECT_TRUE(dynamic_cast<SimpleShopBtn*>(menu->ShopBtns().front().Get()));
    EXPECT_TRUE(dynamic_cast<BundleShopBtn*>(menu->ShopBtns().back().Get()));
    // Three columns take 3 * 300 = 900, so 140 of the 1040 is spacing and padding.
    EXPECT_FLOAT_EQ(Width(menu->simplesParent), 1040);  // three columns of 300
    EXPECT_FLOAT_EQ(Width(menu->bundlesParent), 930);
    // The panel is wider than its two rows together: 1040 + 930 = 1970, which leaves 350 for what
    // lies around them.
    EXPECT_FLOAT_EQ(menu->contentPanel->sizeDelta().x, 2320);

    // An empty catalogue opens empty and sizes nothing; the old buttons go.
    menu->Init(std::make_shared<ShopData>(), shopProfile, &client);
    // The list is empty as soon as Init returns, but the scene objects are counted only after two
    // more frames, since removing them may take until the frame ends.
    EXPECT_TRUE(menu->ShopBtns().empty());
    EXPECT_FLOAT_EQ(menu->contentPanel->sizeDelta().x, 2320);
    RunFrames(2);
    EXPECT_EQ(menu->simplesParent->sceneObject().childCount(), 0u);
}

TEST_F(ShopMenuTest, PricesDiscountsAndBundleItems) {
    auto data = std::make_shared<ShopData>();
    // The two packs have the same pair of prices and differ in discount, so whatever differs in
    // how their prices are shown comes from DiscountPercent and not from comparing the prices.
    data->NormalProducts = {GemPack("plain", 500, 0), GemPack("cheaper", 1200, 25)};
    Product bundle;
    bundle.Name = "بسته";
    bundle.Sku = "bundle";
    bundle.Price = 150000;
    bundle.ShopBtnImage = Payment::ShopBtnImageName::bundle2;
    // Three kinds of earning take three forms on the button: gems go to the main amount, energy is
    // shown as minutes and the power-up as a multiplier.
    bundle.Earnings = {{CurrencyName::Gem, 500}, {CurrencyName::Energy, 60}, {CurrencyName::HammerPowerUp, 2}};
    data->PackageProducts = {bundle};
    OpenWith(data);

    auto* plain = Button<SimpleShopBtn>("plain");
    ASSERT_TRUE(plain);
    // The old price of 60000 is present in the data yet hidden, because the discount is 0. The red
    // line and the badge follow the same rule.
    EXPECT_FALSE(plain->Price->sceneObject().activeSelf());
    EXPECT_FALSE(plain->discountRedLine->activeSelf());
    EXPECT_FALSE(plain->discountBadge->activeSelf());
    EXPECT_EQ(plain->paidPrice->text(), "45,000 تومان");
    EXPECT_EQ(plain->gemAmount->text(), "500");
    EXPECT_EQ(plain->ShowName->text(), "500 الماس");

    auto* cheaper = Button<SimpleShopBtn>("cheaper");
    ASSERT_TRUE(cheaper);
    EXPECT_TRUE(cheaper->Price->sceneObject().activeSelf());
    EXPECT_TRUE(cheaper->discountRedLine->activeSelf());
    EXPECT_TRUE(cheaper->discountBadge->activeSelf());
    EXPECT_EQ(cheaper->Price->text(), "60,000 تومان");
    EXPECT_EQ(cheaper->paidPrice->text(), "45,000 تومان");
    EXPECT_EQ(cheaper->discountText->text(), "25%");
    // Amounts are grouped in thousands just as prices are: 1200 becomes 1,200.
    EXPECT_EQ(cheaper->gemAmount->text(), "1,200");

    auto* b = Button<BundleShopBtn>("bundle");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->gemAmount->text(), "500");
    auto elements = b->Elements();
    // Three earnings give two elements, as the gems already stand in gemAmount. The elements keep
    // the order of the remaining earnings, energy and then the hammer.
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(elements[0]->count->text(), "60دقیقه");
    EXPECT_EQ(elements[1]->count->text(), "X2");
    EXPECT_EQ(b->paidPrice->text(), "150,000 تومان");

    // Zero formats as empty text and not as "0", so a caller that needs a visible zero has to
    // write it itself.
    EXPECT_EQ(FormatThousands(0), "");
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    EXPECT_EQ(FormatDiscount(30), "30%");
}

// With both picture tables emptied, each lookup misses. The buttons must still get a sprite, and
// the log must not repeat itself for each button that lacks the same picture.
TEST_F(ShopMenuTest, AMissingPictureOrIconIsAPlaceholderLoggedOnce) {
    menu->buttonImages.clear();
    menu->currencyImages.clear();
    auto data = std::make_shared<ShopData>();
    data->NormalProducts = {GemPack("a", 100), GemPack("b", 200)};
    Product bundle = GemPack("bundle", 300);
    // The coin earning is the only one in this catalogue, so its icon is asked for by a single
    // bundle element.
    bundle.Earnings.push_back({CurrencyName::Coin, 1000});
    data->PackageProducts = {bundle};
    OpenWith(data);
    ASSERT_EQ(menu->ShopBtns().size(), 3u);
    for (auto& ref : menu->ShopBtns()) EXPECT_TRUE(ref->Image->sprite());
    int pictures = 0, icons = 0;
    // Lines are matched by a part of their text, so the wording around it may change but the
    // picture or currency name must stay in the message. Three buttons miss the same picture, yet
    // one line is expected.
    for (const auto& line : gameLog) {
        if (line.find("button picture for GemShopLvl01") != std::string::npos) ++pictures;
        if (line.find("currency icon for Coin") != std::string::npos) ++icons;
    }
    EXPECT_EQ(pictures, 1);
    EXPECT_EQ(icons, 1);
}

TEST_F(ShopMenuTest, TheWatchVideoButton) {
    struct Case {
        std::int32_t lastWon;
        bool available;
        bool shown;
    } cases[] = {{0, true, false}, {1, true, false}, {2, true, true}, {2, false, false}};
    // The button needs both a video and a last won level of at least 2: levels 0 and 1 hide it
    // although a video is ready, and level 2 hides it when none is. The cases reuse one menu, so a
    // case also has to undo the visibility left by the one before.
    for (const auto& c : cases) {
        shopProfile->lastWon = c.lastWon;
        OpenWith(std::make_shared<ShopData>());
        menu->VideoAvailable(c.available, c.lastWon);
        EXPECT_EQ(menu->watchAdsBtn->sceneObject().activeSelf(), c.shown) << c.lastWon << " " << c.available;
        EXPECT_EQ(menu->AdZone, Ads::EAdZone::MainPage);
    }
    // Pressing it asks the hub for a MainPage video.
    int asked = 0;
    auto connection = menu->SeeAdsBtnClicked.Subscribe([&](Economy::AdReceiverWindow&) { ++asked; });
    // The last case left the button hidden, so it is made visible again before it is pressed.
    menu->VideoAvailable(true, 2);
    menu->watchAdsBtn->Press();
    EXPECT_EQ(asked, 1);
    // Found by name when not set.
    auto* expected = menu->watchAdsBtn.Get();
    // Clearing the reference leaves the scene object alive, so the lookup by name has to come back
    // to the very same button.
    menu->watchAdsBtn = {};
    menu->ResolveAdsButton();
    EXPECT_EQ(menu->watchAdsBtn.Get(), expected);
    EXPECT_EQ(menu->watchAdsBtn->sceneObject().name(), "WatchAdsBtn");
}

TEST_F(ShopMenuTest, OpeningCountsAVisitAndClosingClearsTheSource) {
    // The entry is seeded through the constant and checked after closing by its literal name,
    // which also pins the constant's value.
    shopProfile->strings[ShopMenu::CurrentShopSource] = "Monetization:Energy:EnergyShopWindowShown";
    auto data = std::make_shared<ShopData>();
    data->NormalProducts = {GemPack("a", 100)};
    OpenWith(data);
    EXPECT_EQ(shopProfile->GetIntVariable("ShopVisitsCount"), 1);
    menu->Close();
    EXPECT_FALSE(shopProfile->FindStringVariable("CurrentShopSource"));
    EXPECT_EQ(menu->ShopBtns().size(), 1u);  // until the fade has run
    // Twenty steps of a sixtieth make a third of a second, enough for the closing fade to end.
    // Only then are the buttons dropped and the window switched off; until then they stay so the
    // window does not fade out empty.
    for (int i = 0; i < 20; ++i) Step(1.0 / 60);
    EXPECT_TRUE(menu->ShopBtns().empty());
    EXPECT_FALSE(menu->sceneObject().activeSelf());
    OpenWith(data);
    // The back button must end in the same closed state as Close. The visit count is 2 by now
    // because the second opening was counted on top of the first.
    menu->OnBackBtnPressed();
    for (int i = 0; i < 20; ++i) Step(1.0 / 60);
    EXPECT_EQ(shopProfile->GetIntVariable("ShopVisitsCount"), 2);
    EXPECT_FALSE(menu->sceneObject().activeSelf());
}

TEST_F(ShopMenuTest, PurchasesFromAButton) {
    // The built-in catalogue has to contain gem_500 as a simple product, since the test both
    // presses its button and looks it up by SKU.
    auto data = Payment::ShopCatalog::LoadDefault();
    ASSERT_TRUE(data);
    OpenWith(data);
    // Opening the shop starts a restore of earlier purchases. The test waits for it to end before
    // pressing, so its work cannot mix with the results counted below.
    ASSERT_TRUE(host().RunUntil([&] { return menu->LastRestore().IsCompleted(); }, 30));
    std::vector<std::string> failures;
    auto connection = menu->PurchaseFailed.Subscribe([&](const std::string& m) { failures.push_back(m); });
    struct Case {
        Answer answer;
        std::optional<std::string> text;
        std::vector<std::string> failures;
    } cases[] = {
        {Answer::Cancel, {}, {}},
        {Answer::Failure, {}, {ShopMenu::DefaultFailureMessage}},
        {Answer::Failure, " ", {ShopMenu::DefaultFailureMessage}},
        {Answer::Failure, "خطای بازار", {"خطای بازار"}},
        {Answer::Success, {}, {}},
    };
    // A cancel is silent. A failure without text, or with only a blank one, shows the default
    // message, while a real text from the store is passed on unchanged. Success comes last, so the
    // wallet afterwards shows whether one of the earlier rows granted something.
    for (const auto& c : cases) {
        // The list is shared by all cases through the subscription, so it has to be emptied before
        // each press or an earlier message would be counted again.
        failures.clear();
        client.answer = c.answer;
        client.failureText = c.text;
        Button<SimpleShopBtn>("gem_500")->buyButton->Press();
        ASSERT_TRUE(host().RunUntil([&] { return menu->LastPurchase().IsCompleted(); }, 60));
        EXPECT_EQ(failures, c.failures);
    }
    // Five presses but one success leave exactly one pack of 500; a grant on a cancel or failure
    // would show up here as a larger sum.
    EXPECT_EQ(shopProfile->wallet.GetAmount(CurrencyName::Gem), 500u);
    EXPECT_TRUE(menu->successScreen->sceneObject().activeSelf());
    EXPECT_EQ(menu->successScreen->title->text(), "خرید موفق");
    // Once the purchase is finished, no SKU may be left in flight and no record left in the store,
    // as a leftover would mark the purchase as still open.
    EXPECT_TRUE(menu->PurchaseInFlight()->empty());
    EXPECT_TRUE(Payment::PurchaseRecordStore::GetAll().empty());
    // Applied directly, the rewards come through the same guard.
    EXPECT_FALSE(menu->ApplyPurchase(*Payment::ShopCatalog::FindProductBySku("gem_500", data.get())));
}

}  // namespace
}  // namespace Quillmoor::HomeDesign::Ui_Menus
