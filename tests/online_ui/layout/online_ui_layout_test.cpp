#include <string>
#include <vector>

#include "online_ui/layout/online_match3_polish.h"
#include "online_ui/ui/online_ui_fixture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/outline.h"
#include "platform/ui/rect_transform.h"

namespace OnlineUiTest {
namespace {

using UiController = OU::OnlineMatch3UiController;

class OnlineUiLayoutTest : public OnlineUiFixture {
protected:
    int Count(std::string_view name) {
        int n = 0;
        std::vector<P::SceneObject*> stack{root};
        while (!stack.empty()) {
            P::SceneObject* o = stack.back();
            stack.pop_back();
            n += o->name() == name;
            for (std::size_t i = 0; i < o->childCount(); ++i) stack.push_back(&o->GetChild(i));
        }
        return n;
    }
};

TEST_F(OnlineUiLayoutTest, RepeatedInitializeAndPhasesBuildEachPartOnce) {
    MakeRoot();
    auto& other = P::Instantiate(std::string_view(O::OnlineMatch3Root::PrototypeName));
    ui->Initialize(other.GetComponent<O::OnlineMatch3Controller>(), nullptr);
    ui->Initialize(session, nullptr);
    for (int i = 0; i < 5; ++i)
        for (Phase phase : {Phase::Lobby, Phase::Matchmaking, Phase::Waiting, Phase::Countdown, Phase::InGame})
            ui->ShowPhase(phase);
    for (const char* name : {"CountdownOverlay", "TurnHelpPanel", "ForfeitButton", "InputShield", "NotYourTurnCenterLabel"})
        EXPECT_EQ(Count(name), 1) << name;
    EXPECT_EQ(session->sceneObject().GetComponentsInChildren<O::OnlineMatch3BoardTurnOverlay>(true).size(), 1u);
    // The forfeit button reacts once per press.
    State().MatchId = "m1";
    State().GamePhase = "playing";
    logs.clear();
    ui->forfeitButton->Press();
    RunFrames(2);
    int forfeits = 0;
    for (const auto& l : logs) forfeits += l.find("[OnlineMatch3] Forfeit confirmation: ") != std::string::npos;
    EXPECT_EQ(forfeits, 1);
    EXPECT_EQ(ui->forfeitLabel->text(), "تلاش مجدد خروج");
}

TEST_F(OnlineUiLayoutTest, DuplicateHelpPanelsLeaveOne) {
    O::OnlineMatch3Root::Extension() = [](P::SceneObject& r) {
        auto& screens = OU::OnlineMatch3UiRoot::Build(r);
        screens.inGamePanel->CreateChild("TurnHelpPanel");
        screens.inGamePanel->CreateChild("TurnHelpPanel");
    };
    MakeRoot();
    EXPECT_EQ(Count("TurnHelpPanel"), 1);
}

TEST_F(OnlineUiLayoutTest, LabelsOfTheInGamePanelAreFoundByWhereTheySit) {
    struct Case {
        P::Vector2 anchorMin, anchorMax, pivot, position, size;
        std::string field;
    };
    const std::vector<Case> cases{
        {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {800, 40}, "turnStatus"},
        {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {300, 40}, "turnCounter"},
        {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {300, 40}, "levelName"},
        {{0, 1}, {0, 1}, {0, 1}, {10, -60}, {300, 40}, "scores"},
        {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {300, 40}, "connection"},
    };
    for (const auto& c : cases) {
        auto& screens = MakeObject("Screens").AddComponent<UiController>();
        auto& game = screens.sceneObject().CreateChild("InGamePanel");
        auto& o = game.CreateChild("Unnamed");
        auto& r = o.AddComponent<P::UI::RectTransform>();
        r.SetAnchorMin(c.anchorMin);
        r.SetAnchorMax(c.anchorMax);
        r.SetPivot(c.pivot);
        r.SetAnchoredPosition(c.position);
        r.SetSizeDelta(c.size);
        auto& label = o.AddComponent<P::UI::TextLabel>();
        screens.WirePanelRefsIfMissing();
        const std::vector<std::pair<std::string, P::UI::TextLabel*>> fields{
            {"turnStatus", screens.turnStatusText.Get()}, {"turnCounter", screens.turnCounterText.Get()},
            {"levelName", screens.levelNameText.Get()},   {"scores", screens.scoresText.Get()},
            {"connection", screens.connectionText.Get()}};
        for (const auto& [name, field] : fields) EXPECT_EQ(field == &label, name == c.field) << c.field << " " << name;
    }
}

TEST_F(OnlineUiLayoutTest, TheOverlayCanvasAndTheStyledPanels) {
    MakeRoot();
    auto* canvas = ui->GetComponent<P::UI::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_EQ(canvas->sortingOrder(), 120);
    auto* scaler = ui->GetComponent<P::UI::CanvasScaler>();
    ASSERT_NE(scaler, nullptr);
    EXPECT_EQ(scaler->referenceResolution.x, 1280);
    EXPECT_EQ(scaler->referenceResolution.y, 720);
    EXPECT_EQ(scaler->matchWidthOrHeight, 0.5f);
    EXPECT_NE(ui->GetComponent<P::UI::GraphicRaycaster>(), nullptr);
    // Drawn over the board: after it among the root's children.
    P::SceneObject& parent = *ui->sceneObject().parent();
    std::size_t board = 0, self = 0;
    for (std::size_t i = 0; i < parent.childCount(); ++i) {
        if (parent.GetChild(i).name() == "BoardView") board = i;
        if (&parent.GetChild(i) == &ui->sceneObject()) self = i;
    }
    EXPECT_GT(self, board);

    const P::Color primary{0.18f, 0.52f, 0.92f, 1}, secondary{0.22f, 0.26f, 0.34f, 1};
    struct Case {
        P::UI::Button* button;
        P::Color color;
        std::string text;
        float size;
    };
    for (const Case& c : {Case{ui->twoPlayersButton.Get(), primary, "2 PLAYERS", 26},
                          Case{ui->fourPlayersButton.Get(), primary, "4 PLAYERS", 26},
                          Case{ui->playAgainButton.Get(), primary, "PLAY AGAIN", 26},
                          Case{ui->errorTryAgainButton.Get(), primary, "TRY AGAIN", 26},
                          Case{ui->lobbyBackButton.Get(), secondary, "BACK", 22},
                          Case{ui->cancelMatchmakingButton.Get(), secondary, "لغو", 22}}) {
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(c.button->GetComponent<P::UI::Image>()->color(), c.color) << c.text;
        auto* label = c.button->sceneObject().GetComponentInChildren<P::UI::TextLabel>(true);
        EXPECT_EQ(label->fontSize(), c.size) << c.text;
    }
    EXPECT_NE(ui->matchmakingScreen.Get(), nullptr);  // found under the matchmaking panel
    EXPECT_EQ(ui->matchEndTitleText->fontSize(), 40);
    EXPECT_EQ(ui->errorText->fontSize(), 26);
    EXPECT_NE(ui->turnCounterText->GetComponent<P::UI::Outline>(), nullptr);
    // The in-game panel lets touches through but for the shield and the buttons.
    ui->ShowPhase(Phase::InGame);
    EXPECT_TRUE(ui->inputShield->raycastTarget);
    EXPECT_TRUE(ui->forfeitButton->GetComponent<P::UI::Image>()->raycastTarget);
    EXPECT_FALSE(ui->turnCounterText->raycastTarget);
}

TEST_F(OnlineUiLayoutTest, WithoutTheRightToLeftFontTheWarningRepeatsAndLabelsStayPlain) {
    O::OnlineMatch3Root::Extension() = [](P::SceneObject& r) {
        auto& screens = OU::OnlineMatch3UiRoot::Build(r);
        screens.rtlUiFont.clear();
        // A root without a search screen: the plain matchmaking labels.
        P::DestroyImmediate(screens.matchmakingScreen->sceneObject());
        screens.matchmakingStatusText = &screens.matchmakingPanel->CreateChild("StatusText").AddComponent<P::UI::TextLabel>();
        screens.matchmakingStatusText->SetFont("PlainFace");
    };
    MakeRoot();
    const std::string warning = "[OnlineMatch3] Rtl Ui Font is not assigned on OnlineMatch3UiController.";
    auto count = [&] { return std::count(logs.begin(), logs.end(), warning); };
    EXPECT_EQ(count(), 1);
    ui->ShowPhase(Phase::Matchmaking);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(ui->matchmakingStatusText->font(), "PlainFace");
}

TEST_F(OnlineUiLayoutTest, AButtonShrinksOnlyForThePrimaryPointerWhileInteractable) {
    MakeRoot();
    ui->ShowPhase(Phase::Lobby);
    Step();
    auto* button = ui->twoPlayersButton.Get();
    auto* polish = button->GetComponent<OU::OnlineMatch3ButtonPolish>();
    ASSERT_NE(polish, nullptr);
    P::UI::PointerEventData e;
    e.pointerId = OU::OnlineMatch3ButtonPolish::RightButtonPointer;
    polish->OnPointerDown(e);
    EXPECT_FALSE(polish->pressed());
    button->SetInteractable(false);
    e.pointerId = 0;
    polish->OnPointerDown(e);
    EXPECT_FALSE(polish->pressed());
    button->SetInteractable(true);
    polish->OnPointerDown(e);
    EXPECT_TRUE(polish->pressed());
    RunFrames(4);
    EXPECT_NEAR(button->sceneObject().localScale().x, 0.95f, 1e-3);
    polish->OnPointerUp(e);
    RunFrames(8);
    EXPECT_NEAR(button->sceneObject().localScale().x, 1.0f, 1e-3);
}

TEST_F(OnlineUiLayoutTest, APanelFadesInOverAQuarterSecond) {
    MakeRoot();
    State().UiPhase = Phase::Error;
    ui->ShowPhase(Phase::Error);
    auto* polish = ui->errorPanel->GetComponent<OU::OnlineMatch3PanelPolish>();
    ASSERT_NE(polish, nullptr);
    EXPECT_LT(polish->group()->alpha(), 0.05f);
    RunFrames(2);
    EXPECT_GT(polish->group()->alpha(), 0.05f);
    EXPECT_LT(polish->group()->alpha(), 1.0f);
    RunFrames(4);
    EXPECT_FLOAT_EQ(polish->group()->alpha(), 1.0f);
}

}  // namespace
}  // namespace OnlineUiTest
