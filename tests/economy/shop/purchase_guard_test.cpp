// The purchase guard: every refusal, the energy reward, the grant as one commit that is its save,
// no save for a grant that throws, the paid-marker that keeps a grant from being lost or repeated, and the shop's
// reward handler with its success window.

#include "economy/payment/purchase_record_store.h"
#include "economy/payment/purchase_transaction_guard.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_reward_handler.h"
#include "economy/wallet_transaction.h"
#include "support/economy/purchase_fakes.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

namespace Quillmoor::Payment {
namespace {

using Economy::CurrencyName;
using Guard = PurchaseTransactionGuard;
using State = PurchaseRecordState;

// Returns a copy, so a test can clear the SKU or the earnings without touching the cached
// catalogue. The lookup result is dereferenced unchecked, so the built-in catalogue has to keep a
// gem_500 entry.
Product Gems500() { return *ShopCatalog::FindProductBySku("gem_500"); }

class PurchaseGuardTest : public Testing::PurchaseFixture {};

// Each row begins with a record that could be granted (gem_500, t1, Purchased) and prepare then
// spoils one condition, so the refusal can be traced to that condition. Prepare may change the
// product, swap the profile pointer or rewrite the stored record.
TEST_F(PurchaseGuardTest, RefusalsGiveFalseLeaveTheRecordAndLogTheSku) {
    struct Row {
        const char* what;
        std::function<void(Product&, Testing::FakePurchaseProfile*&)> prepare;
        const char* sku;  // the SKU the line names
    };
    // Declared outside the table because the "no wallet" row captures it by reference and hands
    // out its address while the loop runs.
    Testing::FakePurchaseProfile noWallet;
    noWallet.wallet.reset();
    const Row rows[] = {
        {"empty SKU", [](Product& p, auto*&) { p.Sku.clear(); }, "sku=''"},
        {"no earnings", [](Product& p, auto*&) { p.Earnings.clear(); }, "gem_500"},
        {"no profile", [](Product&, auto*& prof) { prof = nullptr; }, "gem_500"},
        {"no wallet", [&](Product&, auto*& prof) { prof = &noWallet; }, "gem_500"},
        {"unknown SKU", [](Product& p, auto*&) { p.Sku = "gem_999"; PurchaseRecordStore::Save({"gem_999", "t1", State::Purchased}); }, "gem_999"},
        {"no record", [](Product&, auto*&) { PurchaseRecordStore::Remove("gem_500"); }, "gem_500"},
        {"pending", [](Product&, auto*&) { PurchaseRecordStore::Save({"gem_500", "t1", State::Pending}); }, "gem_500"},
        {"applied", [](Product&, auto*&) { PurchaseRecordStore::Save({"gem_500", "t1", State::Applied}); }, "gem_500"},
    };
    for (const auto& row : rows) {
        // Puts gem_500 back to Purchased first, because rows such as "applied" or "no record"
        // leave it changed. The gem_999 record from the "unknown SKU" row stays in the store,
        // which is why the sizes are compared with a snapshot and not with a fixed count.
        PurchaseRecordStore::Save({"gem_500", "t1", State::Purchased});
        Product product = Gems500();
        Testing::FakePurchaseProfile* target = &profile;
        row.prepare(product, target);
        // Taken after prepare, so the comparison sees what the guard did and not what the row
        // itself set up.
        const auto before = PurchaseRecordStore::GetAll();
        // Cleared after prepare and right before the call, so the single line expected below can
        // come from the guard alone.
        log.clear();
        EXPECT_FALSE(Guard::TryApplyPurchase(&product, target)) << row.what;
        EXPECT_EQ(Gems(), 0u) << row.what;
        const auto after = PurchaseRecordStore::GetAll();
        // Stops the test on a size mismatch, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(after.size(), before.size()) << row.what;
        for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].State, before[i].State) << row.what;
        ASSERT_EQ(log.size(), 1u) << row.what;
        // The empty-SKU row looks for sku='' with its quotes, since searching for an empty string
        // would match whatever was logged.
        EXPECT_NE(log[0].find(row.sku), std::string::npos) << log[0];
        // The purchase token is t1 in these rows, and a refusal may name the SKU but not the
        // token.
        EXPECT_EQ(log[0].find("t1"), std::string::npos) << log[0];
        EXPECT_EQ(saves, 0) << row.what;
    }
    log.clear();
    // With no product there is no SKU to name, so the line says so instead. This call stands
    // outside the table because the rows always pass the address of a real product.
    EXPECT_FALSE(Guard::TryApplyPurchase(nullptr, &profile));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("no product"), std::string::npos);
}

TEST_F(PurchaseGuardTest, GrantsOnceSavesOnceWithCloudPushThenMarksApplied) {
    // A sync with no earlier record creates one in state Purchased, which is the state the guard
    // pays from.
    PurchaseRecordStore::SyncFromStore("gem_500", "token-1234");
    Product product = Gems500();
    ASSERT_TRUE(Guard::TryApplyPurchaseAsync(&product, &profile).Result());
    EXPECT_EQ(Gems(), 500u);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(cloudPushes, 1);
    // The commit carries the grant's reason and just the currencies it changed. gem_500 earns gems
    // alone, so the list has one entry.
    EXPECT_EQ(lastCommit.reason, Economy::PurchaseGrantReason);
    EXPECT_EQ(lastCommit.changed, std::vector<CurrencyName>{CurrencyName::Gem});
    EXPECT_EQ(PurchaseRecordStore::Get("gem_500")->State, State::Applied);
    // The marker is the token's digest, never the token.
    EXPECT_EQ(profile.strings.at("IapApplied:gem_500"), Guard::MarkerValue("token-1234"));
    // find_first_not_of gives the index of the first character outside the set, so a result other
    // than 0 means the value opens with a lowercase hex digit. The length check holds the value to
    // 64 characters whatever the token's length.
    EXPECT_EQ(Guard::MarkerValue("token-1234").size(), 64u);
    EXPECT_NE(profile.strings.at("IapApplied:gem_500").find_first_not_of("0123456789abcdef"), 0u);
    // The record is Applied by now, so the same product is refused and the balance stays at 500
    // instead of going to 1000.
    EXPECT_FALSE(Guard::TryApplyPurchase(&product, &profile));
    EXPECT_EQ(Gems(), 500u);
}

// An energy earning has two meanings. With a reward registered, the amount 60 goes to
// GrantInfiniteEnergy as minutes and the wallet stays at 0; with none registered, the same 60 is
// added to the wallet as units. GrantRewards is called directly here, so no record or marker takes
// part.
TEST_F(PurchaseGuardTest, EnergyIsInfiniteMinutesWithTheRewardRegisteredAndUnitsWithout) {
    Product product = Gems500();
    product.Earnings = {{CurrencyName::Energy, 60}};
    auto energy = std::make_shared<Testing::RecordingEnergyReward>();
    IapServiceRegistry::SetEnergyRewards(energy);
    // Set far above 60, so the wallet's limit cannot be what decides the amount read at the end.
    profile.wallet->SetCapacity(CurrencyName::Energy, 1000);
    Guard::GrantRewards(*profile.wallet, product);
    EXPECT_EQ(energy->grants, std::vector<std::uint32_t>{60});
    EXPECT_EQ(profile.wallet->GetAmount(CurrencyName::Energy), 0u);
    // Same wallet and product again, with just the registration gone. The 0 checked above makes
    // the final 60 the work of this second call alone.
    IapServiceRegistry::SetEnergyRewards(nullptr);
    Guard::GrantRewards(*profile.wallet, product);
    EXPECT_EQ(profile.wallet->GetAmount(CurrencyName::Energy), 60u);
}

// The bundle's 300 gems are in the wallet before its energy part throws. The test follows that
// half-finished grant: nothing is rolled back, nothing is saved, and the next attempt does not add
// the gems again.
TEST_F(PurchaseGuardTest, AGrantThatThrowsIsNotSavedAndNotGrantedAgain) {
    struct Throwing : IPurchaseEnergyReward {
        void GrantInfiniteEnergy(std::uint32_t) override {
            seen = true;
            throw std::runtime_error("energy module gone");
        }
        bool seen = false;
    };
    // The test keeps its own pointer, so it can read seen after the registry has used the reward.
    auto energy = std::make_shared<Throwing>();
    IapServiceRegistry::SetEnergyRewards(energy);
    PurchaseRecordStore::SyncFromStore("bundle_small", "t9");
    const Product* bundle = ShopCatalog::FindProductBySku("bundle_small");
    ASSERT_TRUE(bundle);
    // The direct form lets the exception out to the caller, while the Async form further down
    // stores it in the task.
    EXPECT_THROW(Guard::TryApplyPurchase(bundle, &profile), std::runtime_error);
    EXPECT_TRUE(energy->seen);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(Gems(), 300u);
    // What was granted before the throw is not granted again in this run.
    auto again = Guard::TryApplyPurchaseAsync(bundle, &profile);
    // The reward would still throw if it were reached, so a task that ends with a plain false
    // shows that the second attempt stopped before granting.
    EXPECT_FALSE(again.IsFaulted());
    EXPECT_FALSE(again.Result());
    EXPECT_EQ(Gems(), 300u);
    // The task form ends with the grant's exception.
    Testing::FakePurchaseProfile other;
    // A fresh profile has no marker, and the new record with token t10 makes this a purchase of
    // its own, so the grant runs and throws again. Removing the old record first keeps the two
    // attempts apart.
    PurchaseRecordStore::Remove("bundle_small");
    PurchaseRecordStore::SyncFromStore("bundle_small", "t10");
    // The save counter is shared by both profiles, so the checks below compare with this starting
    // value.
    const int saved = saves;
    EXPECT_TRUE(Guard::TryApplyPurchaseAsync(bundle, &other).IsFaulted());
    // The half-applied grant stays in the wallet: a later commit of the same wallet stores it.
    EXPECT_EQ(saves, saved);
    other.Wallet()->Earn(CurrencyName::Coin, 1, "Test");
    EXPECT_EQ(saves, saved + 1);
}

TEST_F(PurchaseGuardTest, AnUnsavedGrantKeepsTheRecordPurchasedAndIsNotPaidTwice) {
    for (bool throws : {false, true}) {
        // Two ways for a save to go wrong: the first pass has saveWorks false and no exception,
        // the second has saveWorks true but the save throws. Both must leave the same state
        // behind.
        saveWorks = !throws ? false : true;
        saveThrows = throws;
        // A new profile empties the wallet and drops the marker of the previous pass. Without
        // that, token t1 would already count as paid in the second pass.
        profile = {};
        // Needed before the sync, because the first pass ends with the record Applied and a sync
        // leaves an Applied record as it is.
        PurchaseRecordStore::Remove("gem_500");
        PurchaseRecordStore::SyncFromStore("gem_500", "t1");
        Product product = Gems500();
        // True means the rewards were given, not that they were stored. The record stays Purchased
        // until a save succeeds, so a restart before then still finds a purchase to pay.
        EXPECT_TRUE(Guard::TryApplyPurchase(&product, &profile));
        EXPECT_EQ(PurchaseRecordStore::Get("gem_500")->State, State::Purchased) << throws;
        // The marker in memory stops a second payment in this run.
        EXPECT_FALSE(Guard::TryApplyPurchase(&product, &profile));
        EXPECT_EQ(Gems(), 500u) << throws;
        EXPECT_EQ(PurchaseRecordStore::Get("gem_500")->State, State::Purchased) << throws;
        // Once a save works, the paid record finishes without a payment.
        saveWorks = true;
        saveThrows = false;
        // False because nothing is paid this time, yet the call still does work: it moves the
        // record from Purchased to Applied. A caller cannot read false as "nothing changed".
        EXPECT_FALSE(Guard::TryApplyPurchase(&product, &profile));
        EXPECT_EQ(Gems(), 500u);
        EXPECT_EQ(PurchaseRecordStore::Get("gem_500")->State, State::Applied);
    }
}

TEST_F(PurchaseGuardTest, AWalletWithoutAnOwnerSavesNothingAndTheRecordStaysPurchased) {
    // A static member, so this takes the commit target away from every fake profile and not just
    // from this one. The grant then ends like one whose save failed: 500 gems in memory and a
    // record still Purchased.
    Testing::FakePurchaseProfile::commits = nullptr;
    PurchaseRecordStore::SyncFromStore("gem_500", "t1");
    Product product = Gems500();
    EXPECT_TRUE(Guard::TryApplyPurchase(&product, &profile));
    EXPECT_EQ(Gems(), 500u);
    EXPECT_EQ(PurchaseRecordStore::Get("gem_500")->State, State::Purchased);
}

TEST_F(PurchaseGuardTest, AMarkerOfAnotherTokenIsANewPurchase) {
    // The marker's key holds the SKU alone, so a second purchase of gem_500 meets the marker of
    // the first. Comparing its value with the digest of the record's token tells them apart: the
    // digest of old-token does not match new-token, so the guard pays and overwrites the marker.
    profile.strings["IapApplied:gem_500"] = Guard::MarkerValue("old-token");
    PurchaseRecordStore::SyncFromStore("gem_500", "new-token");
    Product product = Gems500();
    EXPECT_TRUE(Guard::TryApplyPurchase(&product, &profile));
    EXPECT_EQ(Gems(), 500u);
    EXPECT_EQ(profile.strings["IapApplied:gem_500"], Guard::MarkerValue("new-token"));
}

// ---- the shop's reward handler ----

class ShopRewardHandlerTest : public Testing::HeadlessFixture {
protected:
    // The base comes first because MakeObject needs the headless host, and the screen gets its
    // Init before any handler can open it.
    void SetUp() override {
        HeadlessFixture::SetUp();
        purchases.Install();
        screen = &HomeDesign::Ui_Menus::PurchaseSuccessScreen::Build(MakeObject("Canvas"));
        screen->Init();
    }
    // Undoes SetUp in reverse order, so the fakes are removed while the host is still there.
    void TearDown() override {
        purchases.Uninstall();
        HeadlessFixture::TearDown();
    }
    Testing::PurchaseEnvironment purchases;
    HomeDesign::Ui_Menus::PurchaseSuccessScreen* screen = nullptr;
};

TEST_F(ShopRewardHandlerTest, OpensTheSuccessWindowOnlyForAGrantItWasAskedToShow) {
    // The fixture owns the profile, so the shared pointer gets a deleter that does nothing. The
    // default deleter would free a member of purchases.
    auto profile = std::shared_ptr<IPurchaseProfile>(&purchases.profile, [](IPurchaseProfile*) {});
    HomeDesign::Ui_Menus::ShopRewardHandler handler(profile, screen);
    Product product = Gems500();
    PurchaseRecordStore::SyncFromStore("gem_500", "t1");
    // The second argument asks for the window. With false the grant goes through and the screen
    // stays closed.
    EXPECT_TRUE(handler.TryApplyPurchase(&product, false));
    EXPECT_FALSE(screen->sceneObject().activeSelf());
    // Paid already: nothing to show.
    EXPECT_FALSE(handler.TryApplyPurchase(&product, true));
    EXPECT_FALSE(screen->sceneObject().activeSelf());
    // An Applied record ignores a sync, so it has to go before t2 can be stored. The new token
    // also differs from the marker that t1 left, which makes this a payable purchase.
    PurchaseRecordStore::Remove("gem_500");
    PurchaseRecordStore::SyncFromStore("gem_500", "t2");
    EXPECT_TRUE(handler.TryApplyPurchaseAsync(&product, true).Result());
    EXPECT_TRUE(screen->sceneObject().activeSelf());
    EXPECT_EQ(screen->title->text(), "خرید موفق");
    EXPECT_EQ(screen->earningUI->Earnings(), product.Earnings);
}

// Fails while the window opens, which is after the rewards have been given.
struct ThrowingScreen : HomeDesign::Ui_Menus::PurchaseSuccessScreen {
    void OnOpened() override { throw std::runtime_error("layout missing"); }
};

TEST_F(ShopRewardHandlerTest, AFailingSuccessWindowIsCaughtAfterTheGrant) {
    auto profile = std::shared_ptr<IPurchaseProfile>(&purchases.profile, [](IPurchaseProfile*) {});
    auto& broken = MakeObject("Broken").AddComponent<ThrowingScreen>();
    broken.Init();
    HomeDesign::Ui_Menus::ShopRewardHandler handler(profile, &broken);
    Product product = Gems500();
    PurchaseRecordStore::SyncFromStore("gem_500", "t1");
    // Still true: the caller learns that the purchase was granted, whatever became of the window.
    // If the exception got out, a paid purchase would look like a failed one.
    EXPECT_TRUE(handler.TryApplyPurchase(&product, true));
    EXPECT_EQ(purchases.Gems(), 500u);
    EXPECT_EQ(PurchaseRecordStore::Get("gem_500")->State, State::Applied);
    bool logged = false;
    // Searches the whole log, because the grant may have written lines of its own before this one.
    for (const auto& line : purchases.log) logged |= line.find("success window failed for sku='gem_500'") != std::string::npos;
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace Quillmoor::Payment
