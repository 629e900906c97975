// The end screen drawn from the bare online root, headless (GLIMMARK_UPDATE_DOCS=1 writes
// docs/online-match-end.png): the green title above the white score lines.

#include <cmath>
#include <cstdlib>

#include "online_ui/match_end/match_end_fixture.h"
#include "platform/render/image.h"
#include "platform/resources/resources.h"

namespace OnlineUiTest {
namespace {

using MatchEndFrameTest = MatchEndFixture;

TEST_F(MatchEndFrameTest, AWonMatchShowsItsGreenTitleAboveTheScores) {
    MakeEndRoot();
    Finish("m1", 1240, 860);
    State().PlayerLabels = Labels({{"me", "سارا"}, {"rival", "دارا"}});
    Step();
    Seconds(1.5);
    const P::Image frame = host().CaptureFrame();
    ASSERT_EQ(frame.width(), 720);
    if (std::getenv("GLIMMARK_UPDATE_DOCS")) {
        const auto docs = P::Resources::AssetRoot().parent_path() / "docs";
        ASSERT_TRUE(frame.SavePng((docs / "online-match-end.png").string()));
    }
    // Rows of the title's green, and below them rows of light text.
    int greenTop = -1, greenBottom = -1, lightBelow = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const P::Color c = frame.GetPixel(x, y);
            if (c.g > 0.8f && c.r < 0.5f && c.b < 0.6f) {
                if (greenTop < 0) greenTop = y;
                greenBottom = y;
            }
        }
    ASSERT_GE(greenTop, 0) << "no title colour on the screen";
    EXPECT_LT(greenBottom, frame.height() / 2);
    for (int y = greenBottom + 1; y < frame.height() / 2 + 100; ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const P::Color c = frame.GetPixel(x, y);
            lightBelow += c.r > 0.6f && c.g > 0.65f && c.b > 0.7f;
        }
    EXPECT_GT(lightBelow, 200);
}

}  // namespace
}  // namespace OnlineUiTest
