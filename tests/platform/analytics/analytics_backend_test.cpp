#include "platform/analytics/analytics_backend.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/analytics/recording_analytics_backend.h"
#include "platform/analytics/standin_analytics_backend.h"
#include "platform/device/device_log.h"
#include "platform/files/file_io.h"
#include "support/temp_dir.h"
#include "support/reset_statics.h"

namespace Quillmoor::Platform {
namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the statics are reset while the
    // temporary folder still exists.
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
    }
    TestSupport::TempDir dir{"analytics"};
};

// A file that cannot be read counts as empty and yields no lines. A line that is not complete JSON
// makes parse throw, which fails the test.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::istringstream in(Files::ReadText(file).value_or(""));
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST_F(AnalyticsTest, StandInAppendsOneJsonLinePerRevenueEventWithTheRialCode) {
    const auto file = dir / "events.jsonl";
    AnalyticsLibrary::Use(std::make_unique<StandInAnalyticsBackend>(file));
    Metrix::NewRevenue("bazaar", 45000, 0, "order-7");
    Metrix::NewRevenue("myket", 120000, 4, "order-8");
    auto lines = Lines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[0],
        nlohmann::json::parse(
            R"({"event":"revenue","slug":"bazaar","revenue":45000.0,"currency":"IRR","orderId":"order-7"})"));
    // Currency 0 is written as "IRR", as in the first line; another code is written as its number
    // in text, so 4 becomes "4".
    EXPECT_EQ(lines[1]["currency"], "4");
    EXPECT_EQ(lines[1]["slug"], "myket");
}

TEST_F(AnalyticsTest, AnUnwritableFileIsLoggedAndTheCallGoesOn) {
    std::vector<std::string> warnings;
    DeviceLog::SetSink([&](DeviceLogLevel level, const std::string& line) {
        if (level == DeviceLogLevel::Warning) warnings.push_back(line);
    });
    // The parent folder does not exist and the backend does not create it, so the write fails.
    StandInAnalyticsBackend backend(dir / "missing-folder" / "events.jsonl");
    EXPECT_NO_THROW(backend.NewRevenue({"bazaar", 1, 0, "o"}));
    EXPECT_FALSE(backend.LastError().empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("revenue event was not written"), std::string::npos);
}

TEST_F(AnalyticsTest, BackendsAreChosenByNameAndTheRecordingOneOnlyWhenAsked) {
    EXPECT_EQ(AnalyticsLibrary::Current(), nullptr);
    EXPECT_THROW(AnalyticsBackends::Create("nope"), std::invalid_argument);
    AnalyticsLibrary::Use("recording");
    Metrix::NewRevenue("bazaar", 2.5, 0, "x");
    auto* recording = dynamic_cast<RecordingAnalyticsBackend*>(AnalyticsLibrary::Current());
    ASSERT_NE(recording, nullptr);
    ASSERT_EQ(recording->revenues.size(), 1u);
    EXPECT_EQ(recording->revenues[0].amount, 2.5);
    AnalyticsLibrary::ResetForTests();
    EXPECT_EQ(AnalyticsLibrary::Require().Name(), "standin");
}

}  // namespace
}  // namespace Quillmoor::Platform
