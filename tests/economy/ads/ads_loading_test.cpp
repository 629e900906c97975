// The ads manager's loading: one request per zone at a time, the request order, the 15 s
// time-out and late answers, the switch record and the placement record.

#include "economy/ads/ads_settings.h"
#include "economy/ads/reward_transaction_guard.h"
#include "platform/ads/recording_ad_backend.h"
#include "platform/resources/resources.h"
#include "support/economy/ads_fixture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace Quillmoor::Ads {
namespace {

using Platform::RecordingAdBackend;
using Zones = std::vector<std::pair<EAdZone, bool>>;

// The recording library leaves a request open until the test calls Succeed or Fail with the
// request's index, so each test controls when, and whether, an answer arrives.
class AdsLoading : public Testing::AdsFixture {};

TEST_F(AdsLoading, OneRequestPerZoneAndTheFourZonesInPlacementOrder) {
    RecordingAdBackend library;
    AdsManager& ads = MakeManager(library);
    // Consent is passed on once, when the manager is made.
    EXPECT_EQ(library.consents, std::vector<bool>{true});
    ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
    // Dropped, because the zone's first request is still open.
    ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
    ASSERT_EQ(library.requests.size(), 1u);

    ads.RequestForVideoAd();  // MainPage is still loading: the other three follow in the record's order
    const auto& ids = AdsManager::TapsellRewardIDs();
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0].first, EAdZone::MainPage);
    EXPECT_EQ(ids[1].first, EAdZone::Match3Start);
    EXPECT_EQ(ids[2].first, EAdZone::Match3Lose);
    EXPECT_EQ(ids[3].first, EAdZone::Match3Finish);
    std::vector<std::string> expected;
    // Builds the expected list from the record's order. MainPage's entry comes from the single
    // request above, so a repeated request for it would show up here as a fifth placement.
    for (const auto& [zone, id] : ids) expected.push_back(id);
    EXPECT_EQ(library.placements(), expected);
}

TEST_F(AdsLoading, TimeOutLeavesTheZoneUnavailableAndALateSuccessStillMakesItReady) {
    RecordingAdBackend library;
    AdsManager& ads = MakeManager(library);
    ads.TapsellRequestAddForAddZone(EAdZone::Match3Lose);
    // 14 steps of one second stay below the 15 s limit, so the zone must still be loading.
    for (int i = 0; i < 14; ++i) Step(1.0);
    EXPECT_TRUE(ads.IsLoading(EAdZone::Match3Lose));
    announcements.clear();
    // Two more steps bring the total to 16 s, clearly past the limit, so the test does not depend
    // on what happens at exactly 15. The list was cleared before, which leaves only the time-out's
    // own announcement.
    Step(1.0);
    Step(1.0);
    EXPECT_FALSE(ads.IsLoading(EAdZone::Match3Lose));
    EXPECT_EQ(announcements, (Zones{{EAdZone::Match3Lose, false}}));

    // Answers the request that already timed out. No newer one has been made, and the ad it brings
    // is kept.
    library.Succeed(0, "late-ad");
    EXPECT_TRUE(ads.IsAvailable(EAdZone::Match3Lose));
    EXPECT_EQ(ads.LoadedAdId(EAdZone::Match3Lose), "late-ad");
    EXPECT_EQ(announcements.back(), std::make_pair(EAdZone::Match3Lose, true));

    // Ready zones do not time out, and a new request starts only once the zone is not loading.
    for (int i = 0; i < 20; ++i) Step(1.0);
    EXPECT_TRUE(ads.IsAvailable(EAdZone::Match3Lose));
}

TEST_F(AdsLoading, FailureOrAnEmptyAdIdMakesTheZoneUnavailable) {
    RecordingAdBackend library;
    AdsManager& ads = MakeManager(library);
    ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
    library.Succeed(0, "first");
    ASSERT_TRUE(ads.IsAvailable(EAdZone::MainPage));
    // A zone that is ready but not loading accepts a new request. When that one fails, the ad from
    // the first is lost too, and its id becomes empty.
    ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
    library.Fail(1, "no fill");
    EXPECT_FALSE(ads.IsAvailable(EAdZone::MainPage));
    EXPECT_EQ(ads.LoadedAdId(EAdZone::MainPage), "");
    EXPECT_FALSE(ads.IsLoading(EAdZone::MainPage));

    ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
    // The library reports success, but without an id there is nothing to show, so the manager
    // treats it like a failure.
    library.Succeed(2, "");
    EXPECT_FALSE(ads.IsAvailable(EAdZone::MainPage));
    EXPECT_FALSE(ads.IsLoading(EAdZone::MainPage));
    // Nothing waits on a finished request: no time-out announces later.
    announcements.clear();
    for (int i = 0; i < 20; ++i) Step(1.0);
    EXPECT_TRUE(announcements.empty());
}

TEST_F(AdsLoading, AdsOffAnnouncesEveryZoneUnavailableRequestsNothingAndPlaysNothing) {
    RecordingAdBackend library;
    AdsManager& ads = MakeManager(library, AdsSettings{1, false});
    // With ads switched off, the manager does not even pass on consent.
    EXPECT_TRUE(library.consents.empty());
    ads.NotifyCurrentAvailability();
    // This order has Match3Finish before Match3Lose, unlike the placement record, which lists
    // Match3Lose first.
    EXPECT_EQ(announcements, (Zones{{EAdZone::MainPage, false},
                                    {EAdZone::Match3Start, false},
                                    {EAdZone::Match3Finish, false},
                                    {EAdZone::Match3Lose, false}}));
    ads.RequestForVideoAd();
    ads.TapsellRequestAddForAddZone(EAdZone::MainPage);
    ads.PlayVideoAd(EAdZone::MainPage);
    EXPECT_TRUE(library.requests.empty());
    EXPECT_TRUE(library.views.empty());
    EXPECT_TRUE(statuses.empty());
    EXPECT_TRUE(failures.empty());
    // The play call returned before opening a session, so the id is still 0, and no status or
    // failure was raised either.
    EXPECT_EQ(RewardTransactionGuard::ActiveSessionId(), 0);
}

// Creates missing folders first, since opening a file stream does not. The stream is a temporary
// and closes at the end of its statement, so the text is written out before the test reads the
// record back.
void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

TEST_F(AdsLoading, SwitchAndPlacementRecords) {
    TestSupport::TempDir assets;
    const std::string placements = R"({"TapsellRewardIDs": {"MainPage": "0123456789abcdef01234567",
        "Match3Start": "1123456789abcdef01234567", "Match3Lose": "2123456789abcdef01234567",
        "Match3Finish": "3123456789abcdef01234567"}})";
    Write(assets / "records/Ads/AdsManager.json", placements);
    // Points the resource lookup at the temporary folder, so that the records written there are
    // the ones loaded.
    Platform::Resources::SetAssetRoot(assets.Path());
    RecordingAdBackend library;

    // No switch record: the manager's own switch is on, the meta game's check is off.
    EXPECT_FALSE(AdsSettings::Load().has_value());
    EXPECT_FALSE(AdsSettings::AreEnabled());
    // Hands the manager the empty result itself, which it takes as "on", although AreEnabled
    // answers false for the same missing record.
    AdsManager& withoutRecord = MakeManager(library, AdsSettings::Load());
    EXPECT_TRUE(withoutRecord.AreVideoAdsEnabled());

    struct Row {
        const char* settings;
        bool enabled;
    };
    // Only a real boolean true turns ads on. A string, an array and cut-off JSON all still yield a
    // value, with ads off, so a broken record is not mistaken for a missing one, which would leave
    // the manager's switch on.
    for (const Row& row : {Row{R"({"VideoAdsEnabled": true, "TapsellShare": 1})", true},
                           Row{R"({"VideoAdsEnabled": false})", false},
                           Row{R"({"VideoAdsEnabled": "yes"})", false},
                           Row{R"([1, 2])", false},
                           Row{R"({"VideoAdsEnabled": tr)", false}}) {
        Write(assets / "records/AdsSettings.json", row.settings);
        auto loaded = AdsSettings::Load();
        ASSERT_TRUE(loaded.has_value()) << row.settings;
        EXPECT_EQ(loaded->VideoAdsEnabled, row.enabled) << row.settings;
        EXPECT_EQ(AdsSettings::AreEnabled(), row.enabled) << row.settings;
    }

    // A placement id that is not 24 lower-case hexadecimal digits turns ads off.
    for (const char* bad : {R"({"TapsellRewardIDs": {"MainPage": "0123456789ABCDEF01234567"}})", "{", R"({"x": 1})"}) {
        // The placement ids are static and were filled from the good record above; without the
        // reset they could hide the bad one.
        AdsManager::ResetStatics();
        Write(assets / "records/Ads/AdsManager.json", bad);
        EXPECT_FALSE(AdsManager::LoadTapsellRewardIDs()) << bad;
        EXPECT_TRUE(AdsManager::TapsellRewardIDs().empty());
        // The settings say "on" here, so the placement record alone is what turns ads off.
        AdsManager& off = MakeManager(library, AdsSettings{1, true});
        EXPECT_FALSE(off.AreVideoAdsEnabled()) << bad;
    }
}

}  // namespace
}  // namespace Quillmoor::Ads
