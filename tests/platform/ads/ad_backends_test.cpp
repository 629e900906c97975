// The ad library's backends: the registry, the script's reading and its bad input, scripted
// answers never inside the call and on their delays, and the stand-in's overlay.

#include "platform/ads/recording_ad_backend.h"
#include "platform/ads/scripted_ad_backend.h"
#include "platform/ads/standin_ad_backend.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/text_label.h"
#include "support/headless_fixture.h"

#include <gtest/gtest.h>

namespace Quillmoor::Platform {
namespace {

// Create hands back a backend whose Name() repeats the key it was asked for and throws on an
// unknown key, while Use makes the named backend the library's current one.
TEST(AdBackendsRegistry, NamedBackendsAndUnknownNames) {
    for (const char* name : {"standin", "scripted", "recording"}) EXPECT_EQ(AdBackends::Create(name)->Name(), name);
    EXPECT_THROW(AdBackends::Create("tapsell"), std::invalid_argument);
    AdLibrary::Use("recording");
    ASSERT_NE(AdLibrary::Current(), nullptr);
    EXPECT_EQ(AdLibrary::Current()->Name(), "recording");
    // After the reset Current() is null rather than a default backend, and the choice made here
    // does not carry over into later tests of the same process.
    AdLibrary::ResetForTests();
    EXPECT_EQ(AdLibrary::Current(), nullptr);
}

TEST(AdScriptParse, ReadsEveryFormAndNamesWhatIsWrong) {
    // A step may be a bare event name or an object. Both forms stand in one list, so steps[0]
    // comes from a string and steps[1] from an object with its own state, delay and ad id.
    AdScript script = AdScript::Parse(R"({"loads": [{"result": "fail", "error": "e", "delayMs": 250}, {"adId": "a"}],
        "shows": [{"steps": ["click", {"event": "closed", "state": "Skipped", "delayFrames": 3, "adId": "z"}]}],
        "watch": ["MainPage"]})");
    ASSERT_EQ(script.loads.size(), 2u);
    EXPECT_EQ(script.loads[0].result, AdScriptLoad::Result::Fail);
    // Milliseconds and frames land in separate fields of one delay: 250 here, and 3 frames for the
    // closed step below.
    EXPECT_EQ(script.loads[0].delay.milliseconds, 250);
    EXPECT_EQ(script.loads[1].adId, "a");
    ASSERT_EQ(script.shows.at(0).steps.size(), 2u);
    const AdScriptStep& closed = script.shows[0].steps[1];
    EXPECT_EQ(closed.state, AdCompletionState::Skipped);
    EXPECT_EQ(closed.delay.frames, 3);
    EXPECT_EQ(closed.adId, std::optional<std::string>("z"));
    EXPECT_EQ(script.watch, std::vector<std::string>{"MainPage"});

    struct Bad {
        const char* text;
        const char* says;
    };
    // Each row pairs a bad script with a fragment its error must contain, so the wording can
    // change but the place must be named. Indexes count from zero: "explode" is the second step of
    // the first show, hence shows[0].steps[1].
    for (const Bad& bad : {Bad{"{", "not JSON"}, Bad{"[]", "JSON object"}, Bad{R"({"load": []})", "unknown key"},
                           Bad{R"({"loads": [{"result": "maybe"}]})", "loads[0]"},
                           Bad{R"({"loads": [{"delayFrames": -1}]})", "delayFrames"},
                           Bad{R"({"loads": [{"delayFrames": 1, "delayMs": 2}]})", "not both"},
                           Bad{R"({"shows": [{"steps": ["closed", "explode"]}]})", "shows[0].steps[1]"},
                           Bad{R"({"shows": [{"steps": [{"event": "failed", "state": "Skipped"}]}]})", "only closed"},
                           Bad{R"({"watch": [3]})", "watch[0]"}}) {
        try {
            AdScript::Parse(bad.text);
            // Reached only when Parse accepted the text; without this line such a row would pass
            // unnoticed.
            ADD_FAILURE() << bad.text;
        } catch (const AdScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.says), std::string::npos) << bad.text << ": " << e.what();
        }
    }
}

class ScriptedAds : public Testing::HeadlessFixture {};

TEST_F(ScriptedAds, AnswersComeLaterInScriptOrderThenByDefault) {
    ScriptedAdBackend ads(AdScript::Parse(R"({"loads": [{"result": "fail", "error": "no fill", "delayFrames": 3},
        {"result": "never"}, {"adId": "given", "delayMs": 100}],
        "shows": [{"steps": [{"event": "closed", "state": "Skipped"}, "rewarded", "closed", {"event": "failed", "message": "m"}]}]})"));
    std::vector<std::string> seen;
    auto request = [&] {
        ads.RequestRewardedAd("p", [&](const std::string& id) { seen.push_back("ok " + id); },
                              [&](const std::string& e) { seen.push_back("fail " + e); });
    };
    // Requests take the script's loads in order: the first fails after 3 frames, the second is
    // never answered, the third succeeds after 100 ms, and the fourth finds the list used up.
    for (int i = 0; i < 4; ++i) request();
    EXPECT_TRUE(seen.empty());  // never inside the call
    RunFrames(2);
    EXPECT_EQ(seen, std::vector<std::string>{"ok scripted-1"});  // past the script: the default, after one frame
    // Four frames in all: past the 3-frame failure, with the 100 ms load still waiting.
    RunFrames(2);
    EXPECT_EQ(seen.back(), "fail no fill");
    // One frame longer than 100 ms, so the third load falls due whatever time had already passed.
    Step(0.11);
    EXPECT_EQ(seen.back(), "ok given");
    RunFrames(100);
    EXPECT_EQ(seen.size(), 3u);  // "never" never answers
    EXPECT_EQ(ads.requestedPlacements().size(), 4u);

    seen.clear();
    RewardedAdCallbacks cb;
    cb.onClosed = [&](const std::string& id, AdCompletionState s) { seen.push_back(id + " closed " + std::string(ToString(s))); };
    cb.onRewarded = [&](const std::string& id) { seen.push_back(id + " rewarded"); };
    cb.onFailed = [&](const std::string& id, const std::string& m) { seen.push_back(id + " failed " + m); };
    // Two shows overlap. "given" takes the only scripted show and "other" gets the default,
    // rewarded then closed as Completed. Their steps interleave frame by frame, and the script is
    // replayed as written, even a reward after a skip and a second close.
    ads.ShowRewardedAd("given", cb);
    ads.ShowRewardedAd("other", cb);
    RunFrames(10);
    EXPECT_EQ(seen, (std::vector<std::string>{"given closed Skipped", "other rewarded", "given rewarded", "other closed Completed",
                                              "given closed Completed", "given failed m"}));
}

TEST_F(ScriptedAds, AnswersOfADestroyedBackendAreDropped) {
    bool answered = false;
    {
        ScriptedAdBackend ads;
        // The request is still pending when the block destroys the backend. The flag outlives the
        // block, so a late answer would show in it.
        ads.RequestRewardedAd("p", [&](const std::string&) { answered = true; }, nullptr);
    }
    RunFrames(3);
    EXPECT_FALSE(answered);
}

TEST_F(ScriptedAds, StandInOverlayCountsDownAndPlaysEachAdIdOnce) {
    StandInAdBackend ads;
    std::string adId;
    ads.RequestRewardedAd("0123456789abcdef01234567", [&](const std::string& id) { adId = id; }, nullptr);
    RunFrames(2);
    EXPECT_TRUE(adId.empty());  // loads take a moment
    RunFrames(40);
    ASSERT_FALSE(adId.empty());

    std::vector<std::string> seen;
    RewardedAdCallbacks cb;
    cb.onImpression = [&](const std::string&) { seen.push_back("impression"); };
    cb.onClosed = [&](const std::string&, AdCompletionState s) { seen.push_back("closed " + std::string(ToString(s))); };
    cb.onRewarded = [&](const std::string&) { seen.push_back("rewarded"); };
    cb.onFailed = [&](const std::string&, const std::string& m) { seen.push_back("failed " + m); };
    ads.ShowRewardedAd(adId, cb);
    SceneObject* overlay = StandInAdBackend::ActiveOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(overlay->FindChild("Skip"), nullptr);
    auto* seconds = overlay->FindChild("Countdown/Seconds")->GetComponent<UI::TextLabel>();
    // Three frames in, about 4.95 s remain and the label reads 5; after 120 more, about 2.95 s
    // remain and it reads 3. Truncating would give 4 and 2.
    RunFrames(3);
    EXPECT_EQ(seconds->text(), "5");
    RunFrames(60 * 2);
    EXPECT_EQ(seconds->text(), "3");
    // This makes 308 frames, about 5.13 s at 60 a second, just past the countdown's end.
    RunFrames(60 * 3 + 5);
    EXPECT_EQ(StandInAdBackend::ActiveOverlay(), nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"impression", "rewarded", "closed Completed"}));

    // Shown once: showing it again fails, later.
    seen.clear();
    ads.ShowRewardedAd(adId, cb);
    EXPECT_TRUE(seen.empty());
    RunFrames(2);
    ASSERT_EQ(seen.size(), 1u);
    // Only the prefix is compared, which leaves the failure message free to change.
    EXPECT_EQ(seen[0].rfind("failed ", 0), 0u);
    EXPECT_FALSE(StandInAdBackend::PressSkip());
}

}  // namespace
}  // namespace Quillmoor::Platform
