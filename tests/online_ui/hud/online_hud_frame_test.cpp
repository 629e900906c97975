// The match display drawn over the framed board, headless at 720 x 1280: four players, the local
// turn in its last eight seconds, a rival's score gain. GLIMMARK_UPDATE_DOCS=1 writes
// docs/online-match-display.png.

#include <cstdlib>

#include "online_ui/hud/hud_fixture.h"
#include "online_ui/layout/online_match3_player_corner_view.h"
#include "platform/render/image.h"
#include "platform/resources/resources.h"

namespace OnlineHudTest {
namespace {

using HudFrameTest = HudFixture;
using Card = OU::OnlineMatch3InGamePlayerCornerView;

P::Color OverBlack(P::Color c) { return {c.r * c.a, c.g * c.a, c.b * c.a, 1}; }
bool FrameNear(P::Color a, P::Color b) {
    return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f && std::abs(a.b - b.b) < 0.03f;
}

TEST_F(HudFrameTest, TheMatchDisplayShowsTheActiveCardTimerAndGain) {
    O::Json snapshot = Snapshot({"me", "rival", "b3", "__bot_4"}, "me");
    snapshot["scores"] = {{"me", 120}, {"rival", 95}, {"b3", 60}, {"__bot_4", 40}};
    snapshot["playerLabels"] = {{"me", "شما"}, {"rival", "سارا"}, {"b3", "Ali"}, {"__bot_4", "Bot Reza"}};
    StartMatch(snapshot, 4);
    State().TurnCountdownDisplay = 8.0f;
    State().Scores["rival"] = 150;
    StepSeconds(0.3);
    const P::Image frame = host().CaptureFrame();
    ASSERT_EQ(frame.width(), 720);
    if (std::getenv("GLIMMARK_UPDATE_DOCS")) {
        const auto docs = P::Resources::AssetRoot().parent_path() / "docs";
        ASSERT_TRUE(frame.SavePng((docs / "online-match-display.png").string()));
    }
    EXPECT_EQ(Counter().text(), "۸");
    EXPECT_EQ(Status().text(), T::YourTurn);
    EXPECT_EQ(ui->opponentPlayerCorner->scoreGain->text(), "+۵۵");
    // The local card lit; the others under their veil, alike and darker.
    EXPECT_TRUE(FrameNear(frame.GetPixel(300, 104), OverBlack(Card::ActiveFrameColor)));
    const P::Color rival = frame.GetPixel(420, 104), third = frame.GetPixel(300, 200);
    EXPECT_TRUE(FrameNear(rival, third));
    EXPECT_LT(rival.b + 0.3f, OverBlack(Card::ActiveFrameColor).b);
}

}  // namespace
}  // namespace OnlineHudTest
