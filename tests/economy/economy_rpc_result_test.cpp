// Replies of economy server calls: only a true "success" succeeds; the refusal's code and text
// come from either spelling; empty and unreadable replies fail with TRANSACTION_FAILED.
#include <gtest/gtest.h>

#include "economy/economy_service.h"

namespace {

using Quillmoor::Economy::EconomyService;

TEST(EconomyRpcResult, ParseResponse) {
    struct Row {
        std::string reply;
        bool success;
        std::string code, message;
    };
    const std::vector<Row> rows = {
        {R"({"success":true})", true, "", ""},
        {R"({"success":false,"error_code":"INVALID_ACTION","error":"no profile"})", false, "INVALID_ACTION", "no profile"},
        {R"({"errorCode":"LOW","message":"not enough"})", false, "LOW", "not enough"},
        {R"({"success":true,"error_code":"A","errorCode":"B","error":"C","message":"D"})", true, "A", "C"},
        {R"({"success":"true"})", false, "", ""},
        {R"({"success":1})", false, "", ""},
        {"[true]", false, "", ""},
        {"", false, "TRANSACTION_FAILED", "Empty RPC response."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reply);
        const auto r = EconomyService::ParseResponse(row.reply);
        EXPECT_EQ(r.Success, row.success);
        EXPECT_EQ(r.ErrorCode, row.code);
        EXPECT_EQ(r.ErrorMessage, row.message);
    }
    for (const std::string& bad : std::vector<std::string>{"not json", "{\"success\":", std::string(200, '[') + std::string(200, ']')}) {
        const auto r = EconomyService::ParseResponse(bad);
        EXPECT_FALSE(r.Success);
        EXPECT_EQ(r.ErrorCode, "TRANSACTION_FAILED");
        EXPECT_FALSE(r.ErrorMessage.empty());
    }
}

TEST(EconomyRpcResult, TheWalletPublishStandInAnswersTrue) {
    EconomyService::ResetForTests();
    auto t = EconomyService::PublishWalletBeforeCloudSaveAsync(nullptr);
    ASSERT_TRUE(t.IsCompleted());
    EXPECT_TRUE(t.Result());
}

}  // namespace
