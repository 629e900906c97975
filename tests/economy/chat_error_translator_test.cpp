// The player's text for a failed chat request: the keyword rules in their order, the texts the
// real server sends, our client's typed errors read by the server's own text, and paid replies.
#include "economy/chat_error_translator.h"

#include <gtest/gtest.h>

#include <optional>

#include "economy/chat_ui_strings.h"
#include "platform/nakama/errors.h"
#include "support/reset_statics.h"

namespace Quillmoor::Economy::Testing {
namespace {

using Chat::Application::ChatUiStrings;
using Chat::Infrastructure::ChatErrorTranslator;
namespace N = Platform::Nakama;

// Fixture that resets the program's statics around each test. The expected values are read from
// ChatUiStrings, which loads its table once and keeps it, so a table left by another test would
// otherwise change both sides of the comparisons.
class ChatErrorTranslatorTest : public ::testing::Test {
protected:
    void SetUp() override { Quillmoor::Testing::ResetAllStatics(); }
    void TearDown() override { Quillmoor::Testing::ResetAllStatics(); }
};

// Rules are tried in a fixed order against the text, ignoring case, and the first keyword found
// decides. Text that matches no rule comes back unchanged, and blank text becomes the generic
// error.
TEST_F(ChatErrorTranslatorTest, ErrorTextsFollowTheFirstMatchingRule) {
    struct Row {
        std::string text;
        std::string expected;
    };
    // Several rows hold keywords of two rules, and so pin the order. "invalid session: expired"
    // gives the validation text, while "Session has Expired" gives the expired one, so the invalid
    // rule runs first. "network connection lost" likewise reaches the connection rule before the
    // offline one. Keywords match inside words too: "generate" contains "rate", which is enough
    // for the rate limit text. Moving a rule or shortening a keyword changes these results.
    const Row rows[] = {
        // order of the rules
        {"Message rejected by moderation: too fast", ChatUiStrings::ProfanityRejected()},
        {"Access denied: user blocked", ChatUiStrings::UserBlocked()},
        {"invalid session: expired", ChatUiStrings::ValidationError()},
        {"Session has Expired", ChatUiStrings::SessionExpired()},
        {"session closed", "session closed"},
        {"network connection lost", ChatUiStrings::NotConnected()},
        {"Network is unreachable", ChatUiStrings::Offline()},
        {"PROFANITY", ChatUiStrings::ProfanityRejected()},
        {"cooldown active", ChatUiStrings::RateLimited()},
        {"text too long", ChatUiStrings::MessageTooLong()},
        {"user not found", ChatUiStrings::MessageNotFound()},
        {"groupId required", ChatUiStrings::NotGroupMember()},
        {"peer disconnected", ChatUiStrings::NotConnected()},
        {"reason: insufficient_coins", ChatUiStrings::InsufficientCoins()},
        // keywords inside longer words
        {"could not generate id", ChatUiStrings::RateLimited()},
        // "must join" alone stays as it is, so the send can join and try once more
        {"you must join first", "you must join first"},
        {"   ", ChatUiStrings::ErrorGeneric()},
        {"", ChatUiStrings::ErrorGeneric()},
        {"  خطای ناشناخته  ", "  خطای ناشناخته  "},
        // what the real server answers
        {"Group not found or permission denied.", ChatUiStrings::PermissionDenied()},
        {"Must join channel before sending messages", ChatUiStrings::ChannelNotJoined()},
        {"Could not find message to update in channel history",
         "Could not find message to update in channel history"},
        {"Message content must be a valid JSON object", "Message content must be a valid JSON object"},
        {"User ID not found: Invalid channel target", ChatUiStrings::ValidationError()},
        {"Cursor is invalid or expired.", ChatUiStrings::ValidationError()},
        {"Group is full.", "Group is full."},
        {"Not connected.", "Not connected."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // The comparison covers the whole string, so the unknown Persian text has to keep its
        // spaces at both ends: trimming serves to detect blank text and must not alter the result.
        EXPECT_EQ(ChatErrorTranslator::TranslateMessage(row.text), row.expected);
    }
    // The typed null selects the pointer overload, where an absent text counts as a blank one.
    EXPECT_EQ(ChatErrorTranslator::TranslateMessage(static_cast<const std::string*>(nullptr)),
              ChatUiStrings::ErrorGeneric());
    EXPECT_TRUE(ChatErrorTranslator::Contains("Rate LIMIT", "rate limit"));
    // A keyword has to occur in full: "connected" and "connection" share a stem, yet neither
    // stands for the other.
    EXPECT_FALSE(ChatErrorTranslator::Contains("connected", "connection"));
}

// Typed errors are reduced to a text or a kind and then given the same player texts as plain
// messages. What matters is that wrapping, status numbers and codes do not hide the words the
// server sent.
TEST_F(ChatErrorTranslatorTest, OurClientsErrorsAreReadByTheServersOwnText) {
    struct Row {
        const char* name;
        // An exception pointer can carry any thrown value, so the table can also hold a null one
        // and an int, which has no message to read.
        std::exception_ptr error;
        std::string expected;
    };
    // The refused kick has status 404 and code 5, but the message inside its JSON body decides and
    // gives the permission text. For the dropped socket the word "closed" is not enough, as
    // "session closed" passes unchanged in the test above; the Disconnected kind leads to the
    // connection text.
    const Row rows[] = {
        {"refused kick", std::make_exception_ptr(N::ApiError::FromReply(
                             404, R"({"code":5,"message":"Group not found or permission denied."})")),
         ChatUiStrings::PermissionDenied()},
        {"socket refusal",
         std::make_exception_ptr(N::SocketError(N::SocketErrorKind::Server,
                                                "Could not find message to update in channel history", 3)),
         "Could not find message to update in channel history"},
        {"dropped socket", std::make_exception_ptr(N::SocketError(N::SocketErrorKind::Disconnected, "closed")),
         ChatUiStrings::NotConnected()},
        {"transport", std::make_exception_ptr(N::TransportError(Platform::Net::HttpTransportError{}, "Could not resolve host")),
         ChatUiStrings::Offline()},
        {"no message", std::make_exception_ptr(std::runtime_error("")), ChatUiStrings::ErrorGeneric()},
        {"none", nullptr, ChatUiStrings::ErrorGeneric()},
        {"not an exception", std::make_exception_ptr(42), ChatUiStrings::ErrorGeneric()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ChatErrorTranslator::Translate(row.error), row.expected);
    }
    // An error already caught can be passed by reference, without wrapping it in an exception
    // pointer, and is read by the same rules.
    const N::SocketError refusal(N::SocketErrorKind::Server, "Must join channel before sending messages", 3);
    EXPECT_EQ(ChatErrorTranslator::Translate(refusal), ChatUiStrings::ChannelNotJoined());
    EXPECT_EQ(ChatErrorTranslator::Translate(static_cast<const std::exception*>(nullptr)), ChatUiStrings::ErrorGeneric());
}

// A paid reply is judged by its error code first. The codes for missing coins and a failed send
// win over whatever the message says; for other codes the message goes through the keyword rules.
TEST_F(ChatErrorTranslatorTest, PaidRepliesGiveTheCoinsTheSendOrTheirOwnText) {
    struct Row {
        std::optional<EconomyRpcResult> reply;
        std::string expected;
    };
    // Wrapping the result in an optional lets the table mix real replies with an absent one.
    auto reply = [](std::string code, std::string message) {
        EconomyRpcResult r;
        r.ErrorCode = std::move(code);
        r.ErrorMessage = std::move(message);
        return std::optional<EconomyRpcResult>(r);
    };
    // In the second row "rate limited" would match a keyword rule, but message_send_failed is
    // looked at first and gives the send text. The two INVALID_ACTION rows differ by message
    // alone: "Not connected." matches no rule and stays, while "socket closed" becomes the
    // connection text.
    const Row rows[] = {
        {reply("insufficient_coins", "Group not found"), ChatUiStrings::InsufficientCoins()},
        {reply("message_send_failed", "rate limited"), ChatUiStrings::SendFailed()},
        {reply("", "  "), ChatUiStrings::ErrorGeneric()},
        {reply("INVALID_ACTION", "Not connected."), "Not connected."},
        {reply("INVALID_ACTION", "socket closed"), ChatUiStrings::NotConnected()},
        {std::nullopt, ChatUiStrings::ErrorGeneric()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reply ? row.reply->ErrorCode + " / " + row.reply->ErrorMessage : "absent");
        // The translator takes a pointer, so an empty optional is passed as null and gives the
        // generic text.
        EXPECT_EQ(ChatErrorTranslator::TranslateEconomy(row.reply ? &*row.reply : nullptr), row.expected);
    }
}

}  // namespace
}  // namespace Quillmoor::Economy::Testing
