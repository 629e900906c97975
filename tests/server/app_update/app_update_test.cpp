// The splash's app-update check against a loopback web host: the release file table, the
// dismissal memory per market, the reveal after the splash, the download links, and fetches that
// fail, time out or never come.
#include "server/app_update/app_update.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "economy/store/store_configuration.h"
#include "platform/app/headless_host.h"
#include "platform/device/device.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "platform/render/image.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "support/http_test_server.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor;
using Quillmoor::AppUpdate::AppUpdateJson;
using Quillmoor::AppUpdate::ReleaseEntry;
using Check = Quillmoor::AppUpdate::AppUpdate;
using Platform::PlayerPrefs;

// Joins text without checking it, so callers can build broken files as well. The second argument
// must bring its own comma: File(a, "," + b) gives {"releases":[a,b]}.
std::string File(const std::string& release, const std::string& more = "") {
    return R"({"releases":[)" + release + more + "]}";
}

// Runs the real check in a headless engine against a loopback web server. Market, installed build,
// preferences and device are replaced through statics, so they have to be put back after each
// test.
class AppUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<Platform::HeadlessHost>();
        // Preferences in memory start empty, so no dismissal from an earlier test or from the
        // machine can hide an offer.
        PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        // The fixture keeps its own pointer to the device so tests can change reachability and
        // read the opened links.
        device = std::make_shared<Platform::RecordingDevice>();
        Platform::Device::Use(device);
        // The market fixes the slug "myket", which the file path in Make and the preference keys
        // in the tests depend on.
        Store::StoreConfiguration::SetActiveMarketOverride(Store::StoreMarketType::Myket);
        // Build 10 is the yardstick for the release files below: 12 is newer, 9 is older, and a
        // minimum of 11 lies above it.
        Check::SetInstalledBuildNumberForTests(10);
    }
    void TearDown() override {
        // The engine goes first, so its scene objects are destroyed while the device and
        // preferences installed in SetUp are still in place.
        engine.reset();
        Check::SetInstalledBuildNumberForTests(std::nullopt);
        Quillmoor::Testing::ResetAllStatics();
    }
    // The address is replaced after building and before BeginCheck, which is what starts the
    // fetch. The check belongs to the scene, so the reference ends with DestroyImmediate on its
    // object.
    Check& Make() {
        auto& check = Check::BuildInScene(engine->engine().scenes().TargetScene());
        check.releaseFileUrl = web.BaseUrl() + "/app-update/myket/app-update.json";
        return check;
    }
    // Runs frames (real time passes for the loopback fetch) until the check has an answer.
    void Settle(Check& c, double limitSeconds = 3) {
        // Stops at whichever comes first: the limit, the end of the check, or a known release.
        // Running into the limit is not reported here, so the caller's next assertions have to
        // notice it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (std::chrono::steady_clock::now() < end && c.IsChecking() && !c.CurrentRelease()) {
            engine->Step();
            // The short sleep gives the loopback transfer real time without spinning through
            // frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // One check of this file, popup allowed at once; whether something was offered, and forced.
    std::pair<bool, bool> Offered(const std::string& body) {
        web.SetFile("app-update/myket/app-update.json", body);
        auto& c = Make();
        c.BeginCheck();
        // Allowed before the reply is in, so an offer can be shown as soon as it arrives.
        c.AllowPopupDisplay();
        Settle(c);
        // A standing offer keeps the check unfinished, while a check with nothing to offer
        // finishes. That makes "not finished" the sign of an offer.
        const bool offered = !c.IsFinished();
        const bool forced = c.IsBlockingForceUpdate();
        // Both answers are read first, because this destroys the check. It also keeps one row's
        // popup from living on into the next.
        Platform::DestroyImmediate(c.sceneObject());
        return {offered, forced};
    }

    std::unique_ptr<Platform::HeadlessHost> engine;
    std::shared_ptr<Platform::RecordingDevice> device;
    Tests::HttpTestServer web;
};

TEST_F(AppUpdateTest, ReleaseFileTable) {
    // In the table, forced implies offered: a forced flag on the installed build itself offers
    // nothing.
    struct Row {
        const char* name;
        std::string body;
        bool offered, forced;
    };
    // The plain optional release, build 12 against the installed 10. Other rows reuse it wrapped,
    // placed second, or cut short.
    const std::string r12 = R"({"version":"1.2","bundleVersion":12})";
    // A release is forced by its flag or by a minimum above the installed build: 11 forces build
    // 10, 10 does not, and 0 sets no minimum. Only the first entry is looked at, and its market is
    // compared without regard to case. Unreadable files offer nothing: 99999999999 does not fit a
    // 32-bit int, 20000 nested brackets must not exhaust the parser, and a note of 300 * 1024 =
    // 307200 bytes exceeds the limit of 262144.
    const std::vector<Row> rows{
        {"newer build", File(r12), true, false},
        {"fenced", "```\n" + File(r12) + "\n```", true, false},
        {"below the minimum", File(R"({"version":"1.2","bundleVersion":12,"minimumSupportedBundleVersion":11})"), true, true},
        {"at the minimum", File(R"({"version":"1.2","bundleVersion":12,"minimumSupportedBundleVersion":10})"), true, false},
        {"no minimum", File(R"({"version":"1.2","bundleVersion":12,"minimumSupportedBundleVersion":0})"), true, false},
        {"forced flag", File(R"({"version":"1.2","bundleVersion":12,"isForceUpdate":true})"), true, true},
        {"same build, forced flag", File(R"({"version":"1.2","bundleVersion":10,"isForceUpdate":true})"), false, false},
        {"older build", File(R"({"version":"1.0","bundleVersion":9})"), false, false},
        {"only the first counts", File(R"({"version":"1.0","bundleVersion":9})", "," + r12), false, false},
        {"this market", File(R"({"version":"1.2","bundleVersion":12,"market":"MYKET"})"), true, false},
        {"another market", File(R"({"version":"1.2","bundleVersion":12,"market":"cafebazaar"})"), false, false},
        {"disabled", File(R"({"version":"1.2","bundleVersion":12,"enabled":false})"), false, false},
        {"no version", File(R"({"bundleVersion":12})"), false, false},
        {"no releases", R"({"releases":[]})", false, false},
        {"wrong member type", File(R"({"version":"1.2","bundleVersion":"12"})"), false, false},
        {"wrong list type", R"({"releases":{"a":1}})", false, false},
        {"bundle out of range", File(R"({"version":"1.2","bundleVersion":99999999999})"), false, false},
        {"truncated", File(r12).substr(0, 20), false, false},
        {"an array", "[1,2]", false, false},
        {"empty", "", false, false},
        {"deeply nested", std::string(20000, '[') + std::string(20000, ']'), false, false},
        {"over 256 KiB", File(R"({"version":"1.2","bundleVersion":12,"releaseNote":")" + std::string(300 * 1024, 'x') + "\"}"), false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto [offered, forced] = Offered(r.body);
        EXPECT_EQ(offered, r.offered);
        EXPECT_EQ(forced, r.forced);
    }
}

TEST_F(AppUpdateTest, NoteCarriesTheFeatures) {
    // A file that does not parse gives an empty entry, so the caller's size check fails instead of
    // an empty optional being read.
    auto note = [](const std::string& release) {
        auto file = AppUpdateJson::Parse(File(release));
        return file ? file->releases.at(0) : ReleaseEntry{};
    };
    EXPECT_EQ(note(R"({"version":"1","features":["a","b"]})").features.size(), 2u);
    web.SetFile("app-update/myket/app-update.json",
                File(R"({"version":"1.2","bundleVersion":12,"releaseNote":"New","features":["rooms","levels"]})"));
    auto& c = Make();
    c.BeginCheck();
    c.AllowPopupDisplay();
    Settle(c);
    ASSERT_TRUE(c.CurrentRelease());
    // The features are appended to the note, one per line, and the popup shows that same joined
    // text.
    EXPECT_EQ(c.CurrentRelease()->releaseNote, "New\nrooms\nlevels");
    EXPECT_EQ(c.popup->releaseNoteText->text(), "New\nrooms\nlevels");
    // This release has no title, so the popup uses its built-in one.
    EXPECT_EQ(c.popup->titleText->text(), "به‌روزرسانی");
    EXPECT_TRUE(c.popup->nextTimeButton->sceneObject().activeSelf());
    engine->Step();
    engine->Step();
    const Platform::Image frame = engine->CaptureFrame();
    // The picture is written only when the variable is set, so an ordinary run leaves the docs
    // folder alone.
    if (std::getenv("GLIMMARK_UPDATE_DOCS"))
        frame.SavePng((Platform::Resources::AssetRoot().parent_path() / "docs/app-update-popup.png").string());
    // Samples the pixel at (160, 910), since 1070 - 140 - 20 = 910. The green value may be off by
    // up to 3, which leaves room for small rendering differences.
    EXPECT_NEAR(frame.GetPixel(160, 1070 - 140 - 20).G8(), 148, 3) << "the update button";
    // The first popup must be gone before the second check is built in the same scene.
    Platform::DestroyImmediate(c.sceneObject());

    web.SetFile("app-update/myket/app-update.json",
                File(R"({"title":"Spring","version":"1.3","bundleVersion":13,"features":["only"],"isForceUpdate":true})"));
    auto& f = Make();
    f.BeginCheck();
    f.AllowPopupDisplay();
    Settle(f);
    ASSERT_TRUE(f.CurrentRelease());
    // Without a release note the features stand alone, with no empty first line.
    EXPECT_EQ(f.CurrentRelease()->releaseNote, "only");
    EXPECT_EQ(f.popup->titleText->text(), "Spring");
    // A forced update hides the button, and the direct call below shows that its handler refuses
    // as well, so hiding is not the sole barrier.
    EXPECT_FALSE(f.popup->nextTimeButton->sceneObject().activeSelf());
    f.OnNextTimeClicked();  // a forced update cannot be put off
    EXPECT_TRUE(f.IsBlockingForceUpdate());
    EXPECT_TRUE(f.HasVisiblePopup());
    // The static query lets other code ask about a blocking update without holding the check.
    EXPECT_TRUE(Check::IsForceUpdateBlockingGameplay());
}

TEST_F(AppUpdateTest, NextTimeIsRememberedPerMarketAndRelease) {
    const std::string r12 = File(R"({"version":"1.2","bundleVersion":12})");
    web.SetFile("app-update/myket/app-update.json", r12);
    auto& c = Make();
    c.BeginCheck();
    c.AllowPopupDisplay();
    Settle(c);
    ASSERT_TRUE(c.HasVisiblePopup());
    // Pressing the real button also covers its wiring to the check, not just the handler.
    c.popup->nextTimeButton->Press();
    EXPECT_TRUE(c.IsFinished());
    EXPECT_FALSE(c.HasVisiblePopup());
    EXPECT_FALSE(c.popup->IsShowing());
    // Version and build are both stored, under keys that end in the market's slug.
    EXPECT_EQ(PlayerPrefs::GetString("app_update_last_version_myket"), "1.2");
    EXPECT_EQ(PlayerPrefs::GetInt("app_update_last_bundle_myket"), 12);
    Platform::DestroyImmediate(c.sceneObject());

    // The dismissal holds only for the same version and the same build. Changing either one, 1.2
    // to 1.2.1 or 12 to 13, brings the offer back.
    EXPECT_FALSE(Offered(r12).first);
    EXPECT_TRUE(Offered(File(R"({"version":"1.2.1","bundleVersion":12})")).first);
    EXPECT_TRUE(Offered(File(R"({"version":"1.2","bundleVersion":13})")).first);

    // The older unsuffixed memory counts only while the market's own key is absent.
    PlayerPrefs::DeleteKey("app_update_last_version_myket");
    PlayerPrefs::DeleteKey("app_update_last_bundle_myket");
    PlayerPrefs::SetString("app_update_last_version", "1.2");
    PlayerPrefs::SetInt("app_update_last_bundle", 12);
    // With the market's keys gone, the unsuffixed 1.2 and 12 match the release and keep it quiet.
    EXPECT_FALSE(Offered(r12).first);
    PlayerPrefs::SetString("app_update_last_version_myket", "0.9");
    PlayerPrefs::SetInt("app_update_last_bundle_myket", 9);
    // The unsuffixed keys still match the release, yet it is offered: once the market has its own
    // entry, 0.9 and 9 here, that one decides alone.
    EXPECT_TRUE(Offered(r12).first);
    // Another market keeps its own memory.
    Store::StoreConfiguration::SetActiveMarketOverride(Store::StoreMarketType::CafeBazaar);
    // The slug is the suffix of the preference keys, so a different slug means different keys.
    EXPECT_EQ(Check::ActiveMarketSlug(), "cafebazaar");
}

TEST_F(AppUpdateTest, ReleaseWaitsForTheSplashToAllowIt) {
    web.SetFile("app-update/myket/app-update.json", File(R"({"version":"1.2","bundleVersion":12})"));
    auto& c = Make();
    c.BeginCheck();
    // The check lives in a persistent scene, so loading the next scene does not take it away with
    // the splash.
    EXPECT_TRUE(c.sceneObject().scene().IsPersistent());
    Settle(c);
    // Settle returns here because a release is known, not because the check ended. The offer is
    // held back, unfinished and invisible, until the splash gives permission.
    ASSERT_TRUE(c.CurrentRelease());
    EXPECT_FALSE(c.IsFinished());
    EXPECT_FALSE(c.HasVisiblePopup());
    EXPECT_FALSE(c.popup->IsShowing());
    // The popup must appear within this call, with no further frame or fetch.
    c.AllowPopupDisplay();
    EXPECT_TRUE(c.HasVisiblePopup());
    EXPECT_TRUE(c.popup->IsShowing());
    c.BeginCheck();  // ignored while the offer stands
    EXPECT_TRUE(c.HasVisiblePopup());
}

TEST_F(AppUpdateTest, UpdateButtonOpensOnlySafeLinks) {
    const struct {
        const char* url;
        bool allowed;
    } rows[] = {
        {"https://example.org/game.apk", true}, {"bazaar://details?id=com.game", true},
        {"myket://details?id=com.game", true},  {"http://example.org/game.apk", false},
        {"javascript:alert(1)", false},         {"file:///etc/passwd", false},
        {"", false},                            {"https://", false},
    };
    for (const auto& r : rows) EXPECT_EQ(Check::IsAllowedDownloadUrl(r.url), r.allowed) << r.url;

    ReleaseEntry release;
    release.downloadUrls = {{"https://off.example/a", false}, {"", true}, {"http://plain.example/a", true},
                            {"myket://details?id=x", true}, {"https://later.example/a", true}};
    // Takes the first entry that is both enabled and allowed. Here the first is disabled, the
    // second empty and the third plain http, so the fourth wins and the later https link is never
    // reached.
    EXPECT_EQ(Check::PickDownloadUrl(release), "myket://details?id=x");
    release.downloadUrls = {{"javascript:alert(1)", true}};
    // With no usable entry the result is an empty string, not the refused link.
    EXPECT_EQ(Check::PickDownloadUrl(release), "");

    web.SetFile("app-update/myket/app-update.json",
                File(R"({"version":"1.2","bundleVersion":12,"downloadUrls":[{"url":"file:///x"},{"url":"https://dl.example/g","enabled":true}]})"));
    auto& c = Make();
    c.BeginCheck();
    c.AllowPopupDisplay();
    Settle(c);
    c.popup->updateButton->Press();
    // The whole list is compared, so this also shows that the file link was skipped and that one
    // press opened one link.
    EXPECT_EQ(device->OpenedUrls(), (std::vector<std::string>{"https://dl.example/g"}));
    EXPECT_TRUE(c.HasVisiblePopup());  // the update button ends nothing
}

TEST_F(AppUpdateTest, FailedFetchesFinishSilently) {
    // No network: finished at once, nothing asked.
    device->SetReachability(Platform::NetworkReachability::NotReachable);
    auto& offline = Make();
    offline.BeginCheck();
    // No Settle before this: without a network the check must finish inside BeginCheck, so the
    // splash is not held up for even a frame.
    EXPECT_TRUE(offline.IsFinished());
    EXPECT_EQ(web.TotalRequests(), 0);
    Platform::DestroyImmediate(offline.sceneObject());
    device->SetReachability(Platform::NetworkReachability::ViaLocalArea);

    // 404 and a closed connection.
    auto& missing = Make();
    missing.BeginCheck();
    Settle(missing);
    EXPECT_TRUE(missing.IsFinished());
    EXPECT_FALSE(missing.IsBlockingForceUpdate());
    Platform::DestroyImmediate(missing.sceneObject());
    // The file itself would be a valid offer. Finishing all the same shows that the broken
    // transfer ended the check.
    web.SetFile("app-update/myket/app-update.json", File(R"({"version":"1.2","bundleVersion":12})"));
    web.FailNext("app-update/myket/app-update.json", 1, 0);
    auto& dropped = Make();
    dropped.BeginCheck();
    Settle(dropped);
    EXPECT_TRUE(dropped.IsFinished());
    Platform::DestroyImmediate(dropped.sceneObject());

    // A reply that never comes: given up after 4 s.
    web.SetSlow("app-update/myket/app-update.json", 1, 6000);
    auto& slow = Make();
    const auto start = std::chrono::steady_clock::now();
    slow.BeginCheck();
    // The default limit of 3 s would stop the loop before the check gives up at 4 s, so this call
    // waits up to 8 s.
    Settle(slow, 8);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(slow.IsFinished());
    // The lower bound shows that the check really waited, with 0.1 s of slack for timing. The
    // upper bound shows that it ended on its own timeout and not on the late reply.
    EXPECT_GE(took, 3.9);
    EXPECT_LT(took, 6.0);
}

}  // namespace
