/*
 * Checks the controller behind the online screens: how it turns raw error texts into friendly
 * ones, which panels each phase shows, and how it follows the shared match state. The phase tests
 * build a root and then either call ShowPhase directly or write to State() and run frames, so that
 * the controller picks the change up itself. One Step stands for 0.05 s, which lets the timer and
 * countdown tests count exact frames. Results are read from panels, labels, queued telemetry,
 * logged lines and the clip event. The music fixture adds a recording audio backend on top.
 */
#include <string>
#include <utility>
#include <vector>

#include "core/audio/audio_module.h"
#include "core/di/context.h"
#include "core/di/implicit_module_factory.h"
#include "online/names/online_match3_rtl_label.h"
#include "online_ui/arenas/online_visual_board_catalog.h"
#include "online_ui/controller/online_match3_return_context.h"
#include "online_ui/controller/online_match3_screen_manager.h"
#include "platform/audio/audio_backend.h"
#include "platform/scene/scene.h"

#include "server/analytics/player_activity_telemetry.h"
#include "online_ui/ui/online_ui_fixture.h"

namespace OnlineUiTest {
namespace {

using UiController = OU::OnlineMatch3UiController;
using Quillmoor::Analytics::PlayerActivityTelemetry;

// ---- friendly errors ----

TEST(OnlineFriendlyError, RulesInOrder) {
    const std::string generic = "Something went wrong.\nPlease try again.";
    const std::string connection = "Connection error.\nPlease try again.";
    const std::string noMatch = "Could not find a match.\nPlease try again.";
    struct Case {
        std::string in, out;
    };
    // Texts that contain Persian or are already friendly come back unchanged. Keywords such as
    // cancelled, socket or timeout are found in upper or lower case, so "Matchmaking TIMEOUT"
    // becomes the no-match text.
    const std::vector<Case> cases{
        {"", generic},
        {"BOARD_UNAVAILABLE", OU::OnlineVisualBoardCatalog::Error("BOARD_UNAVAILABLE")},
        {"NO_ENABLED_BOARDS", OU::OnlineVisualBoardCatalog::Error("NO_ENABLED_BOARDS")},
        {"سرور پاسخ نداد", "سرور پاسخ نداد"},
        {"Matchmaking was cancelled.", "Matchmaking was cancelled."},
        {connection, connection},
        {noMatch, noMatch},
        {"Could not join the game.\nPlease try again.", "Could not join the game.\nPlease try again."},
        {"User CANCELLED the search", "Matchmaking was cancelled."},
        {"Socket closed", connection},
        {"nakama: 503", connection},
        {"Matchmaking TIMEOUT", noMatch},
        {"bot fallback failed", noMatch},
        {"Join refused", "Could not join the game.\nPlease try again."},
        {"INSUFFICIENT_COINS", "سکه کافی نیست."},
        {"not enough coins", "سکه کافی نیست."},
        {"INSUFFICIENT_GEMS", "جم کافی نیست."},
        {"Not Enough Gems", "جم کافی نیست."},
        {"board_unavailable", generic},  // rule 1 reads the text as written
        {"weird", generic},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UiController::ToFriendlyError(c.in), c.out) << c.in;
        // What the table gives maps to itself, frame after frame.
        const std::string once = UiController::ToFriendlyError(c.in);
        EXPECT_EQ(UiController::ToFriendlyError(once), once) << c.in;
    }
}

TEST(OnlineFriendlyError, LongAndControlTextsAreMappedWithoutFault) {
    // The keyword is found even after 10000 other characters; the same length without a keyword
    // ends at the generic text.
    EXPECT_EQ(UiController::ToFriendlyError(std::string(10000, 'x') + "socket"), "Connection error.\nPlease try again.");
    EXPECT_EQ(UiController::ToFriendlyError(std::string(10000, 'z')), "Something went wrong.\nPlease try again.");
    EXPECT_EQ(UiController::ToFriendlyError(std::string("\x01\x1b[2J\u202Ejoin\u2066")),
              "Could not join the game.\nPlease try again.");
    // A lone lead byte at the end is no Persian letter.
    EXPECT_EQ(UiController::ToFriendlyError(std::string("abc\xD8")), "Something went wrong.\nPlease try again.");
}

// ---- phases ----

class OnlineUiControllerTest : public OnlineUiFixture {
protected:
    // The flags come in a fixed order: lobby, search, match found, in game, match end, error,
    // countdown. A panel that is unset or destroyed counts as hidden, so the result has seven
    // entries either way.
    std::vector<bool> Visible() {
        std::vector<bool> out;
        for (auto* p : {ui->lobbyPanel.Get(), ui->matchmakingPanel.Get(), ui->matchFoundPanel.Get(),
                        ui->inGamePanel.Get(), ui->matchEndPanel.Get(), ui->errorPanel.Get(), ui->countdownPanel.Get()})
            out.push_back(p && p->activeSelf());
        return out;
    }
};

TEST_F(OnlineUiControllerTest, InitializesOncePerSessionAndRebindsTheNetworkEvents) {
    auto& screens = MakeRoot();
    EXPECT_EQ(screens.Controller(), session);
    EXPECT_EQ(screens.initializeRuns(), 1);
    EXPECT_EQ(screens.visiblePhase(), Phase::Lobby);
    // The same session again leaves the run count at 1. A different session, below, causes a
    // second run and moves the network subscription over to it.
    screens.Initialize(session, nullptr);
    EXPECT_EQ(screens.initializeRuns(), 1);

    auto& other = P::Instantiate(std::string_view(O::OnlineMatch3Root::PrototypeName));
    auto* otherSession = other.GetComponent<O::OnlineMatch3Controller>();
    screens.Initialize(otherSession, nullptr);
    EXPECT_EQ(screens.initializeRuns(), 2);
    EXPECT_NE(screens.Matchmaking(), nullptr);
    // The old session's socket no longer reaches these screens.
    session->NetworkClient()->ConnectionLost.Raise("socket closed");
    EXPECT_EQ(screens.visiblePhase(), Phase::Lobby);
    otherSession->NetworkClient()->ConnectionLost.Raise("socket closed");
    EXPECT_EQ(screens.visiblePhase(), Phase::Error);
}

TEST_F(OnlineUiControllerTest, TheScreenTableWithoutAScreenManager) {
    MakeRoot();
    using V = std::vector<bool>;
    const std::vector<std::pair<Phase, V>> table{
        {Phase::Lobby, {1, 0, 0, 0, 0, 0, 0}},     {Phase::Matchmaking, {0, 1, 0, 0, 0, 0, 0}},
        {Phase::MatchFound, {0, 1, 0, 0, 0, 0, 0}}, {Phase::Waiting, {0, 0, 0, 1, 0, 0, 1}},
        {Phase::Countdown, {0, 0, 0, 1, 0, 0, 1}},  {Phase::InGame, {0, 0, 0, 1, 0, 0, 0}},
        {Phase::MatchEnd, {0, 0, 0, 0, 1, 0, 0}},   {Phase::Error, {0, 0, 0, 0, 0, 1, 0}},
    };
    // The rows use the column order of Visible(). MatchFound reuses the search panel, and Waiting
    // and Countdown show the countdown panel together with the in-game panel, so two flags are
    // set.
    for (const auto& [phase, visible] : table) {
        ui->ShowPhase(phase);
        EXPECT_EQ(Visible(), visible) << static_cast<int>(phase);
    }
    ui->ShowPhase(Phase::Waiting);
    EXPECT_EQ(ui->countdownText->text(), "بارگذاری بازی…");
    // Without a search screen the match-found screen shows; without that the search screen stands in.
    ui->matchmakingScreen = nullptr;
    ui->ShowPhase(Phase::MatchFound);
    EXPECT_TRUE(ui->matchFoundPanel->activeSelf());
    EXPECT_FALSE(ui->matchmakingPanel->activeSelf());
    P::DestroyImmediate(*ui->matchFoundPanel.Get());
    // The detour through the lobby leaves MatchFound first, so the next call is a real phase
    // change and picks its panel anew.
    ui->ShowPhase(Phase::Lobby);
    ui->ShowPhase(Phase::MatchFound);
    EXPECT_TRUE(ui->matchmakingPanel->activeSelf());
}

TEST_F(OnlineUiControllerTest, PhaseChangedRepeatsOnlyWhenTheScreenManagerShowsNothing) {
    auto& manager = MakeObject("Screens").AddComponent<OU::OnlineMatch3ScreenManager>();
    P::SceneObject& lobby = MakeObject("AuthoredLobby");
    manager.screens.push_back({&lobby, {Phase::Lobby}});
    MakeRoot();
    ui->screenManager = &manager;
    manager.Bind(ui->PhaseChanged);
    int raised = 0;
    auto c = ui->PhaseChanged.Subscribe([&](Phase) { ++raised; });
    ui->ShowPhase(Phase::Lobby);  // same phase, its screen visible
    EXPECT_EQ(raised, 1);         // the manager had shown nothing yet
    ui->ShowPhase(Phase::Lobby);
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(lobby.activeSelf());
    // The manager has no screen for InGame, so the first call raises the event as a change and the
    // second raises it again as a repeat: 1 + 2 = 3.
    ui->ShowPhase(Phase::InGame);  // no screen for it
    ui->ShowPhase(Phase::InGame);
    EXPECT_EQ(raised, 3);
    EXPECT_FALSE(lobby.activeSelf());
    c.Disconnect();
}

TEST_F(OnlineUiControllerTest, TelemetryOncePerMatchAndTheStateIsNotFollowedDuringASearch) {
    PlayerActivityTelemetry::Install();
    auto* telemetry = PlayerActivityTelemetry::Instance();
    ASSERT_NE(telemetry, nullptr);
    MakeRoot();
    telemetry->ClearQueue();
    auto types = [&] {
        std::vector<std::string> out;
        for (const auto& e : telemetry->Queued()) out.push_back(e.type);
        return out;
    };
    State().MatchId = "m1";
    State().LocalPlayerId = "me";
    ui->ShowPhase(Phase::InGame);
    ui->ShowPhase(Phase::Lobby);
    ui->ShowPhase(Phase::InGame);  // a resume of the same match
    State().IsDraw = true;
    ui->ShowPhase(Phase::MatchEnd);
    EXPECT_EQ(types(), (std::vector<std::string>{"match_started", "match_completed"}));

    telemetry->ClearQueue();
    State().MatchId = "m2";
    State().IsDraw = false;
    State().WinnerId = "me";
    ui->ShowPhase(Phase::Lobby);
    // m2 goes straight to the end screen, so no match_started is queued for it, while m3 passes
    // through InGame and gets one. Unlike the draw before, a win or a loss adds a second event
    // after match_completed.
    ui->ShowPhase(Phase::MatchEnd);
    State().MatchId = "m3";
    State().WinnerId = "them";
    ui->ShowPhase(Phase::InGame);
    ui->ShowPhase(Phase::MatchEnd);
    EXPECT_EQ(types(), (std::vector<std::string>{"match_completed", "match_won", "match_started", "match_completed",
                                                 "match_lost"}));

    // A running search leaves the state's phase alone.
    ui->StartMatchmaking(2);
    // Outside a search the controller would follow this phase on the next frame; with the search
    // running, the search screen stays.
    State().UiPhase = Phase::MatchEnd;
    Step();
    EXPECT_EQ(ui->visiblePhase(), Phase::Matchmaking);
}

TEST_F(OnlineUiControllerTest, TheTurnTimerRunsOnlyDuringTheLocalTurnWithTheWindowOpen) {
    MakeRoot();
    State().MatchId = "m1";
    State().GamePhase = "playing";
    State().LocalPlayerId = "me";
    State().CurrentPlayerId = "me";
    State().UiPhase = Phase::InGame;
    State().TurnCountdownDisplay = 1.0f;
    ASSERT_TRUE(State().IsLocalPlayerTurn());
    ASSERT_TRUE(State().ServerWindowOpen());
    Step();
    // One frame takes off 0.05 s, so 1.0 becomes 0.95. The next two frames, one in the other
    // player's turn and one while waiting for a reconnect, must leave it there.
    EXPECT_NEAR(State().TurnCountdownDisplay, 0.95f, 1e-4);
    State().CurrentPlayerId = "them";
    Step();
    EXPECT_NEAR(State().TurnCountdownDisplay, 0.95f, 1e-4);
    State().CurrentPlayerId = "me";
    State().WaitingForReconnect = true;
    Step();
    EXPECT_NEAR(State().TurnCountdownDisplay, 0.95f, 1e-4);
    State().WaitingForReconnect = false;
    State().TurnCountdownDisplay = 0.01f;
    Step();
    // 0.01 minus 0.05 would be negative; the timer stops at exactly 0.
    EXPECT_EQ(State().TurnCountdownDisplay, 0.0f);
}

TEST_F(OnlineUiControllerTest, TheTurnCounterCopyIsRewrittenOnlyWhenItsTextChanges) {
    MakeRoot();
    auto& rtl = ui->turnCounterText->sceneObject().CreateChild("PersianTurnCounter").AddComponent<P::UI::TextLabel>();
    ui->turnCounterRtl = &rtl;
    ui->turnCounterText->SetText("Turn 12");
    Step();
    EXPECT_EQ(rtl.text(), "Turn ۱۲");
    // RenderCount is a running total for the class, so it is compared before and after. Five
    // frames with an unchanged source text must add nothing to it.
    const auto renders = O::OnlineMatch3RtlLabel::RenderCount();
    RunFrames(5);
    EXPECT_EQ(O::OnlineMatch3RtlLabel::RenderCount(), renders);
}

// ---- countdown ----

TEST_F(OnlineUiControllerTest, ThePregameCountdownTakesThreePointEightSeconds) {
    MakeRoot();
    State().MatchId = "m1";
    State().GamePhase = "playing";
    State().UiPhase = Phase::Countdown;
    std::vector<std::pair<int, std::string>> shown;  // frame, text
    for (int frame = 1; frame <= 90; ++frame) {
        Step();
        const std::string text = ui->countdownText->text();
        // Stores a text with its frame number when it differs from the last one stored, so the
        // list holds the changes and not every frame.
        if (shown.empty() || shown.back().second != text) shown.emplace_back(frame, text);
        if (ui->visiblePhase() == Phase::InGame) {
            shown.emplace_back(frame, "InGame");
            break;
        }
    }
    // 0.05 s frames: 0.8 s of "ready", then 0.85 s per digit, 0.45 s of "go".
    const std::vector<std::pair<int, std::string>> expected{
        {1, "همه آماده\u200cاند…"}, {17, "۳"}, {34, "۲"}, {51, "۱"}, {68, "شروع!"}, {77, "InGame"}};
    // The frames follow from the durations: 0.8 s is 16 frames, so the first digit appears in
    // frame 17; 0.85 s is 17 frames, giving 34, 51 and 68; 0.45 s is 9 frames, giving 77. From
    // frame 1 to frame 77 there are 76 steps, or 3.8 s.
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(State().UiPhase, Phase::InGame);
    EXPECT_FALSE(ui->countdownRunning());
    EXPECT_FALSE(ui->countdownPanel->activeSelf());
}

TEST_F(OnlineUiControllerTest, TheDigitPopsFromOnePointFourFive) {
    MakeRoot();
    State().MatchId = "m1";
    State().UiPhase = Phase::Countdown;
    // Frame 17 is the first with the digit, so the scale is read near its peak. Twelve frames
    // later, in frame 29, the same digit is still up, because the next one comes in frame 34, and
    // the pop has settled at 1.
    RunFrames(17);
    ASSERT_EQ(ui->countdownText->text(), "۳");
    const float popped = ui->countdownText->sceneObject().localScale().x;
    EXPECT_GT(popped, 1.2f);
    EXPECT_LE(popped, 1.45f);
    RunFrames(12);
    EXPECT_NEAR(ui->countdownText->sceneObject().localScale().x, 1.0f, 1e-3);
}

TEST_F(OnlineUiControllerTest, AChangedMatchStopsTheCountdownAndALaterOneStartsAgain) {
    MakeRoot();
    State().MatchId = "m1";
    State().UiPhase = Phase::Countdown;
    RunFrames(20);
    ASSERT_EQ(ui->countdownText->text(), "۳");
    // Frame 20 lies within the first digit, which lasts to frame 33. The old countdown would show
    // the next digit in frame 34, so 20 more frames are enough to see that it stopped.
    State().MatchId = "m2";
    RunFrames(20);
    EXPECT_NE(ui->countdownText->text(), "۲");  // stopped at its next check, without switching
    EXPECT_NE(ui->visiblePhase(), Phase::InGame);
    // The per-frame follow starts a new countdown for the new match.
    RunFrames(80);
    EXPECT_EQ(ui->visiblePhase(), Phase::InGame);

    State().UiPhase = Phase::Countdown;
    State().MatchId = "m3";
    RunFrames(20);
    // The match ends while its countdown is running. Eighty more frames are longer than the rest
    // of the countdown, yet the state must not be switched to InGame.
    State().GamePhase = "finished";
    RunFrames(80);
    EXPECT_NE(State().UiPhase, Phase::InGame);
}

// ---- errors and buttons ----

TEST_F(OnlineUiControllerTest, NetworkFailuresShowTheErrorOnlyOutsideARunningMatch) {
    MakeRoot();
    State().MatchId = "m1";
    // A lost socket in a playing or finished match leaves the screen as it is. The same call in
    // the waiting phase, below, shows the error and stores the mapped text in the state.
    for (const char* phase : {"playing", "finished"}) {
        State().GamePhase = phase;
        ui->OnNetworkFailure("socket closed");
        EXPECT_EQ(ui->visiblePhase(), Phase::Lobby) << phase;
    }
    State().GamePhase = "waiting";
    ui->OnNetworkFailure("Socket closed");
    EXPECT_EQ(ui->visiblePhase(), Phase::Error);
    EXPECT_EQ(State().UiPhase, Phase::Error);
    EXPECT_EQ(State().LastError, "Connection error.\nPlease try again.");
    EXPECT_EQ(ui->errorTextRtl->text(), "Connection error.\nPlease try again.");
    // The text stays put frame after frame.
    RunFrames(5);
    EXPECT_EQ(ui->errorTextRtl->text(), "Connection error.\nPlease try again.");
}

TEST_F(OnlineUiControllerTest, ShowErrorEnablesTheLobbyAndHoldsTheErrorButtonsUntilTheReset) {
    MakeRoot();
    ui->twoPlayersButton->SetInteractable(false);
    ui->ShowError("<size=200>رقیب رفت\u202E");
    EXPECT_TRUE(ui->twoPlayersButton->interactable());
    // The text contains Persian, so the mapping keeps it as written. The state holds this raw form
    // with its tag and direction mark; both are removed from what the label draws.
    EXPECT_EQ(State().LastError, "<size=200>رقیب رفت\u202E");
    // A text from the server is drawn through the plain-text guard.
    EXPECT_EQ(ui->errorTextRtl->text().find('<'), std::string::npos);
    EXPECT_EQ(ui->errorTextRtl->text().find("\u202E"), std::string::npos);
    // The reset may already be finished when ShowError returns, so the checks on the held button
    // apply while it is pending. An unchanged session generation shows that the retry was ignored.
    if (!ui->sessionResetTask().IsCompleted()) {
        EXPECT_FALSE(ui->errorTryAgainButton->interactable());
        const int generation = ui->uiSessionGeneration();
        ui->OnErrorTryAgain();  // ignored while the reset runs
        EXPECT_EQ(ui->uiSessionGeneration(), generation);
    }
    RunFrames(40);
    ASSERT_TRUE(ui->sessionResetTask().IsCompleted());
    EXPECT_TRUE(ui->errorTryAgainButton->interactable());
    EXPECT_TRUE(ui->errorBackButton->interactable());

    // "Try again" runs a new search with the last player count.
    ui->StartMatchmaking(4);
    ui->ShowError("timeout");
    // These frames let the reset end, because the retry button ignores a press before that. The
    // retry must then reuse the 4 from the search above.
    RunFrames(40);
    ui->errorTryAgainButton->Press();
    RunFrames(5);
    EXPECT_EQ(ui->visiblePhase(), Phase::Matchmaking);
    EXPECT_EQ(ui->lastPlayerCount(), 4);

    // The error screen's back button leaves the match and shows the lobby.
    ui->ShowError("timeout");
    RunFrames(40);
    ui->errorBackButton->Press();
    RunFrames(40);
    EXPECT_EQ(ui->visiblePhase(), Phase::Lobby);
    EXPECT_EQ(State().UiPhase, Phase::Lobby);
    EXPECT_TRUE(State().LastError.empty());
}

TEST_F(OnlineUiControllerTest, TheLobbyBackButtonWithoutAShellLoadsTheHomeScene) {
    MakeRoot();
    bool loaded = false;
    scenes().RegisterScene("MainMenu", [&](P::Scene&) { loaded = true; });
    // The flag is static: it is cleared first so that the true below comes from the press, and
    // again at the end so that it does not leak into later tests.
    OU::OnlineMatch3ReturnContext::SetRestoreHomeEditorOnLoad(false);
    ui->lobbyBackButton->Press();
    RunFrames(2);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(OU::OnlineMatch3ReturnContext::RestoreHomeEditorOnLoad());
    OU::OnlineMatch3ReturnContext::SetRestoreHomeEditorOnLoad(false);
}

TEST_F(OnlineUiControllerTest, TheForfeitButtonIsIgnoredOutsidePlayAndRetriesAfterAFailure) {
    MakeRoot();
    auto& label = ui->inGamePanel->CreateChild("ForfeitLabel").AddComponent<P::UI::TextLabel>();
    auto& button = ui->inGamePanel->CreateChild("ForfeitButton").AddComponent<P::UI::Button>();
    ui->forfeitLabel = &label;
    ui->forfeitButton = &button;
    label.SetText("ترک بازی");
    State().MatchId = "m1";
    struct Case {
        const char* phase;
        bool lost, waiting;
    };
    // Each case breaks one condition: connection lost, waiting for a reconnect, match not playing.
    // An unchanged label shows that the press did nothing.
    for (const Case& c : {Case{"playing", true, false}, Case{"playing", false, true}, Case{"finished", false, false}}) {
        State().GamePhase = c.phase;
        State().LocalConnectionLost = c.lost;
        State().WaitingForReconnect = c.waiting;
        ui->OnForfeit();
        EXPECT_EQ(label.text(), "ترک بازی") << c.phase;
    }
    State().GamePhase = "playing";
    State().LocalConnectionLost = false;
    State().WaitingForReconnect = false;
    // No match socket: the forfeit fails.
    ui->OnForfeit();
    RunFrames(40);
    EXPECT_EQ(label.text(), "تلاش مجدد خروج");
    EXPECT_TRUE(Logged("[OnlineMatch3] Forfeit confirmation: "));
    EXPECT_TRUE(button.interactable());
    // The next press runs again.
    logs.clear();
    ui->OnForfeit();
    RunFrames(2);
    EXPECT_TRUE(Logged("[OnlineMatch3] Forfeit confirmation: "));
    EXPECT_TRUE(button.interactable());
}

// ---- music ----

class OnlineUiMusicTest : public OnlineUiControllerTest {
protected:
    // The recording backend is chosen on a freshly reset audio system before the audio module
    // loads. If the ASSERT fails, the rest of SetUp and the test body are skipped, but TearDown
    // still runs, then with an empty audio pointer.
    void SetUp() override {
        OnlineUiControllerTest::SetUp();
        P::AudioSystem::ResetForTests();
        ASSERT_TRUE(P::AudioSystem::Instance().Use("recording"));
        audio = std::make_unique<Quillmoor::Core::DI::Context>(
            std::make_shared<Quillmoor::Core::DI::ImplicitModuleFactory>(nullptr, true));
        audio->Register<Quillmoor::Core::Modules::Audio::AudioModule>()->Load({});
        played = UiController::ClipPlayed().Subscribe([this](std::string_view clip) { clips.emplace_back(clip); });
    }
    void TearDown() override {
        played.Disconnect();
        audio.reset();
        OnlineUiControllerTest::TearDown();
    }
    // Hands over the clips recorded so far and empties the list, so each check sees what was
    // played since the previous one.
    std::vector<std::string> Clips() { return std::exchange(clips, {}); }
    std::vector<std::string> clips;
    P::ScopedConnection played;
    std::unique_ptr<Quillmoor::Core::DI::Context> audio;
};

TEST_F(OnlineUiMusicTest, EachPhasePlaysItsClipsOnce) {
    MakeRoot();
    EXPECT_EQ(Clips(), (std::vector<std::string>{"HomeEditorMusic"}));
    ui->ShowPhase(Phase::Lobby);
    EXPECT_TRUE(Clips().empty());  // not replayed for the same phase
    using V = std::vector<std::string>;
    State().LocalPlayerId = "me";
    // The rows run in sequence after the lobby, each a change from the phase before it. Where a
    // phase has both, its music comes before its sound effect, and Waiting plays nothing.
    const std::vector<std::pair<Phase, V>> table{
        {Phase::Matchmaking, {"HomeEditorMusic", "MainMenuPlayButton"}},
        {Phase::MatchFound, {"QuestDoneCheck"}},
        {Phase::Waiting, {}},
        {Phase::Countdown, {"PreMatch3Theme"}},
        {Phase::InGame, {"Match3Music"}},
        {Phase::Error, {"HomeEditorMusic", "WrongSwitch"}},
    };
    // The loop variable clips hides the fixture's member of that name; Clips() still reads and
    // empties the member.
    for (const auto& [phase, clips] : table) {
        ui->ShowPhase(phase);
        EXPECT_EQ(Clips(), clips) << static_cast<int>(phase);
    }
    State().WinnerId = "me";
    ui->ShowPhase(Phase::MatchEnd);
    EXPECT_EQ(Clips(), (V{"Match3WinTheme"}));
    State().WinnerId = "them";
    // The lobby in between makes the second MatchEnd a new change, which is why its own music
    // comes first in the list.
    ui->ShowPhase(Phase::Lobby);
    ui->ShowPhase(Phase::MatchEnd);
    EXPECT_EQ(Clips(), (V{"HomeEditorMusic", "Match3LoseTheme"}));
    // Leaving through navigation returns to the home music once; repeating the call plays nothing
    // more.
    ui->AbandonFromNavigation();
    EXPECT_EQ(Clips(), (V{"HomeEditorMusic"}));
    ui->AbandonFromNavigation();
    EXPECT_TRUE(Clips().empty());
}

TEST_F(OnlineUiControllerTest, WithoutAnAudioPlayerEverythingIsSilent) {
    std::vector<std::string> clips;
    auto played = UiController::ClipPlayed().Subscribe([&](std::string_view clip) { clips.emplace_back(clip); });
    MakeRoot();
    ASSERT_EQ(Quillmoor::Core::Modules::Audio::AudioPlayer::Instance(), nullptr);
    ui->ShowPhase(Phase::Matchmaking);
    ui->AbandonFromNavigation();  // nothing was started: nothing to play
    EXPECT_TRUE(clips.empty());
    // The handler refers to the local list, so the connection ends before the list goes out of
    // scope.
    played.Disconnect();
}

}  // namespace
}  // namespace OnlineUiTest
