// The older data server client against a loopback HTTP server: the inert entry points, the
// addresses, the world-time fallback, the profile copy rules, the A/B group, the uploads' method
// text and bodies, encoded path segments and the transport check.
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/device/device.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "profile/profile_module.h"
#include "profile/profile_serializer.h"
#include "server/cloud/server_data_sender.h"
#include "support/headless_fixture.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace {

using namespace Quillmoor;
using Json = nlohmann::json;
using Platform::DateTime;
using Platform::DateTimeKind;
using Server::ServerDataSender;

// Connects a ServerDataSender to a loopback HTTP server, with in-memory preferences, a recording
// device and a profile module working in a temporary folder. A test sets replies with SetFile or
// FailNext, passes a routine to Run, which steps frames until it ends, and then checks the
// callbacks and the requests that To finds in the server's log.
class OlderDataRequestsTest : public Testing::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        // The preference store and the device are replaced before the sender and the module are
        // made, so neither starts out on the real ones. The module gets a separate in-memory store
        // through its environment.
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
        device = std::make_shared<Platform::RecordingDevice>("device-1");
        Platform::Device::Use(device);
        sender = &MakeObject("ServerDataSender").AddComponent<ServerDataSender>();
        sender->serverAddress = http.BaseUrl();
        sender->worldTimeAddress = http.BaseUrl();
        Profile::ProfileEnvironment env;
        env.dataDir = folder.Path();
        env.preferences = std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory());
        env.deviceUid = [] { return std::string("device-1"); };
        module = std::make_unique<Profile::ProfileModule>(env);
        // Tests dereference Local() without a check, so the profile has to exist before the test
        // body starts.
        module->Create();
    }
    void TearDown() override {
        HeadlessFixture::TearDown();
        // The module goes while the test device and preferences are still installed; these global
        // replacements are taken back last.
        module.reset();
        Platform::Device::ResetForTests();
        Platform::PlayerPrefs::ResetForTests();
    }
    // Runs the routine on the sender until it ends.
    void Run(Platform::Routine routine) {
        auto handle = sender->StartRoutine(std::move(routine));
        // Frames are far quicker than the loopback requests: bound by the wall clock.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The limit of 10 s keeps a routine that never ends from hanging the test run, and the
        // short sleep leaves the server time to answer between frames.
        while (sender->IsRoutineRunning(handle) && std::chrono::steady_clock::now() < until) {
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // A fatal failure in a helper leaves only the helper, so the calling test goes on after
        // it.
        ASSERT_FALSE(sender->IsRoutineRunning(handle));
    }
    // This is the module's live profile, not a copy: a value written through it is what the next
    // upload carries.
    std::shared_ptr<Profile::PlayerProfileV3> Local() { return module->GetLatestActiveProfile(); }
    std::string ServerCopy(std::int32_t won) {
        Profile::PlayerProfileV3 p = *Local();
        // Copying the profile copies only the pointer to its state. Without a new GameState the
        // next line would change the local profile too.
        p.State = std::make_shared<Profile::GameState>(*Local()->State);
        p.State->LastMatch3LevelWon = won;
        // SavedData is a string that itself holds JSON, so the profile is encoded twice and
        // readers have to parse twice.
        return Json{{"ID", "device-1"}, {"SavedData", Profile::ProfileSerializer::ToJson(p)}}.dump();
    }
    // Picks the logged requests whose path matches exactly. The log covers the whole test, so
    // callers that send to one path repeatedly remember the earlier count.
    std::vector<Tests::HttpTestServer::Request> To(const std::string& path) const {
        std::vector<Tests::HttpTestServer::Request> out;
        for (auto& r : http.Requests())
            if (r.path == path) out.push_back(r);
        return out;
    }

    // Members are destroyed in reverse order, so the server and the folder outlive the module that
    // works in the folder.
    Tests::HttpTestServer http;
    TestSupport::TempDir folder;
    std::shared_ptr<Platform::RecordingDevice> device;
    std::unique_ptr<Profile::ProfileModule> module;
    // Not owned: the component belongs to the object made in SetUp.
    ServerDataSender* sender = nullptr;
};

TEST_F(OlderDataRequestsTest, TheEntryPointsNeverSendNorCallBack) {
    // Replies are ready at these paths, so a request sent by mistake would succeed and show up in
    // both counters.
    for (const char* path : {"api/ip", "GameData/Shop", "remoteConfig/A", "v1/award/validate/CODE"}) http.SetFile(path, "{}");
    int calls = 0;
    sender->GetServerTime([&](DateTime) { ++calls; });
    sender->GetGameData("Shop", [&](std::string) { ++calls; });
    sender->GetUserConfig("A", [&](std::string) { ++calls; });
    sender->GetPrize("CODE", [&](std::string) { ++calls; });
    // The sleeps alone add up to at least 90 ms, which gives a stray request time to arrive before
    // the counters are read.
    for (int i = 0; i < 300; ++i) {
        Step();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(http.TotalRequests(), 0);
}

TEST_F(OlderDataRequestsTest, AddressesAndEncodedSegments) {
    sender->UseCustomAddress(true);
    sender->SetCustomAddress("");
    // The empty custom address is returned as it is, yet the clear request below still arrives at
    // the server the fixture put into serverAddress.
    EXPECT_EQ(sender->GetAddress(), "");
    Run(sender->ClearProfileFromServer());
    const auto clear = To("saveData");
    ASSERT_EQ(clear.size(), 1u);
    EXPECT_EQ(clear[0].method, "Post");
    EXPECT_EQ(clear[0].contentType, "application/json");
    // Clearing sends a single space as SavedData. An empty string would be the same body that the
    // profile upload sends first to fetch the server's copy.
    EXPECT_EQ(Json::parse(clear[0].body), (Json{{"ID", "device-1"}, {"SavedData", " "}}));

    sender->SetCustomAddress(http.BaseUrl());
    // These names hold characters with a meaning in a URL. Sent raw, "a/b?c" would end the path at
    // the question mark, "../x" could climb out of its folder and the space would not be valid, so
    // a reply shows that the segment was encoded.
    http.SetFile("GameData/a/b?c", "data");
    http.SetFile("remoteConfig/../x", "config");
    http.SetFile("v1/award/validate/A B", "prize");
    std::vector<std::string> replies;
    auto keep = [&](std::string r) { replies.push_back(std::move(r)); };
    Run(sender->GetGameDataFromServer("a/b?c", keep));
    Run(sender->GetUserConfigFromServer("../x", keep));
    Run(sender->GetPrizeFromServer({"A B"}, keep));
    Run(sender->GetGameDataFromServer("missing", keep));
    Run(sender->GetPrizeFromServer({"missing"}, keep));
    // Each routine must call back exactly once, failures included; the index accesses below depend
    // on it.
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0], "data");
    EXPECT_EQ(replies[1], "config");
    EXPECT_EQ(replies[2], "prize");
    EXPECT_EQ(replies[3], "error");
    // The prize routine adds details after "error: ", so only the start is compared, while game
    // data gives the bare word.
    EXPECT_EQ(replies[4].rfind("error: ", 0), 0u);
}

TEST_F(OlderDataRequestsTest, PlainHttpOnlyToThisMachine) {
    // The scheme is plain http and the host is not this machine, so the routine must answer
    // "error" by itself.
    sender->serverAddress = "http://data.example.com:8888";
    std::string reply;
    Run(sender->GetGameDataFromServer("x", [&](std::string r) { reply = r; }));
    EXPECT_EQ(reply, "error");
    sender->shopDataSddress = "http://shop.example.com/catalog";
    Run(sender->GetShopDataJson([&](std::string r) { reply = r; }));
    EXPECT_EQ(reply, "error");
    EXPECT_EQ(http.TotalRequests(), 0);
    http.SetFile("catalog", "shop text");
    // The same scheme is accepted once the host is loopback. GetShopData also keeps the text in
    // ShopDataString, besides passing it to the callback.
    sender->shopDataSddress = http.BaseUrl() + "/catalog";
    Run(sender->GetShopData([&](std::string r) { reply = r; }));
    EXPECT_EQ(reply, "shop text");
    EXPECT_EQ(sender->ShopDataString, "shop text");
}

TEST_F(OlderDataRequestsTest, WorldTimeFallsBackToTheBootClock) {
    std::vector<DateTime> got;
    auto keep = [&](DateTime t) { got.push_back(t); };
    const DateTime before = DateTime::Now();
    // Nothing is served at api/ip and no server time has been seen yet, so the result is the
    // device's local time.
    Run(sender->GetServerTimeRoutine(keep));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Kind(), DateTimeKind::Local);
    EXPECT_GE(got[0], before);
    // The boot clock reads 10 s when the good reply arrives, which ties 12:00:00 to that reading.
    device->SetBootElapsed(Platform::TimeSpan::FromMilliseconds(10000));
    http.SetFile("api/ip", R"({"utc_datetime":"2025-01-01T12:00:00.000000+00:00","timezone":"Etc/UTC"})");
    Run(sender->GetServerTimeRoutine(keep));
    EXPECT_EQ(got[1], DateTime(2025, 1, 1, 12, 0, 0, DateTimeKind::Utc));
    // The boot clock is now 60 s further on, so each unusable reply must give 12:00:00 plus 60 s,
    // or 12:01:00. A bad reply must not replace the remembered time.
    device->SetBootElapsed(Platform::TimeSpan::FromMilliseconds(70000));
    for (const char* bad : {"", "not json", R"({"utc_datetime":5})"}) {
        http.SetFile("api/ip", bad);
        Run(sender->GetServerTimeRoutine(keep));
        EXPECT_EQ(got.back(), DateTime(2025, 1, 1, 12, 1, 0, DateTimeKind::Utc)) << bad;
    }
    // An HTTP error takes the same way back to the boot clock as an unreadable body.
    http.FailNext("api/ip", 1, 503);
    Run(sender->GetServerTimeRoutine(keep));
    EXPECT_EQ(got.back(), DateTime(2025, 1, 1, 12, 1, 0, DateTimeKind::Utc));
}

TEST_F(OlderDataRequestsTest, TheProfileCopyGoesUpUnlessTheServerWonMore) {
    Local()->State->LastMatch3LevelWon = 40;
    // The upload is skipped only if the server has won more or its answer can't be judged. With 40
    // on the server, 39 stays local while 40 and 41 go up. An empty body, a 500 or a copy that is
    // no profile stops the upload; a reply that is no pack, or a copy with nothing in it, lets it
    // through. The backslash row decodes to two backslashes.
    const struct {
        const char* what;
        std::string reply;
        int status;
        std::int32_t local;
        bool uploads;
    } rows[] = {
        {"server ahead", ServerCopy(40), 200, 39, false},
        {"even", ServerCopy(40), 200, 40, true},
        {"local ahead", ServerCopy(40), 200, 41, true},
        {"no reply", "", 200, 10, false},
        {"server error", "x", 500, 10, false},
        {"not a pack", "not json", 200, 10, true},
        {"empty copy", R"({"ID":"d","SavedData":""})", 200, 10, true},
        {"copy of backslashes", R"({"ID":"d","SavedData":"\\\\"})", 200, 10, true},
        {"copy that is no profile", R"({"ID":"d","SavedData":"hello"})", 200, 10, false},
        {"server without a game state", R"({"ID":"d","SavedData":"{}"})", 200, 10, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Local()->State->LastMatch3LevelWon = r.local;
        http.SetFile("saveData", r.reply);
        // Only the next request fails, and that is the fetch.
        if (r.status != 200) http.FailNext("saveData", 1, r.status);
        const auto before = To("saveData").size();
        Run(sender->SaveProfileJsonRoutine(module.get()));
        const auto sent = To("saveData");
        // The fetch is always sent, so one new request means no upload and two mean that the
        // profile followed.
        ASSERT_EQ(sent.size() - before, r.uploads ? 2u : 1u);
        EXPECT_EQ(Json::parse(sent[before].body), (Json{{"ID", "device-1"}, {"SavedData", ""}}));
        if (r.uploads) {
            const auto body = Json::parse(sent.back().body);
            // The pack is parsed first and the profile inside its SavedData string second.
            auto copy = Profile::ProfileSerializer::FromJson(body.at("SavedData").get<std::string>());
            EXPECT_EQ(copy->State->LastMatch3LevelWon, r.local);
            EXPECT_EQ(sent.back().method, "Post");
        }
    }
}

TEST_F(OlderDataRequestsTest, LoadingTheCopyCallsBackOnce) {
    std::string withBackslashes = ServerCopy(12);
    {
        auto pack = Json::parse(withBackslashes);
        // Puts one backslash before the saved text and two after it. Loading has to remove them,
        // or the text would not parse as a profile.
        pack["SavedData"] = "\\" + pack["SavedData"].get<std::string>() + "\\\\";
        withBackslashes = pack.dump();
    }
    const struct {
        const char* what;
        std::string reply;
        bool loads;
    } rows[] = {{"copy", withBackslashes, true},        {"empty", "", false},
                {"not json", "{", false},               {"no copy", R"({"ID":"d"})", false},
                {"garbage copy", R"({"SavedData":"x"})", false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        http.SetFile("saveData", r.reply);
        int calls = 0;
        std::shared_ptr<Profile::PlayerProfileV3> got;
        // A failed load still calls back, with a null profile, so that a caller waiting for the
        // result is released.
        Run(sender->NewLoadProfileRoutine(module.get(), [&](std::shared_ptr<Profile::PlayerProfileV3> p) {
            ++calls;
            got = std::move(p);
        }));
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got != nullptr, r.loads);
        if (got) { EXPECT_EQ(got->State->LastMatch3LevelWon, 12); }
    }
    http.FailNext("saveData", 1, 0);
    int calls = 0;
    // The sum tells the outcomes apart: 1 is a single call without a profile, 2 would be two such
    // calls and 10 a single call with a profile.
    Run(sender->NewLoadProfileRoutine(module.get(), [&](auto p) { calls += p ? 10 : 1; }));
    EXPECT_EQ(calls, 1);
}

TEST_F(OlderDataRequestsTest, AbGroupAndUploads) {
    int called = 0;
    Run(sender->GetABGroup(module.get(), [&] { ++called; }));  // nothing at "getsegmentation": 404
    EXPECT_EQ(called, 1);
    EXPECT_EQ(Local()->AbGroup.value_or(""), "Offline");
    EXPECT_TRUE(std::filesystem::exists(folder.Path()) && !std::filesystem::is_empty(folder.Path()));
    http.SetFile("getsegmentation", R"({"ID":"device-1","ABGroup":"GroupC"})");
    Run(sender->GetABGroup(module.get(), [&] { ++called; }));
    EXPECT_EQ(Local()->AbGroup.value_or(""), "GroupC");
    // An unreadable answer keeps the group already assigned, unlike the 404 at the start, which
    // gave "Offline".
    http.SetFile("getsegmentation", "not json");
    Run(sender->GetABGroup(module.get(), [&] { ++called; }));
    EXPECT_EQ(Local()->AbGroup.value_or(""), "GroupC");
    // The callback ran once per request, for the two failures as well as for the success.
    EXPECT_EQ(called, 3);

    // Without an install source the statistics must carry a single space as TrackerName, which is
    // checked below.
    Local()->StringVariables->erase("InstallSource");
    Run(sender->NewSaveProfileRoutine(module.get()));
    Run(sender->SavePurchaseData(module.get()));
    // The scene and event uploads take no module argument and use the one set on the sender.
    sender->ProfileModule = module.get();
    Run(sender->SaveSceneData());
    Run(sender->SaveEventData());
    for (const char* path : {"playerprofile", "purchasedata", "scenedata", "eventdata"}) {
        SCOPED_TRACE(path);
        const auto sent = To(path);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].method, "Post");
        const auto body = Json::parse(sent[0].body);
        // The uploads do not agree on the spelling of the key, so "ID" is tried first and then
        // "Id".
        EXPECT_EQ(body.value("ID", body.value("Id", std::string())), "device-1");
    }
    // The install source reached the statistics as their tracker name.
    EXPECT_EQ(Json::parse(To("playerprofile")[0].body).at("TrackerName"), " ");
    EXPECT_TRUE(Local()->TimeVariable->count("ServerLastLoginTime"));
    EXPECT_TRUE(Local()->TimeVariable->count("ServerJoinTime"));
    // The sender holds a plain pointer to a module that TearDown destroys, so it is cleared while
    // the module still exists.
    sender->ProfileModule = nullptr;
}

}  // namespace
