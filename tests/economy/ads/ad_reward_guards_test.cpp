// The reward guards with the reward's consumers: once per session for every consumer, one save
// for a reward (its one wallet commit), no hold-back of other saves, and the stand-in library end
// to end.

#include "economy/ads/reward_transaction_guard.h"
#include "platform/ads/scripted_ad_backend.h"
#include "platform/ads/standin_ad_backend.h"
#include "platform/scene/scene_object.h"
#include "support/economy/ad_reward_consumers.h"
#include "support/economy/ads_fixture.h"

#include <gtest/gtest.h>

namespace Quillmoor::Ads {
namespace {

using Economy::CurrencyName;
using Platform::AdScript;
using Platform::ScriptedAdBackend;

// Installs a fake profile after the base set-up. Its wallet, counters and save counts are what the
// tests read to see how often a reward was paid and stored.
class AdRewardGuards : public Testing::AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        profile.Install();
    }
    Testing::FakeAdsProfile profile;
};

TEST_F(AdRewardGuards, EveryConsumerPassesOncePerSession) {
    // Reset opens a session and makes it the active one, and the numbers start at 1. The guard's
    // calls then name that session by its id.
    RewardTransactionGuard::Reset(EAdZone::Match3Finish);
    const std::int32_t id = RewardTransactionGuard::ActiveSessionId();
    EXPECT_EQ(id, 1);
    // Before the grant neither the meta game nor the home UI may act; the wallet's gate is by id only.
    EXPECT_FALSE(RewardTransactionGuard::TryBeginMetaProcessing(EAdZone::Match3Finish, id));
    EXPECT_TRUE(RewardTransactionGuard::CanGrantReward(EAdZone::Match3Finish, id));
    RewardTransactionGuard::MarkRewardGranted(EAdZone::MainPage, id);  // wrong zone: no grant
    EXPECT_FALSE(RewardTransactionGuard::IsRewardGranted(EAdZone::Match3Finish, id));
    // With the matching zone the grant is recorded, which also closes CanGrantReward for this
    // session: it was true a moment ago and is false from here on.
    RewardTransactionGuard::MarkRewardGranted(EAdZone::Match3Finish, id);
    EXPECT_FALSE(RewardTransactionGuard::CanGrantReward(EAdZone::Match3Finish, id));

    // Each of the three consumers has its own gate. All of them pass in the first round, so one
    // does not use up another's turn, and all are refused in the second.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(RewardTransactionGuard::TryBeginMetaProcessing(EAdZone::Match3Finish, id), pass == 0);
        EXPECT_EQ(RewardTransactionGuard::TryBeginUiProcessing(EAdZone::Match3Finish, id), pass == 0);
        EXPECT_EQ(RewardTransactionGuard::TryBeginWalletReward(id), pass == 0);
    }
    EXPECT_FALSE(RewardTransactionGuard::TryBeginUiProcessing(EAdZone::MainPage, id));
    // 0 is what ActiveSessionId reports before a session was opened, so it must not match the
    // active one.
    EXPECT_FALSE(RewardTransactionGuard::IsActiveSession(EAdZone::Match3Finish, 0));

    // A second Reset for the same zone still gives a new id, 2. The wallet's gate opens again for
    // 2 but stays shut for 1.
    RewardTransactionGuard::Reset(EAdZone::Match3Finish);
    EXPECT_EQ(RewardTransactionGuard::ActiveSessionId(), 2);
    EXPECT_FALSE(RewardTransactionGuard::TryBeginWalletReward(id));  // the old session is over
    EXPECT_TRUE(RewardTransactionGuard::TryBeginWalletReward(2));
}

TEST_F(AdRewardGuards, MainPageRewardPaysOnceCountsOnceAndSavesOnce) {
    // One view whose callbacks keep coming after the reward: two closes and a failure follow it,
    // and none of them may pay, count or save again.
    ScriptedAdBackend library(AdScript::Parse(R"({"shows": [{"steps": ["rewarded", "closed", "closed", "failed"]}]})"));
    AdsManager& ads = MakeManager(library);
    // The two amounts are the gems for the main page, 20, and for a won match, 30.
    Testing::HomeUiAdRewardConsumer homeUi(profile, 20, 30);
    Testing::MetaAdRewardConsumer meta(ads, profile, homeUi);
    const std::uint32_t gemsBefore = profile.wallet->GetAmount(CurrencyName::Gem);

    ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
    ASSERT_TRUE(RunUntil([&] { return ads.IsAvailable(EAdZone::MainPage); }));
    ads.PlayVideoAd(EAdZone::MainPage);
    RunFrames(10);

    EXPECT_EQ(profile.wallet->GetAmount(CurrencyName::Gem), gemsBefore + 20);
    EXPECT_EQ(profile.GetIntVariable("MainPage"), 1);
    EXPECT_EQ(profile.GetIntVariable("AdsWatched"), 1);
    // The gems and both counters end up in a single save. The wallet-change count of 0 shows that
    // the gems did not trigger a save of their own beside it.
    EXPECT_EQ(profile.saves, 1);
    EXPECT_EQ(profile.cloudSaves, 1);
    EXPECT_EQ(profile.walletChangeSaves, 0);
    EXPECT_EQ(homeUi.walletRewards, 1);
    EXPECT_EQ(homeUi.confirmedWindows, 1);

    // The next wallet change is a commit of its own: saved at once, nothing held back.
    profile.wallet->Earn(CurrencyName::Coin, 5, "test");
    EXPECT_EQ(profile.saves, 2);
    EXPECT_EQ(profile.walletChangeSaves, 1);
}

// A won match pays 30 gems, a lost one pays 0, yet both views count as watched, confirm a window
// and cost one save each. That makes 2 for each total after the loop.
TEST_F(AdRewardGuards, WinRewardPaysItsOwnGemsAndMovesZonesPayNone) {
    ScriptedAdBackend library;
    AdsManager& ads = MakeManager(library);
    Testing::HomeUiAdRewardConsumer homeUi(profile, 20, 30);
    Testing::MetaAdRewardConsumer meta(ads, profile, homeUi);
    for (EAdZone zone : {EAdZone::Match3Finish, EAdZone::Match3Lose}) {
        // Read again in each round, so the lost match is measured against the balance that already
        // includes the 30 gems of the win.
        const std::uint32_t before = profile.wallet->GetAmount(CurrencyName::Gem);
        ads.TapsellRequestAddForAddZone(zone);
        ASSERT_TRUE(RunUntil([&] { return ads.IsAvailable(zone); }));
        ads.PlayVideoAd(zone);
        RunFrames(5);
        EXPECT_EQ(profile.wallet->GetAmount(CurrencyName::Gem) - before, zone == EAdZone::Match3Finish ? 30u : 0u);
        EXPECT_EQ(profile.GetIntVariable(std::string(ToString(zone))), 1);
    }
    EXPECT_EQ(profile.GetIntVariable("AdsWatched"), 2);
    EXPECT_EQ(homeUi.confirmedWindows, 2);
    EXPECT_EQ(profile.saves, 2);
}

TEST_F(AdRewardGuards, AnOpenSessionHoldsNoSaveBackOnlyTheRewardsTransactionJoinsItsChanges) {
    ScriptedAdBackend library;
    AdsManager& ads = MakeManager(library);
    Testing::HomeUiAdRewardConsumer homeUi(profile, 20, 30);
    Testing::MetaAdRewardConsumer meta(ads, profile, homeUi);
    // Opens the session by hand without playing a video, so the test alone decides when the grant
    // and the status signals come.
    RewardTransactionGuard::Reset(EAdZone::MainPage);
    // A change while the view plays is its own commit.
    profile.wallet->Earn(CurrencyName::Coin, 5, "test");
    EXPECT_EQ(profile.saves, 1);
    EXPECT_EQ(profile.walletChangeSaves, 1);
    // The reward's count and gems, paid twice over by the consumers' repeats, are still one save.
    const std::int32_t id = RewardTransactionGuard::ActiveSessionId();
    RewardTransactionGuard::MarkRewardGranted(EAdZone::MainPage, id);
    // The same status is raised twice with the same id. The consumers' gates let only the first
    // through, so saves go from 1 to 2, not 3, and the wallet's own count stays at 1.
    ads.AdRewardStatus.Raise(EAdZone::MainPage, true, id);
    ads.AdRewardStatus.Raise(EAdZone::MainPage, true, id);
    EXPECT_EQ(profile.saves, 2);
    EXPECT_EQ(profile.walletChangeSaves, 1);
    EXPECT_EQ(homeUi.walletRewards, 1);
}

TEST_F(AdRewardGuards, RefusedViewsPayNothingAndLaterWalletChangesSave) {
    // The first load succeeds and the second never answers. The first view is therefore skipped by
    // the user, and the second attempt finds no video, so the second entry under "shows" is not
    // reached.
    ScriptedAdBackend library(AdScript::Parse(R"({"loads": [{}, {"result": "never"}],
        "shows": [{"steps": [{"event": "closed", "state": "Skipped"}]}, {"steps": ["failed"]}]})"));
    AdsManager& ads = MakeManager(library);
    Testing::HomeUiAdRewardConsumer homeUi(profile);
    Testing::MetaAdRewardConsumer meta(ads, profile, homeUi);
    ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
    ASSERT_TRUE(RunUntil([&] { return ads.IsAvailable(EAdZone::MainPage); }));
    ads.PlayVideoAd(EAdZone::MainPage);  // skipped
    RunFrames(5);
    ads.PlayVideoAd(EAdZone::MainPage);  // not ready: the reload never answers
    // Both refusals, the skipped view and the one without a video, make the home UI drop its
    // pending window.
    EXPECT_EQ(homeUi.forgottenWindows, 2);
    profile.wallet->Earn(CurrencyName::Coin, 1, "test");
    // The refused sessions leave nothing behind that would hold this change back: it is saved as a
    // commit of its own.
    EXPECT_EQ(profile.walletChangeSaves, 1);
    EXPECT_EQ(profile.GetIntVariable("AdsWatched"), 0);
}

TEST_F(AdRewardGuards, StandInPaysAWatchedClipOnceAndNothingForSkipEachClipANewLoad) {
    Platform::StandInAdBackend library;
    AdsManager& ads = MakeManager(library);
    Testing::HomeUiAdRewardConsumer homeUi(profile);
    Testing::MetaAdRewardConsumer meta(ads, profile, homeUi);
    std::vector<std::string> loaded;
    // Subscribed before the first request so that no load is missed. The result is kept in a
    // variable so the subscription lasts through the test.
    auto loadsSeen = ads.VideoReadyToPlay.Subscribe([&](EAdZone zone, bool ready) {
        if (ready) loaded.push_back(ads.LoadedAdId(zone));
    });

    ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
    ASSERT_TRUE(RunUntil([&] { return ads.IsAvailable(EAdZone::MainPage); }));
    ads.PlayVideoAd(EAdZone::MainPage);
    RunFrames(2);
    ASSERT_NE(Platform::StandInAdBackend::ActiveOverlay(), nullptr);
    // Nobody presses skip here, so the clip has to end by itself; the limit of 60 * 7 = 420 leaves
    // it time to do so.
    ASSERT_TRUE(RunUntil([&] { return Platform::StandInAdBackend::ActiveOverlay() == nullptr; }, 60 * 7));
    RunFrames(2);
    EXPECT_EQ(statuses, (std::vector<Status>{{EAdZone::MainPage, true, 1}}));
    EXPECT_EQ(profile.GetIntVariable("MainPage"), 1);
    EXPECT_EQ(profile.saves, 1);

    // No request is made here: the manager started the next load by itself once the first clip was
    // used.
    ASSERT_TRUE(RunUntil([&] { return ads.IsAvailable(EAdZone::MainPage); }));
    ads.PlayVideoAd(EAdZone::MainPage);
    // Lets the clip run for a while first, so that the skip lands in the middle of the view.
    RunFrames(30);
    ASSERT_TRUE(Platform::StandInAdBackend::PressSkip());
    RunFrames(2);
    EXPECT_EQ(Platform::StandInAdBackend::ActiveOverlay(), nullptr);
    EXPECT_EQ(statuses.back(), (Status{EAdZone::MainPage, false, 2}));
    EXPECT_EQ(profile.GetIntVariable("MainPage"), 1);
    EXPECT_EQ(profile.GetIntVariable("AdsWatched"), 1);

    ASSERT_TRUE(RunUntil([&] { return ads.IsAvailable(EAdZone::MainPage); }));
    // Three loads were announced: the one requested at the start, the one after the watched clip
    // and the one after the skipped clip. Each must bring an ad id different from the one before
    // it.
    ASSERT_EQ(loaded.size(), 3u);
    EXPECT_NE(loaded[0], loaded[1]);
    EXPECT_NE(loaded[1], loaded[2]);
}

}  // namespace
}  // namespace Quillmoor::Ads
