// The Instagram action's remote document: read from the local game server's storage through the
// hub, overlaid on the built-in record, cached in the preferences, and every failure falling back
// along the chain (server, cache, built-in) with its reason.

#include <nlohmann/json.hpp>

#include "home_ui/social/social_action_remote_loader.h"
#include "server/hub_fixture.h"

namespace {

using namespace HubTest;
using HomeDesign::SocialActionData;
using HomeDesign::SocialActionName;
using HomeDesign::Social::SocialActionLoadState;
using HomeDesign::Social::SocialActionRemoteEnvironment;
using HomeDesign::Social::SocialActionRemoteLoader;
using Loader = SocialActionRemoteLoader;

// The owner id under which Seed stores the record. The scripted reads check for the same id, so
// both kinds of test fix the loader's request to one address: collection, key and this owner.
constexpr const char* Nil = "00000000-0000-0000-0000-000000000000";
constexpr const char* CacheKey = "SocialAction:Instagram:CachedJson";

// Starting values that differ from those the test documents set. A ShowName of BuiltIn or a
// GemAmount of 50 after a load therefore shows that the field was not overlaid.
SocialActionData BuiltIn() {
    SocialActionData d;
    d._actionName = SocialActionName::Instagram;
    d.LinkAddress = "https://built.in/";
    d.ShowName = "BuiltIn";
    d.GemAmount = 50;
    d.Description = "built-in text";
    return d;
}

// The loader keeps its state, last reason and installed environment in static members, so they
// would carry over from one test to the next. The fixture resets them on both sides of each test.
class SocialRemoteConfigTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        Loader::ResetForTests();
    }
    void TearDown() override {
        // Reverse order of SetUp: the loader is reset while the base fixture is still up, since
        // the installed functions may hold this fixture and its clock.
        Loader::ResetForTests();
        HubFixture::TearDown();
    }
    // Waits on the fake clock, so the time limit and the retry pause are the test's to move.
    void UseClockDelays() {
        // Only the delay is replaced. The other functions keep their defaults, so a load still
        // goes through the hub to the storage that Seed fills.
        SocialActionRemoteEnvironment env;
        env.delay = [c = clock](int ms) {
            Platform::TaskCompletionSource<void> done;
            // The callback owns a copy of the completion source, and setting the result on that
            // copy completes the task returned below. The lambda is mutable because a captured
            // copy is const otherwise.
            c->Schedule(std::chrono::milliseconds(ms), [done]() mutable { done.TrySetResult(); });
            return done.GetTask();
        };
        Loader::Install(env);
    }
    // Reads answered by the test: each read is recorded with its clock time and left pending.
    void UseScriptedReads(bool cloud = true) {
        SocialActionRemoteEnvironment env;
        // With cloud false the loader gives up before it reads, so the reads list stays empty and
        // only the failure reason tells what happened.
        env.shouldAttemptCloud = [cloud] { return cloud; };
        env.hasHub = [] { return true; };
        env.readStorage = [this](std::string collection, std::string key, std::string owner) {
            EXPECT_EQ(collection, "social_actions");
            EXPECT_EQ(key, "instagram");
            EXPECT_EQ(owner, Nil);
            // Time and pending read are appended together, so readTimes[i] belongs to reads[i].
            readTimes.push_back(clock->Now());
            reads.emplace_back();
            // The completion source stays in the list, so a test answers the read later by its
            // index, or leaves it open to play a slow server.
            return reads.back().GetTask();
        };
        env.delay = [c = clock](int ms) {
            Platform::TaskCompletionSource<void> done;
            c->Schedule(std::chrono::milliseconds(ms), [done]() mutable { done.TrySetResult(); });
            return done.GetTask();
        };
        Loader::Install(env);
    }
    // Writes straight into the server's data, without a client call. Collection, key and owner are
    // fixed, so seeding again replaces the earlier document.
    void Seed(nlohmann::json value) {
        GlimmarkServer::StorageWrite w;
        w.collection = "social_actions";
        w.key = "instagram";
        w.userId = Nil;
        w.value = std::move(value);
        w.permissionRead = 2;
        server.Core().Data().WriteObjects(std::nullopt, {w});
    }
    NakamaController& Connected() {
        auto& h = MakeHub();
        auto connect = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(connect));
        return h;
    }
    // Runs a load to its end and hands back the task's pointer, so a caller can check that it got
    // its own record. EXPECT is used because a fatal ASSERT needs a function that returns void.
    SocialActionData* Load(SocialActionData& record) {
        auto task = Loader::LoadAndApplyAsync(&record);
        EXPECT_TRUE(Finish(task));
        return task.Result();
    }

    std::vector<Platform::TaskCompletionSource<std::optional<std::string>>> reads;
    std::vector<std::chrono::milliseconds> readTimes;
};

TEST_F(SocialRemoteConfigTest, AValidServerDocumentOverlaysTheRecordAndIsCached) {
    Connected();
    UseClockDelays();
    // Each field tests a rule: the link is trimmed, the user name loses to a usable link,
    // alertMessage ends up in Description, and the nested campaign object must not make the
    // document invalid.
    Seed({{"version", 3},
          {"linkAddress", "  https://www.instagram.com/remote/  "},
          {"username", "ignored"},
          {"showName", "Remote"},
          {"gemAmount", 80},
          {"enabled", false},
          {"alertMessage", "remote text"},
          {"campaign", {{"any", 1}}}});
    SocialActionData record = BuiltIn();
    // The overlay writes into the caller's record, and the result is that same pointer, not a new
    // object.
    EXPECT_EQ(Load(record), &record);
    EXPECT_EQ(record.LinkAddress, "https://www.instagram.com/remote/");
    EXPECT_EQ(record.ShowName, "Remote");
    EXPECT_EQ(record.GemAmount, 80);
    EXPECT_EQ(record.Description, "remote text");
    // A disabled action is still a successful load: the flag is reported separately and the state
    // stays LoadedFromRemote.
    EXPECT_FALSE(Loader::IsInstagramEnabled());
    EXPECT_EQ(Loader::State(), SocialActionLoadState::LoadedFromRemote);
    EXPECT_TRUE(Loader::HasRemoteConfig());
    EXPECT_EQ(Loader::LastFailureReason(), "None");
    auto cached = nlohmann::json::parse(Platform::PlayerPrefs::GetString(CacheKey));
    EXPECT_EQ(cached["showName"], "Remote");
    // Loaded is final: a later call reads nothing.
    server.ClearRequests();
    SocialActionData again = BuiltIn();
    EXPECT_EQ(Load(again), &again);
    EXPECT_TRUE(server.Requests("http", "").empty());
    // The later call returns its record as it was passed in. The values loaded earlier are not
    // copied onto a second record.
    EXPECT_EQ(again.ShowName, "BuiltIn");
}

TEST_F(SocialRemoteConfigTest, DocumentsFromTheServer) {
    Connected();
    // Well-formed JSON with a usable link and 70 * 1024 = 71680 characters of padding, so only its
    // size can be the reason for refusing it.
    const std::string huge = R"({"linkAddress":"https://x/","pad":")" + std::string(70 * 1024, 'a') + "\"}";
    // Storage holds objects; a value that is text of another kind reaches the loader only from a
    // hub read, so those rows answer the read themselves.
    const struct {
        // One document and the expected outcome. The rows show that one field of the wrong type
        // rejects the whole document, link included, while a gem amount of -5 is merely skipped
        // and leaves the record's 50.
        const char* what;
        std::string text;
        SocialActionLoadState state;
        const char* link;
        const char* showName;
        int gems;
        const char* reason;  // prefix
    } rows[] = {
        {"user name padded", R"({"username":"  someone  "})", SocialActionLoadState::LoadedFromRemote,
         "instagram://user?username=someone", "BuiltIn", 50, "None"},
        {"wrapped as a JSON string", R"(  "{\"linkAddress\":\"https://w/\",\"showName\":\"W\",\"enabled\":null}" )",
         SocialActionLoadState::LoadedFromRemote, "https://w/", "W", 50, "None"},
        {"zero and negative gems keep the record's", R"({"linkAddress":"https://g/","gemAmount":-5})",
         SocialActionLoadState::LoadedFromRemote, "https://g/", "BuiltIn", 50, "None"},
        {"blank link and user name", R"({"linkAddress":"  ","username":"","showName":"No"})",
         SocialActionLoadState::Failed, "https://built.in/", "BuiltIn", 50, "Invalid payload after parse."},
        {"wrong type", R"({"linkAddress":"https://t/","gemAmount":"many"})", SocialActionLoadState::Failed,
         "https://built.in/", "BuiltIn", 50, "Invalid payload after parse."},
        {"not an object", "[1,2]", SocialActionLoadState::Failed, "https://built.in/", "BuiltIn", 50,
         "Invalid payload after parse."},
        {"not JSON", "not json at all", SocialActionLoadState::Failed, "https://built.in/", "BuiltIn", 50,
         "Invalid payload after parse."},
        {"huge", huge, SocialActionLoadState::Failed, "https://built.in/", "BuiltIn", 50,
         "Invalid payload after parse."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Without this, the first row that loads would be final and the rows after it would read
        // nothing.
        Loader::ResetForTests();
        // A document cached by an earlier row would turn the failing rows into LoadedFromCache.
        Platform::PlayerPrefs::DeleteKey(CacheKey);
        // With exceptions turned off, a parse error gives a discarded value, for which is_object()
        // is false. Broken text, an array and a JSON string thus all take the scripted read below.
        const auto parsed = nlohmann::json::parse(r.text, nullptr, false);
        const bool stored = parsed.is_object();
        SocialActionRemoteEnvironment env;
        env.delay = [c = clock](int ms) {
            Platform::TaskCompletionSource<void> done;
            c->Schedule(std::chrono::milliseconds(ms), [done]() mutable { done.TrySetResult(); });
            return done.GetTask();
        };
        if (stored) {
            Seed(parsed);
        } else {
            // Answers at once with the raw text, whatever address is asked for. This is how the
            // string-wrapped document reaches the loader with its quotes and escapes intact.
            env.readStorage = [text = r.text](std::string, std::string, std::string) {
                return Platform::Task<std::optional<std::string>>::FromResult(std::optional<std::string>(text));
            };
        }
        Loader::Install(env);
        SocialActionData record = BuiltIn();
        Load(record);
        EXPECT_EQ(Loader::State(), r.state);
        EXPECT_EQ(record.LinkAddress, r.link);
        EXPECT_EQ(record.ShowName, r.showName);
        EXPECT_EQ(record.GemAmount, r.gems);
        // Holds for each row: a missing or null enabled counts as true, and so does a failed load.
        EXPECT_TRUE(Loader::IsInstagramEnabled());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: 0 on a match, npos otherwise.
        EXPECT_EQ(Loader::LastFailureReason().rfind(r.reason, 0), 0u) << Loader::LastFailureReason();
        // The key was deleted before the load, so its presence now means this row wrote it. A
        // refused document must leave no cache behind.
        EXPECT_EQ(Platform::PlayerPrefs::HasKey(CacheKey), r.state == SocialActionLoadState::LoadedFromRemote);
    }
}

TEST_F(SocialRemoteConfigTest, AnInvalidDocumentFallsBackToTheCache) {
    Platform::PlayerPrefs::SetString(CacheKey, R"({"linkAddress":"https://cached/","enabled":false,"gemAmount":70})");
    Connected();
    UseClockDelays();
    // The link is blank after trimming and there is no user name, so the document parses but gives
    // no address to open.
    Seed({{"linkAddress", " "}});
    SocialActionData record = BuiltIn();
    Load(record);
    EXPECT_EQ(Loader::State(), SocialActionLoadState::LoadedFromCache);
    EXPECT_TRUE(Loader::LoadedFromPersistentCache());
    // The reason still names the server's failure although the cache then supplied a good record.
    // State and reason have to be read together.
    EXPECT_EQ(Loader::LastFailureReason(), "Invalid payload after parse.");
    EXPECT_EQ(record.LinkAddress, "https://cached/");
    EXPECT_EQ(record.GemAmount, 70);
    // The cached enabled flag takes effect just as one from the server does.
    EXPECT_FALSE(Loader::IsInstagramEnabled());
    // The cache is written only after a valid server document.
    EXPECT_EQ(Platform::PlayerPrefs::GetString(CacheKey), R"({"linkAddress":"https://cached/","enabled":false,"gemAmount":70})");
}

TEST_F(SocialRemoteConfigTest, NoServerAndNoCacheFailWithTheBuiltInValuesAndTheNextCallTriesAgain) {
    // No read is made in this first part, which is why the list holds exactly one entry after the
    // second call.
    UseScriptedReads(false);
    SocialActionData record = BuiltIn();
    Load(record);
    EXPECT_EQ(Loader::State(), SocialActionLoadState::Failed);
    EXPECT_EQ(Loader::LastFailureReason(), "ShouldAttemptNakamaCloud=false (Offline mode or no network).");
    EXPECT_EQ(record.LinkAddress, "https://built.in/");
    EXPECT_TRUE(Loader::IsInstagramEnabled());

    // A corrupt cache is no cache; the next call reads again.
    Platform::PlayerPrefs::SetString(CacheKey, "{broken");
    // Installed without a reset, so the loader is still in the Failed state. Unlike a loaded
    // state, a failed one lets the next call start over.
    UseScriptedReads(true);
    auto task = Loader::LoadAndApplyAsync(&record);
    ASSERT_EQ(reads.size(), 1u);
    // A blank text counts as a failed read, not as an invalid document: it leads to the pause and
    // a second read.
    reads[0].TrySetResult(std::optional<std::string>(" "));
    clock->Advance(std::chrono::milliseconds(1000));
    ASSERT_EQ(reads.size(), 2u);
    // An empty optional means no record was found. With the second attempt used up the load ends,
    // and the broken cache leaves Failed instead of LoadedFromCache.
    reads[1].TrySetResult(std::optional<std::string>());
    Drain();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(Loader::State(), SocialActionLoadState::Failed);
    EXPECT_EQ(Loader::LastFailureReason(), "Storage read failed after all retries.");
    EXPECT_EQ(record.ShowName, "BuiltIn");
}

TEST_F(SocialRemoteConfigTest, TwoCallsDuringALoadShareOneReadSequence) {
    UseScriptedReads();
    SocialActionData record = BuiltIn(), other = BuiltIn();
    auto first = Loader::LoadAndApplyAsync(&record);
    // Made while the first read is still open, so this call joins the running load and starts no
    // read of its own.
    auto second = Loader::LoadAndApplyAsync(&other);
    ASSERT_EQ(reads.size(), 1u);
    reads[0].TrySetResult(std::optional<std::string>());
    Drain();
    // 999 ms must not be enough and one more must be, which fixes the retry pause at exactly 1000
    // ms.
    clock->Advance(std::chrono::milliseconds(999));
    EXPECT_EQ(reads.size(), 1u);
    clock->Advance(std::chrono::milliseconds(1));
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(readTimes[1] - readTimes[0], std::chrono::milliseconds(1000));
    reads[1].TrySetResult(std::optional<std::string>(R"({"linkAddress":"https://both/"})"));
    Drain();
    ASSERT_TRUE(first.IsCompleted() && second.IsCompleted());
    EXPECT_EQ(first.Result(), &record);
    // The joined call gets the first caller's record, not the one it passed in itself.
    EXPECT_EQ(second.Result(), &record);
    EXPECT_EQ(record.LinkAddress, "https://both/");
    EXPECT_EQ(reads.size(), 2u);
}

TEST_F(SocialRemoteConfigTest, ASlowServerGivesTheCacheAndItsLateReplyIsIgnored) {
    // The cache may hold the document wrapped as a JSON string too. It carries only a user name,
    // so the link has to be built from it.
    Platform::PlayerPrefs::SetString(CacheKey, R"("{\"username\":\"cached\"}")");
    UseScriptedReads();
    SocialActionData record = BuiltIn();
    auto task = Loader::LoadAndApplyAsync(&record);
    // The read is never answered here. 9999 ms leaves the task open and the next millisecond
    // reaches the 10000 ms limit.
    clock->Advance(std::chrono::milliseconds(9999));
    Drain();
    EXPECT_FALSE(task.IsCompleted());
    clock->Advance(std::chrono::milliseconds(1));
    Drain();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(Loader::State(), SocialActionLoadState::LoadedFromCache);
    EXPECT_EQ(Loader::LastFailureReason(), "Timeout after 10000ms.");
    EXPECT_EQ(record.LinkAddress, "instagram://user?username=cached");
    // The abandoned read can still be completed. Its valid document must change neither the record
    // nor the cache.
    reads[0].TrySetResult(std::optional<std::string>(R"({"linkAddress":"https://late/","showName":"Late"})"));
    Drain();
    EXPECT_EQ(record.LinkAddress, "instagram://user?username=cached");
    EXPECT_NE(Platform::PlayerPrefs::GetString(CacheKey).find("cached"), std::string::npos);
}

TEST_F(SocialRemoteConfigTest, ReasonsForAMissingRecordHubOrReadError) {
    // A null record ends the call at once with a null result, before any environment has been
    // installed.
    auto none = Loader::LoadAndApplyAsync(nullptr);
    ASSERT_TRUE(none.IsCompleted());
    EXPECT_EQ(none.Result(), nullptr);
    EXPECT_EQ(Loader::LastFailureReason(), "Fallback SocialActionData is null.");

    SocialActionRemoteEnvironment env;
    env.shouldAttemptCloud = [] { return true; };
    // The reason shows the order of the checks: the hub is looked for before storage. Had the read
    // been tried, its empty answer would have given the retry message instead.
    env.hasHub = [] { return false; };
    env.readStorage = [](std::string, std::string, std::string) {
        return Platform::Task<std::optional<std::string>>::FromResult(std::nullopt);
    };
    Loader::Install(env);
    SocialActionData record = BuiltIn();
    Load(record);
    EXPECT_EQ(Loader::LastFailureReason(), "NakamaController not found.");

    Loader::ResetForTests();
    env.hasHub = [] { return true; };
    env.readStorage = [](std::string, std::string, std::string) {
        // The task carries the exception instead of throwing at the call. The loader catches it
        // and puts both type and message into the reason.
        return Platform::Task<std::optional<std::string>>::FromException(
            std::make_exception_ptr(std::runtime_error("read broke")));
    };
    Loader::Install(env);
    Load(record);
    EXPECT_EQ(Loader::State(), SocialActionLoadState::Failed);
    EXPECT_EQ(Loader::LastFailureReason(), "Unexpected: std::runtime_error: read broke");
}

TEST_F(SocialRemoteConfigTest, UnwrapAndResolveSteps) {
    // Unwrapping trims the outer spaces and decodes one level of JSON string. Where that yields
    // nothing to use, as with broken quotes or blank text, the input comes back unchanged, spaces
    // included.
    EXPECT_EQ(Loader::UnwrapStorageJson("  {\"a\":1} "), "{\"a\":1}");
    EXPECT_EQ(Loader::UnwrapStorageJson(R"( "{\"a\":1}" )"), "{\"a\":1}");
    EXPECT_EQ(Loader::UnwrapStorageJson(R"("")"), R"("")");
    EXPECT_EQ(Loader::UnwrapStorageJson("\"broken"), "\"broken");
    EXPECT_EQ(Loader::UnwrapStorageJson("   "), "   ");
    HomeDesign::Social::SocialActionRemoteDto dto;
    // The user name is trimmed and built into a link only while no link is set. Once LinkAddress
    // is filled below, it wins.
    dto.Username = " u ";
    EXPECT_EQ(Loader::ResolveLinkAddress(dto), "instagram://user?username=u");
    dto.LinkAddress = " https://l/ ";
    EXPECT_EQ(Loader::ResolveLinkAddress(dto), "https://l/");
    // Unknown keys are kept in ExtensionData instead of failing the parse, and a null enabled
    // leaves the default of true.
    auto parsed = Loader::DeserializePayload(R"({"extra":[1],"enabled":null,"version":2})");
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->Enabled);
    EXPECT_EQ(parsed->Version, 2);
    EXPECT_EQ(parsed->ExtensionData.count("extra"), 1u);
    // Parsing and validity are separate steps: this payload parses, but has neither link nor user
    // name.
    EXPECT_FALSE(Loader::IsValidPayload(parsed));
    EXPECT_FALSE(Loader::DeserializePayload("nope"));
    // Called directly, the step leaves the parser's detail in the reason. A full load reports the
    // general invalid payload message instead.
    EXPECT_EQ(Loader::LastFailureReason().rfind("JSON deserialize failed: ", 0), 0u);
}

}  // namespace
