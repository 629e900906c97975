// Replies of economy server calls read by their key table, and the call path that turns every
// outcome (reply, refusal as the call's error, no hub) into one result.
#include <gtest/gtest.h>

#include "economy/economy_service.h"
#include "economy_fixture.h"

namespace Quillmoor::Economy::Testing {
namespace {

// Follows a server reply from raw text to a result in three stages: parsing the text, deciding
// whether some text is an economy reply at all, and the full call through a hub. ParseResponse
// turns text it can't use into a failed result, while the Try variants answer false for it.
// CallRpcAsync brings the stages together, so a caller gets a result to inspect even when the
// server throws or no connection can be made. The call tests share one server and hub within a
// test, which makes the hub's counters cumulative.
TEST(EconomyRpcResult, ParseResponseReadsTheKeyTable) {
    struct Row {
        std::string reply;
        bool success;
        std::string code, message;
        std::uint32_t balance;
        std::int64_t seq;
        bool carries;
    };
    // Where two spellings are present the first one listed wins: error_code over errorCode, error
    // over message, coinBalance over coin_balance. A null counts as absent, so a null coinBalance
    // beside a coin_balance of 70 reads 70. A missing success reads as false, and an error code
    // does not turn a true success into a failure. The last row holds the largest 32-bit balance,
    // 4294967295.
    const std::vector<Row> rows = {
        {R"({"success":true,"coinBalance":10,"coinSeq":3})", true, "", "", 10, 3, true},
        {R"({"success":false,"error_code":"INVALID_ACTION","error":"no profile"})", false, "INVALID_ACTION", "no profile", 0, 0, false},
        {R"({"errorCode":"LOW","message":"not enough"})", false, "LOW", "not enough", 0, 0, false},
        {R"({"success":true,"error_code":"A","errorCode":"B","error":"C","message":"D"})", true, "A", "C", 0, 0, false},
        {R"({"coinBalance":7,"coin_balance":70,"coinSeq":1,"coin_seq":9})", false, "", "", 7, 1, true},
        {R"({"coinBalance":null,"coin_balance":70,"coin_seq":4})", false, "", "", 70, 4, true},
        {R"({"error_code":null,"errorCode":"X"})", false, "X", "", 0, 0, false},
        {R"({"success":true,"coinBalance":4294967295,"coinSeq":1})", true, "", "", 4294967295u, 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reply);
        const auto r = EconomyService::ParseResponse(row.reply);
        EXPECT_EQ(r.Success, row.success);
        EXPECT_EQ(r.ErrorCode, row.code);
        EXPECT_EQ(r.ErrorMessage, row.message);
        EXPECT_EQ(r.CoinBalance, row.balance);
        EXPECT_EQ(r.CoinSeq, row.seq);
        EXPECT_EQ(r.CarriesBalance(), row.carries);
    }
    const auto full = EconomyService::ParseResponse(
        R"({"success":true,"message_id":"m","group_id":"g","avatar_change_count":2,"applied":-5,"stale":true})");
    EXPECT_EQ(full.MessageId, "m");
    EXPECT_EQ(full.GroupId, "g");
    EXPECT_EQ(full.AvatarChangeCount, 2);
    // Applied is signed, unlike the balance, so a deduction keeps its minus sign.
    EXPECT_EQ(full.Applied, -5);
    EXPECT_TRUE(full.Stale);
}

TEST(EconomyRpcResult, UnreadableRepliesFailWithTheParsersText) {
    // Well-formed JSON fails as well when it is not an object or a field has the wrong type. The
    // balance limits are tested just outside: -1 below, and 4294967296, one above the largest
    // value that fits. The last entry is balanced but 200 arrays deep.
    for (const std::string& bad :
         std::vector<std::string>{"[true]", R"("text")", "not json", "{\"success\":", R"({"coinBalance":-1})",
                                  R"({"coinBalance":4294967296})", R"({"success":"true"})", R"({"coinSeq":"5"})",
                                  R"({"error_code":5})", std::string(200, '[') + std::string(200, ']')}) {
        SCOPED_TRACE(bad);
        const auto r = EconomyService::ParseResponse(bad);
        EXPECT_FALSE(r.Success);
        EXPECT_EQ(r.ErrorCode, "TRANSACTION_FAILED");
        // Just the presence of a message is required, since its wording depends on what the parser
        // objected to.
        EXPECT_FALSE(r.ErrorMessage.empty());
        EXPECT_EQ(r.CoinBalance, 0u);
    }
    // Blank text, whitespace included, gets a fixed message of its own instead of the parser's.
    for (const std::string& blank : {std::string(), std::string("  \n")}) {
        const auto r = EconomyService::ParseResponse(blank);
        EXPECT_EQ(r.ErrorCode, "TRANSACTION_FAILED");
        EXPECT_EQ(r.ErrorMessage, "Empty RPC response.");
    }
}

TEST(EconomyRpcResult, TryParseAcceptsOnlyEconomyReplies) {
    EconomyRpcResult r;
    EXPECT_TRUE(EconomyService::TryParseResponse("   {\"success\":true}", r));
    EXPECT_TRUE(r.Success);
    // A single known key is enough, even without success; an object with unknown keys alone is
    // turned down, as are arrays and plain text.
    EXPECT_TRUE(EconomyService::TryParseResponse(R"({"coinSeq":2})", r));
    EXPECT_FALSE(EconomyService::TryParseResponse(R"({"other":1})", r));
    EXPECT_FALSE(EconomyService::TryParseResponse("[{}]", r));
    EXPECT_FALSE(EconomyService::TryParseResponse("  ", r));
    EXPECT_FALSE(EconomyService::TryParseResponse("boom", r));

    // Here the reply arrives as an exception's message. It has to parse and also carry the
    // insufficient-coins code, compared without regard to case; a readable refusal with another
    // code gives false.
    EXPECT_TRUE(EconomyService::TryParseInsufficient(std::runtime_error(R"({"success":false,"error_code":"insufficient_coins"})"), r));
    EXPECT_TRUE(r.InsufficientCoins());
    EXPECT_FALSE(EconomyService::TryParseInsufficient(std::runtime_error(R"({"success":false,"error_code":"OTHER"})"), r));
    EXPECT_TRUE(EconomyService::IsInsufficientErrorCode("Insufficient_Coins"));
    EXPECT_FALSE(EconomyService::IsInsufficientErrorCode(""));
}

using CallRpc = EconomyFixture;

TEST_F(CallRpc, RefusalsTravellingAsTheCallsErrorAreParsed) {
    // The return type is spelled out because the body only throws, and the lambda would otherwise
    // be deduced to return void.
    server.SetRpc("x", [](const GlimmarkServer::RpcContext&, const std::string&) -> std::string {
        throw GlimmarkServer::ApiError(3, R"({"success":false,"error_code":"INSUFFICIENT_COINS"})");
    });
    auto r = Await(EconomyService::CallRpcAsync("x", "{}"));
    EXPECT_TRUE(r.InsufficientCoins());
    EXPECT_FALSE(r.Success);

    server.SetRpc("x", [](const GlimmarkServer::RpcContext&, const std::string&) -> std::string {
        throw GlimmarkServer::ApiError(13, "boom");
    });
    r = Await(EconomyService::CallRpcAsync("x", "{}"));
    EXPECT_EQ(r.ErrorCode, "TRANSACTION_FAILED");
    // An error text that is not a reply is kept as the message under the general failure code.
    EXPECT_EQ(r.ErrorMessage, "boom");

    server.SetRpc("x", [](const GlimmarkServer::RpcContext&, const std::string&) { return std::string(); });
    EXPECT_EQ(Await(EconomyService::CallRpcAsync("x", "{}")).ErrorMessage, "Empty RPC response.");
    // The handler echoes its payload, so success here means that the payload reached the server
    // and its answer was parsed.
    server.SetRpc("x", [](const GlimmarkServer::RpcContext&, const std::string& payload) { return payload; });
    EXPECT_TRUE(Await(EconomyService::CallRpcAsync("x", R"({"success":true})")).Success);
}

TEST_F(CallRpc, WithoutAUsableSessionItConnectsOnceOrAnswersNotConnected) {
    hub->connected = false;
    hub->connectAnswer = false;
    auto r = Await(EconomyService::CallRpcAsync("economy_get_wallet", "{}"));
    EXPECT_EQ(r.ErrorCode, "INVALID_ACTION");
    EXPECT_EQ(r.ErrorMessage, "Not connected.");
    EXPECT_EQ(hub->connectCalls, 1);
    // With the connect refused, the request itself is never sent.
    EXPECT_EQ(hub->rpcCalls, 0);

    hub->connectAnswer.reset();  // the connect succeeds
    EXPECT_TRUE(Await(EconomyService::CallRpcAsync("economy_get_wallet", "{}")).Success);
    EXPECT_EQ(hub->connectCalls, 2);

    // No hub at all: nothing is tried.
    hub->exists = false;
    r = Await(EconomyService::CallRpcAsync("economy_get_wallet", "{}"));
    EXPECT_EQ(r.ErrorMessage, "Not connected.");
    // Both counters run on through the test: two connect attempts and one request came from the
    // steps before, and the call without a hub adds to neither.
    EXPECT_EQ(hub->connectCalls, 2);
    EXPECT_EQ(hub->rpcCalls, 1);
}

}  // namespace
}  // namespace Quillmoor::Economy::Testing
