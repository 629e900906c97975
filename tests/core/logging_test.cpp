/*
 * Tests the logging core from the ring buffer outwards: filtering, settings, the GameLog writer,
 * the older Log facade, redaction and export. Most tests log through GameLog or its macros, then
 * compare what reached LogBuffer with what reached the fixture's recording console. The filter and
 * redaction rules are tables of cases run against one function, so a new rule usually means a new
 * row. All of this works on process-wide state, so tests that install extra sinks, asset roots or
 * a main thread undo that themselves.
 */
#include "log_fixture.h"

#include "core/logging/game_log_calls.h"
#include "core/logging/log_export.h"
#include "core/logging/log_filter.h"
#include "core/logging/log_redaction.h"
#include "core/logging/main_thread_dispatcher.h"
#include "platform/resources/resources.h"
#include "platform/util/diag.h"

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

using namespace Tolme::Logging;
using Quillmoor::Logger::Log;

namespace {

// The number as the message shows both which entries survived and in what order they come back.
LogEntry Numbered(int i) {
    LogEntry e;
    e.Message = std::to_string(i);
    return e;
}

// Gives a fixed moment on 15 January 2026 in the machine's own time zone, so the formatted hours
// are the same wherever the tests run. tm counts years from 1900 and months from 0, and a tm_isdst
// of -1 leaves it to mktime to find out whether summer time applies.
std::chrono::system_clock::time_point LocalTime(int h, int m, int s) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 15;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    t.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&t));
}

struct Board {};  // a logging class for the typed calls

}  // namespace

// ---- ring buffer ----

TEST_F(LogFixture, RingBufferKeepsTheNewest2048) {
    // The 2049th entry takes the place of the oldest, which leaves 2 to 2049. Both reading
    // directions are checked because the oldest entry no longer sits at the start of the storage.
    for (int i = 1; i <= 2049; ++i) LogBuffer::Add(Numbered(i));
    EXPECT_EQ(LogBuffer::Count(), 2048);
    auto newest = Entries(true);
    ASSERT_EQ(newest.size(), 2048u);
    EXPECT_EQ(newest.front().Message, "2049");
    EXPECT_EQ(newest.back().Message, "2");
    auto oldest = Entries(false);
    EXPECT_EQ(oldest.front().Message, "2");
    EXPECT_EQ(oldest.back().Message, "2049");
}

TEST_F(LogFixture, RingBufferPartlyFilledAndCleared) {
    for (int i = 1; i <= 5; ++i) LogBuffer::Add(Numbered(i));
    auto oldest = Entries(false);
    ASSERT_EQ(oldest.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(oldest[static_cast<std::size_t>(i)].Message, std::to_string(i + 1));

    // The checks after this would catch a Clear that resets the count but not the write position:
    // entry 42 would then be read from the wrong slot.
    LogBuffer::Clear();
    EXPECT_EQ(LogBuffer::Count(), 0);
    EXPECT_TRUE(Entries(true).empty());
    LogBuffer::Add(Numbered(42));  // goes to slot 0: the only entry either way
    EXPECT_EQ(Entries(false).at(0).Message, "42");
    EXPECT_EQ(Entries(true).size(), 1u);
}

TEST_F(LogFixture, ManyThreadsLoggingLoseNothing) {
    constexpr int Threads = 8, PerThread = 250;  // 2000 fit in the ring
    // Atomic because handlers run on whichever thread is logging.
    std::atomic<int> seen{0};
    // The handler refers to the local counter, so it has to be unsubscribed before the test
    // returns.
    auto id = LogBuffer::OnEntryAdded.Subscribe([&](const LogEntry&) { ++seen; });
    std::atomic<bool> stop{false};
    // Handlers come and go while others log.
    std::thread churn([&] {
        while (!stop) LogBuffer::OnEntryAdded.Unsubscribe(LogBuffer::OnEntryAdded.Subscribe([](const LogEntry&) {}));
    });
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([t] {
            // Thread and index together make each message unique, such as "3:17", so the set below
            // can reveal a lost or doubled entry.
            for (int i = 0; i < PerThread; ++i)
                GameLog::Info(LogCategory::General, "T", std::to_string(t) + ":" + std::to_string(i));
        });
    // The workers are joined before the churn thread is told to stop, so that handlers keep coming
    // and going for as long as anything is being logged.
    for (auto& w : workers) w.join();
    stop = true;
    churn.join();
    LogBuffer::OnEntryAdded.Unsubscribe(id);

    EXPECT_EQ(seen.load(), Threads * PerThread);
    auto entries = Entries();
    std::set<std::string> messages;
    for (const auto& e : entries) {
        messages.insert(e.Message);
        EXPECT_EQ(e.FrameCount, -1);  // no main thread captured
    }
    // The handler count above shows that each entry was announced; 2000 different messages show
    // that none was overwritten or stored twice.
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(Threads * PerThread));
}

// ---- filter ----

TEST(LogFilterTest, Table) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table can't capture anything; they
        // change only the settings they are given.
        void (*configure)(GameLogSettings&);
        LogLevel level;
        LogCategory category;
        const char* source;
        BuildKind build;
        bool expected;
    };
    auto none = [](GameLogSettings&) {};
    // Each row starts from the defaults and changes only what it is about. The rows also fix which
    // rule wins: with the master switch off errors still pass unless errorsInRelease is off too,
    // while a minimum of Off or a disabled category refuses even errors. Source names compare
    // without regard to case, an empty item in a source list matches nothing, and a source filter
    // with an empty list lets everything through.
    const Case cases[] = {
        {"defaults dev debug", none, LogLevel::Debug, LogCategory::UI, "A", BuildKind::Development, true},
        {"defaults dev verbose below minimum", none, LogLevel::Verbose, LogCategory::UI, "A", BuildKind::Development, false},
        {"defaults release info", none, LogLevel::Info, LogCategory::UI, "A", BuildKind::Release, false},
        {"defaults release error", none, LogLevel::Error, LogCategory::UI, "A", BuildKind::Release, true},
        {"release enabled info", [](GameLogSettings& s) { s.enableInReleaseBuild = true; }, LogLevel::Info, LogCategory::UI, "A", BuildKind::Release, true},
        {"dev disabled warning", [](GameLogSettings& s) { s.enableInDevelopmentBuild = false; }, LogLevel::Warning, LogCategory::UI, "A", BuildKind::Development, false},
        {"master off warning", [](GameLogSettings& s) { s.masterEnabled = false; }, LogLevel::Warning, LogCategory::UI, "A", BuildKind::Development, false},
        {"master off error", [](GameLogSettings& s) { s.masterEnabled = false; }, LogLevel::Error, LogCategory::UI, "A", BuildKind::Development, true},
        {"master off error without errorsInRelease", [](GameLogSettings& s) { s.masterEnabled = false; s.errorsInRelease = false; }, LogLevel::Critical, LogCategory::UI, "A", BuildKind::Development, false},
        {"minimum info refuses debug", [](GameLogSettings& s) { s.minimumLevel = LogLevel::Info; }, LogLevel::Debug, LogCategory::UI, "A", BuildKind::Development, false},
        {"minimum off refuses critical", [](GameLogSettings& s) { s.minimumLevel = LogLevel::Off; }, LogLevel::Critical, LogCategory::UI, "A", BuildKind::Development, false},
        {"category disabled", [](GameLogSettings& s) { s.GetCategoryEntry(LogCategory::UI).enabled = false; }, LogLevel::Error, LogCategory::UI, "A", BuildKind::Development, false},
        {"other category enabled", [](GameLogSettings& s) { s.GetCategoryEntry(LogCategory::UI).enabled = false; }, LogLevel::Info, LogCategory::Audio, "A", BuildKind::Development, true},
        {"category custom minimum", [](GameLogSettings& s) { auto& e = s.GetCategoryEntry(LogCategory::UI); e.useCustomMinimumLevel = true; e.minimumLevel = LogLevel::Warning; }, LogLevel::Info, LogCategory::UI, "A", BuildKind::Development, false},
        {"custom minimum unused without flag", [](GameLogSettings& s) { s.GetCategoryEntry(LogCategory::UI).minimumLevel = LogLevel::Error; }, LogLevel::Info, LogCategory::UI, "A", BuildKind::Development, true},
        {"missing category counts as enabled", [](GameLogSettings& s) { s.categories.erase(s.categories.begin() + 15); }, LogLevel::Info, LogCategory::UI, "A", BuildKind::Development, true},
        {"source filter passes listed, any case", [](GameLogSettings& s) { s.useSourceClassFilter = true; s.sourceClassFilters = {"", "Board"}; }, LogLevel::Info, LogCategory::UI, "bOARD", BuildKind::Development, true},
        {"source filter refuses others", [](GameLogSettings& s) { s.useSourceClassFilter = true; s.sourceClassFilters = {"Board"}; }, LogLevel::Info, LogCategory::UI, "Cell", BuildKind::Development, false},
        {"source filter with empty list", [](GameLogSettings& s) { s.useSourceClassFilter = true; }, LogLevel::Info, LogCategory::UI, "Cell", BuildKind::Development, true},
        {"source filter list unused without flag", [](GameLogSettings& s) { s.sourceClassFilters = {"Board"}; }, LogLevel::Info, LogCategory::UI, "Cell", BuildKind::Development, true},
        {"disabled source class", [](GameLogSettings& s) { s.disabledSourceClasses = {"Cell"}; }, LogLevel::Info, LogCategory::UI, "CELL", BuildKind::Development, false},
        {"empty disabled item matches nothing", [](GameLogSettings& s) { s.disabledSourceClasses = {""}; }, LogLevel::Info, LogCategory::UI, "", BuildKind::Development, true},
    };
    for (const auto& c : cases) {
        GameLogSettings s;
        c.configure(s);
        EXPECT_EQ(LogFilter::ShouldLog(&s, c.level, c.category, c.source, c.build), c.expected) << c.name;
    }
    // Without settings the filter still lets errors through but drops warnings.
    EXPECT_FALSE(LogFilter::ShouldLog(nullptr, LogLevel::Warning, LogCategory::UI, "A"));
    EXPECT_TRUE(LogFilter::ShouldLog(nullptr, LogLevel::Error, LogCategory::UI, "A"));
}

TEST(LogSettingsTest, CategoryHelpersAndBuiltInRecord) {
    GameLogSettings s;
    ASSERT_EQ(s.categories.size(), 34u);
    // Emptied on purpose: SetOnlyCategory has to rebuild the full list of 34 entries before it can
    // switch off all but one.
    s.categories.clear();
    s.SetOnlyCategory(LogCategory::Shop);
    EXPECT_TRUE(s.useCategoryWhitelist);
    ASSERT_EQ(s.categories.size(), 34u);
    for (const auto& e : s.categories) EXPECT_EQ(e.enabled, e.category == LogCategory::Shop);
    s.EnableAllCategories();
    EXPECT_FALSE(s.useCategoryWhitelist);
    for (const auto& e : s.categories) EXPECT_TRUE(e.enabled);

    // An unlisted category gets a throwaway default entry.
    s.categories = {{LogCategory::UI, false}};
    s.GetCategoryEntry(LogCategory::Audio).enabled = false;
    EXPECT_TRUE(s.GetCategoryEntry(LogCategory::Audio).enabled);
    EXPECT_EQ(s.categories.size(), 1u);

    // The shipped record holds the defaults.
    GameLog::ResetForTests();
    // Comparing the JSON covers every saved setting at once, including those added later.
    EXPECT_EQ(GameLog::Settings().ToJson(), GameLogSettings{}.ToJson());
}

TEST_F(LogFixture, RecordFromTheAssetsAndABrokenOneFallsBackToDefaults) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("core_log_assets_" + std::to_string(::getpid()));
    fs::create_directories(root / "records");
    Quillmoor::Platform::Resources::SetAssetRoot(root);
    // SetUp installed a settings source of its own, which would hide the file written below.
    GameLog::ResetForTests();  // the built-in record again
    // Replaces the recording sink, so the complaint about the broken file is simply dropped.
    GameLog::SetConsoleSink([](GameLog::ConsoleOutput, std::string_view) {});
    GameLog::InstallEngineDiagnostics();  // the loader's complaint comes back into the log

    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. It is written after the reset and picked up without a reload, which means the
    // record has to be loaded at its first use.
    std::ofstream(root / "records" / "GameLogSettings.json") << R"({"minimumLevel": "Error", "masterEnabled": true})";
    EXPECT_EQ(GameLog::Settings().minimumLevel, LogLevel::Error);

    std::ofstream(root / "records" / "GameLogSettings.json") << "{ broken";
    GameLog::ReloadSettings();
    // A broken file gives the plain defaults; the Error minimum from the earlier file must not
    // linger.
    EXPECT_EQ(GameLog::Settings().ToJson(), Settings{}.ToJson());

    // The diagnostics sink and the asset root are global, so both are put back before the folder
    // they relied on is deleted.
    Quillmoor::Platform::Diag::SetSink(nullptr);
    Quillmoor::Platform::Resources::ResetForTests();
    fs::remove_all(root);
}

// ---- writing ----

TEST_F(LogFixture, WriteStoresCallerAndFormatsLines) {
    // The optional last argument names the caller and becomes part of the stored message, after
    // two spaces and an @.
    GameLog::Info(LogCategory::Match3, "Board", "ready", "Init");
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 1u);
    LogEntry e = entries[0];
    EXPECT_EQ(e.Message, "ready  @Init");
    EXPECT_TRUE(e.StackTrace.empty());
    // The real time of writing is replaced in this copy, so the formatted text can be compared
    // exactly.
    e.Timestamp = LocalTime(14, 3, 9);
    EXPECT_EQ(e.FormatSingleLine(), "[14:03:09][Info][Match3][Board] ready  @Init");
    EXPECT_EQ(e.FormatRich(), "[14:03:09]\n[INFO]\n[Match3]\n[Board]\nready  @Init");
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console[0].output, GameLog::ConsoleOutput::Plain);

    LogEntry odd;
    odd.Timestamp = LocalTime(9, 5, 0);
    odd.Level = LogLevel::Warning;
    // A category without a name is printed as its number. The empty source still gets its
    // brackets, and the empty message leaves a trailing space.
    odd.Category = static_cast<LogCategory>(99);
    EXPECT_EQ(odd.FormatSingleLine(), "[09:05:00][Warning][99][] ");
}

// The template argument supplies the source class, and only its bare name is stored, without the
// namespace around it. Stack traces are taken for errors but not for warnings.
TEST_F(LogFixture, TypedCallsAndStackTraces) {
    GameLog::Warning<Board>(LogCategory::UI, "careful");
    GameLog::Error<Board>(LogCategory::UI, "broken");
    GameLog::Exception<Board>(LogCategory::UI, std::runtime_error("boom"));
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    for (const auto& e : entries) EXPECT_EQ(e.SourceClass, "Board");
    EXPECT_TRUE(entries[0].StackTrace.empty());
    EXPECT_FALSE(entries[1].StackTrace.empty());
    EXPECT_EQ(entries[2].Level, LogLevel::Error);
    EXPECT_EQ(entries[2].Message, "boom");
    // Three entries give four console lines: the exception is stored once, at level Error, but
    // goes to the console first as an error line and then as the exception itself.
    std::vector<GameLog::ConsoleOutput> outputs;
    for (const auto& line : console) outputs.push_back(line.output);
    EXPECT_EQ(outputs, (std::vector<GameLog::ConsoleOutput>{GameLog::ConsoleOutput::Warning, GameLog::ConsoleOutput::Error,
                                                           GameLog::ConsoleOutput::Error, GameLog::ConsoleOutput::Exception}));
}

TEST_F(LogFixture, ErrorsPassWhenTheFilterRefuses) {
    Settings s;
    s.masterEnabled = false;
    UseSettings(s);
    GameLog::Warning(LogCategory::UI, "A", "dropped");
    EXPECT_EQ(LogBuffer::Count(), 0);
    EXPECT_TRUE(console.empty());
    // With the master switch off the filter drops the warning but, with errorsInRelease at its
    // default, lets this error pass.
    GameLog::Error(LogCategory::UI, "A", "kept");
    EXPECT_EQ(LogBuffer::Count(), 1);
    EXPECT_EQ(console.size(), 1u);

    UseSettings(Settings{});
    // Disable sets the minimum to Off, at which the filter refuses even Critical, as its table
    // shows. The writer keeps the critical entry all the same. The buffer wasn't cleared in
    // between, so the count of 2 is the earlier error plus this one.
    Log::SetLevel(Log::Level::Disable);
    EXPECT_EQ(GameLog::Settings().minimumLevel, LogLevel::Off);
    GameLog::Info(LogCategory::UI, "A", "dropped");
    GameLog::Critical(LogCategory::UI, "A", "kept");
    EXPECT_EQ(LogBuffer::Count(), 2);
}

TEST_F(LogFixture, LegacyChannels) {
    struct Case {
        const char* channel;
        LogCategory category;
    };
    // Channel names are matched after trimming and without regard to case, and some are aliases:
    // "fsm" means StateMachine and "LB TRACE" means Leaderboard. A number in text form also
    // selects a category, so "17" gives Loading. Blank or unknown names end up in General.
    const Case cases[] = {
        {"  nakama ", LogCategory::Nakama}, {"LB TRACE", LogCategory::Leaderboard}, {"fsm", LogCategory::StateMachine},
        {"PlayerData.Login", LogCategory::PlayerData}, {"Economy", LogCategory::Economy}, {"17", LogCategory::Loading},
        {"Nothing", LogCategory::General}, {"   ", LogCategory::General}, {"", LogCategory::General},
    };
    for (const auto& c : cases) {
        LogBuffer::Clear();
        GameLog::LegacyInfo(c.channel, "m");
        auto entries = Entries();
        ASSERT_EQ(entries.size(), 1u) << c.channel;
        EXPECT_EQ(entries[0].Category, c.category) << '"' << c.channel << '"';
        // The source class keeps the channel exactly as it was passed, spaces included; only the
        // category lookup trims it.
        EXPECT_EQ(entries[0].SourceClass, c.channel);
    }
}

TEST_F(LogFixture, FacadeWritesNothingButSettingsAct) {
    std::vector<Quillmoor::Logger::LogCall> calls;
    // Calls on the facade reach this observer and nothing else: the buffer and the console stay
    // empty. The observer refers to a local vector, and the fixture's TearDown removes it before
    // another test can log.
    Log::SetObserver([&](const Quillmoor::Logger::LogCall& call) { calls.push_back(call); });
    Log::Debug("FSM", "a");
    Log::Error("FSM", "b");
    Log::Write(LogCategory::Shop, Log::Level::Info, "c", "tag");
    Log::Match3.Warn("d");
    Log::VideoAd.Exception(std::runtime_error("e"));
    EXPECT_EQ(LogBuffer::Count(), 0);
    EXPECT_TRUE(console.empty());
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[3].category, LogCategory::Match3);
    EXPECT_EQ(calls[4].category, LogCategory::RewardedAds);
    EXPECT_EQ(calls[4].message, "e");

    Log::SetOnlyCategories(LogCategory::Match3, LogCategory::UI);
    auto s = Log::Settings();
    EXPECT_TRUE(s.useCategoryWhitelist);
    for (const auto& e : s.categories) EXPECT_EQ(e.enabled, e.category == LogCategory::Match3 || e.category == LogCategory::UI);
    // An empty list doesn't mean "no categories": it lifts the whitelist and switches every
    // category on again.
    Log::SetOnlyCategories();
    // `s` is a copy, so it has to be fetched again after each change.
    s = Log::Settings();
    EXPECT_FALSE(s.useCategoryWhitelist);
    for (const auto& e : s.categories) EXPECT_TRUE(e.enabled);
    Log::SetCategoryEnabled(LogCategory::Ads, false);
    EXPECT_FALSE(Log::Settings().GetCategoryEntry(LogCategory::Ads).enabled);
    Log::SetGlobalEnabled(false);
    EXPECT_FALSE(Log::Settings().masterEnabled);
    // Changes made through the facade last only until a reload, which takes the settings from the
    // source again and so brings the master switch back on.
    Log::ReloadSettings();
    EXPECT_TRUE(Log::Settings().masterEnabled);

    // Off and Disable both map to Off, and so does a value outside the enum, here 42.
    const std::pair<Log::Level, LogLevel> levels[] = {
        {Log::Level::Debug, LogLevel::Debug}, {Log::Level::Info, LogLevel::Info}, {Log::Level::Warn, LogLevel::Warning},
        {Log::Level::Error, LogLevel::Error}, {Log::Level::Off, LogLevel::Off}, {Log::Level::Disable, LogLevel::Off},
        {static_cast<Log::Level>(42), LogLevel::Off},
    };
    for (auto [facade, level] : levels) EXPECT_EQ(Log::MapLevel(facade), level);
}

TEST_F(LogFixture, MainThreadEntriesCarryTheFrame) {
    GameLog::SetFrameCountSource([] { return 77; });
    MainThreadDispatcher::CaptureMainThread();
    EXPECT_TRUE(MainThreadDispatcher::IsMainThread());
    GameLog::Info(LogCategory::UI, "A", "main");
    // Joined at once, so the worker's entry is certain to be the second.
    std::thread([] { GameLog::Info(LogCategory::UI, "A", "worker"); }).join();
    // The frame number is stored when an entry is written, so forgetting the main thread here
    // doesn't change the two entries read below.
    MainThreadDispatcher::ResetForTests();
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].FrameCount, 77);
    EXPECT_EQ(entries[1].FrameCount, -1);
    EXPECT_NE(entries[0].ThreadId, entries[1].ThreadId);
}

TEST_F(LogFixture, CompiledCallsPassTheCallerAndEngineDiagnosticsArrive) {
    GAME_LOG_INFO(LogCategory::UI, "Window", "opened");
    GAME_LOG_LEGACY_WARNING("Nakama", "slow");
    GameLog::InstallEngineDiagnostics();
    Quillmoor::Platform::Diag::Warn("AssetLoader", "missing sprite");
    // Removed before the checks, so that later engine messages no longer go into the log.
    Quillmoor::Platform::Diag::SetSink(nullptr);
    auto entries = Entries();
    ASSERT_EQ(entries.size(), 3u);
    // The macro adds the name of the function it stands in, and GoogleTest puts the body of each
    // test into a method called TestBody.
    EXPECT_EQ(entries[0].Message, "opened  @TestBody");
    EXPECT_EQ(entries[1].Category, LogCategory::Nakama);
    // The diagnostics tag serves twice: it selects the category, here AssetStreaming, and is also
    // kept as the source class.
    EXPECT_EQ(entries[2].Category, LogCategory::AssetStreaming);
    EXPECT_EQ(entries[2].SourceClass, "AssetLoader");
    EXPECT_EQ(entries[2].Level, LogLevel::Warning);
    EXPECT_EQ(entries[2].Message, "missing sprite");
}

// ---- secrets ----

TEST(LogRedactionTest, Table) {
    // How far a secret reaches depends on where it stands. After token= it ends at the next &, so
    // "&status=true" survives; after an Authorization header it takes the rest of the line but not
    // the line after it; inside JSON it ends at the closing quote. The last rows must come back
    // unchanged: words that merely contain "token", and a token= with no value, have nothing to
    // hide.
    const std::pair<const char*, const char*> cases[] = {
        {"GET /ws?lang=en&token=eyJhbGciOi.abc.def&status=true", "GET /ws?lang=en&token=***&status=true"},
        {"connect wss://h/ws?token=abc", "connect wss://h/ws?token=***"},
        {"refresh_token=r1 session_token=s2", "refresh_token=*** session_token=***"},
        {"Authorization: Bearer eyJ.x.y", "Authorization: ***"},
        {"authorization=Basic c2VydmVyOg==\nnext line", "authorization=***\nnext line"},
        {"headers {\"Authorization\": \"Bearer abc\"}", "headers {\"Authorization\": \"***\"}"},
        {"failed with Bearer abc.def-ghi_jkl, retry", "failed with Bearer ***, retry"},
        {"{\"token\":\"eyJ.a.b\",\"created\":true}", "{\"token\":\"***\",\"created\":true}"},
        {"TOKEN=XyZ", "TOKEN=***"},
        {"3 tokens left, token bearer", "3 tokens left, token bearer"},
        {"token=", "token="},
        {"no secrets here", "no secrets here"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(RedactSecrets(in), out) << in;
}

TEST(LogRedactionSessionTokenTest, BareTokensAreTakenOut) {
    // A token without any label is recognised by its shape alone: it starts with eyJ at the
    // beginning of a word and has exactly three parts joined by dots, none of them empty. The
    // brackets around the second one stay.
    const std::pair<const char*, const char*> cases[] = {
        {"failed for eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOiJ1In0.c2ln-_x now", "failed for *** now"},
        {"(eyJa.b.c)", "(***)"},
        {"eyJa.b", "eyJa.b"},            // two parts
        {"xeyJa.b.c", "xeyJa.b.c"},      // inside a word
        {"eyJa.b.c.d", "eyJa.b.c.d"},    // four parts
        {"abc.def.ghi", "abc.def.ghi"},  // not a JSON header
        {"eyJa..c", "eyJa..c"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(RedactSecrets(in), out) << in;
}

TEST_F(LogFixture, SecretsNeverReachTheBufferConsoleOrExport) {
    // The secrets are words no stack trace holds: frames name the program by its path.
    GameLog::Error(LogCategory::Nakama, "Socket token=q7sock", "connect failed: wss://h/ws?token=abc123");
    GameLog::Exception<Board>(LogCategory::Nakama, std::runtime_error("401 Authorization: Bearer abc123"));
    // Gathered before the raw entry is added below, because that entry does hold the secret in the
    // buffer. Moved further down, this would fail even though the writer had hidden everything it
    // was given.
    std::string all;
    for (const auto& e : Entries()) all += e.SourceClass + e.Message + e.StackTrace;
    for (const auto& line : console) all += line.text;
    LogEntry raw;  // added around the writer: the export still hides it
    raw.Message = "Bearer abc123";
    LogBuffer::Add(raw);
    const std::string exported = LogExport::ExportLogs();
    EXPECT_EQ(all.find("abc123"), std::string::npos) << all;
    EXPECT_EQ(all.find("q7sock"), std::string::npos) << all;
    EXPECT_EQ(exported.find("abc123"), std::string::npos) << exported;
    // Shows that the entry was exported with its secret masked and not left out altogether.
    EXPECT_NE(exported.find("token=***"), std::string::npos);
}

// ---- export ----

TEST_F(LogFixture, ExportWritesOldestFirstIntoTheGivenFolderOnly) {
    GameLog::Info(LogCategory::UI, "A", "first");
    GameLog::Error(LogCategory::Shop, "B", "second");
    const std::string text = LogExport::ExportLogs();
    auto entries = Entries();
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, entries[0].FormatSingleLine());
    std::getline(lines, line);
    EXPECT_EQ(line, entries[1].FormatSingleLine());
    std::getline(lines, line);  // the error's stack trace follows its line
    // Both searches give the same position only if the line just read is the beginning of the
    // stack trace.
    EXPECT_EQ(text.find(entries[1].StackTrace), text.find(line));

    // The name is made of the local date and time, so 14:03:09 on 15 January 2026 becomes
    // 20260115_140309.
    EXPECT_EQ(LogExport::FileName(LocalTime(14, 3, 9)), "tolme_logs_20260115_140309.txt");

    const auto folder = std::filesystem::temp_directory_path() / ("core_log_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    auto written = LogExport::ExportToFile(folder, "tolme_logs_x.txt");
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(written.path, folder / "tolme_logs_x.txt");
    std::ifstream in(written.path);
    std::string onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, text);
    // Only a plain file name is accepted. A step up, a subfolder, a backslash, an absolute path
    // and an empty name are all refused, so that the export can't end up outside the given folder.
    for (const char* bad : {"../escape.txt", "sub/file.txt", "..\\x.txt", "/tmp/abs.txt", ""})
        EXPECT_FALSE(LogExport::ExportToFile(folder, bad).ok) << bad;
    std::filesystem::remove_all(folder);
}
