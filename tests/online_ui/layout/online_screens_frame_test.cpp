// The lobby and the in-game panel drawn from the bare online root, headless: the colours of the
// panel, its buttons, the forfeit button and the player cards where they sit.

#include <cmath>

#include "online_ui/ui/online_ui_fixture.h"
#include "platform/render/image.h"

namespace OnlineUiTest {
namespace {

using OnlineScreensFrameTest = OnlineUiFixture;

// x from the left, y from the top of the 720 x 1280 frame.
P::Color FramePixel(const P::Image& frame, int x, int y) { return frame.GetPixel(x, y); }
bool FrameNear(P::Color a, P::Color b) {
    return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f && std::abs(a.b - b.b) < 0.03f;
}
// A colour of the given opacity over the black clear colour.
P::Color OverBlack(P::Color c) { return {c.r * c.a, c.g * c.a, c.b * c.a, 1}; }

TEST_F(OnlineScreensFrameTest, TheLobbyShowsItsPanelAndTwoButtonKinds) {
    MakeRoot();
    RunFrames(12);  // past the panel's fade
    const P::Image frame = host().CaptureFrame();
    ASSERT_EQ(frame.width(), 720);
    const P::Color panel = OverBlack({0.06f, 0.08f, 0.12f, 0.94f});
    EXPECT_TRUE(FrameNear(FramePixel(frame, 10, 10), panel));
    EXPECT_TRUE(FrameNear(FramePixel(frame, 710, 1270), panel));
    // The two primary buttons (centres 580 and 710 down) share their tint; "BACK" has another.
    const P::Color two = FramePixel(frame, 250, 580), four = FramePixel(frame, 250, 710),
                   back = FramePixel(frame, 250, 900);
    EXPECT_TRUE(FrameNear(two, four));
    EXPECT_FALSE(FrameNear(two, back));
    EXPECT_FALSE(FrameNear(two, panel));
    EXPECT_FALSE(FrameNear(back, panel));
}

TEST_F(OnlineScreensFrameTest, TheInGamePanelShowsTheCardsInTheCornersAndTheForfeitButton) {
    MakeRoot();
    State().MatchId = "m1";
    State().GamePhase = "playing";
    State().UiPhase = Phase::InGame;
    ui->ShowPhase(Phase::InGame);
    RunFrames(12);
    const P::Image frame = host().CaptureFrame();
    const P::Color card = OverBlack({0.12f, 0.14f, 0.18f, 0.72f});
    // The cards hang 20 in from the top corners, a second row 96 lower; the avatar slot stays
    // the card's colour until there is a picture.
    for (auto [x, y] : {std::pair{170, 30}, {550, 30}, {170, 126}, {550, 126}, {60, 64}})
        EXPECT_TRUE(FrameNear(FramePixel(frame, x, y), card)) << x << "," << y;
    // Between the cards and in the middle the board shows through.
    EXPECT_FALSE(FrameNear(FramePixel(frame, 360, 30), card));
    EXPECT_FALSE(FrameNear(FramePixel(frame, 360, 640), card));
    // The forfeit button 24 in from the lower left corner, 200 x 56.
    EXPECT_TRUE(FrameNear(FramePixel(frame, 34, 1280 - 34), OverBlack({0.32f, 0.08f, 0.13f, 0.95f})));
}

}  // namespace
}  // namespace OnlineUiTest
