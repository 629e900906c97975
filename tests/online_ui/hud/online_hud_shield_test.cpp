// The touch shield, the board dimmer and the lost-connection box during a match.

#include "online/presentation/online_board_turn_overlay.h"
#include "online_ui/hud/hud_fixture.h"

namespace OnlineHudTest {
namespace {

using HudShieldTest = HudFixture;

TEST_F(HudShieldTest, AnotherPlayersTurnFadesTheShieldInAndKeepsForfeitAndQuickChatAboveIt) {
    StartMatch(Snapshot({"me", "rival"}, "me"));
    P::UI::Image& shield = *ui->inputShield.Get();
    EXPECT_FALSE(shield.sceneObject().activeSelf());  // the local turn: no shield
    SetTurn("rival");
    Step();
    EXPECT_NEAR(shield.alpha(), 0.2f, 1e-4);  // 0.8 over 0.2 s
    Step();
    EXPECT_NEAR(shield.alpha(), 0.4f, 1e-4);
    StepSeconds(0.15);
    EXPECT_NEAR(shield.alpha(), 0.8f, 1e-4);
    EXPECT_TRUE(shield.sceneObject().activeInHierarchy());
    EXPECT_TRUE(shield.raycastTarget);
    // The board takes no touch; the forfeit button and the chat's toggle still do.
    EXPECT_EQ(HitAt(360, 640), &shield.sceneObject());
    P::SceneObject* forfeit = HitAt(200, 1280 - 40);
    ASSERT_NE(forfeit, nullptr);
    EXPECT_EQ(forfeit->GetComponentInParent<P::UI::Button>(true), ui->forfeitButton.Get());
    P::SceneObject* toggle = HitAt(70, 640 + 560);
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->GetComponentInParent<P::UI::Button>(true), chat->ToggleButton.Get());
    // The board dimmer shows without a label.
    auto* dimmer = ui->boardTurnOverlay.Get();
    ASSERT_TRUE(dimmer->Built());
    EXPECT_TRUE(dimmer->Visible());
    EXPECT_FALSE(dimmer->Label() && dimmer->Label()->sceneObject().activeInHierarchy());

    // Back to the local turn: the shield fades out, lets touches through and goes.
    SetTurn("me");
    Step();
    EXPECT_FALSE(shield.raycastTarget);
    EXPECT_NEAR(shield.alpha(), 0.6f, 1e-4);
    StepSeconds(0.2);
    EXPECT_FALSE(shield.sceneObject().activeSelf());
    EXPECT_FALSE(dimmer->Visible());
    EXPECT_NE(HitAt(360, 640), &shield.sceneObject());
    // A settled frame moves nothing among the panel's layers.
    const auto order = [&] { return shield.sceneObject().GetSiblingIndex(); };
    SetTurn("rival");
    StepSeconds(0.5);
    const auto settled = order();
    StepSeconds(0.5);
    EXPECT_EQ(order(), settled);
}

TEST_F(HudShieldTest, TheReconnectBoxCountsTheLocalLossAndRewritesOnlyOnANewSecond) {
    StartMatch(Snapshot({"me", "rival"}, "me"));
    State().LocalConnectionLost = true;
    State().ReconnectDeadline = static_cast<float>(P::Time::realtimeSinceStartup() + 7.2);
    Step();
    ASSERT_TRUE(ui->reconnectOverlay);
    P::UI::TextLabel& label = *ui->reconnectLabel.Get();
    EXPECT_TRUE(ui->reconnectOverlay->activeInHierarchy());
    EXPECT_EQ(label.text(), HudFill(T::LocalLost, "۸"));
    // Within one second the text is not shaped again.
    const auto renders = O::OnlineMatch3RtlLabel::RenderCount();
    StepSeconds(0.1);
    EXPECT_EQ(O::OnlineMatch3RtlLabel::RenderCount(), renders);
    StepSeconds(0.2);
    EXPECT_EQ(label.text(), HudFill(T::LocalLost, "۷"));
    EXPECT_EQ(O::OnlineMatch3RtlLabel::RenderCount(), renders + 2);  // the box and the paused turn line, once each
    StepSeconds(7);
    EXPECT_EQ(label.text(), T::LocalLostDeadline);
    State().LocalConnectionLost = false;
    Step();
    EXPECT_FALSE(ui->reconnectOverlay->activeSelf());
    EXPECT_EQ(ui->reconnectShownSecond, -1);
}

TEST_F(HudShieldTest, AnOpponentsLossTellsTwoPlayersTheyWinAndFourThePlayerIsRemoved) {
    StartMatch(Snapshot({"me", "rival"}, "me"));
    for (auto [players, outcome] : {std::pair{2, T::OpponentLostYouWin}, {4, T::OpponentLostRemoved}}) {
        State().TargetPlayerCount = players;
        State().LocalConnectionLost = false;
        State().WaitingForReconnect = true;
        State().ReconnectDeadline = static_cast<float>(P::Time::realtimeSinceStartup() + 19.5);
        ui->reconnectShownSecond = -1;
        Step();
        EXPECT_EQ(ui->reconnectLabel->text(), HudFill(T::OpponentLost, "۲۰", outcome)) << players;
    }
    // The side that lost the connection changes within the same second: written again.
    State().LocalConnectionLost = true;
    Step();
    EXPECT_EQ(ui->reconnectLabel->text(), HudFill(T::LocalLost, "۲۰"));
    State().LocalConnectionLost = false;
    State().ReconnectDeadline = static_cast<float>(P::Time::realtimeSinceStartup() - 1);
    Step();
    EXPECT_EQ(ui->reconnectLabel->text(), T::OpponentLostDeadline);
    // A finished match shows no box.
    State().GamePhase = "finished";
    Step();
    EXPECT_FALSE(ui->reconnectOverlay->activeSelf());
}

}  // namespace
}  // namespace OnlineHudTest
