// The server configuration record, the two environments, the run's --server override and the
// rule that keeps plain http on this machine.
#include "server/hub/game_server_config.h"

#include <gtest/gtest.h>

#include "core/logging/game_log.h"
#include "core/logging/log_buffer.h"
#include "platform/resources/resources.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor::Config;
using namespace Quillmoor::Nakama;

// The active environment, the server override and the log buffer are process-wide, so the statics
// are reset both before and after each test. Without that, a record set with UseRecord or a server
// set with SetServerOverride would decide the results of the next test.
class ServerConfigTest : public ::testing::Test {
protected:
    void SetUp() override { Quillmoor::Testing::ResetAllStatics(); }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        Tolme::Logging::LogBuffer::Clear();
    }
};

TEST_F(ServerConfigTest, RecordTable) {
    // Missing record: the Production defaults.
    TestSupport::TempDir empty;
    // With an empty directory as the asset root Load has nothing to read and returns an empty
    // result, while LoadOrDefault still hands back a usable record.
    Quillmoor::Platform::Resources::SetAssetRoot(empty.Path());
    EXPECT_FALSE(GameServerConfig::Load());
    EXPECT_EQ(NakamaEnvironment::ActiveKind(), NakamaEnvironmentKind::Production);
    auto defaults = GameServerConfig::LoadOrDefault();
    // The asset root has to go back before the shipped record is loaded below, or that Load would
    // search the empty directory as well.
    Quillmoor::Platform::Resources::ResetForTests();
    EXPECT_EQ(defaults.name, "GameServerConfig (runtime default)");
    EXPECT_EQ(defaults.GetAppUpdateJsonUrl("myket"), "http://127.0.0.1/app-update/myket/app-update.json");
    EXPECT_EQ(defaults.AppUpdateJsonUrl(), "http://127.0.0.1/app-update/{market}/app-update.json");
    EXPECT_EQ(defaults.serverKey.size(), 32u);
    // The shipped record leaves the key blank, so the hub's default stands.
    auto shipped = GameServerConfig::Load();
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->serverKey, "");

    const struct {
        const char* json;
        const char* slug;
        const char* url;
    } cases[] = {
        {R"({"appUpdateJsonPath":"updates/{market}.json"})", " CafeBazaar ", "http://127.0.0.1/updates/cafebazaar.json"},
        {R"({"appUpdateJsonPath":"  "})", "", "http://127.0.0.1/app-update/{market}/app-update.json"},
        {R"({"scheme":"https/"})", "myket", "https://127.0.0.1/app-update/myket/app-update.json"},
        {R"({"scheme":"","webPort":8080})", "x", "http://127.0.0.1:8080/app-update/x/app-update.json"},
        {R"({"environment":1,"appUpdateJsonPath":"/a/{market}/{market}"})", "M", "http://127.0.0.1/a/m/m"},
    };
    // Row by row: " CafeBazaar " is trimmed and lower-cased to cafebazaar; a blank path falls back
    // to the default path, and an empty slug leaves {market} standing; "https/" loses its slash;
    // an empty scheme becomes http, with port 8080 written out; "M" fills both placeholders as m.
    for (const auto& c : cases) {
        auto cfg = GameServerConfig::FromJson(c.json);
        EXPECT_EQ(cfg.GetAppUpdateJsonUrl(std::string_view(c.slug)), c.url) << c.json;
    }
    EXPECT_EQ(GameServerConfig::FromJson(R"({"remoteContentPath":"rc/x"})").RemoteContentLoadUrl(), "http://127.0.0.1/rc/x");
    // Blank fields fall back to defaults, but a document whose root is an array is refused with an
    // exception, so callers of FromJson must be ready for a throw.
    EXPECT_THROW(GameServerConfig::FromJson("[1]"), std::exception);
}

TEST_F(ServerConfigTest, EndpointNormalisation) {
    const struct {
        std::string scheme, host;
        int port;
        std::string base;
    } cases[] = {
        {"https/", "h.example", 1, "https://h.example:1"},
        {"", "  ", 0, "http://127.0.0.1:7350"},
        {" ws// ", " a ", -1, "ws://a:7350"},
    };
    for (const auto& c : cases) {
        NakamaEndpoint e(NakamaEnvironmentKind::Test, "", c.scheme, c.host, c.port);
        EXPECT_EQ(e.BaseUrl(), c.base);
        EXPECT_EQ(e.DisplayName(), "Test");
    }
    EXPECT_EQ(NakamaEnvironment::Production().ToString(), "PRODUCTION (http://127.0.0.1:7350)");
}

TEST_F(ServerConfigTest, EnvironmentTestMovesBothAndDiagnostics) {
    auto cfg = GameServerConfig::FromJson(R"({"environment":"Test"})");
    // UseRecord makes this record the active one for the whole process; the status and diagnostic
    // calls below take no record and read that shared state.
    NakamaEnvironment::UseRecord(cfg);
    EXPECT_TRUE(NakamaEnvironment::IsTest());
    EXPECT_EQ(cfg.ResolvedHost(), GameServerConfig::TestHost());
    EXPECT_EQ(NakamaEnvironment::Active().DisplayName(), "TEST");
    EXPECT_EQ(NakamaEnvironment::Active().Host(), GameServerConfig::TestHost());
    EXPECT_EQ(NakamaEnvironment::FormatDiagnostic(), "[Nakama] Environment: TEST\n[Nakama] Endpoint: http://127.0.0.1:7350");
    EXPECT_EQ(NakamaEnvironmentDiagnostics::GetStatusText(),
              "Nakama Environment: TEST\nHost: 127.0.0.1\nPort: 7350\nURL: http://127.0.0.1:7350");

    Tolme::Logging::GameLog::SetSettingsSource(
        [] { return std::optional<Tolme::Logging::GameLogSettings>(Tolme::Logging::GameLogSettings{}); });
    // The sink drops what it is given, so the log lines are checked through LogBuffer alone.
    Tolme::Logging::GameLog::SetConsoleSink([](auto, std::string_view) {});
    Tolme::Logging::LogBuffer::Clear();
    auto lines = [] {
        std::vector<Tolme::Logging::LogEntry> out;
        Tolme::Logging::LogBuffer::CopyTo(out, false);
        return out;
    };
    NakamaEnvironment::LogActiveEnvironment();
    auto got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Message, "[Nakama] Environment: TEST ✓ safe testing server");
    EXPECT_EQ(got[0].Level, Tolme::Logging::LogLevel::Info);
    EXPECT_EQ(got[1].Message, "[Nakama] Endpoint: http://127.0.0.1:7350");

    Tolme::Logging::LogBuffer::Clear();
    // Without a record the environment is Production again, and the same log call now raises its
    // first line from Info to Warning.
    NakamaEnvironment::UseRecord(std::nullopt);
    NakamaEnvironment::LogActiveEnvironment();
    got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].Message, "[Nakama] Environment: PRODUCTION ⚠ LIVE PRODUCTION SERVER");
    EXPECT_EQ(got[0].Level, Tolme::Logging::LogLevel::Warning);

    Quillmoor::HomeDesign::Controllers::GameMode mode{};
    EXPECT_FALSE(GameServerEditorPlayMode::TryGetGameMode(mode));
    EXPECT_EQ(mode, Quillmoor::HomeDesign::Controllers::GameMode::None);
}

TEST_F(ServerConfigTest, PlainHttpStaysOnThisMachine) {
    const struct {
        std::string scheme, host;
        bool insecure;
        std::string out;
    } cases[] = {
        {"http", "game.example", false, "https"}, {"", "10.0.0.5", false, "https"},
        {"http", "game.example", true, "http"},   {"http", " LOCALHOST ", false, "http"},
        {"http", "::1", false, "http"},           {"https", "127.0.0.1", false, "https"},
    };
    for (const auto& c : cases) EXPECT_EQ(SecureScheme(c.scheme, c.host, c.insecure), c.out) << c.host;

    // The run's server replaces scheme, host and port of web base and game server alike.
    NakamaEnvironment::UseRecord(std::nullopt);
    NakamaEnvironment::SetServerOverride(ServerOverride::Parse("http://game.example:9000/"));
    // The override asked for http, but game.example is not this machine and the default record
    // doesn't allow insecure transport, so the scheme is raised while port 9000 stays.
    EXPECT_EQ(NakamaEnvironment::Active().BaseUrl(), "https://game.example:9000");
    EXPECT_EQ(NakamaEnvironment::HttpBaseUrl(), "https://game.example:9000");
    auto insecure = GameServerConfig::FromJson(R"({"allowInsecureTransport":true})");
    // The override survives a change of record, and the new record's permission applies to it: the
    // same server now keeps its http.
    NakamaEnvironment::UseRecord(insecure);
    EXPECT_EQ(NakamaEnvironment::Active().BaseUrl(), "http://game.example:9000");

    // Refused in turn: another scheme, no host, no scheme, port 0, a port above 65535, user info
    // and a path. A lone trailing slash, as in the override above, is accepted.
    for (const char* bad : {"ftp://x", "http://", "127.0.0.1:7350", "http://h:0", "http://h:99999", "http://u@h", "http://h/p"})
        EXPECT_FALSE(ServerOverride::Parse(bad)) << bad;
    auto ok = ServerOverride::Parse("https://[::1]:7443");
    ASSERT_TRUE(ok);
    // The brackets are dropped from the IPv6 host, which leaves the same "::1" form that
    // SecureScheme recognises as local.
    EXPECT_EQ(ok->host, "::1");
    EXPECT_EQ(ok->port, 7443);
}

}  // namespace
