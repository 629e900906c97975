// The three-way merge of the non-coin currencies and four profile fields against the per-user
// baselines the device keeps.
#include <gtest/gtest.h>

#include "economy/cloud/cloud_wallet_reconcile.h"
#include "economy_fixture.h"
#include "platform/time/clock.h"
#include "support/reset_statics.h"

namespace Quillmoor::Economy::Testing {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::PlayerPrefs;

// The members of the saved profile the merge reads.
struct TestState {
    DateTime EnergyCollectStartTime;
};
struct TestProfile {
    std::shared_ptr<Economy::Wallet> Wallet = std::make_shared<Economy::Wallet>();
    std::shared_ptr<TestState> State = std::make_shared<TestState>();
    CloudWalletReconcile::StringFields StringVariables;
    CloudWalletReconcile::IntFields IntVariables;
    TestProfile() { Wallet->RepairAfterJsonLoad(); }
};

// Fixture with a local and a cloud profile and a bound user. The baselines live in PlayerPrefs
// under keys that carry the user id, so a test sets them up and checks them directly there.
class Reconcile : public EconomyFixture {
protected:
    void SetUp() override {
        EconomyFixture::SetUp();
        // A fixed clock lets the energy start time be compared for equality.
        clock = Platform::Clock::InstallFake(DateTime(2025, 5, 1, 12, 0, 0, DateTimeKind::Utc));
        EconomyService::EnsureUserScope(user);
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        EconomyFixture::TearDown();
    }
    std::string Baseline(const char* name) const { return "economy.lastKnownCurrency." + user + "." + name; }
    // The local profile is changed in place; the result tells whether the cloud brought a change.
    bool Run() { return CloudWalletReconcile::ReconcileFromCloud(&local, &cloud, &local); }

    std::shared_ptr<Platform::FakeClock> clock;
    TestProfile local, cloud;
};

// For each currency the baseline is the cloud amount seen last. If the cloud differs from it, the
// cloud wins; if not, the local amount stays.
TEST_F(Reconcile, CurrenciesFollowTheCloudOnlyWhereItChanged) {
    struct Row {
        const char* name;
        std::optional<std::int32_t> baseline;
        std::uint32_t local, cloud, result;
        bool changed;
    };
    // With baseline 80 and cloud 80 the cloud stood still, so the 65 left after spending offline
    // is kept. With cloud 200 the server granted something and 200 replaces 65. A stored -7 counts
    // as 0, which equals the cloud's 0, so 65 stays.
    const std::vector<Row> rows = {
        {"first reconcile takes the cloud", std::nullopt, 50, 80, 80, true},
        {"spent offline", 80, 65, 80, 65, false},
        {"granted on the server", 80, 65, 200, 200, true},
        {"corrupt baseline reads as 0", -7, 65, 0, 65, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one user's stored values, so a row without a baseline has to delete the
        // one left by the row before.
        if (row.baseline)
            PlayerPrefs::SetInt(Baseline("Gem"), *row.baseline);
        else
            PlayerPrefs::DeleteKey(Baseline("Gem"));
        local.Wallet->SetValue(CurrencyName::Gem, row.local);
        cloud.Wallet->SetValue(CurrencyName::Gem, row.cloud);
        EXPECT_EQ(Run(), row.changed);
        EXPECT_EQ(local.Wallet->GetAmount(CurrencyName::Gem), row.result);
        // The baseline takes the cloud's amount and not the merged one. After offline spending it
        // stays at 80 while the wallet holds 65, so the next run again sees an unchanged cloud and
        // does not undo the spending.
        EXPECT_EQ(PlayerPrefs::GetInt(Baseline("Gem")), static_cast<std::int32_t>(row.cloud));
    }
    // Coins never take part.
    cloud.Wallet->SetValue(CurrencyName::Coin, 999);
    Run();
    EXPECT_EQ(local.Wallet->GetAmount(CurrencyName::Coin), 0u);
    EXPECT_FALSE(PlayerPrefs::HasKey(Baseline("Coin")));
}

TEST_F(Reconcile, CapacityEnergyStartAndLocks) {
    local.Wallet->SetCapacity(CurrencyName::Energy, 5);
    // A cloud capacity of 0 counts as not set and must not wipe out the local 5; the 7 set further
    // down is taken.
    cloud.Wallet->SetCapacity(CurrencyName::Energy, 0);
    const DateTime before = DateTime(2020, 1, 1, 0, 0, 0, DateTimeKind::Utc);
    local.State->EnergyCollectStartTime = before;
    Run();
    EXPECT_EQ(local.Wallet->GetCapacity(CurrencyName::Energy), 5u);
    EXPECT_EQ(local.State->EnergyCollectStartTime, before);  // energy unchanged in the cloud

    cloud.Wallet->SetCapacity(CurrencyName::Energy, 7);
    cloud.Wallet->SetValue(CurrencyName::Energy, 3);
    EXPECT_TRUE(Run());
    EXPECT_EQ(local.Wallet->GetCapacity(CurrencyName::Energy), 7u);
    EXPECT_EQ(local.Wallet->GetAmount(CurrencyName::Energy), 3u);
    // The cloud energy went from the stored 0 to 3, so the amount is replaced and collecting
    // starts over from the current time.
    EXPECT_EQ(local.State->EnergyCollectStartTime, clock->UtcNow());

    // A locked currency keeps its amount; the change is still reported.
    local.Wallet->SetValue(CurrencyName::Coupon, 4);
    local.Wallet->LockCurrency(CurrencyName::Coupon, Platform::TimeSpan::FromMinutes(30));
    cloud.Wallet->SetValue(CurrencyName::Coupon, 9);
    // The baseline is 0 and the cloud holds 9, which counts as a change even though the lock keeps
    // the wallet at 4. A true result therefore does not prove that an amount moved.
    EXPECT_TRUE(Run());
    EXPECT_EQ(local.Wallet->GetAmount(CurrencyName::Coupon), 4u);
}

TEST_F(Reconcile, ProfileFieldsMergeThreeWay) {
    const std::string key = "economy.lastKnownProfileField." + user + ".PlayerDisplayName";
    // Baseline A, local C and cloud B is a conflict in which both sides changed, and the cloud's
    // value wins.
    PlayerPrefs::SetString(key, "A");
    local.StringVariables.emplace()["PlayerDisplayName"] = "C";
    cloud.StringVariables.emplace()["PlayerDisplayName"] = "B";
    EXPECT_TRUE(Run());
    EXPECT_EQ(*(*local.StringVariables)["PlayerDisplayName"], "B");
    EXPECT_EQ(PlayerPrefs::GetString(key), "B");

    // The run above moved the baseline to B. Back at A, it equals the cloud's value, so the local
    // change to C survives and nothing is reported.
    PlayerPrefs::SetString(key, "A");
    (*local.StringVariables)["PlayerDisplayName"] = "C";
    (*cloud.StringVariables)["PlayerDisplayName"] = "A";
    EXPECT_FALSE(Run());
    EXPECT_EQ(*(*local.StringVariables)["PlayerDisplayName"], "C");

    // Integers: missing reads as 0, maps are created.
    cloud.IntVariables.emplace()["PlayerAvatarId"] = 4;
    // The cloud's 4 differs from the missing baseline, which reads as 0, so it is copied into a
    // map that the local profile did not have before.
    EXPECT_TRUE(Run());
    ASSERT_TRUE(local.IntVariables);
    EXPECT_EQ((*local.IntVariables)["PlayerAvatarId"], 4);
    EXPECT_EQ(PlayerPrefs::GetInt("economy.lastKnownProfileField." + user + ".PlayerAge"), 0);
}

TEST_F(Reconcile, AdvanceStoresTheProfileAndNoUserTouchesNothing) {
    // The amount is above the largest signed 32-bit value that PlayerPrefs can hold as an int, so
    // the baseline is capped at 2147483647 instead of turning negative.
    local.Wallet->SetValue(CurrencyName::Gem, 3000000000u);
    local.StringVariables.emplace()["InstagramPageName"] = "insta";
    CloudWalletReconcile::AdvanceBaselinesToProfile(&local);
    EXPECT_EQ(PlayerPrefs::GetInt(Baseline("Gem")), 2147483647);
    EXPECT_EQ(PlayerPrefs::GetString("economy.lastKnownProfileField." + user + ".InstagramPageName"), "insta");
    EXPECT_EQ(PlayerPrefs::GetString("economy.lastKnownProfileField." + user + ".PlayerDisplayName"), "");
    EXPECT_FALSE(PlayerPrefs::HasKey("economy.lastKnownProfileField." + user + ".PlayerAge"));  // no int map

    // The profile type is a template argument, and a bare nullptr could not supply it.
    TestProfile* none = nullptr;
    EXPECT_FALSE(CloudWalletReconcile::ReconcileFromCloud(none, &cloud, &local));
    local.Wallet.reset();
    EXPECT_FALSE(Run());

    // With no user anywhere: nothing read or written.
    EconomyService::ResetForTests();
    // The service state, the stored values and the session are all cleared, so no source is left
    // from which a user id could be taken.
    PlayerPrefs::DeleteAll();
    hub->DropSession();
    TestProfile a, b;
    a.Wallet->SetValue(CurrencyName::Gem, 5);
    b.Wallet->SetValue(CurrencyName::Gem, 8);
    // The merge still works without a user: there is no baseline to compare with, so the cloud's 8
    // replaces 5, but no baseline is written afterwards.
    EXPECT_TRUE(CloudWalletReconcile::ReconcileFromCloud(&a, &b, &a));
    EXPECT_EQ(a.Wallet->GetAmount(CurrencyName::Gem), 8u);
    CloudWalletReconcile::AdvanceBaselinesToProfile(&a);
    EXPECT_TRUE(PlayerPrefs::Instance().Keys().empty());
}

}  // namespace
}  // namespace Quillmoor::Economy::Testing
