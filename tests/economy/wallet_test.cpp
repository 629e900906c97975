// The wallet: earning up to capacities, paying, locks, the change event, the statistics handed to
// its owner, its commits (a transaction tells the owner once), and the repair after a JSON load.

#include "economy/wallet.h"
#include "economy/wallet_transaction.h"
#include "platform/time/clock.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Quillmoor::Economy {
namespace {

using Platform::DateTime;
using Platform::DateTimeKind;
using Platform::TimeSpan;

class WalletTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = Platform::Clock::InstallFake(DateTime(2024, 3, 14, 10, 0, 0, DateTimeKind::Utc));
        // As the owning profile leaves it: repaired (an entry for every currency) and bound.
        wallet = std::make_shared<Wallet>();
        wallet->RepairAfterJsonLoad();
        wallet->Init([this](std::string_view key, std::uint32_t amount) { counters[std::string(key)] += static_cast<std::int32_t>(amount); });
        events = wallet->CurrencyChanged.Subscribe([this](CurrencyName c, std::uint32_t a) { seen.emplace_back(c, a); });
    }
    void TearDown() override { Quillmoor::Testing::ResetAllStatics(); }
    std::int32_t Stat(const char* key) { return counters.count(key) ? counters.at(key) : -999; }

    std::shared_ptr<Platform::FakeClock> clock;
    std::map<std::string, std::int32_t> counters;  // the owner's lifetime counters
    std::shared_ptr<Wallet> wallet;
    Platform::ScopedConnection events;
    std::vector<std::pair<CurrencyName, std::uint32_t>> seen;
};

TEST_F(WalletTest, NewWalletHasMirrorPairsForEveryCurrency) {
    Wallet w;
    ASSERT_EQ(w.CurrencyObjects().size(), 13u);
    EXPECT_EQ(w.CurrencyObjects()[12]->_currencyName, "LuxuryDollar");
    EXPECT_TRUE(w.Currencies()->empty());
    EXPECT_EQ(w.GetAmount(CurrencyName::Gem), 0u);
    EXPECT_FALSE(w.GetLastEarnTime(CurrencyName::Gem));
    for (int i = 0; i < CurrencyCount; ++i) EXPECT_EQ(ParseCurrencyName(CurrencyNameText(CurrencyAt(i))), CurrencyAt(i));
}

TEST_F(WalletTest, EarnStopsAtTheCapacity) {
    wallet->SetValue(CurrencyName::Energy, 3);
    wallet->SetCapacity(CurrencyName::Energy, 5);
    seen.clear();
    EXPECT_TRUE(wallet->Earn(CurrencyName::Energy, 5, "Refill"));
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 5u);
    EXPECT_EQ(*wallet->GetLastEarnTime(CurrencyName::Energy), clock->UtcNow());
    EXPECT_FALSE(wallet->Earn(CurrencyName::Energy, 1, "Refill"));
    EXPECT_EQ(seen, (decltype(seen){{CurrencyName::Energy, 5}}));
    // SetValue ignores the capacity; SetCapacity clamps.
    wallet->SetValue(CurrencyName::Energy, 9);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 9u);
    wallet->SetCapacity(CurrencyName::Energy, 5);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 5u);
    wallet->SetCapacity(CurrencyName::Energy, 0);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 0u);
    EXPECT_TRUE(wallet->Earn(CurrencyName::Energy, 1000, "x"));  // no bound any more
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 1000u);
}

TEST_F(WalletTest, EarnStatisticsBySource) {
    struct Case {
        CurrencyName currency;
        const char* source;
        const char* key;  // nullptr: nothing counted
    } cases[] = {
        {CurrencyName::HammerPowerUp, "Level", "TotalPowerupsEarnedByPlaying"},
        {CurrencyName::HammerPowerUp, "Shop", nullptr},
        {CurrencyName::HammerPowerUp, "Tutorial", nullptr},
        {CurrencyName::Coin, "Level", "TotalCoinEarnedByPlaying"},
        {CurrencyName::Coin, "Tutorial", "TotalCoinEarnedByPlaying"},
        {CurrencyName::Coin, "Shop", nullptr},
        {CurrencyName::Gem, "Shop", "TotalEarnedGemByProductPurchases"},
        {CurrencyName::Gem, "Tutorial", nullptr},
        {CurrencyName::Gem, "shop", "TotalEarnedGemByPlaying"},  // exact comparison
        {CurrencyName::Energy, "Level", nullptr},
    };
    for (const auto& c : cases) {
        auto before = counters;
        wallet->Earn(c.currency, 7, c.source);
        auto after = counters;
        for (auto& [key, value] : after) {
            std::int32_t old = before.count(key) ? before[key] : 0;
            EXPECT_EQ(value - old, c.key && key == c.key ? 7 : 0) << CurrencyNameText(c.currency) << "/" << c.source << " " << key;
        }
    }
    // Earning 0 changes nothing and raises nothing, but still counts.
    seen.clear();
    std::int32_t gems = Stat("TotalEarnedGemByPlaying");
    EXPECT_FALSE(wallet->Earn(CurrencyName::Gem, 0, "Level"));
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(Stat("TotalEarnedGemByPlaying"), gems);
}

TEST_F(WalletTest, PayNeedsAnEntryEnoughAndNoLock) {
    EXPECT_FALSE(wallet->Pay(CurrencyName::Coupon, 1, "x"));  // the repair made the entry, at 0
    Wallet bare;
    EXPECT_FALSE(bare.Pay(CurrencyName::Gem, 0, "x"));        // no entry at all
    EXPECT_TRUE(bare.Currencies()->empty());                   // and none was made
    wallet->SetValue(CurrencyName::Gem, 100);
    seen.clear();
    EXPECT_FALSE(wallet->Pay(CurrencyName::Gem, 101, "MoreMove"));
    EXPECT_TRUE(wallet->Pay(CurrencyName::Gem, 90, "MoreMove"));
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), 10u);
    EXPECT_EQ(*wallet->GetLastPayTime(CurrencyName::Gem), clock->UtcNow());
    EXPECT_EQ(seen, (decltype(seen){{CurrencyName::Gem, 10}}));
    EXPECT_EQ(Stat("TotalGemsUsedOnMoreMove"), 90);
    EXPECT_EQ((*wallet->CurrencyObjects()[1])._amount, 10u);  // the mirror follows
}

TEST_F(WalletTest, SpendStatisticsByTarget) {
    struct Case {
        CurrencyName currency;
        const char* target;
        const char* key;
    } cases[] = {
        {CurrencyName::Gem, "EnergyRefill", "TotalGemsUsedOnRefillEnergy"},
        {CurrencyName::Gem, "PreGameBlasterPowerUp", "TotalGemsUsedOnPreCross"},
        {CurrencyName::Gem, "InGameBlasterPowerUp", "TotalGemsUsedOnInCross"},
        {CurrencyName::Gem, "HammerPowerUp", "TotalGemsUsedOnHammer"},
        {CurrencyName::Gem, "PreGameRainbowPowerUp", "TotalGemsUsedOnPreRainbow"},
        {CurrencyName::Gem, "InGameRainbowPowerUp", "TotalGemsUsedOnInRainbow"},
        {CurrencyName::Gem, "SquarePowerUp", "TotalGemsUsedOnStar"},
        {CurrencyName::Gem, "FatPowerUp", "TotalGemsUsedOnJumbo"},
        {CurrencyName::Gem, "Decoration", nullptr},
        {CurrencyName::PreGameBlasterPowerUp, "PreGameSelect", "TotalUsedPreCross"},
        {CurrencyName::InGameBlasterPowerUp, "InGameUse", "TotalUsedInCross"},
        {CurrencyName::HammerPowerUp, "InGameUse", "TotalUsedHammer"},
        {CurrencyName::PreGameRainbowPowerUp, "PreGameSelect", "TotalUsedPreRainbow"},
        {CurrencyName::InGameRainbowPowerUp, "InGameUse", "TotalUsedInRainbow"},
        {CurrencyName::SquarePowerUp, "InGameUse", "TotalUsedStar"},
        {CurrencyName::FatPowerUp, "PreGameSelect", "TotalUsedJumbo"},
    };
    for (const auto& c : cases) {
        wallet->SetValue(c.currency, 2);
        auto before = counters;
        ASSERT_TRUE(wallet->Pay(c.currency, 1, c.target)) << c.target;
        EXPECT_EQ(wallet->GetAmount(c.currency), 1u);
        for (auto& [key, value] : counters) {
            std::int32_t old = before.count(key) ? before[key] : 0;
            EXPECT_EQ(value - old, c.key && key == c.key ? 1 : 0) << c.target << " " << key;
        }
    }
    // A power-up target paid with coins: the argument error, and nothing paid, raised or counted.
    wallet->SetValue(CurrencyName::Coin, 5);
    seen.clear();
    const auto countersBefore = counters;
    clock->Advance(TimeSpan::FromMinutes(1));
    const auto payTimeBefore = wallet->GetLastPayTime(CurrencyName::Coin);
    try {
        wallet->Pay(CurrencyName::Coin, 2, "InGameUse");
        FAIL() << "expected an argument error";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("currency"), std::string::npos);
    }
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coin), 5u);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(counters, countersBefore);
    EXPECT_EQ(wallet->GetLastPayTime(CurrencyName::Coin), payTimeBefore);
}

TEST_F(WalletTest, EarnSaturatesAtTheUnsignedMaximum) {
    wallet->SetValue(CurrencyName::Gem, 4294967290u);
    EXPECT_TRUE(wallet->Earn(CurrencyName::Gem, 10, "Level"));
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Gem), 4294967295u);
    EXPECT_FALSE(wallet->Earn(CurrencyName::Gem, 1, "Level"));
    // The capacity still applies after saturating.
    wallet->SetValue(CurrencyName::Coupon, 4294967290u);
    wallet->SetCapacity(CurrencyName::Coupon, 4294967293u);
    EXPECT_TRUE(wallet->Earn(CurrencyName::Coupon, 10, "Level"));
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coupon), 4294967293u);
}

TEST_F(WalletTest, LocksBlockChangesUntilTheyEnd) {
    wallet->SetValue(CurrencyName::Energy, 4);
    seen.clear();
    wallet->LockCurrency(CurrencyName::Energy, TimeSpan::FromMinutes(10));
    wallet->LockCurrency(CurrencyName::Energy, TimeSpan::FromMinutes(60));  // keeps the first end
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(wallet->Pay(CurrencyName::Energy, 1, "Level"));
    EXPECT_FALSE(wallet->Earn(CurrencyName::Energy, 1, "Level"));
    wallet->SetValue(CurrencyName::Energy, 0);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Energy), 4u);
    clock->Advance(TimeSpan::FromMinutes(10));
    EXPECT_FALSE(wallet->IsCurrencyLocked(CurrencyName::Energy));  // ends exactly now: unlocked
    seen.clear();
    clock->Advance(TimeSpan::FromSeconds(1));
    EXPECT_TRUE(wallet->Pay(CurrencyName::Energy, 1, "Level"));  // lifts the lock, then pays
    EXPECT_EQ(seen, (decltype(seen){{CurrencyName::Energy, 4}, {CurrencyName::Energy, 3}}));
}

TEST_F(WalletTest, ApplyAuthoritativeCoinBalanceSetsCoinsAndSequence) {
    wallet->ApplyAuthoritativeCoinBalance(777, 42);
    EXPECT_EQ(wallet->GetAmount(CurrencyName::Coin), 777u);
    EXPECT_EQ(wallet->AuthoritativeCoinSeq, 42);
}

TEST_F(WalletTest, JsonRepairMergesTheMirrorList) {
    Wallet w;
    w.CurrencyObjects().clear();
    w.CurrencyObjects().push_back(Wallet::CurrencyObject{"Gem", 40});
    w.CurrencyObjects().push_back(Wallet::CurrencyObject{"gem", 50});
    w.CurrencyObjects().push_back(Wallet::CurrencyObject{"Diamonds", 9});
    w.CurrencyObjects().push_back(std::nullopt);
    w.CurrencyObjects().push_back(Wallet::CurrencyObject{std::string(), 3});
    w.RepairAfterJsonLoad();
    EXPECT_EQ(w.GetAmount(CurrencyName::Gem), 50u);
    EXPECT_EQ(w.Currencies()->size(), 13u);
    EXPECT_EQ(w.CurrencyObjects().size(), 13u);
    for (int i = 0; i < CurrencyCount; ++i) {
        if (CurrencyAt(i) != CurrencyName::Gem) {
            EXPECT_EQ(w.GetAmount(CurrencyAt(i)), 0u);
        }
    }

    // With a table, the larger amount wins and missing entries come from the list.
    Wallet t;
    t.SetValue(CurrencyName::Coin, 100);
    t.SetValue(CurrencyName::Gem, 5);
    t.CurrencyObjects() = {Wallet::CurrencyObject{"Coin", 30}, Wallet::CurrencyObject{"Gem", 8},
                           Wallet::CurrencyObject{"Coupon", 2}};
    t.RepairAfterJsonLoad();
    EXPECT_EQ(t.GetAmount(CurrencyName::Coin), 100u);
    EXPECT_EQ(t.GetAmount(CurrencyName::Gem), 8u);
    EXPECT_EQ(t.GetAmount(CurrencyName::Coupon), 2u);
    // No table at all.
    Wallet none;
    none.Currencies().reset();
    none.RepairAfterJsonLoad();
    EXPECT_EQ(none.Currencies()->size(), 13u);
}

TEST_F(WalletTest, ATransactionCommitsOnceAndLoneChangesCommitAtOnce) {
    std::vector<Wallet::Commit> commits;
    bool stored = true;
    wallet->Init({}, [&](const Wallet::Commit& commit) {
        commits.push_back(commit);
        return stored;
    });
    wallet->SetCapacity(CurrencyName::Energy, 10);
    using C = CurrencyName;
    {
        WalletTransaction tx(*wallet, LevelWinReason);
        tx.Earn(C::Coin, 40, "Match3Level");
        tx.Earn(C::Coupon, 2, "Match3Level");
        {
            // A scope opened inside joins the outer one.
            WalletTransaction inner(*wallet, AdRewardReason);
            inner.Earn(C::Coin, 5, "Test");
            EXPECT_FALSE(inner.Commit());
        }
        EXPECT_FALSE(tx.Pay(C::Gem, 1000, "EnergyRefill"));  // refused: no change to commit
        EXPECT_TRUE(commits.empty());
        EXPECT_TRUE(tx.Commit());
        EXPECT_FALSE(tx.Commit());  // once
    }
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].reason, LevelWinReason);
    EXPECT_EQ(commits[0].changed, (std::vector<C>{C::Coin, C::Coupon}));
    EXPECT_EQ(wallet->GetAmount(C::Coin), 45u);

    // Outside a transaction every change is a commit of its own, named by its source or target.
    wallet->Earn(C::Gem, 3, "SocialAction");
    wallet->Pay(C::Gem, 1, "HammerPowerUp");
    ASSERT_EQ(commits.size(), 3u);
    EXPECT_EQ(commits[1].reason, "SocialAction");
    EXPECT_EQ(commits[2].reason, "HammerPowerUp");

    // A scope left without a commit commits on the way out; the owner's answer is the commit's.
    stored = false;
    {
        WalletTransaction tx(*wallet, PurchaseGrantReason);
        tx.Earn(C::Energy, 4, "Shop");
    }
    ASSERT_EQ(commits.size(), 4u);
    EXPECT_EQ(commits[3].changed, std::vector<C>{C::Energy});
    WalletTransaction empty(*wallet, PurchaseGrantReason);
    EXPECT_FALSE(empty.Commit());
    EXPECT_TRUE(commits.back().changed.empty());

    // One left by an exception tells no one; the next change commits at once again.
    const std::size_t before = commits.size();
    try {
        WalletTransaction tx(*wallet, AdRewardReason);
        tx.Earn(C::Gem, 20, "AddMain");
        throw std::runtime_error("window gone");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(commits.size(), before);
    EXPECT_EQ(wallet->GetAmount(C::Gem), 22u);
    wallet->Earn(C::Gem, 1, "Test");
    EXPECT_EQ(commits.size(), before + 1);
}

}  // namespace
}  // namespace Quillmoor::Economy
