// --demo-ads headless with --ads-script: the reward rows end to end, the profile saved in the
// data folder, and a script that cannot be used stops the run with exit code 2.

#include "economy/ads/ads_manager.h"
#include "main/dev/ads_demo.h"
#include "main/app_bootstrap.h"
#include "platform/ads/ad_backend.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace Quillmoor::Main {
namespace {

// Runs the ads demo through Main, as from a shell, with a script file and a data folder inside one
// temporary folder. Runs in the same test share that data folder, so a later one sees the profile
// an earlier one saved.
class AdsDemoRun : public ::testing::Test {
protected:
    void TearDown() override {
        SetAdsDemoOutput(nullptr);
        Quillmoor::Testing::ResetAllStatics();
    }
    std::string WriteScript(const std::string& text) {
        auto path = dir / "script.json";
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the demo opens it. Each call overwrites the script before it.
        std::ofstream(path) << text;
        return path.string();
    }
    // Runs the demo; its output lines as JSON.
    std::vector<nlohmann::json> Run(const std::string& script, int& code) {
        std::vector<std::string> args = {"glimmark", "--headless", "--demo-ads", "--print-economy", "--frames", "20000",
                                         "--data-dir", (dir / "data").string(), "--ads-script", WriteScript(script)};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not grow or change from here
        // until Main returns.
        for (auto& a : args) argv.push_back(a.data());
        std::ostringstream out;
        SetAdsDemoOutput(&out);
        // Without this a second run could still find the first one's rewards in memory, and the
        // test would not prove that they were saved.
        Quillmoor::Testing::ResetAllStatics();
        code = Main(static_cast<int>(argv.size()), argv.data());
        std::vector<nlohmann::json> lines;
        std::istringstream in(out.str());
        // Each printed line must be JSON on its own; the parser throws on anything else and the
        // test fails.
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }
    TestSupport::TempDir dir{"ads-demo"};
};

TEST_F(AdsDemoRun, ScriptedRowsEndToEndAndTheProfileKeepsThem) {
    // The failed load uses up the first watch without touching the shows, so the three shows
    // belong to watches two to four. The grant hangs on a rewarded event or a Completed state: a
    // plain skip gives nothing, a skip after rewarded still pays.
    const std::string script = R"({"loads": [{"result": "fail", "error": "no fill"}],
        "shows": [{"steps": [{"event": "closed", "state": "Skipped"}]},
                  {"steps": ["rewarded", {"event": "closed", "state": "Skipped"}]},
                  {"steps": [{"event": "closed", "state": "Completed"}, "closed", "failed"]}],
        "watch": ["MainPage", "Match3Start", "MainPage", "Match3Finish"]})";
    int code = -1;
    auto lines = Run(script, code);
    ASSERT_EQ(code, 0);
    // One line for each of the four watches, then a summary line.
    ASSERT_EQ(lines.size(), 5u);
    struct Row {
        const char* zone;
        bool granted;
        // The counter belongs to the row's zone, while the other two run on over all zones:
        // Match3Finish stands at 1 when two ads have been watched, and its 30 gems bring the 20
        // from MainPage to 50.
        int counter, adsWatched, gems;
    };
    const Row rows[] = {{"MainPage", false, 0, 0, 0},       // the first load failed: not ready
                        {"Match3Start", false, 0, 0, 0},    // skipped
                        {"MainPage", true, 1, 1, 20},       // skipped after rewarded
                        {"Match3Finish", true, 1, 2, 50}};  // completed; the second close and the failure change nothing
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i]["zone"], rows[i].zone);
        EXPECT_EQ(lines[i]["granted"], rows[i].granted);
        // Sessions count every watch from 1, the refused and skipped ones too.
        EXPECT_EQ(lines[i]["session"], static_cast<int>(i) + 1);
        EXPECT_EQ(lines[i]["counter"], rows[i].counter);
        EXPECT_EQ(lines[i]["AdsWatched"], rows[i].adsWatched);
        EXPECT_EQ(lines[i]["gems"], rows[i].gems);
    }
    EXPECT_EQ(lines[0]["message"], Ads::AdsManager::NotReadyMessage);
    EXPECT_EQ(lines[4]["ads"]["MainPage"], 1);
    EXPECT_EQ(lines[4]["ads"]["Match3Finish"], 1);
    EXPECT_EQ(lines[4]["ads"]["AdsWatched"], 2);

    // The rewards were saved: a second run starts from them.
    auto again = Run(R"({"watch": ["Match3Lose"]})", code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(again.size(), 2u);
    // Two ads from the first run and one from this one make 3. The script names no loads or shows,
    // so an ad without a script is granted.
    EXPECT_EQ(again[0]["AdsWatched"], 3);
    // Still the 50 of the first run: the Match3Lose reward counts as an ad watched but adds no
    // gems.
    EXPECT_EQ(again[1]["gems"], 50);
    EXPECT_EQ(again[1]["ads"]["Match3Lose"], 1);
}

TEST_F(AdsDemoRun, UnusableScriptsStopWithExitCodeTwo) {
    // In turn: text that is not JSON, a load result that is not known, and a zone that is not
    // known.
    for (const char* bad : {"{", R"({"loads": [{"result": "sometimes"}]})", R"({"watch": ["Shop"]})"}) {
        int code = -1;
        Run(bad, code);
        EXPECT_EQ(code, 2) << bad;
    }
    // Built by hand because Run would write the script file first; this path lies in the test's
    // own folder, where no such file was made.
    std::vector<std::string> args = {"glimmark", "--headless", "--demo-ads", "--ads-script", (dir / "missing.json").string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    EXPECT_EQ(Main(static_cast<int>(argv.size()), argv.data()), 2);
}

}  // namespace
}  // namespace Quillmoor::Main
