// The shop's purchase flow against a scripted billing client: the one-at-a-time rule, what each
// market answer gives the caller, the order of overlay and market, the gate through rewards and
// consume, and the restore of interrupted purchases.

#include "economy/economy_statics.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/purchase_input_overlay.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_iap_flow.h"
#include "support/economy/purchase_fakes.h"
#include "support/economy/scripted_billing_client.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Quillmoor::Payment {
namespace {

using Answer = Testing::ScriptedBillingClient::Answer;
using Economy::CurrencyName;

// Joins the headless host with the purchase fakes, so tests read Gems(), log and profile directly.
// SetUp and TearDown can be called again inside a test, and the case table below depends on that.
class ShopIapFlowTest : public Testing::HeadlessFixture, public Testing::PurchaseEnvironment {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        Install();
        // A table row starts with an empty profile too.
        profile.wallet = std::make_unique<Economy::Wallet>();
        profile.strings.clear();
        // The profile belongs to the fixture, so this pointer gets a deleter that does nothing and
        // must not outlive the test.
        profilePtr = std::shared_ptr<IPurchaseProfile>(&profile, [](IPurchaseProfile*) {});
        catalogue = ShopCatalog::LoadDefault();
        ASSERT_TRUE(catalogue);
    }
    void TearDown() override {
        HeadlessFixture::TearDown();
        Uninstall();
    }
    // Searches the same catalogue that Buy hands to the flow. The returned pointer points into it
    // and stays good while catalogue is held.
    const Product* P(const std::string& sku) { return ShopCatalog::FindProductBySku(sku, catalogue.get()); }
    // Starts a purchase with the fixture's client and in-flight set unless the test passes others.
    // A null client here means the default one, so the test for a missing client has to call the
    // flow itself.
    Platform::Task<ShopPurchaseAttemptResult> Buy(const Product* product, ITolmeBillingClient* c = nullptr,
                                                  std::shared_ptr<std::set<std::string>> inFlight = nullptr) {
        return ShopIapFlow::TryPurchaseProductAsync(c ? c : &client, catalogue, profilePtr, {}, product, false,
                                                    inFlight ? inFlight : this->inFlight);
    }
    template <typename T>
    bool Finish(const Platform::Task<T>& task, int frames = 60) {
        // Runs frames until the task ends or the limit is reached. False means it is still
        // running, so callers assert on this before they read the result.
        return host().RunUntil([&] { return task.IsCompleted(); }, frames);
    }
    bool LogHas(const std::string& part) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // What a purchase takes it must give back, however it ends: the gate, the active flag, the
    // overlay that blocks input and the SKU in the in-flight set. Anything left over would block
    // later purchases or the game itself.
    void ExpectFree() {
        EXPECT_FALSE(ShopIapFlow::BillingFlowGate().IsHeld());
        EXPECT_FALSE(ShopIapFlow::IsPurchaseActive());
        EXPECT_FALSE(PurchaseInputOverlay::Current());
        EXPECT_TRUE(inFlight->empty());
    }

    Testing::ScriptedBillingClient client;
    std::shared_ptr<IPurchaseProfile> profilePtr;
    std::shared_ptr<const ShopData> catalogue;
    std::shared_ptr<std::set<std::string>> inFlight = std::make_shared<std::set<std::string>>();
};

// The record column tells what is left for a later restore. After a success it is empty, because
// the purchase was granted, consumed and removed. When the market confirmed but the caller was
// told of a failure, the record stays Purchased, so the payment is not lost.
TEST_F(ShopIapFlowTest, WhatEachMarketAnswerGivesTheCaller) {
    struct Case {
        const char* what;
        Answer answer;
        std::optional<std::string> reportSku;
        std::optional<std::string> clientText;
        bool success, cancelled;
        std::optional<std::string> message;
        std::uint32_t gems;
        std::optional<PurchaseRecordState> record;
    } cases[] = {
        {"bought", Answer::Success, {}, {}, true, false, {}, 500, {}},
        {"delivered twice", Answer::SuccessTwice, {}, {}, true, false, {}, 500, {}},
        {"cancelled", Answer::Cancel, {}, "متن", false, true, {}, 0, {}},
        {"failed, the client's text", Answer::Failure, {}, "خطای بازار", false, false, "خطای بازار", 0, {}},
        {"failed, no text", Answer::Failure, {}, {}, false, false, {}, 0, {}},
        {"failure, then success", Answer::FailureThenSuccess, {}, {}, false, false, {}, 0, PurchaseRecordState::Purchased},
        {"confirmed, SKU not in the catalogue", Answer::Success, "gem_unknown", {}, false, false,
         ShopIapFlow::ConfirmedNotDeliveredMessage, 0, PurchaseRecordState::Purchased},
        {"the billing call threw", Answer::Throw, {}, {}, false, false, {}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework already ran SetUp once, so each row first takes that down and then starts
        // afresh. The last row's SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        // SetUp does not touch the client, so its calls and answers from the previous row are
        // dropped here.
        client = Testing::ScriptedBillingClient{};
        client.answer = c.answer;
        client.reportSku = c.reportSku;
        client.failureText = c.clientText;
        auto task = Buy(P("gem_500"));
        ASSERT_TRUE(Finish(task));
        const ShopPurchaseAttemptResult r = task.Result();
        EXPECT_EQ(r.Success, c.success);
        EXPECT_EQ(r.WasCancelled, c.cancelled);
        EXPECT_FALSE(r.WasIgnored);
        EXPECT_EQ(r.FailureMessage, c.message);
        EXPECT_EQ(r.OrderId, c.success ? "order-1" : "");
        EXPECT_EQ(Gems(), c.gems);
        // The record is kept under the SKU the market reported, which in the gem_unknown row is
        // not the one the player asked for.
        const std::string recordSku = c.reportSku.value_or("gem_500");
        auto record = PurchaseRecordStore::Get(recordSku);
        // Turns a missing record into nullopt, so one comparison covers both "no record" and "a
        // record in this state".
        EXPECT_EQ(record ? std::optional(record->State) : std::nullopt, c.record);
        // The market is asked only once the blocker was on screen.
        ASSERT_EQ(client.overlayDrawnAtPurchase.size(), 1u);
        EXPECT_TRUE(client.overlayDrawnAtPurchase[0]);
        // The market is told to consume only after a grant. A purchase that was not delivered
        // stays unconsumed, so it can still be restored. In the "delivered twice" row it is still
        // one consume and 500 gems, not 1000.
        EXPECT_EQ(client.consumed.size(), c.success ? 1u : 0u);
        // One revenue event for each grant, however often the market delivered it.
        EXPECT_EQ(Revenues().size(), c.success ? 1u : 0u);
        ExpectFree();
        if (c.answer == Answer::Throw) { EXPECT_TRUE(LogHas("Billing operation threw: service disconnected")); }
        // Tokens in this file begin with tok-, and no outcome may write one to the log.
        for (const auto& line : log) EXPECT_EQ(line.find("tok-"), std::string::npos) << line;
    }
}

TEST_F(ShopIapFlowTest, RefusalsBeforeTheGate) {
    // A copy, since the catalogue is shared and const. It keeps a name because the refusal uses
    // the name when there is no SKU.
    Product noSku = *P("gem_500");
    noSku.Sku.clear();
    noSku.Name = "X";
    struct Case {
        const Product* product;
        bool client;
        const char* message;
    } cases[] = {{nullptr, true, "Product is null."}, {P("gem_500"), false, "Billing client is null."}, {&noSku, true, "Product 'X' has no SKU."}};
    for (const auto& c : cases) {
        auto task = ShopIapFlow::TryPurchaseProductAsync(c.client ? &client : nullptr, catalogue, profilePtr, {}, c.product, false, inFlight);
        // Completed without a single frame: these checks come before any waiting, so a refused
        // call takes nothing and the market is not asked.
        ASSERT_TRUE(task.IsCompleted());
        EXPECT_EQ(task.Result().FailureMessage, std::optional<std::string>(c.message));
        EXPECT_FALSE(task.Result().WasIgnored);
        ExpectFree();
    }
    EXPECT_TRUE(client.calls.empty());
    EXPECT_FALSE(PurchaseInputOverlay::BlocksGameInput());
}

// Hold makes the market keep its answer until ConfirmHeld, so the first purchase stays open while
// the others are tried.
TEST_F(ShopIapFlowTest, OnePurchaseAtATime) {
    client.answer = Answer::Hold;
    auto first = Buy(P("gem_500"));
    auto sameFrame = Buy(P("gem_500"));
    // The first call claims its place before it waits for anything, so a second tap in the same
    // frame already finds it taken. It ends at once as ignored and without a message, so the
    // caller has nothing to show for it.
    ASSERT_TRUE(sameFrame.IsCompleted());
    EXPECT_TRUE(sameFrame.Result().WasIgnored);
    EXPECT_FALSE(sameFrame.Result().FailureMessage);
    // Waits until the first purchase has really reached the market, so the next attempt meets it
    // there and not at an earlier step.
    ASSERT_TRUE(host().RunUntil([&] { return client.heldSuccess != nullptr; }, 30));
    // A second product while the first waits at the market; and the same SKU through another set.
    auto other = Buy(P("gem_1200"));
    ASSERT_TRUE(other.IsCompleted());
    EXPECT_TRUE(other.Result().WasIgnored);
    // The refused call must not clear the first purchase's entry when it leaves.
    EXPECT_EQ(inFlight->count("gem_500"), 1u);
    EXPECT_TRUE(PurchaseInputOverlay::BlocksGameInput());

    // A restore asked for now waits for the purchase, which holds the gate through its consume.
    auto restore = ShopIapFlow::RestorePurchasesAsync(&client, catalogue, profilePtr, {});
    // A few frames give the restore the chance to start if nothing held it back. It must still be
    // waiting.
    RunFrames(3);
    EXPECT_FALSE(restore.IsCompleted());
    auto confirm = client.ConfirmHeld("gem_500");
    ASSERT_TRUE(Finish(first));
    ASSERT_TRUE(Finish(restore));
    EXPECT_TRUE(first.Result().Success);
    EXPECT_EQ(Gems(), 500u);
    // The order shows the wait: "list" belongs to the restore and comes after the consume. Had the
    // restore run earlier, it could have met the purchase between payment and consume. The ignored
    // attempts left no call at all.
    EXPECT_EQ(client.calls, (std::vector<std::string>{"purchase gem_500", "consume gem_500", "list"}));
    EXPECT_EQ(client.overlayDrawnAtPurchase.size(), 1u);
    ExpectFree();
}

TEST_F(ShopIapFlowTest, AnExceptionAfterTheGateStillReleasesEverything) {
    // An overlay left up by someone else: the flow's own Show throws inside the gate.
    auto stray = PurchaseInputOverlay::Show();
    auto task = Buy(P("gem_500"));
    // The task must end with the exception and not hang. By then the gate, the active flag and the
    // in-flight entry have been released, though the failure came after they were taken.
    ASSERT_TRUE(Finish(task));
    EXPECT_TRUE(task.IsFaulted());
    EXPECT_TRUE(task.Exception());
    EXPECT_FALSE(ShopIapFlow::BillingFlowGate().IsHeld());
    EXPECT_FALSE(ShopIapFlow::IsPurchaseActive());
    EXPECT_TRUE(inFlight->empty());
    // Has to go before the next purchase, or that one would meet the stray overlay too.
    stray.Dispose();

    // The grant throws (here the energy's part of a bundle): the payment stays for the next restore.
    struct ThrowingEnergy : IPurchaseEnergyReward {
        bool fail = true;
        std::vector<std::uint32_t> grants;
        void GrantInfiniteEnergy(std::uint32_t minutes) override {
            if (fail) throw std::runtime_error("energy module gone");
            grants.push_back(minutes);
        }
    };
    auto energy = std::make_shared<ThrowingEnergy>();
    IapServiceRegistry::SetEnergyRewards(energy);
    auto again = Buy(P("bundle_small"));
    ASSERT_TRUE(Finish(again));
    // This time the exception is caught inside the flow and the caller gets the message for a
    // purchase that was paid but not delivered. The 300 gems are in the wallet already, because
    // the energy part threw after them.
    EXPECT_EQ(again.Result().FailureMessage, std::optional<std::string>(ShopIapFlow::ConfirmedNotDeliveredMessage));
    EXPECT_TRUE(LogHas("Reward processing failed: energy module gone"));
    ExpectFree();
    // The reward would work now, so a second grant would go through unnoticed. A total of 300 and
    // not 600 shows that the guard stopped it.
    energy->fail = false;
    auto restore = ShopIapFlow::RestorePurchasesAsync(&client, catalogue, profilePtr, {});
    ASSERT_TRUE(Finish(restore));
    // The guard never grants a half-granted purchase again: the gems came once.
    EXPECT_EQ(Gems(), 300u);
    // The restore still brings the purchase to its end, so the record does not come back at every
    // start.
    EXPECT_FALSE(PurchaseRecordStore::Get("bundle_small"));
}

TEST_F(ShopIapFlowTest, RestorePaysStoredPurchasesOnceInOrder) {
    // Two purchases that were stored but not paid out. They are stored in the reverse of their
    // size, so the order seen later can come from the store and not from sorting.
    PurchaseRecordStore::UpsertPurchased("gem_1200", "tok-a");
    PurchaseRecordStore::UpsertPurchased("gem_500", "tok-b");
    // Without the market's list the restore pays nothing, even though both records are in the
    // store. The error is logged, the task ends normally, the records stay Purchased and the gate
    // is free for another try.
    client.getPurchasesThrows = true;
    auto failed = ShopIapFlow::RestorePurchasesAsync(&client, catalogue, profilePtr, {});
    ASSERT_TRUE(Finish(failed));
    EXPECT_TRUE(failed.IsCompletedSuccessfully());
    EXPECT_TRUE(LogHas("Failed to fetch purchases: market gone"));
    EXPECT_EQ(Gems(), 0u);
    EXPECT_EQ(PurchaseRecordStore::GetByState(PurchaseRecordState::Purchased).size(), 2u);
    EXPECT_FALSE(ShopIapFlow::BillingFlowGate().IsHeld());

    client.getPurchasesThrows = false;
    // Drops the calls of the failed attempt, so the list below holds the second restore alone.
    client.calls.clear();
    auto restore = ShopIapFlow::RestorePurchasesAsync(&client, catalogue, profilePtr, {});
    ASSERT_TRUE(Finish(restore));
    EXPECT_EQ(Gems(), 1700u);
    // The list is fetched once and the purchases then follow in stored order. 1200 and 500 gems
    // make the 1700 above.
    EXPECT_EQ(client.calls, (std::vector<std::string>{"list", "consume gem_1200", "consume gem_500"}));
    // A purchase paid out by the restore reports its revenue like one paid at once.
    const Product* big = P("gem_1200");
    const Product* small = P("gem_500");
    ASSERT_TRUE(big && small);
    EXPECT_EQ(Revenues(), (std::vector<std::string>{"order-1 " + std::to_string(big->Price), "order-1 " + std::to_string(small->Price)}));
    EXPECT_TRUE(PurchaseRecordStore::GetAll().empty());
    auto again = ShopIapFlow::RestorePurchasesAsync(&client, catalogue, profilePtr, {});
    // The records are gone, so a further restore finds nothing to pay: still 1700 gems and still
    // two revenue events.
    ASSERT_TRUE(Finish(again));
    EXPECT_EQ(Gems(), 1700u);
    EXPECT_EQ(Revenues().size(), 2u);
    // Without a client or a catalogue nothing happens.
    EXPECT_TRUE(ShopIapFlow::RestorePurchasesAsync(nullptr, catalogue, profilePtr, {}).IsCompleted());
    // Completed at once, so these calls do not wait for the gate.
    EXPECT_TRUE(ShopIapFlow::RestorePurchasesAsync(&client, nullptr, profilePtr, {}).IsCompleted());
}

TEST_F(ShopIapFlowTest, AFailedConsumeIsTriedAgainInTheSameRestoreAndTheNext) {
    client.owned = {"gem_500"};
    // Two failures use up both tries of one restore: the first and its repeat. The calls show
    // exactly that, one list and two consumes, with no third try.
    client.consumeFailures = 2;
    auto first = ShopIapFlow::RestorePurchasesAsync(&client, catalogue, profilePtr, {});
    ASSERT_TRUE(Finish(first));
    EXPECT_EQ(Gems(), 500u);
    EXPECT_EQ(client.calls, (std::vector<std::string>{"list", "consume gem_500", "consume gem_500"}));
    // The gems are given although the market has not consumed the purchase yet. Applied is what
    // remembers this: a later restore has to consume and must not pay again.
    EXPECT_EQ(PurchaseRecordStore::Get("gem_500")->State, PurchaseRecordState::Applied);
    // A consume that throws is treated like one that fails: it is logged and put off, and the
    // restore itself still ends normally.
    client.consumeThrows = true;
    auto thrown = ShopIapFlow::RestorePurchasesAsync(&client, catalogue, profilePtr, {});
    ASSERT_TRUE(Finish(thrown));
    EXPECT_TRUE(thrown.IsCompletedSuccessfully());
    EXPECT_TRUE(LogHas("Consume deferred for 'gem_500': no connection"));
    client.consumeThrows = false;
    auto next = ShopIapFlow::RestorePurchasesAsync(&client, catalogue, profilePtr, {});
    ASSERT_TRUE(Finish(next));
    // Three restores have seen this purchase and the balance is still 500. The last one consumed
    // it, which is what allows the record to go.
    EXPECT_EQ(Gems(), 500u);
    EXPECT_FALSE(PurchaseRecordStore::Get("gem_500"));
    EXPECT_EQ(client.consumed, (std::vector<std::string>{"gem_500"}));

    // A record the market consumed before the game ended is only removed.
    PurchaseRecordStore::UpsertPurchased("gem_1200", "tok-c");
    // Walks the record through both steps, because marking it Consumed is refused unless it is
    // Applied. This is the state left when the game ends between the market's consume and the
    // removal.
    PurchaseRecordStore::TryMarkApplied("gem_1200");
    PurchaseRecordStore::TryMarkConsumed("gem_1200");
    auto last = ShopIapFlow::RestorePurchasesAsync(&client, catalogue, profilePtr, {});
    ASSERT_TRUE(Finish(last));
    // Removed without a payment: gem_1200 would have raised the balance to 1700, and it stays at
    // 500.
    EXPECT_TRUE(PurchaseRecordStore::GetAll().empty());
    EXPECT_EQ(Gems(), 500u);
}

TEST_F(ShopIapFlowTest, ResolveFailureMessageAsksTheClient) {
    client.failureText = "اتصال برقرار نشد";
    // The client's text is given just for a real failure. A cancelled purchase gives no message
    // even though the client has one, and a null client gives none instead of being called.
    EXPECT_EQ(ShopIapFlow::ResolveFailureMessage(&client, false), client.failureText);
    EXPECT_EQ(ShopIapFlow::ResolveFailureMessage(&client, true), std::nullopt);
    EXPECT_EQ(ShopIapFlow::ResolveFailureMessage(nullptr, false), std::nullopt);
}

}  // namespace
}  // namespace Quillmoor::Payment
