// A shop purchase pays out exactly once through either market's client, also when the game is
// killed at any moment: a child buys the 500-gem pack through the purchase flow against the
// stand-in market (market confirms, record written, rewards granted and saved, Applied, consumed,
// removed) and is killed right after each of its durable writes in turn, then at moments drawn
// from a fixed seed. A fresh start then opens the shop, whose restore must leave exactly G + 500
// gems, the stand-in's purchase consumed and no record. Variants: a doubly delivered result, the
// client's failure before its success, and a SKU the market still owns bought again.

#include "profile_test_support.h"

#include "economy/economy_statics.h"
#include "economy/payment/iap_manager.h"
#include "economy/payment/myket_billing_client.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/shop/shop_catalog.h"
#include "economy/shop/shop_iap_flow.h"
#include "economy/store/store_configuration.h"
#include "economy/wallet.h"
#include "platform/analytics/standin_analytics_backend.h"
#include "platform/app/headless_host.h"
#include "platform/market/market_backend.h"
#include "platform/market/standin_market.h"
#include "platform/scene/scene_object.h"
#include "profile/purchase_profile_access.h"
#include "support/economy/kill_harness.h"
#include "support/economy/scripted_billing_client.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>

namespace Quillmoor::Profile::Testing {
namespace {

using Payment::PurchaseRecordState;
using Payment::PurchaseRecordStore;
using Quillmoor::Testing::ChildRun;
using Quillmoor::Testing::KillHarness;

// Each run of the game happens in a child process over a temp folder, so what passes from one run
// to the next is what reached the disk. A setup child saves the starting gems, a second child buys
// and may be killed, and later children peek at the folder and restore. Every child reports one
// Outcome string, and the test compares those strings. The unkilled run has to come first, because
// its write count and duration define the kill plan.
constexpr std::uint32_t kShopStartGems = 120;
constexpr const char* kShopSku = "gem_500";

// The third kind has no market client component; ShopGame then uses its own scripted member and
// runs under the CafeBazaar market setting.
enum class Client { Bazaar, Myket, ScriptedFailureFirst };

// One start of the game over a data folder: preferences, the stand-in market, the profile and
// the market's client, on a headless engine of its own.
struct ShopGame {
    // Preferences, market and analytics are put in place before the profile loads and before the
    // client is created, so that both start against this folder. The market override is likewise
    // set before the client component is added.
    ShopGame(const fs::path& dir, Client kind, const std::string& script) {
        Economy::ResetStatics();
        host = std::make_unique<Platform::HeadlessHost>(Platform::HeadlessOptions{});
        prefs = std::make_shared<Platform::Preferences>(dir / "prefs.sqlite");
        Platform::PlayerPrefs::Use(prefs);
        auto options = Platform::StandInOptions::Default();
        options.dataDir = dir;
        options.script = Platform::MarketScript::Parse(script);
        auto backend = std::make_unique<Platform::StandInMarketBackend>(std::move(options));
        // Ownership moves to MarketLibrary on the next line, so the pointer is taken first;
        // Outcome reads the owned purchases through it.
        market = backend.get();
        Platform::MarketLibrary::Use(std::move(backend));
        revenueFile = dir / Platform::StandInAnalyticsBackend::FileName;
        Platform::AnalyticsLibrary::Use(std::make_unique<Platform::StandInAnalyticsBackend>(revenueFile));
        ProfileEnvironment env;
        env.dataDir = dir;
        env.preferences = prefs;
        // The same id at every start makes all children look like one device, as a restarted game
        // would.
        env.deviceUid = [] { return std::string("device-1"); };
        env.realtimeSinceStartup = [] { return 0.0; };
        module = std::make_shared<ProfileModule>(std::move(env));
        module->Load(nullptr);
        // A folder's first start has no profile and creates one. Later starts must find the saved
        // one, otherwise the gems they report would not be those left by the killed child.
        if (!module->GetLatestActiveProfile()) module->Create();
        module->BindWallet();
        catalogue = Payment::ShopCatalog::LoadDefault();
        auto& object = Platform::SceneObject::Create("BillingClient");
        Store::StoreConfiguration::SetActiveMarketOverride(kind == Client::Myket ? Store::StoreMarketType::Myket
                                                                                  : Store::StoreMarketType::CafeBazaar);
        if (kind == Client::Bazaar) client = &object.AddComponent<Payment::IapManager>();
        else if (kind == Client::Myket) client = &object.AddComponent<Payment::MyketBillingClient>();
        else {
            scripted.answer = Quillmoor::Testing::ScriptedBillingClient::Answer::FailureThenSuccess;
            client = &scripted;
        }
    }
    // The host is the first member and would by default be destroyed last, so it is released by
    // hand before the process-wide state is reset.
    ~ShopGame() {
        host.reset();
        Economy::ResetStatics();
        Store::StoreConfiguration::ResetForTests();
        Platform::AnalyticsLibrary::ResetForTests();
    }
    // The active profile is looked up on each call rather than kept, and so it needs the profile
    // that the constructor loaded or created.
    std::shared_ptr<Payment::IPurchaseProfile> Access() { return PurchaseProfileOf(module->GetLatestActiveProfile()); }
    std::uint32_t Gems() { return module->GetLatestActiveProfile()->Wallet->GetAmount(Economy::CurrencyName::Gem); }
    template <typename T>
    void Run(const Platform::Task<T>& task) {
        // The second argument bounds the wait. Completion is not asserted here; a purchase or
        // restore that did not finish shows up as a different Outcome string.
        host->RunUntil([&] { return task.IsCompleted(); }, 3000);
    }
    // The client connects at boot, before any shop opens.
    void Connect() { host->RunUntil([&] { return client->IsReady(); }, 600); }
    void Buy() {
        Connect();
        auto task = Payment::ShopIapFlow::TryPurchaseProductAsync(client, catalogue, Access(), {},
                                                                  Payment::ShopCatalog::FindProductBySku(kShopSku, catalogue.get()),
                                                                  false, nullptr);
        Run(task);
    }
    // Opening the shop: its restore.
    void Restore() {
        Connect();
        auto task = Payment::ShopIapFlow::RestorePurchasesAsync(client, catalogue, Access(), {});
        Run(task);
    }
    // Reads the stored results and not the flow's return value. A finished purchase gives
    // "gems=620 record=removed owned=0 revenue=1", while a leftover record shows its state as a
    // number.
    std::string Outcome() {
        auto record = PurchaseRecordStore::Get(kShopSku);
        // A count rather than a flag, so a SKU owned twice would show as owned=2 and fail the
        // comparison.
        int owned = 0;
        for (const auto& p : market->Market().Owned())
            if (p.sku == kShopSku) ++owned;
        int revenues = 0;
        // If the analytics file does not exist yet, the stream fails at the first read and the
        // count stays 0, which is what the setup run expects.
        std::ifstream lines(revenueFile);
        for (std::string line; std::getline(lines, line);)
            if (line.find("\"event\":\"revenue\"") != std::string::npos) ++revenues;
        return "gems=" + std::to_string(Gems()) + " record=" +
               (record ? std::to_string(static_cast<int>(record->State)) : std::string("removed")) + " owned=" + std::to_string(owned) +
               " revenue=" + std::to_string(revenues);
    }

    std::unique_ptr<Platform::HeadlessHost> host;
    std::shared_ptr<Platform::Preferences> prefs;
    Platform::StandInMarketBackend* market = nullptr;
    std::shared_ptr<ProfileModule> module;
    std::shared_ptr<const Payment::ShopData> catalogue;
    Quillmoor::Testing::ScriptedBillingClient scripted;
    // Does not own its target: it points at a component on the scene object or at the scripted
    // member above.
    Payment::ITolmeBillingClient* client = nullptr;
    fs::path revenueFile;
};

struct Variant {
    const char* name;
    Client client;
    const char* script;
    bool ownedBefore;  // the market owns the SKU already and the game lost its record
};

class ShopPurchaseKillTest : public ProfileTestBase, public ::testing::WithParamInterface<Variant> {};

TEST_P(ShopPurchaseKillTest, AKillAtAnyMomentPaysThePurchaseOnce) {
    const Variant v = GetParam();
    // Paid once, with one revenue line however the kill fell.
    const std::string expected = "gems=" + std::to_string(kShopStartGems + 500) + " record=removed owned=0 revenue=1";
    // Prepares a folder in a child of its own, so the purchase starts from saved state. The lambda
    // returns nothing because ASSERT leaves just the function it stands in.
    auto fresh = [&](TempFolder& f) {
        ChildRun setup = KillHarness::RunClean([&] {
            ShopGame game(f.Path(), v.client, "{}");
            game.module->GetLatestActiveProfile()->Wallet->SetValue(Economy::CurrencyName::Gem, kShopStartGems);
            // Without this save the 120 gems would end with the setup child, and the next process
            // would load a different amount.
            game.module->Save(SaveReason::AppPausedOrQuitting);
            if (v.ownedBefore) {
                // Paid at the market; the game's record of it is gone.
                auto task = game.client->PurchaseWithCallBack(kShopSku, [](const std::string&) { return Platform::CompletedTask(); },
                                                              [](bool) {});
                game.Run(task);
                PurchaseRecordStore::Remove(kShopSku);
            }
            return game.Outcome();
        });
        ASSERT_EQ(setup.exitCode, 0) << setup.report;
        ASSERT_EQ(setup.report, "gems=" + std::to_string(kShopStartGems) + " record=removed owned=" + (v.ownedBefore ? "1" : "0") +
                                    " revenue=0");
    };
    // The variant's market script applies to the purchase alone; recover passes "{}", so a restore
    // meets a market with nothing scripted.
    auto scenario = [&](const fs::path& dir) {
        ShopGame game(dir, v.client, v.script);
        game.Buy();
        return game.Outcome();
    };
    auto recover = [&](const fs::path& dir) {
        ShopGame game(dir, v.client, "{}");
        game.Restore();
        return game.Outcome();
    };

    int writes = 0;
    std::chrono::microseconds cleanTime{};
    {
        TempFolder f(TestSupport::FastFolderBase());
        fresh(f);
        // The measured time covers the whole child run, start of the game included, so timed kills
        // can also fall before the purchase begins.
        const auto start = std::chrono::steady_clock::now();
        ChildRun clean = KillHarness::RunClean([&] { return scenario(f.Path()); }, &writes);
        cleanTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_EQ(clean.exitCode, 0) << clean.report;
        // A restore after an undisturbed purchase must add nothing. ASSERT stops here because a
        // kill plan drawn from a failing clean run would say little.
        ChildRun after = KillHarness::RunClean([&] { return recover(f.Path()); });
        ASSERT_EQ(after.report, expected) << "clean run left " << clean.report;
    }
    // With no counted write there would be no write kills, and the main part of the test would be
    // empty.
    ASSERT_GE(writes, 1);

    const auto plan = KillHarness::MakePlan(writes, cleanTime, 12, 20261228);
    std::map<std::string, int> outcomes;
    int killed = 0;
    // The state of a folder whose purchase never reached the market. The owned_again variants
    // start with owned=1, so they differ from this text from the beginning and count as paid
    // wherever the kill falls.
    const std::string unpaid = "gems=" + std::to_string(kShopStartGems) + " record=removed owned=0 revenue=0";
    // Called after each planned kill. With mustDie false the child may finish before the kill
    // reaches it; such a run is still checked but not added to killed.
    auto check = [&](const ChildRun& run, TempFolder& f, const std::string& point, bool mustDie) {
        if (mustDie) { EXPECT_TRUE(run.killed) << point; }
        if (run.killed) ++killed;
        // What the kill left: a kill before the market took the payment leaves nothing to pay.
        ChildRun peek = KillHarness::RunClean([&] {
            ShopGame game(f.Path(), v.client, "{}");
            return game.Outcome();
        });
        ++outcomes[peek.report];
        // Anything but the exact unpaid text counts as paid, half-done states too: "gems=120
        // record=removed owned=1 revenue=0" is paid at the market and still owed to the player.
        const bool paid = peek.report != unpaid;
        ChildRun recovered = KillHarness::RunClean([&] { return recover(f.Path()); });
        EXPECT_EQ(recovered.exitCode, 0) << point << ": " << recovered.report;
        // Works in both directions: a paid purchase must end at 620 gems, and an unpaid one must
        // stay at 120 because the restore may not invent a reward.
        EXPECT_EQ(recovered.report, paid ? expected : unpaid) << point << " (" << v.name << ") left " << peek.report;
        // A second restore must change nothing. Paying again would show here as 1120 gems.
        ChildRun again = KillHarness::RunClean([&] { return recover(f.Path()); });
        EXPECT_EQ(again.report, recovered.report) << point;
    };
    KillHarness::RunEachKill<TempFolder>(plan, TestSupport::FastFolderBase(), fresh, [&](TempFolder& f) { return scenario(f.Path()); },
                                         check);
    // The map is sorted by state text, so the list comes out in the same order for the same
    // outcomes.
    std::string seen;
    int paidRuns = 0;
    for (const auto& [state, count] : outcomes) {
        seen += "\n    " + state + ": " + std::to_string(count);
        if (state != unpaid) paidRuns += count;
    }
    RecordProperty("KillOutcomes", seen);
    std::printf("[ shop purchase kills ] %s: %d durable writes, %zu write kills + %zu timed kills (%d killed, %d after the market "
                "confirmed), clean run %lld us; left before the restore:%s\n",
                v.name, writes, plan.afterWrite.size(), plan.atMoment.size(), killed, paidRuns,
                static_cast<long long>(cleanTime.count()), seen.c_str());
    // Kills after the market's confirmation happened.
    EXPECT_GT(paidRuns, 0);
}

// The variant's name becomes part of the test's name, so it has to be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Markets, ShopPurchaseKillTest,
    ::testing::Values(Variant{"bazaar", Client::Bazaar, "{}", false}, Variant{"myket", Client::Myket, "{}", false},
                      Variant{"bazaar_twice", Client::Bazaar, R"({"purchase": [{"twice": true}]})", false},
                      Variant{"myket_twice", Client::Myket, R"({"purchase": [{"twice": true}]})", false},
                      Variant{"failure_then_success", Client::ScriptedFailureFirst, "{}", false},
                      Variant{"bazaar_owned_again", Client::Bazaar, "{}", true},
                      Variant{"myket_owned_again", Client::Myket, "{}", true}),
    [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Quillmoor::Profile::Testing
