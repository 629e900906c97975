/*
 * Builds the online screens from a root and checks what comes out: which objects exist and how
 * often, where they sit, and their colours, font sizes and texts. A test that needs a different
 * starting tree puts a function in the root's Extension hook before it calls MakeRoot. After that
 * the tests drive the controller through Initialize, ShowPhase or direct calls, let time pass with
 * Step and RunFrames, and read the results from the fixture's shared root, ui, State and logs.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "online_ui/controller/online_match3_screen_manager.h"
#include "online_ui/layout/online_match3_polish.h"
#include "online_ui/ui/online_ui_fixture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/outline.h"
#include "platform/ui/rect_transform.h"

namespace OnlineUiTest {
namespace {

using UiController = OU::OnlineMatch3UiController;

// A plain label under parent, where the built-in panels put theirs.
P::UI::TextLabel& PlainLabel(P::SceneObject& parent, const char* name) {
    P::SceneObject& o = parent.CreateChild(name);
    // Smaller than the 1000 x 72 that a right-to-left twin must at least have, so the twin test
    // can tell enlarging from plain copying.
    o.AddComponent<P::UI::RectTransform>().SetSizeDelta({400, 50});
    return o.AddComponent<P::UI::TextLabel>();
}

class OnlineUiLayoutTest : public OnlineUiFixture {
protected:
    // Walks the tree depth first from the root with its own stack and does not look at active
    // flags, so a hidden double is counted like a visible one. The order of the visit does not
    // matter because only the total is used.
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

// Binding and showing phases are both repeated before anything is counted. A part that was made
// anew instead of being looked up would show as 2 or more.
TEST_F(OnlineUiLayoutTest, RepeatedInitializeAndPhasesBuildEachPartOnce) {
    MakeRoot();
    auto& other = P::Instantiate(std::string_view(O::OnlineMatch3Root::PrototypeName));
    // Binds the screens to another controller and then back to the first. The other root lies
    // outside the tree that Count walks, so its own parts do not add to the totals.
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
    // Each line adds 1 when it contains the prefix. With the handler attached twice, the single
    // press would log two lines and the sum would be 2.
    for (const auto& l : logs) forfeits += l.find("[OnlineMatch3] Forfeit confirmation: ") != std::string::npos;
    EXPECT_EQ(forfeits, 1);
    EXPECT_EQ(ui->forfeitLabel->text(), "تلاش مجدد خروج");
}

TEST_F(OnlineUiLayoutTest, DuplicateHelpPanelsLeaveOne) {
    // The hook receives the root object during the build. It calls Build itself, because the
    // panels have to exist before anything can be planted in them.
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
    // The first two rows share anchors, pivot and position and differ only in width: 800 makes the
    // label the turn status, 300 the turn counter. In the same way the level name and the scores
    // differ only in their y, -20 against -60, and the connection line is told by the right-hand
    // corner.
    const std::vector<Case> cases{
        {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {800, 40}, "turnStatus"},
        {{0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -10}, {300, 40}, "turnCounter"},
        {{0, 1}, {0, 1}, {0, 1}, {10, -20}, {300, 40}, "levelName"},
        {{0, 1}, {0, 1}, {0, 1}, {10, -60}, {300, 40}, "scores"},
        {{1, 1}, {1, 1}, {1, 1}, {-10, -20}, {300, 40}, "connection"},
    };
    for (const auto& c : cases) {
        // A new controller for each row, so that a label matched in the row before cannot satisfy
        // this one.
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
        // Compares two truths: whether the field holds this label, and whether it is the expected
        // field. That way a label taken by a second field fails as surely as one not found at all,
        // over 5 x 5 pairs.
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
    EXPECT_EQ(scaler->uiScaleMode, P::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_NE(ui->GetComponent<P::UI::GraphicRaycaster>(), nullptr);
    auto* rect = ui->GetComponent<P::UI::RectTransform>();
    EXPECT_EQ(rect->anchorMin(), (P::Vector2{0, 0}));
    EXPECT_EQ(rect->anchorMax(), (P::Vector2{1, 1}));
    EXPECT_EQ(rect->offsetMin(), (P::Vector2{0, 0}));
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
    // Primary buttons carry size 26 and secondary ones 22. The text here only names the row in a
    // failure message; what is compared is colour and size.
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
    // The error line is drawn by its right-to-left twin, styled as the plain one was.
    ASSERT_NE(ui->errorTextRtl.Get(), nullptr);
    EXPECT_EQ(ui->errorTextRtl->fontSize(), 26);
    EXPECT_EQ(ui->errorTextRtl->sceneObject().name(), "ErrorText_RTL");
    EXPECT_EQ(ui->turnCounterText->fontSize(), 28);
    EXPECT_EQ(ui->turnCounterBaseFontSize, 28);
    EXPECT_NE(ui->turnCounterText->GetComponent<P::UI::Outline>(), nullptr);
    // The in-game panel lets touches through but for the shield and the buttons.
    ui->ShowPhase(Phase::InGame);
    EXPECT_TRUE(ui->inputShield->raycastTarget);
    // A button receives a press only if its graphic takes raycasts, so letting touches through the
    // panel has to leave the buttons out. The counter is mere text and must not catch touches
    // meant for the board.
    EXPECT_TRUE(ui->forfeitButton->GetComponent<P::UI::Image>()->raycastTarget);
    EXPECT_FALSE(ui->turnCounterText->raycastTarget);
}

TEST_F(OnlineUiLayoutTest, WithoutTheRightToLeftFontTheWarningRepeatsAndLabelsStayPlain) {
    O::OnlineMatch3Root::Extension() = [](P::SceneObject& r) {
        auto& screens = OU::OnlineMatch3UiRoot::Build(r);
        // Without a font name there are no right-to-left labels and no cards. It is cleared inside
        // the hook, so the first warning already falls within MakeRoot.
        screens.rtlUiFont.clear();
        // A root without a search screen: the plain matchmaking labels.
        P::DestroyImmediate(screens.matchmakingScreen->sceneObject());
        PlainLabel(*screens.matchmakingPanel, "StatusText");
    };
    MakeRoot();
    const std::string warning = "[OnlineMatch3] Rtl Ui Font is not assigned on OnlineMatch3UiController.";
    auto count = [&] { return std::count(logs.begin(), logs.end(), warning); };
    EXPECT_EQ(count(), 1);
    // Each showing of the matchmaking phase adds one warning and the lobby adds none: 1 from the
    // build, 2 after the first showing, 3 after the lobby and the second showing.
    ui->ShowPhase(Phase::Matchmaking);
    EXPECT_EQ(count(), 2);
    ui->ShowPhase(Phase::Lobby);
    ui->ShowPhase(Phase::Matchmaking);
    EXPECT_EQ(count(), 3);
    ASSERT_NE(ui->matchmakingStatusText.Get(), nullptr);
    EXPECT_EQ(ui->matchmakingStatusText->sceneObject().name(), "StatusText");
    EXPECT_TRUE(ui->matchmakingStatusText->sceneObject().activeSelf());
    EXPECT_EQ(ui->matchmakingStatusRtl.Get(), nullptr);
    EXPECT_EQ(Count("StatusText_RTL"), 0);
    // No font, no player cards.
    EXPECT_EQ(ui->localPlayerCorner, nullptr);
    for (const char* name : {"LocalPlayerCornerHud", "OpponentPlayerCornerHud", "ThirdPlayerCornerHud"})
        EXPECT_EQ(Count(name), 0) << name;
}

TEST_F(OnlineUiLayoutTest, PlainLabelsGetTheirRightToLeftTwinsAndAnAuthoredTwinIsReused) {
    O::OnlineMatch3Root::Extension() = [](P::SceneObject& r) {
        auto& screens = OU::OnlineMatch3UiRoot::Build(r);
        // With the search screen gone the plain matchmaking labels are in use and get twins. With
        // it present they are merely hidden, as the next test shows.
        P::DestroyImmediate(screens.matchmakingScreen->sceneObject());
        P::SceneObject& panel = *screens.matchmakingPanel;
        PlainLabel(panel, "Status");
        auto& authored = PlainLabel(panel, "Status_RTL");
        authored.SetDirection(P::TextDirection::RightToLeft);
        PlainLabel(panel, "Timer").SetText("00:00");
        PlainLabel(panel, "Players");
        P::SceneObject& game = *screens.inGamePanel;
        PlainLabel(game, "TurnStatus");
    };
    MakeRoot();
    P::SceneObject& panel = *ui->matchmakingPanel;
    // The authored twin is taken and styled, and the plain label hidden.
    ASSERT_NE(ui->matchmakingStatusRtl.Get(), nullptr);
    EXPECT_EQ(ui->matchmakingStatusRtl.Get(), panel.FindChild("Status_RTL")->GetComponent<P::UI::TextLabel>());
    EXPECT_EQ(Count("Status_RTL"), 1);
    EXPECT_FALSE(panel.FindChild("Status")->activeSelf());
    EXPECT_EQ(ui->matchmakingStatusRtl->fontSize(), 52);
    EXPECT_EQ(ui->matchmakingStatusRtl->font(), ui->rtlUiFont);
    // A twin made beside its plain label, in its place, at least 1000 x 72.
    P::SceneObject* timer = panel.FindChild("Timer_RTL");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(ui->matchmakingTimerRtl.Get(), timer->GetComponent<P::UI::TextLabel>());
    // The twin takes the plain label's slot and the plain label comes right after it: if the twin
    // is child 3, the plain one is child 4.
    EXPECT_EQ(timer->GetSiblingIndex() + 1, panel.FindChild("Timer")->GetSiblingIndex());
    EXPECT_FALSE(panel.FindChild("Timer")->activeSelf());
    EXPECT_GE(timer->GetComponent<P::UI::RectTransform>()->sizeDelta().x, 1000);
    EXPECT_GE(timer->GetComponent<P::UI::RectTransform>()->sizeDelta().y, 72);
    EXPECT_EQ(ui->matchmakingTimerRtl->fontSize(), 38);
    EXPECT_EQ(ui->matchmakingTimerRtl->text(), "۰۰:۰۰");  // its text, prepared for Persian
    // It takes the plain label's colour (the timer's is the subtitle colour).
    EXPECT_EQ(ui->matchmakingTimerRtl->color(), (P::Color{0.78f, 0.84f, 0.92f, 1}));
    EXPECT_EQ(ui->matchmakingPlayersRtl->sceneObject().name(), "Players_RTL");
    EXPECT_EQ(ui->matchFoundStatusRtl->sceneObject().name(), "StatusText_RTL");
    EXPECT_EQ(ui->matchmakingStatusText.Get(), nullptr);  // the plain ones are forgotten
    // The turn status line moves to the top centre as a right-to-left label.
    ASSERT_NE(ui->turnStatusRtl.Get(), nullptr);
    EXPECT_EQ(ui->turnStatusRtl->sceneObject().name(), "TurnStatus_RTL");
    auto* status = ui->turnStatusRtl->GetComponent<P::UI::RectTransform>();
    EXPECT_EQ(status->anchorMin(), (P::Vector2{0.5f, 1}));
    EXPECT_EQ(status->anchoredPosition(), (P::Vector2{0, -22}));
    EXPECT_EQ(status->sizeDelta(), (P::Vector2{560, 56}));
    // Built once: a second binding and more phases make no second twin.
    auto& other = P::Instantiate(std::string_view(O::OnlineMatch3Root::PrototypeName));
    ui->Initialize(other.GetComponent<O::OnlineMatch3Controller>(), nullptr);
    for (Phase phase : {Phase::Matchmaking, Phase::Error, Phase::InGame, Phase::Matchmaking}) ui->ShowPhase(phase);
    for (const char* name : {"Status_RTL", "Timer_RTL", "Players_RTL", "StatusText_RTL", "TurnStatus_RTL",
                             "ErrorText_RTL", "LocalPlayerCornerHud", "FourthPlayerCornerHud"})
        EXPECT_EQ(Count(name), 1) << name;
}

TEST_F(OnlineUiLayoutTest, WithASearchScreenTheOldMatchmakingLinesHideButTheCancelCaptionStays) {
    O::OnlineMatch3Root::Extension() = [](P::SceneObject& r) {
        auto& screens = OU::OnlineMatch3UiRoot::Build(r);
        PlainLabel(*screens.matchmakingPanel, "OldStatus");
    };
    MakeRoot();
    EXPECT_FALSE(ui->matchmakingPanel->FindChild("OldStatus")->activeSelf());
    // The caption is a text label like the old line, so hiding labels wholesale would leave a
    // cancel button without words.
    auto* caption = ui->cancelMatchmakingButton->sceneObject().GetComponentInChildren<P::UI::TextLabel>(true);
    EXPECT_TRUE(caption->sceneObject().activeSelf());
    EXPECT_EQ(Count("OldStatus_RTL"), 0);
}

TEST_F(OnlineUiLayoutTest, ThePlayerCardsHangInTheirCornersAndTheTurnCounterGetsItsPersianCopy) {
    MakeRoot();
    struct Case {
        OU::OnlineMatch3InGamePlayerCornerView* card;
        const char* name;
        P::Vector2 corner, position;
    };
    // The local and third cards hang on the left, the opponent and fourth on the right, with x
    // mirrored. The second row is 96 lower than the first, which is the card's height of 88 and a
    // gap of 8: -20 - 96 = -116.
    for (const Case& c : {Case{ui->localPlayerCorner.get(), "LocalPlayerCornerHud", {0, 1}, {20, -20}},
                          Case{ui->opponentPlayerCorner.get(), "OpponentPlayerCornerHud", {1, 1}, {-20, -20}},
                          Case{ui->thirdPlayerCorner.get(), "ThirdPlayerCornerHud", {0, 1}, {20, -116}},
                          Case{ui->fourthPlayerCorner.get(), "FourthPlayerCornerHud", {1, 1}, {-20, -116}}}) {
        ASSERT_NE(c.card, nullptr) << c.name;
        ASSERT_NE(c.card->root.Get(), nullptr) << c.name;
        EXPECT_EQ(c.card->root->name(), c.name);
        EXPECT_EQ(c.card->root->parent(), ui->inGamePanel.Get());
        auto* r = c.card->root->GetComponent<P::UI::RectTransform>();
        EXPECT_EQ(r->anchorMin(), c.corner) << c.name;
        // With pivot and anchor on the same corner, the position is simply the inset from that
        // corner, whatever the size of the panel.
        EXPECT_EQ(r->pivot(), c.corner) << c.name;
        EXPECT_EQ(r->anchoredPosition(), c.position) << c.name;
        EXPECT_EQ(r->sizeDelta(), (P::Vector2{300, 88}));
        for (auto* label : {c.card->nameText.Get(), c.card->scoreText.Get(), c.card->scoreGain.Get()}) {
            ASSERT_NE(label, nullptr) << c.name;
            EXPECT_EQ(label->font(), ui->rtlUiFont);
            EXPECT_FALSE(label->raycastTarget);
        }
    }
    // A score reset hides the "+N" line; hiding and showing a card.
    auto& card = *ui->localPlayerCorner;
    card.scoreGain->sceneObject().SetActive(true);
    card.lastScore = 40;
    card.ResetScore();
    EXPECT_EQ(card.lastScore, -1);
    EXPECT_FALSE(card.scoreGain->sceneObject().activeSelf());
    card.SetVisible(false);
    EXPECT_FALSE(card.root->activeSelf());
    card.SetVisible(true);
    EXPECT_TRUE(card.root->activeSelf());

    // The Persian counter sits inside the plain one, which stops drawing itself.
    ui->EnsurePersianTurnCounter();
    ui->EnsurePersianTurnCounter();
    EXPECT_EQ(Count("PersianTurnCounter"), 1);
    ASSERT_NE(ui->turnCounterRtl.Get(), nullptr);
    EXPECT_EQ(ui->turnCounterRtl->sceneObject().parent(), &ui->turnCounterText->sceneObject());
    // Only the label component is switched off. Deactivating its object would take the Persian
    // copy, a child of it, off the screen as well.
    EXPECT_FALSE(ui->turnCounterText->enabled());
    EXPECT_NE(ui->turnCounterText->GetComponent<P::UI::Outline>(), nullptr);
    // The text still goes to the plain label; the copy picks it up on the next frame, with its
    // digits turned into Persian ones.
    ui->turnCounterText->SetText("3 / 20");
    Step();
    EXPECT_EQ(ui->turnCounterRtl->text(), "۳ / ۲۰");
}

TEST_F(OnlineUiLayoutTest, WithAScreenManagerTheBuiltInPanelsKeepTheirLookAndOnlyTheCardsAreBuilt) {
    O::OnlineMatch3Root::Extension() = [](P::SceneObject& r) {
        auto& screens = OU::OnlineMatch3UiRoot::Build(r);
        screens.sceneObject().AddComponent<OU::OnlineMatch3ScreenManager>();
    };
    MakeRoot();
    ASSERT_NE(ui->screenManager.Get(), nullptr);
    auto* button = ui->twoPlayersButton.Get();
    // Not the primary blue, no polish parts, and a caption of 34 instead of 26: three signs that
    // the styling was left out.
    EXPECT_NE(button->GetComponent<P::UI::Image>()->color(), (P::Color{0.18f, 0.52f, 0.92f, 1}));
    EXPECT_EQ(button->GetComponent<OU::OnlineMatch3ButtonPolish>(), nullptr);
    EXPECT_EQ(ui->lobbyPanel->GetComponent<OU::OnlineMatch3PanelPolish>(), nullptr);
    EXPECT_EQ(button->sceneObject().GetComponentInChildren<P::UI::TextLabel>(true)->fontSize(), 34);
    // The authored screens bring their own turn lines; the cards are still the controller's.
    EXPECT_EQ(Count("TurnHelpPanel"), 0);
    EXPECT_EQ(Count("NotYourTurnCenterLabel"), 0);
    EXPECT_EQ(Count("LocalPlayerCornerHud"), 1);
}

TEST_F(OnlineUiLayoutTest, ARootMissingPanelsOrHoldingDuplicatesIsLaidOutWithoutAnError) {
    MakeRoot();
    // One authored root with only an in-game panel, twice over, its cards and banner doubled.
    auto& screens = MakeObject("Screens").AddComponent<UiController>();
    // Given by hand, so that the log check below can demand that no line about a missing font
    // appears.
    screens.rtlUiFont = "NotoSansArabic";
    // Each copy of the panel holds two cards, two banners and a counter. The cards and banners
    // have only a RectTransform, so the controller must complete what it keeps.
    for (int copy = 0; copy < 2; ++copy) {
        P::SceneObject& game = screens.sceneObject().CreateChild("InGamePanel");
        for (const char* name : {"LocalPlayerCornerHud", "LocalPlayerCornerHud", "TurnHudBanner", "TurnHudBanner"})
            game.CreateChild(name).AddComponent<P::UI::RectTransform>();
        PlainLabel(game, "TurnCounter");
    }
    logs.clear();
    screens.Initialize(session, nullptr);
    // Eight phases on a root that has a panel for only one of them: a phase without a panel has to
    // pass quietly.
    for (Phase phase : {Phase::Lobby, Phase::Matchmaking, Phase::MatchFound, Phase::Waiting, Phase::Countdown,
                        Phase::InGame, Phase::MatchEnd, Phase::Error})
        screens.ShowPhase(phase);
    screens.SetErrorMessage("x");
    RunFrames(3);
    for (const auto& line : logs) EXPECT_EQ(line.find("Rtl Ui Font"), std::string::npos) << line;
    P::SceneObject& game = *screens.inGamePanel;
    EXPECT_EQ(&game, &screens.sceneObject().GetChild(0));  // the first of the two
    int cards = 0, banners = 0;
    for (std::size_t i = 0; i < game.childCount(); ++i) {
        cards += game.GetChild(i).name() == "LocalPlayerCornerHud";
        banners += game.GetChild(i).name() == "TurnHudBanner";
    }
    EXPECT_EQ(cards, 1);
    EXPECT_EQ(banners, 1);
    EXPECT_FALSE(screens.turnHudBanner->activeSelf());
    // The kept card was completed in place.
    EXPECT_NE(screens.localPlayerCorner->root.Get(), nullptr);
    EXPECT_EQ(screens.localPlayerCorner->root->parent(), &game);
    // The planted card was an empty rectangle, so the name label found now was added by the
    // controller.
    EXPECT_NE(screens.localPlayerCorner->nameText.Get(), nullptr);
}

TEST_F(OnlineUiLayoutTest, TheNotYourTurnLabelShowsOnTopWhileAnotherPlayerMoves) {
    MakeRoot();
    // A match in play and a current player other than the local one are what bring the label up.
    // The refresh reads them at once, without waiting for a frame.
    State().GamePhase = "playing";
    State().LocalPlayerId = "me";
    State().CurrentPlayerId = "them";
    ui->RefreshNotYourTurnCenterLabel();
    auto* label = ui->notYourTurnCenterRtl.Get();
    ASSERT_NE(label, nullptr);
    P::SceneObject& o = label->sceneObject();
    EXPECT_TRUE(o.activeSelf());
    EXPECT_EQ(label->text(), "نوبت شما نیست");
    EXPECT_EQ(o.GetSiblingIndex() + 1, o.parent()->childCount());
    State().CurrentPlayerId = "me";
    ui->RefreshNotYourTurnCenterLabel();
    EXPECT_FALSE(o.activeSelf());
    EXPECT_EQ(Count("NotYourTurnCenterLabel"), 1);
}

TEST_F(OnlineUiLayoutTest, AButtonShrinksOnlyForThePrimaryPointerWhileInteractable) {
    MakeRoot();
    ui->ShowPhase(Phase::Lobby);
    Step();
    auto* button = ui->twoPlayersButton.Get();
    auto* polish = button->GetComponent<OU::OnlineMatch3ButtonPolish>();
    ASSERT_NE(polish, nullptr);
    P::UI::PointerEventData e;
    // One event is reused for every step. First it carries the right button's id, which must be
    // ignored even though the button is interactable.
    e.pointerId = OU::OnlineMatch3ButtonPolish::RightButtonPointer;
    polish->OnPointerDown(e);
    EXPECT_FALSE(polish->pressed());
    button->SetInteractable(false);
    // Now the primary pointer, but on a disabled button, so this refusal can only come from the
    // button's state.
    e.pointerId = 0;
    polish->OnPointerDown(e);
    EXPECT_FALSE(polish->pressed());
    button->SetInteractable(true);
    polish->OnPointerDown(e);
    EXPECT_TRUE(polish->pressed());
    // Four frames of 0.05 s give the scale 0.2 s to reach 0.95; the return to 1 is given eight, or
    // 0.4 s.
    RunFrames(4);
    EXPECT_NEAR(button->sceneObject().localScale().x, 0.95f, 1e-3);
    polish->OnPointerUp(e);
    RunFrames(8);
    EXPECT_NEAR(button->sceneObject().localScale().x, 1.0f, 1e-3);
}

TEST_F(OnlineUiLayoutTest, APanelFadesInOverAQuarterSecond) {
    MakeRoot();
    // The controller follows the phase in the state as frames run, so the state must say Error
    // too, or the frames below could leave this panel.
    State().UiPhase = Phase::Error;
    ui->ShowPhase(Phase::Error);
    auto* polish = ui->errorPanel->GetComponent<OU::OnlineMatch3PanelPolish>();
    ASSERT_NE(polish, nullptr);
    EXPECT_LT(polish->group()->alpha(), 0.05f);
    // Two frames are 0.1 s, inside the fade; four more make 0.3 s, past the quarter second, so the
    // alpha has to be full by then.
    RunFrames(2);
    EXPECT_GT(polish->group()->alpha(), 0.05f);
    EXPECT_LT(polish->group()->alpha(), 1.0f);
    RunFrames(4);
    EXPECT_FLOAT_EQ(polish->group()->alpha(), 1.0f);
}

}  // namespace
}  // namespace OnlineUiTest
