// A purchase pays out exactly once, also when the game is killed at any moment of the grant: a
// child runs the guard for a Purchased 500-gem record and then the consume through a recording
// client, and is killed right after each of its durable writes in turn, then at moments drawn from
// a fixed seed. Each time a fresh start does what a restore does (the guard for each Purchased
// record, then the consume of each Applied one, and the removal of a Consumed one) and the profile
// must hold exactly G + 500 gems.

#include "profile_test_support.h"

#include "economy/economy_statics.h"
#include "economy/payment/purchase_record_store.h"
#include "economy/payment/purchase_transaction_guard.h"
#include "economy/shop/shop_catalog.h"
#include "economy/wallet.h"
#include "profile/purchase_profile_access.h"
#include "support/economy/kill_harness.h"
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

constexpr std::uint32_t StartGems = 120;
constexpr const char* Sku = "gem_500";
constexpr const char* Token = "tok-5f1c-88aa-0d42";

// The game's pieces over one data folder, as a start of the game opens them.
struct Game {
    explicit Game(const fs::path& dir) {
        Economy::ResetStatics();
        prefs = std::make_shared<Platform::Preferences>(dir / "prefs.sqlite");
        Platform::PlayerPrefs::Use(prefs);
        ProfileEnvironment env;
        env.dataDir = dir;
        env.preferences = prefs;
        env.deviceUid = [] { return std::string("device-1"); };
        env.realtimeSinceStartup = [] { return 0.0; };
        module = std::make_shared<ProfileModule>(std::move(env));
        module->Load(nullptr);
        module->BindWallet();
        consumes = dir / "consumes.log";
    }
    PlayerProfileV3& Profile() {
        auto p = module->GetLatestActiveProfile();
        if (!p) throw std::runtime_error("no profile loaded");
        if (!p->Wallet) throw std::runtime_error("the profile has no wallet");
        return *p;
    }
    std::uint32_t Gems() { return Profile().Wallet->GetAmount(Economy::CurrencyName::Gem); }
    bool Guard() {
        const Payment::Product* product = Payment::ShopCatalog::FindProductBySku(Sku);
        auto access = Profile::PurchaseProfileOf(module->GetLatestActiveProfile());
        return Payment::PurchaseTransactionGuard::TryApplyPurchase(product, access.get());
    }
    // The recording client: the market's consume is noted, then the record is finished.
    void Consume(const std::string& sku) {
        if (!PurchaseRecordStore::CanConsume(sku)) return;
        std::ofstream(consumes, std::ios::app) << sku << "\n";
        PurchaseRecordStore::TryMarkConsumed(sku);
        PurchaseRecordStore::Remove(sku);
    }
    std::string Outcome() {
        auto record = PurchaseRecordStore::Get(Sku);
        return "gems=" + std::to_string(Gems()) + " record=" +
               (record ? std::to_string(static_cast<int>(record->State)) : std::string("removed"));
    }

    std::shared_ptr<Platform::Preferences> prefs;
    std::shared_ptr<ProfileModule> module;
    fs::path consumes;
};

std::string Prepare(const fs::path& dir) {
    Game game(dir);
    if (!game.module->GetLatestActiveProfile()) game.module->Create();
    game.Profile().Wallet->SetValue(Economy::CurrencyName::Gem, StartGems);
    game.module->Save(SaveReason::AppPausedOrQuitting);
    PurchaseRecordStore::SyncFromStore(Sku, Token);
    return game.Outcome();
}

std::string Scenario(const fs::path& dir) {
    Game game(dir);
    game.Guard();
    game.Consume(Sku);
    return game.Outcome();
}

// What a restore does at the next start.
std::string Recover(const fs::path& dir) {
    Game game(dir);
    for (const auto& r : PurchaseRecordStore::GetByState(PurchaseRecordState::Purchased)) {
        if (r.Sku == Sku) game.Guard();
    }
    for (const auto& r : PurchaseRecordStore::GetByState(PurchaseRecordState::Applied)) game.Consume(r.Sku);
    // Consumed at the market, killed before the removal.
    for (const auto& r : PurchaseRecordStore::GetByState(PurchaseRecordState::Consumed)) PurchaseRecordStore::Remove(r.Sku);
    return game.Outcome();
}

class PurchaseKillTest : public ProfileTestBase {};

TEST_F(PurchaseKillTest, AKillAtAnyMomentNeitherLosesNorRepeatsTheGems) {
    const std::string expected = "gems=" + std::to_string(StartGems + 500) + " record=removed";
    auto fresh = [](TempFolder& f) {
        ChildRun setup = KillHarness::RunClean([&] { return Prepare(f.Path()); });
        ASSERT_EQ(setup.exitCode, 0) << setup.report << " signal " << setup.signal;
        ASSERT_EQ(setup.report, "gems=" + std::to_string(StartGems) + " record=1");
    };

    // The clean run: its durable writes and how long it takes.
    int writes = 0;
    std::chrono::microseconds cleanTime{};
    {
        TempFolder f(TestSupport::FastFolderBase());
        fresh(f);
        const auto start = std::chrono::steady_clock::now();
        ChildRun clean = KillHarness::RunClean([&] { return Scenario(f.Path()); }, &writes);
        cleanTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        ASSERT_EQ(clean.exitCode, 0) << clean.report;
        ASSERT_EQ(clean.report, expected);
    }
    ASSERT_GE(writes, 4);  // the profile's files, the record Applied, consumed, removed

    const auto plan = KillHarness::MakePlan(writes, cleanTime, 24, 20261228);
    std::map<std::string, int> outcomes;  // the state a kill left, over all runs
    int killed = 0;
    auto check = [&](const ChildRun& run, TempFolder& f, const std::string& point, bool mustDie) {
        if (mustDie) { EXPECT_TRUE(run.killed) << point; }
        if (run.killed) ++killed;
        // What the kill left (before the restore): the gems are G or G + 500, never more.
        ChildRun peek = KillHarness::RunClean([&] {
            Game game(f.Path());
            return game.Outcome();
        });
        ++outcomes[peek.report];
        ChildRun recovered = KillHarness::RunClean([&] { return Recover(f.Path()); });
        EXPECT_EQ(recovered.exitCode, 0) << point << ": " << recovered.report;
        EXPECT_EQ(recovered.report, expected) << point << " left " << peek.report;
        // A second start changes nothing more.
        ChildRun again = KillHarness::RunClean([&] { return Recover(f.Path()); });
        EXPECT_EQ(again.report, expected) << point;
    };
    KillHarness::RunEachKill<TempFolder>(plan, TestSupport::FastFolderBase(), fresh, [](TempFolder& f) { return Scenario(f.Path()); },
                                         check);
    std::string seen;
    for (const auto& [state, count] : outcomes) seen += "\n  " + state + ": " + std::to_string(count);
    RecordProperty("KillOutcomes", seen);
    std::printf("[ purchase kills ] %d durable writes, %zu write kills + %zu timed kills (%d killed), clean run %lld us; left:%s\n",
                writes, plan.afterWrite.size(), plan.atMoment.size(), killed, static_cast<long long>(cleanTime.count()), seen.c_str());
    // Kills before and after the grant's save both happened.
    EXPECT_TRUE(outcomes.count("gems=" + std::to_string(StartGems) + " record=1"));
}

}  // namespace
}  // namespace Quillmoor::Profile::Testing
