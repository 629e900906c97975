// The reward decision from the ad library's callbacks: one script per row, then sessions,
// late callbacks and views with no video.

#include "economy/ads/reward_transaction_guard.h"
#include "platform/ads/scripted_ad_backend.h"
#include "support/economy/ad_reward_consumers.h"
#include "support/economy/ads_fixture.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

namespace Quillmoor::Ads {
namespace {

using Platform::AdScript;
using Platform::ScriptedAdBackend;

// The profile is not installed during set-up. Tests that read its counters install it themselves,
// and the table does so again for every row.
class AdsRewardDecision : public Testing::AdsFixture {
protected:
    // Loads MainPage, plays it, and runs the view's script out.
    void WatchMainPage(AdsManager& ads) {
        ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
        // A failed ASSERT in a helper leaves only the helper, so the calling test would go on to
        // its own checks.
        ASSERT_TRUE(RunUntil([&] { return ads.IsAvailable(EAdZone::MainPage); }));
        ads.PlayVideoAd(EAdZone::MainPage);
        RunFrames(10);
    }
    Testing::FakeAdsProfile profile;
};

// Runs each callback script through a fresh manager and compares the decisions raised with the
// row. The steps are a JSON array that is pasted into the script. An empty decision list means
// that no status was raised at all, which differs from a refusal, listed as false.
TEST_F(AdsRewardDecision, TableOfViews) {
    struct Row {
        const char* name;
        const char* steps;
        std::vector<bool> decisions;  // the AdRewardStatus raised, in order
        int failures;
    };
    // The first deciding callback settles a view. In "failed after a grant", the grant stands as
    // the only decision although the failure is still reported, giving {true} and 1 failure. A
    // bare "closed" counts as completed, so "second closed" is paid by its first step and the
    // three after it change nothing.
    const Row rows[] = {
        {"skipped after rewarded pays", R"(["rewarded", {"event": "closed", "state": "Skipped"}])", {true}, 0},
        {"completed without rewarded pays", R"([{"event": "closed", "state": "Completed"}])", {true}, 0},
        {"skipped alone pays nothing", R"([{"event": "closed", "state": "Skipped"}])", {false}, 0},
        {"unknown state alone pays nothing", R"([{"event": "closed", "state": "Unknown"}])", {false}, 0},
        {"rewarded after closed is too late", R"([{"event": "closed", "state": "Skipped"}, "rewarded"])", {false}, 0},
        {"failed after a grant leaves it", R"(["rewarded", {"event": "closed", "state": "Skipped"}, "failed"])", {true}, 1},
        {"second closed pays nothing more", R"(["closed", "closed", "rewarded", "closed"])", {true}, 0},
        {"failed alone refuses", R"(["impression", "click", {"event": "failed", "message": "network"}])", {false}, 1},
        {"callbacks for another ad id are ignored", R"([{"event": "rewarded", "adId": "x"}, {"event": "closed", "adId": "x"}])", {}, 0},
        {"nothing at all decides nothing", R"([])", {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The session number and the grants are static. Clearing them lets each row start at
        // session 1, which the checks below rely on. The profile is then rebuilt and installed
        // again, so counters do not carry over from the row before.
        Quillmoor::Testing::ResetAllStatics();
        profile = Testing::FakeAdsProfile();
        profile.Install();
        statuses.clear();
        failures.clear();
        ScriptedAdBackend library(AdScript::Parse(std::string(R"({"shows": [{"steps": )") + row.steps + "}]}"));
        AdsManager& ads = MakeManager(library);
        WatchMainPage(ads);
        std::vector<bool> decisions;
        for (const auto& s : statuses) {
            EXPECT_EQ(s.zone, EAdZone::MainPage);
            EXPECT_EQ(s.session, 1);
            decisions.push_back(s.granted);
        }
        EXPECT_EQ(decisions, row.decisions);
        EXPECT_EQ(static_cast<int>(failures.size()), row.failures);
        // The first decision tells whether the view paid; no row lists more than one.
        bool paid = !row.decisions.empty() && row.decisions.front();
        EXPECT_EQ(profile.GetIntVariable("MainPage"), paid ? 1 : 0);
        // A refused view leaves the counter present with the value 0, while a view without any
        // decision never creates it.
        EXPECT_EQ(profile.HasIntVariable("MainPage"), !row.decisions.empty());
        EXPECT_EQ(RewardTransactionGuard::IsRewardGranted(EAdZone::MainPage, 1), paid);
        // The used video is gone and the next load started.
        EXPECT_GE(library.requestedPlacements().size(), row.decisions.empty() && row.failures == 0 ? 1u : 2u);
        // The library is local to this round of the loop, so the manager that uses it has to go
        // first.
        DestroyImmediate(ads.sceneObject());
    }
}

TEST_F(AdsRewardDecision, FailedViewMessages) {
    ScriptedAdBackend library(AdScript::Parse(R"({"shows": [{"steps": [{"event": "failed", "message": ""}]},
                                                           {"steps": [{"event": "failed", "message": "no network"}]}]})"));
    AdsManager& ads = MakeManager(library);
    WatchMainPage(ads);
    WatchMainPage(ads);
    // An empty message from the library is replaced by the manager's own text, while "no network"
    // is passed on unchanged.
    EXPECT_EQ(failures, (std::vector<std::string>{AdsManager::ShowFailedMessage, "no network"}));
    EXPECT_EQ(statuses, (std::vector<Status>{{EAdZone::MainPage, false, 1}, {EAdZone::MainPage, false, 2}}));
}

TEST_F(AdsRewardDecision, NoVideoRefusesWithTheNotReadyMessageAndStartsALoad) {
    ScriptedAdBackend library(AdScript::Parse(R"({"loads": [{"result": "never"}]})"));
    AdsManager& ads = MakeManager(library);
    // Nothing was loaded before this call. It still opens session 1, refuses it at once and
    // requests a video, so the zone ends up loading while the library has shown nothing.
    ads.PlayVideoAd(EAdZone::Match3Start);
    EXPECT_EQ(failures, std::vector<std::string>{AdsManager::NotReadyMessage});
    EXPECT_EQ(statuses, (std::vector<Status>{{EAdZone::Match3Start, false, 1}}));
    EXPECT_EQ(library.requestedPlacements().size(), 1u);
    EXPECT_TRUE(ads.IsLoading(EAdZone::Match3Start));
    EXPECT_TRUE(library.shownAdIds().empty());
}

TEST_F(AdsRewardDecision, SessionsNumberOnAndALateCallbackCountsOnlyForTheSameZone) {
    // View 1 closes late as Completed; before that, session 2 opens on another zone: the late
    // close is ignored.
    ScriptedAdBackend library(AdScript::Parse(R"({
        "loads": [{"adId": "m1"}, {"result": "never"}],
        "shows": [{"steps": [{"event": "closed", "delayFrames": 30}]}, {"steps": []}]})"));
    profile.Install();
    AdsManager& ads = MakeManager(library);
    ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
    ASSERT_TRUE(RunUntil([&] { return ads.IsAvailable(EAdZone::MainPage); }));
    ads.PlayVideoAd(EAdZone::MainPage);                // session 1
    // The first view is still running, but this call makes session 2 on another zone the active
    // one. Its load never finishes, so it is refused immediately.
    ads.PlayVideoAd(EAdZone::Match3Finish);            // session 2: no video
    EXPECT_EQ(statuses, (std::vector<Status>{{EAdZone::Match3Finish, false, 2}}));
    RunFrames(40);                                     // the late close meets session 2: ignored
    EXPECT_EQ(statuses.size(), 1u);
    EXPECT_EQ(profile.GetIntVariable("MainPage"), 0);

    ads.PlayVideoAd(EAdZone::Match3Start);  // no video either: session 3
    EXPECT_EQ(statuses.back(), (Status{EAdZone::Match3Start, false, 3}));
    EXPECT_EQ(RewardTransactionGuard::ActiveSessionId(), 3);
}

// The second view's script is empty, so the grant can come only from the first view's late close.
// It arrives while session 2 is active on the same zone and is booked there: one status with
// session 2, one count, and session 1 stays without a grant.
TEST_F(AdsRewardDecision, ALateGrantPaysTheNewSessionOfTheSameZone) {
    ScriptedAdBackend library(AdScript::Parse(R"({"loads": [{"adId": "m1"}],
        "shows": [{"steps": [{"event": "closed", "state": "Completed", "delayFrames": 30}]}, {"steps": []}]})"));
    profile.Install();
    AdsManager& ads = MakeManager(library);
    ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
    ASSERT_TRUE(RunUntil([&] { return ads.IsAvailable(EAdZone::MainPage); }));
    ads.PlayVideoAd(EAdZone::MainPage);  // session 1
    // The first view has not ended, so its video has not been used up and can be shown again.
    ads.PlayVideoAd(EAdZone::MainPage);  // session 2 shows the same video again
    // 40 frames go past the 30-frame delay of the late close.
    RunFrames(40);
    EXPECT_EQ(statuses, (std::vector<Status>{{EAdZone::MainPage, true, 2}}));
    EXPECT_EQ(profile.GetIntVariable("MainPage"), 1);
    EXPECT_FALSE(RewardTransactionGuard::IsRewardGranted(EAdZone::MainPage, 1));
}

}  // namespace
}  // namespace Quillmoor::Ads
