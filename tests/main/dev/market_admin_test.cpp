// The stand-in market's developer flags: --market-admin over a data folder (list, refund, clear,
// bad input exits 2) and --market-script's reading.

#include "main/command_line.h"
#include "main/dev/market_admin.h"
#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/market/standin_market.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace Quillmoor::Main {
namespace {

struct Run {
    int code;
    std::string out, err;
};

// The app paths are reset after each command, so the data folder of one call does not carry over
// to the next.
Run Admin(const std::vector<std::string>& args) {
    auto parsed = ParseCommandLine(args);
    EXPECT_TRUE(parsed.ok) << parsed.error;
    std::ostringstream out, err;
    int code = RunMarketAdmin(parsed.options, out, err);
    Platform::AppPaths::ResetForTests();
    return {code, out.str(), err.str()};
}

TEST(MarketAdmin, ListsRefundsAndClearsTheStandInsPurchases) {
    TestSupport::TempDir data("quill-market-admin");
    const std::string dir = data.Path().string();
    ASSERT_TRUE(Platform::Files::WriteText(
        data / Platform::StandInMarket::StateFileName,
        R"({"version":1,"purchases":[{"sku":"gem_500","token":"secret-token-AB12","orderId":"SI.1","state":"Purchased",)"
        R"("purchaseTime":1766890000000,"payload":""}]})"));
    auto list = Admin({"--market-admin", "list", "--data-dir", dir});
    EXPECT_EQ(list.code, 0);
    EXPECT_NE(list.out.find("SI.1  gem_500  Purchased"), std::string::npos) << list.out;
    // Of the token "secret-token-AB12" just the last four characters may be printed, after an
    // ellipsis; the next check fails if the front part shows up.
    EXPECT_NE(list.out.find("token …AB12"), std::string::npos);
    EXPECT_EQ(list.out.find("secret-token"), std::string::npos);

    EXPECT_EQ(Admin({"--market-admin", "refund", "SI.1", "--data-dir", dir}).code, 0);
    // A new list, not the refund's own output, proves that the state reached the file: the row
    // stays and turns from Purchased to Refunded.
    EXPECT_NE(Admin({"--market-admin", "list", "--data-dir", dir}).out.find("SI.1  gem_500  Refunded"), std::string::npos);
    auto unknown = Admin({"--market-admin", "refund", "SI.9", "--data-dir", dir});
    EXPECT_EQ(unknown.code, 2);
    EXPECT_NE(unknown.err.find("no purchase with order id 'SI.9'"), std::string::npos);

    auto cleared = Admin({"--market-admin", "clear", "--data-dir", dir});
    EXPECT_EQ(cleared.code, 0);
    // The one purchase is already refunded here, and clear still counts it.
    EXPECT_EQ(cleared.out, "cleared 1 purchase(s)\n");
    EXPECT_NE(Admin({"--market-admin", "list", "--data-dir", dir}).out.find("no purchases"), std::string::npos);

    // This is valid JSON with a number where the list belongs: it must be reported as corrupt, not
    // read as an empty market.
    ASSERT_TRUE(Platform::Files::WriteText(data / Platform::StandInMarket::StateFileName, "{\"purchases\": 7}"));
    auto corrupt = Admin({"--market-admin", "list", "--data-dir", dir});
    EXPECT_EQ(corrupt.code, 2);
    EXPECT_NE(corrupt.err.find("is corrupt"), std::string::npos) << corrupt.err;
}

TEST(MarketAdmin, BadCommandsAndScripts) {
    // An unknown verb, a refund with no order id, and a refund followed by a flag, which must not
    // be taken for the order id.
    for (std::vector<std::string> args : {std::vector<std::string>{"--market-admin", "sell"},
                                          std::vector<std::string>{"--market-admin", "refund"},
                                          std::vector<std::string>{"--market-admin", "refund", "--headless"}}) {
        EXPECT_FALSE(ParseCommandLine(args).ok) << args[1];
    }
    TestSupport::TempDir dir("quill-market-script");
    struct Case {
        std::string text;
        std::string error;  // empty: accepted
    } cases[] = {
        {R"({"purchase": [{"result": "cancel"}]})", ""},
        {"{not json", "is malformed: not JSON"},
        {R"({"purchase": [{"result": "cancel", "delayMs": -5}]})", "is malformed: purchase[0]: delayMs must be"},
        {std::string(5000, '['), "is malformed"},
    };
    // The 5000 open brackets check that very deep nesting ends in an error message and not in a
    // crash.
    for (const auto& c : cases) {
        ASSERT_TRUE(Platform::Files::WriteText(dir / "script.json", c.text));
        auto parsed = ParseCommandLine({"--headless", "--market-script", (dir / "script.json").string()});
        ASSERT_TRUE(parsed.ok);
        std::string error = SetUpMarket(parsed.options);
        if (c.error.empty()) { EXPECT_EQ(error, ""); }
        else EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    auto missing = ParseCommandLine({"--headless", "--market-script", (dir / "none.json").string()});
    EXPECT_NE(SetUpMarket(missing.options).find("cannot read"), std::string::npos);
    // The run script is held statically, so it is cleared for the tests that follow in this
    // process.
    Platform::StandInOptions::SetRunScript(std::nullopt);
}

}  // namespace
}  // namespace Quillmoor::Main
