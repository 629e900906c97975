// The shared strings, the byte-size text, the profiler's overlay and the screen-sleep switch.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

#include "home_ui/simple_live_profiler.h"
#include "platform/device/device.h"
#include "profile/strings.h"
#include "support/headless_fixture.h"

namespace Quillmoor::HomeUiTests {
namespace {

namespace Strings = Profile::Strings;

// Units step by 1024, but the switch to the next unit comes at 1000: 999 stays "999 bytes", while
// 1000 is 1000 / 1024 = 0.98 and shows as "1.0 KB". In the same way 1023 * 1024 shows as "1.0 MB",
// not as 1023 KB. The two negative rows ask for three decimals and expect one, and the 64-bit
// limits guard against overflow when the sign is dropped.
TEST(SizeSuffixTest, FormatsInTheLargestUnitBelowAThousand) {
    struct Row {
        std::int64_t value;
        int decimals;
        const char* text;
    };
    for (Row row :
         {Row{0, 2, "0.00 bytes"}, Row{-1536, 3, "-1.5 KB"}, Row{1024, 0, "1 KB"}, Row{1536, 1, "1.5 KB"},
          Row{1023 * 1024, 1, "1.0 MB"}, Row{999, 0, "999 bytes"}, Row{1000, 1, "1.0 KB"},
          Row{5368709120, 2, "5.00 GB"}, Row{std::numeric_limits<std::int64_t>::max(), 1, "8.0 EB"},
          Row{std::numeric_limits<std::int64_t>::min(), 3, "-8.0 EB"}})
        EXPECT_EQ(Strings::SizeSuffix(row.value, row.decimals), row.text)
            << row.value << " d=" << row.decimals;
    // ADD_FAILURE is reached only when nothing was thrown. An exception of another type leaves the
    // try block and fails the test by itself.
    try {
        Strings::SizeSuffix(10, -1);
        ADD_FAILURE() << "a negative decimal count was taken";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("decimalPlaces"), std::string::npos);
    }
}

TEST(StringsTest, IntegerStatisticsAndConstants) {
    ASSERT_EQ(Strings::AllIntVariables.size(), 41u);
    // First, seventh and last entry together with the size pin the order of the list as well as
    // its content.
    EXPECT_EQ(Strings::AllIntVariables.front(), "TotalSessionCount");
    EXPECT_EQ(Strings::AllIntVariables[6], "NumberStarsAquired");
    EXPECT_EQ(Strings::AllIntVariables.back(), "TotalUsedPreCross");
    // Counting the exceptions catches a lost one too; the name check alone would pass if all three
    // vanished.
    int renamed = 0;
    for (auto [name, value] : Strings::AllConstants()) {
        if (name == value) continue;
        ++renamed;
        EXPECT_TRUE(name == "MultiplayerScene" || name == "BoardViewData" || name == "TotalStarsEarned")
            << name;
    }
    EXPECT_EQ(renamed, 3);
    EXPECT_EQ(Strings::MultiplayerScene, "multiplayerScene");
    EXPECT_EQ(Strings::BoardViewData, "board-view-data");
    // Every statistic but the stars is a constant of its own name.
    for (std::string_view stat : Strings::AllIntVariables) {
        bool found = stat == Strings::TotalStarsEarned;
        for (auto [name, value] : Strings::AllConstants()) found = found || value == stat;
        EXPECT_TRUE(found) << stat;
    }
    EXPECT_EQ(Strings::SizeSuffixes.size(), 9u);
}

class ProfilerTest : public Testing::HeadlessFixture {};

TEST_F(ProfilerTest, SixtyFramesASecondShowAboutSixteenPointSevenMilliseconds) {
    auto device = std::make_shared<Platform::RecordingDevice>();
    // The device is installed globally, so the reset at the end has to be reached. The checks in
    // between are EXPECTs, which do not return early.
    Platform::Device::Use(device);
    auto& profiler = MakeObject("Profiler").AddComponent<HomeDesign::Ui_Menus::SimpleLiveProfiler>();
    profiler.Begin(0);
    std::string text;
    // OverlayText takes the time since the start, not a frame length: the calls run from 1/60 s to
    // 2.0 s, and the text of the last one is kept.
    for (int frame = 1; frame <= 120; ++frame) text = profiler.OverlayText(frame / 60.0);
    EXPECT_EQ(profiler.framesavtick, 3) << "refreshed twice a second";
    // rfind with position 0 is a starts-with test. 1000 / 60 = 16.66..., so the overlay has to cut
    // or show more digits; a text rounded to 16.7 fails.
    EXPECT_EQ(text.rfind("Time : 16.6", 0), 0u) << text;
    EXPECT_NE(text.find("Current FPS: 60"), std::string::npos) << text;
    EXPECT_NE(text.find("AvgFPS: "), std::string::npos);
    EXPECT_NE(text.find("TotalUnusedReservedMemory : "), std::string::npos);
    EXPECT_EQ(HomeDesign::Ui_Menus::SimpleLiveProfiler::Ins(), &profiler);
    Platform::Device::ResetForTests();
}

TEST(ScreenSleepTest, RecordingDeviceKeepsTheSwitch) {
    Platform::RecordingDevice device;
    EXPECT_FALSE(device.ScreenNeverSleeps());
    device.SetScreenNeverSleeps(true);
    EXPECT_TRUE(device.ScreenNeverSleeps());
    // One entry, although the state was read twice: reading the switch leaves no trace in the call
    // list.
    EXPECT_EQ(device.ScreenSleepCalls(), std::vector<bool>{true});
}

}  // namespace
}  // namespace Quillmoor::HomeUiTests
