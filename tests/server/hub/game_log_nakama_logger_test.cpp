// The game-server client's log bridge: formatting, token redaction, how error lines are sorted,
// and what reaches the game log.
#include "server/hub/game_log_nakama_logger.h"

#include <gtest/gtest.h>

#include "core/logging/game_log.h"
#include "core/logging/log_buffer.h"
#include "support/reset_statics.h"

namespace {

using Quillmoor::Nakama::GameLogNakamaLogger;
using Tolme::Logging::GameLog;
using Tolme::Logging::LogLevel;

// Only the whole member names "token" and "refresh_token" match, in any case, so "access_token"
// stays as it is. The name keeps its spelling, the blanks around its colon go, and the rest of the
// text is untouched. A value that is no text, such as 12, is left alone.
TEST(GameLogNakamaLoggerTest, RedactSensitive) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"token" : "eyJa.b.c", "created":true})", R"({"token":"[REDACTED]", "created":true})"},
        {R"({"Refresh_Token":"r1"})", R"({"Refresh_Token":"[REDACTED]"})"},
        {R"({"access_token":"plain"})", R"({"access_token":"plain"})"},
        {R"({"TOKEN":"a","refresh_token":	"b"})",
         R"({"TOKEN":"[REDACTED]","refresh_token":"[REDACTED]"})"},
        {R"({"token":12})", R"({"token":12})"},
        {"", ""},
        {"no members", "no members"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(GameLogNakamaLogger::RedactSensitive(in), out) << in;
}

// Placeholders may repeat and come in any order, and doubled braces give one brace. A missing
// argument or a broken brace returns the format unchanged instead of throwing, so a bad log call
// cannot break the caller. Width and format parts are accepted but have no effect: {0,5} gives "v"
// without padding.
TEST(GameLogNakamaLoggerTest, FormatMessage) {
    const struct {
        const char* format;
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {"Send: {0} {1}", {"GET", "/v2/account"}, "Send: GET /v2/account"},
        {"{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
        {"{0} and {1}", {"only one"}, "{0} and {1}"},  // too few arguments: the bare format
        {"braces {{{0}}}", {"x"}, "braces {x}"},
        {"broken {0", {"x"}, "broken {0"},
        {"padded {0,5} {0:x}", {"v"}, "padded v v"},
        {"no arguments {0}", {}, "no arguments {0}"},
        {"", {}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameLogNakamaLogger::FormatMessage(c.format, c.args), c.out) << c.format;
}

// Network phrases match in any case. A harmless client error needs both the BadRequest status and
// code 3: code 5, or code 3 with status NotFound, does not count. The text "Invalid user ID" is
// enough by itself.
TEST(GameLogNakamaLoggerTest, Classifiers) {
    const struct {
        const char* message;
        bool network, benign;
    } cases[] = {
        {"Request timed out", true, false},
        {"socket transport error: An existing connection was FORCIBLY CLOSED by the remote host.", true,
         false},
        {"The remote party closed the WebSocket connection without completing the close handshake.", true,
         false},
        {"Unable to read data from the transport connection: end of stream.", true, false},
        {R"(HTTP 400 status=BadRequest {"code":3,"message":"Invalid user ID."})", false, true},
        {R"(HTTP 400 status=badrequest {"CODE":3,"message":"bad"})", false, true},
        {R"(HTTP 400 status=BadRequest {"code":5,"message":"bad"})", false, false},
        {R"(HTTP 404 status=NotFound {"code":3})", false, false},
        {"Invalid user ID", false, true},
        {R"(HTTP 500 status=InternalServerError {"code":13,"message":"Error finding or creating user account."})",
         false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameLogNakamaLogger::IsTimeoutOrNetworkMessage(c.message), c.network) << c.message;
        EXPECT_EQ(GameLogNakamaLogger::IsBenignClientHttpMessage(c.message), c.benign) << c.message;
    }
    EXPECT_TRUE(GameLogNakamaLogger::IsHttpTrace("Send: GET /v2/account"));
    EXPECT_TRUE(GameLogNakamaLogger::IsHttpTrace("Received: 200 /v2/account"));
    // The mark must stand at the very start, so one leading blank is enough to miss it.
    EXPECT_FALSE(GameLogNakamaLogger::IsHttpTrace(" Send: GET"));
}

// Reads the bridge's output back from the game log's shared buffer. The buffer is cleared before
// and after each test, so entries of other tests cannot change the counts.
class BridgeLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Default settings are supplied here, so the result does not depend on any settings of the
        // running game.
        GameLog::SetSettingsSource(
            [] { return std::optional<Tolme::Logging::GameLogSettings>(Tolme::Logging::GameLogSettings{}); });
        // An empty sink keeps the test's lines off the console; the buffer is what gets checked.
        GameLog::SetConsoleSink([](GameLog::ConsoleOutput, std::string_view) {});
        Tolme::Logging::LogBuffer::Clear();
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        Tolme::Logging::LogBuffer::Clear();
    }
    static std::vector<Tolme::Logging::LogEntry> Entries() {
        std::vector<Tolme::Logging::LogEntry> out;
        Tolme::Logging::LogBuffer::CopyTo(out, false);
        return out;
    }
};

TEST_F(BridgeLogTest, LinesReachTheGameLogAtTheirLevelWithoutSecrets) {
    GameLogNakamaLogger logger;
    // This line and the next are HTTP traces and never reach the log, so eight calls leave six
    // entries.
    logger.InfoFormat("Send: {0} {1}", {"POST", "/v2/rpc/echo"});
    logger.InfoFormat("Received: {0} {1}", {"200", "/v2/rpc/echo"});
    logger.InfoFormat("socket open", {});
    logger.DebugFormat("reply {0}", {R"({"token": "eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOiJ1In0.c2ln"})"});
    // This token stands outside any JSON member, so RedactSensitive has no name to match. The game
    // log's own masking has to catch it.
    logger.WarnFormat("bare {0}", {"eyJhbGciOiJIUzI1NiJ9.eyJ1aWQiOiJ1In0.c2ln"});
    // Error lines are sorted by their text: a network failure becomes a warning, a harmless client
    // error becomes info, and only the rest, such as the HTTP 500 below, stays an error.
    logger.ErrorFormat("{0}", {"Request timed out"});
    logger.ErrorFormat("{0}", {R"(HTTP 400 status=BadRequest {"code":3,"message":"x"})"});
    logger.ErrorFormat("{0}", {R"(HTTP 500 status=InternalServerError {"code":13,"message":"boom"})"});
    auto entries = Entries();
    // An ASSERT, because the loop below uses the entry index for the expected list and would run
    // past its end if there were more entries.
    ASSERT_EQ(entries.size(), 6u);
    const std::pair<LogLevel, std::string> expected[] = {
        {LogLevel::Info, "socket open"},
        {LogLevel::Debug, R"(reply {"token":"***"})"},  // the game log masks the mark again
        {LogLevel::Warning, "bare ***"},
        {LogLevel::Warning, "Request timed out"},
        {LogLevel::Info, R"(HTTP 400 status=BadRequest {"code":3,"message":"x"})"},
        {LogLevel::Error, R"(HTTP 500 status=InternalServerError {"code":13,"message":"boom"})"},
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Level, expected[i].first) << i;
        // Only the start of each message is compared, so text that the log may add behind it does
        // not matter.
        EXPECT_EQ(entries[i].Message.substr(0, expected[i].second.size()), expected[i].second) << i;
        EXPECT_EQ(entries[i].Category, Tolme::Logging::LogCategory::Nakama);
    }
}

}  // namespace
