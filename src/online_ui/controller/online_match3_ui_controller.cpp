/*
 * Drives the online match screens from the match controller's state. Update copies the state's
 * phase into ShowPhase, which records telemetry, changes the music and switches screens, either
 * through the screen manager's event or directly on the panels. While a search runs, that copying
 * stops and the search owns the screen. Leaving, retrying and failing go through
 * AbandonFromNavigation, which raises a session generation; coroutines compare it after a wait and
 * give up when it has moved. Code that changes the visible phase also writes the state's phase, or
 * the next Update would switch back.
 */
#include "online_ui/controller/online_match3_ui_controller.h"

#include <algorithm>
#include <array>
#include <exception>

#include "core/audio/audio_player.h"
#include "home_ui/game_ui_manager.h"
#include "match3/puzzle/i_level_windows.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "home_ui/routers/online_router.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/names/online_plain_text.h"
#include "online/network/online_match3_network_client.h"
#include "online/online_match3_controller.h"
#include "online/online_match3_state.h"
#include "online_ui/arenas/online_visual_board_catalog.h"
#include "online_ui/controller/online_match3_return_context.h"
#include "online_ui/controller/online_match3_screen_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/scene_tree.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/time/time.h"
#include "platform/tween/shortcuts.h"
#include "platform/util/diag.h"
#include "server/analytics/player_activity_telemetry.h"

namespace Quillmoor::OnlineUi {

using namespace Platform;
using Online::OnlineMatch3Controller;
using Online::OnlineMatch3RtlLabel;
using Online::OnlineMatch3State;
using Phase = OnlineMatch3UiPhase;
using Core::Modules::Audio::AudioPlayer;
using HomeDesign::Ui_Menus::GameUiManager;

namespace {
constexpr std::string_view LogCategory = "OnlineMatch3";
// Values of the state's GamePhase, compared exactly; they are separate from the UI phase, which
// can be Countdown while the game phase is already "playing".
constexpr std::string_view Playing = "playing";
constexpr std::string_view Finished = "finished";

constexpr std::string_view GenericError = "Something went wrong.\nPlease try again.";
constexpr std::string_view CancelledError = "Matchmaking was cancelled.";
constexpr std::string_view ConnectionErrorText = "Connection error.\nPlease try again.";
constexpr std::string_view NoMatchError = "Could not find a match.\nPlease try again.";
constexpr std::string_view JoinError = "Could not join the game.\nPlease try again.";

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Any UTF-8 sequence of U+0600..U+06FF: lead byte 0xD8..0xDB.
bool ContainsPersian(std::string_view text) {
    // Testing i + 1 keeps the read of the following byte inside the text and is false at once for
    // an empty one. The digit "۳" is the bytes DB B3, so it matches.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto next = static_cast<unsigned char>(text[i + 1]);
        if (lead >= 0xD8 && lead <= 0xDB && (next & 0xC0) == 0x80) return true;
    }
    return false;
}

// Changes only A to Z, so the bytes of multi-byte UTF-8 characters stay intact.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The installed hub, else one in the loaded scenes.
GameUiManager* HomeScreen() {
    if (auto* hub = dynamic_cast<GameUiManager*>(Match3::View::IGameUiManager::Installed())) return hub;
    return SceneObject::FindObjectOfType<GameUiManager>(true);
}

void PlayOn(AudioPlayer& audio, std::string_view clip) {
    // ClipPlayed is raised for clips that reach a player; without an AudioPlayer, Play neither
    // plays nor raises.
    audio.PlayClip(clip);
    OnlineMatch3UiController::ClipPlayed().Raise(clip);
}

void Play(std::string_view clip) {
    if (auto* audio = AudioPlayer::Instance()) PlayOn(*audio, clip);
}

// The plain-text guard line by line: the error texts' own line breaks stay.
std::string GuardLines(std::string_view text) {
    std::string out;
    // "a\nb" is guarded as "a" and "b" and joined again with the break; an empty text makes one
    // pass and returns the guard's result for it.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        out += Online::OnlinePlainText::Guard(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

std::string DescribeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}
}  // namespace

// ---- binding ----

void OnlineMatch3UiController::Awake() {
    if (!screenManager) screenManager = GetComponent<OnlineMatch3ScreenManager>();
    // Bound here, ahead of the ShowPhase(Lobby) at the end of Initialize, so that the manager
    // receives that first phase.
    if (auto* manager = screenManager.Get()) manager->Bind(PhaseChanged);
}

void OnlineMatch3UiController::Start() {
    // Only a fallback: if Initialize has already run, the session and menu given there stay. Found
    // this way, the controller has no menu shell, and going back loads the main menu scene.
    if (_initialized) return;
    auto* session = sceneObject().GetComponentInParent<OnlineMatch3Controller>(true);
    if (!session) session = SceneObject::FindObjectOfType<OnlineMatch3Controller>(true);
    if (session) Initialize(session, nullptr);
}

void OnlineMatch3UiController::Initialize(Component* matchController, Match3::View::Drawn::OnlineMatch3Menu* menu) {
    // A component of another type becomes null, and Initialize then runs without a session: the
    // buttons are wired, but Update does nothing.
    Initialize(dynamic_cast<OnlineMatch3Controller*>(matchController), menu);
}

void OnlineMatch3UiController::Initialize(OnlineMatch3Controller* controller, Match3::View::Drawn::OnlineMatch3Menu* menu) {
    // A repeated call with the same controller changes nothing, not even the menu. A different
    // controller runs the whole setup again, so the steps below must bear being repeated.
    if (_initialized && controller == _controller.Get()) return;
    _initialized = true;
    ++_initializeRuns;
    UnbindNetwork();
    _controller = controller;
    if (controller)
        if (auto* network = controller->NetworkClient()) {
            _lostConnection = network->ConnectionLost.Subscribe([this](const std::string& r) { OnNetworkFailure(r); });
            // ConnectionError exists on the concrete client only, hence the cast; a different
            // implementation of the network interface reports just ConnectionLost.
            if (auto* socket = dynamic_cast<Online::OnlineMatch3NetworkClient*>(network))
                _errorConnection =
                    socket->ConnectionError.Subscribe([this](const std::string& r) { OnNetworkFailure(r); });
        }
    _menuShell = menu;
    // Needs `_controller` to be set already, because the service is built on that controller's
    // network client.
    BindMatchmakingService();
    WirePanelRefsIfMissing();
    EnsureFitsMenuCanvas();
    WireButtons();
    ApplyVisualPolish();
    // With a dedicated search screen the older labels are hidden; without one, the panel's own
    // labels and layout are prepared instead.
    if (auto* screen = matchmakingScreen.Get()) {
        _screenCancel.Disconnect();
        _screenCancel = screen->CancelClicked.Subscribe([this] { OnMatchmakingScreenCancel(); });
        SetLegacyMatchmakingLabelsVisible(false);
    } else {
        EnsureMatchmakingRtlTexts();
        EnsureMatchmakingPanelLayout();
    }
    EnsureInGameHudLayout();
    EnsureInGameRtlTexts();
    EnsureCountdownOverlay();
    EnsureMatchControls();
    EnsureBoardTurnOverlayHost();
    OnlineMatch3RtlLabel::PrepareHierarchy(sceneObject());
    // Comes last, when the panels, labels and overlays it switches have been set up.
    ShowPhase(Phase::Lobby);
}

void OnlineMatch3UiController::UnbindNetwork() {
    _lostConnection.Disconnect();
    _errorConnection.Disconnect();
}

void OnlineMatch3UiController::BindMatchmakingService() {
    // The old service is cut off before it is dropped, so late progress from it cannot reach the
    // new search. Without a controller there is no service, which is why users of `_matchmaking`
    // test it.
    _progressConnection.Disconnect();
    if (_matchmaking) _matchmaking->Detach();
    _matchmaking.reset();
    auto* controller = _controller.Get();
    if (!controller) return;
    _matchmaking = std::make_shared<OnlineMatch3MatchmakingService>(
        dynamic_cast<Online::OnlineMatch3NetworkClient*>(controller->NetworkClient()), matchmakingHub);
    _progressConnection = _matchmaking->MatchmakingProgress.Subscribe([this](const OnlineMatchmakingProgress& p) {
        OnMatchmakingProgress(p.elapsedSeconds, p.humansFound, p.targetPlayers);
    });
}

void OnlineMatch3UiController::WireButtons() {
    auto wire = [](Ref<UI::Button>& button, std::function<void()> click) {
        if (auto* b = button.Get()) {
            // Clearing first keeps a second Initialize from making one click run twice; it also
            // removes handlers added to these buttons elsewhere.
            b->onClick.Clear();
            b->onClick.Subscribe(std::move(click));
        }
    };
    wire(twoPlayersButton, [this] { StartMatchmaking(2); });
    wire(fourPlayersButton, [this] { StartMatchmaking(4); });
    wire(lobbyBackButton, [this] { OnLobbyBack(); });
    wire(cancelMatchmakingButton, [this] { CancelMatchmaking(); });
    wire(playAgainButton, [this] { OnPlayAgain(); });
    wire(matchEndBackButton, [this] { OnLobbyBack(); });
    wire(errorTryAgainButton, [this] { OnErrorTryAgain(); });
    wire(errorBackButton, [this] { ReturnToLobby(); });
}

// ---- phases ----

void OnlineMatch3UiController::ShowPhase(Phase phase) {
    // Update calls this every frame, so one-time effects depend on `same`, and the comparison must
    // be made before `_visiblePhase` is overwritten below.
    const bool same = phase == _visiblePhase;
    auto* controller = _controller.Get();
    const std::string matchId = controller ? controller->State().MatchId : std::string();
    // The remembered id keeps a match from being counted again when its phase is left and
    // re-entered, for example InGame, Error, InGame with the same MatchId.
    if (phase == Phase::InGame && !same && !matchId.empty() && matchId != _telemetryStartedMatchId) {
        _telemetryStartedMatchId = matchId;
        Analytics::PlayerActivityTelemetry::Record("match_started");
    }
    if (phase == Phase::MatchEnd && !same && !matchId.empty() && matchId != _telemetryCompletedMatchId) {
        _telemetryCompletedMatchId = matchId;
        Analytics::PlayerActivityTelemetry::Record("match_completed");
        // A draw matches neither title, so it records only "match_completed".
        const std::string title = ResolveEndTitle();
        if (title == WinTitle)
            Analytics::PlayerActivityTelemetry::Record("match_won");
        else if (title == LoseTitle)
            Analytics::PlayerActivityTelemetry::Record("match_lost");
    }
    // The second condition restarts the music after AbandonFromNavigation has cleared the flag,
    // even when the phase stays the same.
    if (!same || !_audioPhaseInitialized) PlayPhaseAudio(phase);
    if (phase == Phase::InGame && _visiblePhase != Phase::InGame) {
        _lastHudTurnPlayerId.clear();
        _turnChangeFlashUntil = 0;
        HideHomeSceneButton();
    }
    // The end screen shows the shell's title and close button again, as the lobby and the error do.
    if (phase == Phase::MatchEnd && !same)
        if (auto* shell = _menuShell.Get()) shell->ShowMenuChrome();
    _visiblePhase = phase;
    if (auto* manager = screenManager.Get()) {
        // An unchanged phase is raised again while the manager shows nothing, for example after
        // HideAll. A phase that no screen lists leaves it that way, so listeners then get the
        // event on each call.
        if (!same || !manager->HasVisibleScreen()) PhaseChanged.Raise(phase);
        if (phase == Phase::Waiting)
            if (auto* label = countdownText.Get()) label->SetText(std::string(WaitingText));
        EnsureInGamePanelPassthrough();
        // With a manager the panel fields are not switched here; SwitchScreens is the path for a
        // controller without one.
        return;
    }
    SwitchScreens(phase);
}

void OnlineMatch3UiController::SetActive(SceneObject* object, bool active) {
    // Skips a panel that is missing or already in the wanted state, since this is reached every
    // frame.
    if (object && object->activeSelf() != active) object->SetActive(active);
}

void OnlineMatch3UiController::SwitchScreens(Phase phase) {
    // Lobby, matchmaking, match found, in game, match end, error, countdown.
    std::array<bool, 7> on{};
    const bool searchScreen = static_cast<bool>(matchmakingScreen);
    switch (phase) {
    case Phase::Lobby: on[0] = true; break;
    case Phase::Matchmaking:
        if (!matchmakingScreen) {
            EnsureMatchmakingPanelLayout();
            EnsureMatchmakingRtlTexts();
        }
        on[1] = true;
        break;
    case Phase::MatchFound:
        // With a search screen, the matchmaking panel stays on and the separate panel stays off.
        // Without one, the separate panel is shown alone; if that is missing too, the matchmaking
        // panel stays so that the display is not empty.
        on[1] = searchScreen || !matchFoundPanel;
        on[2] = !searchScreen;
        break;
    case Phase::Waiting:
        EnsureCountdownOverlay();
        // The countdown panel lies over the in-game panel, so both are on.
        on[3] = on[6] = true;
        break;
    case Phase::Countdown: on[3] = on[6] = true; break;
    case Phase::InGame: on[3] = true; break;
    case Phase::MatchEnd: on[4] = true; break;
    case Phase::Error: on[5] = true; break;
    }
    // The order must match the index meanings of `on` above.
    const std::array<SceneObject*, 7> screens{lobbyPanel.Get(),   matchmakingPanel.Get(), matchFoundPanel.Get(),
                                              inGamePanel.Get(),  matchEndPanel.Get(),    errorPanel.Get(),
                                              countdownPanel.Get()};
    for (std::size_t i = 0; i < screens.size(); ++i) SetActive(screens[i], on[i]);
    if (phase == Phase::Waiting)
        if (auto* label = countdownText.Get()) label->SetText(std::string(WaitingText));
    if (phase == Phase::Waiting || phase == Phase::Countdown || phase == Phase::InGame) EnsureInGamePanelPassthrough();
}

void OnlineMatch3UiController::SyncPhaseFromGameState(OnlineMatch3State& state) {
    // During a search the state's phase is not followed, so a leftover Lobby or MatchEnd cannot
    // replace the search screen.
    if (_matchmakingActive) return;
    const auto phase = state.UiPhase;
    // Relies on the enum order: the phases from Lobby to MatchEnd are contiguous, and Error lies
    // outside them because it also needs its message.
    if (phase >= Phase::Lobby && phase <= Phase::MatchEnd) {
        ShowPhase(phase);
    } else if (phase == Phase::Error) {
        ShowPhase(Phase::Error);
        SetErrorMessage(ToFriendlyError(state.LastError));
    }
}

void OnlineMatch3UiController::Update() {
    auto* controller = _controller.Get();
    if (!controller) return;
    OnlineMatch3State& state = controller->State();
    SyncPhaseFromGameState(state);
    const float dt = Time::deltaTime();
    if (_matchmakingActive) {
        _matchmakingElapsed += dt;
        _loadingDotTimer += dt;
        // The dots move on every 0.45 s through frames 0, 1, 2, 3 and back to 0, about 1.8 s a
        // round. Resetting to zero drops the excess, so a long frame advances them by one step
        // only.
        if (_loadingDotTimer >= 0.45f) {
            _loadingDotTimer = 0;
            _loadingDotFrame = (_loadingDotFrame + 1) % 4;
        }
        UpdateMatchmakingDisplay(_matchmakingElapsed, _matchmakingHumans, _matchmakingTarget);
    }
    // The state stays in Countdown for many frames; the flag makes only the first of them start
    // the coroutine.
    if (state.UiPhase == Phase::Countdown && !_countdownRunning) StartPregameCountdown();
    const auto phase = state.UiPhase;
    if (phase == Phase::Countdown || phase == Phase::InGame || phase == Phase::MatchEnd) {
        // The shown turn time runs down locally by the frame time, only on the local player's turn
        // with the server window open, and stops at 0: 0.01 left minus a 0.016 frame gives 0.
        if (state.GamePhase == Playing && state.IsLocalPlayerTurn() && state.ServerWindowOpen() &&
            state.TurnCountdownDisplay > 0)
            state.TurnCountdownDisplay = std::max(0.0f, state.TurnCountdownDisplay - dt);
        RefreshInGameHud(state);
        RefreshBoardTurnOverlay(state);
    }
    RefreshInputShield();
    RefreshReconnectOverlay(state);
    // The end screen follows the finished match until a new search takes over.
    if (!_matchmakingActive && (phase == Phase::Countdown || phase == Phase::InGame || phase == Phase::MatchEnd))
        RefreshMatchEnd(state);
}

void OnlineMatch3UiController::LateUpdate() {
    auto* rtl = turnCounterRtl.Get();
    auto* plain = turnCounterText.Get();
    if (!rtl || !plain) return;
    // The plain label is the source and the right-to-left one its copy with Persian digits.
    // Comparing the text first avoids reshaping it in frames where nothing changed.
    std::string text = OnlineMatch3RtlLabel::PersianDigits(plain->text());
    if (text != rtl->text()) {
        rtl->SetText(std::move(text));
        // Through its own switches when it has them, so their per-frame check does not redo it.
        if (auto* switches = rtl->sceneObject().GetComponent<OnlineMatch3RtlLabel>())
            switches->RefreshNow();
        else
            OnlineMatch3RtlLabel::Refresh(rtl);
    }
    if (rtl->fontSize() != plain->fontSize()) rtl->SetFontSize(plain->fontSize());
    if (!(rtl->color() == plain->color())) rtl->SetColor(plain->color());
}

void OnlineMatch3UiController::OnDisable() {
    FinishEntryConfirmation(false);
    CleanupRewardPresentation();
}

void OnlineMatch3UiController::OnDestroy() {
    // Disconnected first, so that a failure reported while the search is being cancelled cannot
    // open the error screen on an object being destroyed.
    UnbindNetwork();
    AbandonFromNavigation();
    _progressConnection.Disconnect();
    // Detached after AbandonFromNavigation, which still needs the service to cancel the search
    // ticket.
    if (_matchmaking) _matchmaking->Detach();
}

void OnlineMatch3UiController::HideHomeSceneButton() {
    if (auto* home = HomeScreen())
        if (auto* icons = home->SceneUiController.Get()) {
            icons->SetOnlineMultiplayerButtonVisible(false);
            icons->Close();
        }
}

std::string OnlineMatch3UiController::ResolveEndTitle() const {
    auto* controller = _controller.Get();
    if (!controller) return std::string(DrawTitle);
    const auto& state = controller->State();
    // An explicit draw outranks a WinnerId. Otherwise an empty WinnerId is inferred from the
    // scores, and if that gives no one either, the result is a draw. Telemetry and end music
    // compare this same title, so they agree with each other.
    if (state.IsDraw) return std::string(DrawTitle);
    const std::string winner = state.WinnerId.empty()
                                   ? OnlineMatch3State::InferWinnerFromScores(&state.Scores, &state.PlayerOrder)
                                   : state.WinnerId;
    if (winner.empty()) return std::string(DrawTitle);
    return std::string(winner == state.LocalPlayerId ? WinTitle : LoseTitle);
}

// ---- handlers ----

void OnlineMatch3UiController::OnPlayAgain() {
    // Ignored while a search is running; otherwise it searches again with the last player count.
    if (!_matchmakingActive) StartMatchmaking(_lastPlayerCount);
}

void OnlineMatch3UiController::OnLobbyBack() {
    Play("CloseMiniWindow");
    if (auto* shell = _menuShell.Get())
        shell->RequestExit();
    else
        GoToMainMenu();
}

void OnlineMatch3UiController::GoToMainMenu() {
    // Set before the load, so the flag is already true when the new scene comes up.
    OnlineMatch3ReturnContext::SetRestoreHomeEditorOnLoad(true);
    if (auto* tree = SceneTree::Current()) tree->LoadScene("MainMenu");
}

Task<void> OnlineMatch3UiController::ReturnToLobby() {
    Ref<OnlineMatch3UiController> self(this);
    Play("CloseMiniWindow");
    AbandonFromNavigation();
    // Read after AbandonFromNavigation has raised it. If it goes from 4 to 5 here and a second
    // press makes it 6 during the wait, this run sees 6 against its 5 and stops, leaving the work
    // to the newer one.
    const int attempt = _uiSessionGeneration;
    // A local copy of the task, because a new failure may assign `_sessionResetTask` while this
    // one is awaited.
    Task<void> reset = _sessionResetTask;
    co_await reset;
    if (!self || self->_uiSessionGeneration != attempt) co_return;
    self->SetButtonsInteractable(true);
    self->SetErrorButtonsInteractable(true);
    if (auto* controller = self->_controller.Get()) {
        Task<void> leave = controller->LeaveActiveMatchForRematchAsync();
        co_await leave;
        // The controller may have been destroyed while the match was being left, so its members
        // are touched only after this test.
        if (!self) co_return;
    }
    if (auto* screen = self->matchmakingScreen.Get()) screen->HideScreen();
    if (auto* shell = self->_menuShell.Get()) shell->ShowMenuChrome();
    if (auto* controller = self->_controller.Get()) {
        // Without clearing the state, the next Update would read Error from it and bring the error
        // screen back.
        controller->State().LastError.clear();
        controller->State().UiPhase = Phase::Lobby;
    }
    self->ShowPhase(Phase::Lobby);
}

Task<void> OnlineMatch3UiController::OnErrorTryAgain() {
    // A press during a running cleanup is dropped, so a new search does not start on a session
    // still being reset.
    if (!_sessionResetTask.IsCompleted()) co_return;
    Ref<OnlineMatch3UiController> self(this);
    AbandonFromNavigation();
    const int attempt = _uiSessionGeneration;
    SetErrorButtonsInteractable(false);
    Task<void> reset = _sessionResetTask;
    co_await reset;
    if (!self || self->_uiSessionGeneration != attempt) co_return;
    // The retry gets a fresh service on the controller's current network client, and it must exist
    // before StartMatchmaking below.
    self->BindMatchmakingService();
    self->SetButtonsInteractable(true);
    self->SetErrorButtonsInteractable(true);
    if (auto* controller = self->_controller.Get()) {
        controller->State().LastError.clear();
        controller->State().UiPhase = Phase::Lobby;
    }
    self->StartMatchmaking(self->_lastPlayerCount);
}

Task<void> OnlineMatch3UiController::OnForfeit() {
    auto* controller = _controller.Get();
    if (_forfeitBusy || !controller) co_return;
    const auto& state = controller->State();
    // Forfeiting needs a game in play and a working connection; during a reconnect the press is
    // ignored.
    if (state.LocalConnectionLost || state.WaitingForReconnect || state.GamePhase != Playing) co_return;
    Ref<OnlineMatch3UiController> self(this);
    _forfeitBusy = true;
    if (auto* b = forfeitButton.Get()) b->SetInteractable(false);
    if (auto* label = forfeitLabel.Get()) label->SetText(std::string(ForfeitBusyText));
    // The failure is kept and handled after the try block, so it is logged even if this object is
    // gone, while the label changes only if it still exists.
    std::exception_ptr failure;
    try {
        Task<void> forfeit = controller->ForfeitAsync();
        co_await forfeit;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Diag::Warn(LogCategory, "[OnlineMatch3] Forfeit confirmation: " + DescribeError(failure));
        if (self)
            if (auto* label = self->forfeitLabel.Get()) label->SetText(std::string(ForfeitRetryText));
    }
    if (!self) co_return;
    // Reached after success and failure alike, so a failed forfeit can be tried again.
    self->_forfeitBusy = false;
    if (auto* b = self->forfeitButton.Get()) b->SetInteractable(true);
}

void OnlineMatch3UiController::AbandonFromNavigation() {
    // Only when phase music has started; clearing the flag makes the next ShowPhase play its music
    // even for an unchanged phase.
    if (_audioPhaseInitialized) {
        Play("HomeEditorMusic");
        _audioPhaseInitialized = false;
    }
    CleanupRewardPresentation();
    // Invalidates the coroutines that remember the old number, such as a running countdown or an
    // earlier ReturnToLobby.
    ++_uiSessionGeneration;
    if (_matchmakingCts) {
        _matchmakingCts->Cancel();
        _matchmakingCts.reset();
    }
    // Lets Update follow the state's phase again, which is why callers set UiPhase right after
    // this.
    _matchmakingActive = false;
    if (auto* screen = matchmakingScreen.Get()) {
        screen->StopSearchAnimations();
        if (auto* found = screen->matchFoundPanel.Get()) found->Hide();
    }
    // Started but not awaited, since this method is also used from OnDestroy and cannot wait.
    if (auto* service = _matchmaking.get()) service->CancelMatchmakerAsync();
}

// ---- errors ----

std::string OnlineMatch3UiController::ToFriendlyError(std::string_view message) {
    // Server board codes are tested first, in upper case and on the unchanged message, so the
    // broader word tests below cannot claim them.
    if (!message.empty() && (Contains(message, "BOARD_") || Contains(message, "NO_ENABLED_BOARDS")))
        return OnlineVisualBoardCatalog::Error(message);
    if (message.empty()) return std::string(GenericError);
    if (ContainsPersian(message)) return std::string(message);
    // Texts already made friendly must survive a second pass, because ShowError stores them in
    // LastError and Update converts that again every frame. NoMatchError contains none of the
    // words below and would otherwise turn into the generic text.
    for (std::string_view own : {CancelledError, ConnectionErrorText, NoMatchError, JoinError})
        if (message == own) return std::string(message);
    const std::string lower = LowerAscii(message);
    // The order decides mixed messages: "Matchmaking cancelled" is a cancellation, and "connection
    // timeout" is a connection error, not a missing match.
    if (Contains(lower, "cancel")) return std::string(CancelledError);
    if (Contains(lower, "nakama") || Contains(lower, "connect") || Contains(lower, "socket"))
        return std::string(ConnectionErrorText);
    if (Contains(lower, "matchmaking") || Contains(lower, "timeout") || Contains(lower, "bot fallback"))
        return std::string(NoMatchError);
    if (Contains(lower, "join")) return std::string(JoinError);
    if (Contains(lower, "insufficient_coins") || Contains(lower, "not enough coins")) return "سکه کافی نیست.";
    if (Contains(lower, "insufficient_gems") || Contains(lower, "not enough gems")) return "جم کافی نیست.";
    return std::string(GenericError);
}

void OnlineMatch3UiController::SetErrorMessage(std::string_view message) {
    // An empty message gets the generic text, so the error screen is never opened without an
    // explanation.
    const std::string text = message.empty() ? ToFriendlyError({}) : std::string(message);
    // Texts that reach the screen unchanged may come from the server.
    std::string shown = GuardLines(text);
    EnsureErrorRtlText();
    if (auto* rtl = errorTextRtl.Get()) {
        // Compared first because Update repeats this while the error is shown; the plain label is
        // used only when there is no right-to-left one.
        if (rtl->text() != shown) {
            rtl->SetText(std::move(shown));
            OnlineMatch3RtlLabel::Refresh(rtl);
        }
    } else if (auto* plain = errorText.Get()) {
        if (plain->text() != shown) plain->SetText(std::move(shown));
    }
}

void OnlineMatch3UiController::ShowError(std::string_view message) {
    // Copied at once, because the view may point into data that the steps below change, such as
    // LastError.
    const std::string text(message);
    AbandonFromNavigation();
    SetButtonsInteractable(true);
    SetErrorButtonsInteractable(true);
    if (auto* shell = _menuShell.Get()) shell->ShowMenuChrome();
    if (auto* controller = _controller.Get()) {
        // Stored before ShowPhase, so that the following Update finds the same phase and text and
        // keeps them.
        controller->State().LastError = text;
        controller->State().UiPhase = Phase::Error;
    }
    ShowPhase(Phase::Error);
    SetErrorMessage(text);
    // Locked before the cleanup starts, because ResetFailureAsync unlocks them at its end and may
    // finish without waiting.
    SetErrorButtonsInteractable(false);
    // A further error during a running cleanup shows its text but shares that cleanup instead of
    // starting another.
    if (_sessionResetTask.IsCompleted()) _sessionResetTask = ResetFailureAsync(Ref<OnlineMatch3UiController>(this));
}

Task<void> OnlineMatch3UiController::ResetFailureAsync(Ref<OnlineMatch3UiController> self) {
    if (auto* controller = self->_controller.Get()) {
        std::exception_ptr failure;
        try {
            Task<void> reset = controller->ResetFailedSessionAsync();
            co_await reset;
        } catch (...) {
            failure = std::current_exception();
        }
        // A failed cleanup is only logged; the service is still rebuilt and the buttons unlocked,
        // so the player is not stuck on the error screen.
        if (failure) Diag::Warn(LogCategory, "[OnlineMatch3] Session cleanup: " + DescribeError(failure));
    }
    if (!self) co_return;
    self->BindMatchmakingService();
    self->SetErrorButtonsInteractable(true);
}

void OnlineMatch3UiController::OnNetworkFailure(const std::string& reason) {
    auto* controller = _controller.Get();
    if (controller) {
        const auto& state = controller->State();
        // Once a match is being played or has finished, a lost connection does not replace the
        // screen with an error; Update refreshes the reconnect overlay for that case.
        if (!state.MatchId.empty() && (state.GamePhase == Playing || state.GamePhase == Finished)) return;
    }
    ShowError(ToFriendlyError(reason));
}

void OnlineMatch3UiController::SetButtonsInteractable(bool value) {
    for (auto* b : {twoPlayersButton.Get(), fourPlayersButton.Get(), cancelMatchmakingButton.Get()})
        if (b) b->SetInteractable(value);
}

void OnlineMatch3UiController::SetErrorButtonsInteractable(bool value) {
    for (auto* b : {errorTryAgainButton.Get(), errorBackButton.Get()})
        if (b) b->SetInteractable(value);
}

// ---- countdown ----

void OnlineMatch3UiController::StartPregameCountdown() {
    auto* controller = _controller.Get();
    if (!controller || _countdownRunning) return;
    // Set before the coroutine starts, so no later frame can start a second one; each way out of
    // RunCountdown that leaves the object alive clears it again.
    _countdownRunning = true;
    RunCountdown(Ref<OnlineMatch3UiController>(this), _uiSessionGeneration);
}

bool OnlineMatch3UiController::CanContinueCountdown(const std::string& matchId) {
    auto* controller = _controller.Get();
    if (controller) {
        const auto& state = controller->State();
        if (state.MatchId == matchId && state.GamePhase == Playing && state.UiPhase == Phase::Countdown) return true;
    }
    // A negative answer also frees the flag, so Update can start a new countdown if the state is
    // or returns to Countdown.
    _countdownRunning = false;
    return false;
}

Task<void> OnlineMatch3UiController::RunCountdown(Ref<OnlineMatch3UiController> self, int generation) {
    auto* controller = self->_controller.Get();
    // Remembered so that a countdown begun for one match cannot complete the start of another. The
    // controller is not null here: StartPregameCountdown has just tested it.
    const std::string matchId = controller->State().MatchId;
    controller->BeginPregameCountdown();
    if (auto* shell = self->_menuShell.Get()) shell->HideMenuChromeForGameplay();
    if (auto* home = HomeScreen()) {
        if (auto* icons = home->SceneUiController.Get()) {
            icons->SetOnlineMultiplayerButtonVisible(false);
            icons->Close();
        }
        home->Router<HomeDesign::Ui_Menus::OnlineRouter>().HideOnlineMatch3GameplayBackground();
    }
    self->ShowPhase(Phase::Countdown);
    if (auto* label = self->countdownText.Get()) label->SetText(std::string(EveryoneReadyText));
    // The run lasts about 3.8 s in real time: 0.8 for this text, three digits of 0.85 each, and
    // 0.45 for the last text.
    co_await DelayRealtime(0.8);
    // Abandoning leaves the countdown where it is; the next Countdown starts a new one.
    auto stale = [&] {
        if (self && self->_uiSessionGeneration == generation) return false;
        // The flag belongs to the controller, so it is cleared only if that still exists; a
        // destroyed one simply ends the coroutine.
        if (self) self->_countdownRunning = false;
        return true;
    };
    if (stale()) co_return;
    static constexpr std::array<std::string_view, 3> Digits{"۳", "۲", "۱"};
    for (std::string_view digit : Digits) {
        // Tested again after each wait. `stale` comes first because the second test uses `self`,
        // which may be gone.
        if (stale() || !self->CanContinueCountdown(matchId)) co_return;
        if (auto* label = self->countdownText.Get()) {
            label->SetText(std::string(digit));
            SceneObject& o = label->sceneObject();
            // Ends the previous digit's animation, which would otherwise keep changing the same
            // scale. Each digit shrinks from 1.45 to 1 in 0.55 s and then rests until its 0.85 s
            // are over.
            Tweens::Kill(&o);
            o.SetLocalScale({1.45f, 1.45f, 1.45f});
            Ref<SceneObject> panel = self->countdownPanel;
            Tweens::Scale(o, 1.0f, 0.55f)
                .SetEase(Ease::OutCubic)
                .SetUpdate(true)
                .SetLink([panel] { return !panel || panel->activeInHierarchy(); });
        }
        co_await DelayRealtime(0.85);
    }
    if (stale()) co_return;
    if (auto* label = self->countdownText.Get()) label->SetText(std::string(GoText));
    co_await DelayRealtime(0.45);
    if (stale() || !self->CanContinueCountdown(matchId)) co_return;
    if (auto* panel = self->countdownPanel.Get()) panel->SetActive(false);
    if (auto* session = self->_controller.Get()) session->CompletePregameCountdown();
    self->ShowPhase(Phase::InGame);
    // No wait lies between the last test and this line, so Update does not see the flag cleared
    // before the in-game phase has been shown.
    self->_countdownRunning = false;
}

// ---- music ----

void OnlineMatch3UiController::PlayPhaseAudio(Phase phase) {
    auto* audio = AudioPlayer::Instance();
    // Without a player the flag stays false, so ShowPhase tries again on later calls until one
    // exists.
    if (!audio) return;
    _audioPhaseInitialized = true;
    switch (phase) {
    case Phase::Lobby: PlayOn(*audio, "HomeEditorMusic"); break;
    case Phase::Matchmaking:
        PlayOn(*audio, "HomeEditorMusic");
        PlayOn(*audio, "MainMenuPlayButton");
        break;
    case Phase::MatchFound: PlayOn(*audio, "QuestDoneCheck"); break;
    // Waiting keeps the music that is already playing, yet counts as handled.
    case Phase::Waiting: break;
    case Phase::Countdown: PlayOn(*audio, "PreMatch3Theme"); break;
    case Phase::InGame: PlayOn(*audio, "Match3Music"); break;
    case Phase::MatchEnd: {
        const std::string title = ResolveEndTitle();
        // A draw has no theme of its own and falls back to the home music.
        PlayOn(*audio, title == WinTitle ? "Match3WinTheme" : title == LoseTitle ? "Match3LoseTheme" : "HomeEditorMusic");
        break;
    }
    case Phase::Error:
        PlayOn(*audio, "HomeEditorMusic");
        PlayOn(*audio, "WrongSwitch");
        break;
    }
}

}  // namespace Quillmoor::OnlineUi
