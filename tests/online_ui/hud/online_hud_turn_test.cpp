// The turn line and the turn timer on the virtual clock: the nine rows in their order with their
// colours, the pulse after a turn change, the time-up hold after a "timeout" turn, and the timer
// at rest, amber and pulsing in the last eight seconds, red at zero and empty in another's turn.

#include <cmath>
#include <functional>

#include "online_ui/hud/hud_fixture.h"
#include <utility>

namespace OnlineHudTest {
namespace {

using HudTurnTest = HudFixture;

TEST_F(HudTurnTest, TheTurnLineTakesTheFirstMatchingRowOfNine) {
    StartMatch(Snapshot({"me", "rival"}, "me"));
    // A held presentation of the rival's move.
    std::function<void()> presented;
    Session().Handoffs().presentTurn = [&](const O::Json&, std::function<void()> done) { presented = std::move(done); };
    struct Row {
        const char* name;
        std::function<void()> set;
        std::string text;
        P::Color color;
    };
    const double real = P::Time::realtimeSinceStartup();
    const std::vector<Row> rows{
        {"1 finished", [&] { State().GamePhase = "finished"; }, std::string(T::MatchOver), Ui::TitleColor},
        {"2 paused",
         [&] {
             State().LocalConnectionLost = true;
             State().ReconnectDeadline = static_cast<float>(real + 5.2);
         },
         HudFill(T::Paused, "۶"), Ui::UrgentTimerColor},
        {"2 paused, deadline passed",
         [&] {
             State().WaitingForReconnect = true;
             State().ReconnectDeadline = static_cast<float>(real - 1);
         },
         std::string(T::WaitingForServer), Ui::UrgentTimerColor},
        {"4 forfeit sent", [&] { Session().SetForfeitRequested(true); }, std::string(T::ForfeitWait),
         Ui::OpponentTurnColor},
        {"5 a move presented",
         [&] {
             Session().OnServerEvent(O::Json{{"type", "turn_resolved"},
                                             {"stateVersion", 2},
                                             {"playerId", "rival"},
                                             {"currentPlayerId", "me"},
                                             {"lifecycle", "turn_active"}});
             EXPECT_TRUE(Session().IsTurnPresentationActive());
         },
         std::string(T::MoveRunning), Ui::OpponentTurnColor},
        {"6 the rival's turn", [&] { SetTurn("rival"); }, std::string(T::OpponentsTurn), Ui::OpponentTurnColor},
        {"6 own command in flight",
         [&] {
             State().PendingCommandId = "c1";
             Session().UpdateInputForCurrentTurn();
         },
         std::string(T::MoveRunning), Ui::OpponentTurnColor},
        {"7 server window closed, own turn",
         [&] {
             State().Lifecycle = "pregame";
             Session().UpdateInputForCurrentTurn();
         },
         std::string(T::YoursAwaitingMove), Ui::OpponentTurnColor},
        {"7 server resolving, rival's turn",
         [&] {
             State().Lifecycle = "resolving";
             SetTurn("rival");
         },
         std::string(T::OpponentsAwaitingMove), Ui::OpponentTurnColor},
        {"8 no time left", [&] { State().TurnCountdownDisplay = 0; }, std::string(T::TimeUp), Ui::UrgentTimerColor},
        {"9 own turn", [] {}, std::string(T::YourTurn), Ui::YourTurnColor},
    };
    for (const Row& row : rows) {
        // Back to the local player's open turn with time left.
        if (presented) std::exchange(presented, nullptr)();
        State().GamePhase = "playing";
        State().LocalConnectionLost = State().WaitingForReconnect = false;
        State().Lifecycle = "turn_active";
        State().PendingCommandId.clear();
        Session().SetForfeitRequested(false);
        SetTurn("me");
        State().TurnCountdownDisplay = 12;
        row.set();
        Step();
        EXPECT_EQ(Status().text(), row.text) << row.name;
        EXPECT_TRUE(Near(Status().color(), row.color)) << row.name;
        EXPECT_TRUE(Status().sceneObject().activeSelf()) << row.name;
    }
}

TEST_F(HudTurnTest, ATimeoutTurnShowsTimeUpForTwoAndAHalfSecondsAndATurnChangePulses) {
    StartMatch(Snapshot({"me", "rival"}, "me"));
    const P::Vector3 rest = ui->turnStatusBaseScale;
    // The first turn of the match does not pulse.
    for (int i = 0; i < 10; ++i) {
        Step();
        EXPECT_EQ(Status().sceneObject().localScale(), rest);
    }
    SetTurn("rival");
    // A change of turn, but the rival's turn line does not pulse.
    for (int i = 0; i < 10; ++i) {
        Step();
        EXPECT_EQ(Status().sceneObject().localScale(), rest);
    }
    StepSeconds(1.5);
    State().LastTurnReason = "timeout";
    SetTurn("me");
    State().TurnCountdownDisplay = 12;
    Step();
    EXPECT_TRUE(State().LastTurnReason.empty());
    float largest = 0;
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Status().text(), T::TimeUp);
        largest = std::max(largest, Status().sceneObject().localScale().x / rest.x);
        Step();
    }
    EXPECT_GT(largest, 1.1f);  // up to 1.22 while the turn change pulses
    StepSeconds(1.6);          // past 2.5 s after the timeout
    EXPECT_EQ(Status().text(), T::YourTurn);
    EXPECT_EQ(Status().sceneObject().localScale(), rest);  // the 1.6 s pulse is over
}

TEST_F(HudTurnTest, TheTimerRestsAtTwelveTurnsAmberAndPulsesFromEightAndIsRedAtZero) {
    StartMatch(Snapshot({"me", "rival"}, "me"));
    const P::Vector3 rest = ui->turnCounterBaseScale;
    const float restSize = static_cast<float>(ui->turnCounterBaseFontSize);
    State().TurnCountdownDisplay = 12;
    Step();
    EXPECT_EQ(Counter().text(), "۱۲");
    EXPECT_TRUE(Near(Counter().color(), Ui::NormalTimerColor));
    EXPECT_EQ(Counter().fontSize(), restSize);
    EXPECT_EQ(Counter().sceneObject().localScale(), rest);
    Step();  // after the frame's updates, the drawn right-to-left copy follows
    EXPECT_EQ(ui->turnCounterRtl->text(), "۱۲");

    State().TurnCountdownDisplay = 8.0f;
    Step();  // counts down to 7.95: still the eighth second
    EXPECT_EQ(Counter().text(), "۸");
    EXPECT_TRUE(Near(Counter().color(), {1, 0.85f, 0.2f, 1}));
    EXPECT_EQ(Counter().fontSize(), 34);
    EXPECT_NEAR(Counter().sceneObject().localScale().x, rest.x * 1.65f, 1e-3);
    StepSeconds(0.65);  // eased back to rest within the second
    EXPECT_EQ(Counter().text(), "۸");
    EXPECT_NEAR(Counter().sceneObject().localScale().x, rest.x, 1e-3);
    for (int i = 0; i < 20 && Counter().text() != "۷"; ++i) Step();
    // The seventh second pulses again, a little higher.
    EXPECT_EQ(Counter().text(), "۷");
    EXPECT_NEAR(Counter().sceneObject().localScale().x, rest.x * 1.675f, 1e-3);

    State().TurnCountdownDisplay = 0;
    Step();
    EXPECT_EQ(Counter().text(), "۰");
    EXPECT_TRUE(Near(Counter().color(), Ui::UrgentTimerColor));
    EXPECT_EQ(Status().text(), T::TimeUp);
}

TEST_F(HudTurnTest, AnotherPlayersTurnEmptiesTheTimerInTheBotOrOpponentColour) {
    StartMatch(Snapshot({"me", "rival", "__bot_2", "b3"}, "me"), 4);
    State().PlayerLabels["b3"] = "Bot Reza";
    const float restSize = static_cast<float>(ui->turnCounterBaseFontSize);
    for (auto [player, color] : {std::pair{"rival", Ui::OpponentTurnColor}, {"__bot_2", Ui::BotTurnColor},
                                 {"b3", Ui::BotTurnColor}}) {
        SetTurn(player);
        Step();
        EXPECT_EQ(Counter().text(), "") << player;
        EXPECT_TRUE(Near(Counter().color(), color)) << player;
        EXPECT_EQ(Counter().fontSize(), restSize + 4) << player;
        EXPECT_EQ(ui->lastCountdownSecond, -1);
    }
}

}  // namespace
}  // namespace OnlineHudTest
