// The search screen drawn from the bare online root, headless: the cards where they sit and the
// reel's pictures turning inside the opponent's card.

#include <cmath>

#include "online_ui/ui/online_ui_fixture.h"
#include "platform/render/image.h"

namespace OnlineUiTest {
namespace {

using OnlineSearchFrameTest = OnlineUiFixture;

P::Color At(const P::Image& frame, int x, int yUp) { return frame.GetPixel(x, frame.height() - 1 - yUp); }
bool Near(P::Color a, P::Color b) {
    return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f && std::abs(a.b - b.b) < 0.03f;
}

TEST_F(OnlineSearchFrameTest, TheCardsAndTheReelReachTheFrame) {
    MakeRoot();
    ui->StartMatchmaking(2);
    RunFrames(12);
    const P::Image frame = host().CaptureFrame();
    const P::Color card{0.12f, 0.16f, 0.24f, 1};
    // The local card's upper corner (its centre is 180 left of the middle, 80 above).
    EXPECT_TRUE(Near(At(frame, 360 - 180 - 95, 640 + 80 + 115), card));
    EXPECT_TRUE(Near(At(frame, 360 + 180 + 95, 640 + 80 + 115), card));
    // Between the cards the panel's own colour.
    EXPECT_FALSE(Near(At(frame, 360, 640 + 80 + 115), card));
    // The reel's column holds more than the card's colour: pictures pass through it.
    int other = 0;
    for (int y = 640 + 80 - 100; y < 640 + 80 + 120; y += 4) other += !Near(At(frame, 360 + 180, y), card);
    EXPECT_GT(other, 5);
}

}  // namespace
}  // namespace OnlineUiTest
