#pragma once
// OnlineMatch3UiController: runs the online screens. It shows one UI phase at a time (the six
// panels and the countdown screen, or the optional screen manager), follows the match session's
// state every frame, wires the lobby, search, end and error buttons, turns failures into short
// texts, cleans a failed match up, runs the 3.8 s pre-game countdown, plays each phase's music
// and records the start and end of a match for the activity telemetry.
//   Initialize(session, shell)  - binds a match session (once per session) and shows the lobby
//   ShowPhase(phase)            - switches screens, music and telemetry
//   AbandonFromNavigation()     - stops running work; asynchronous work started before stops
//   ToFriendlyError(text)       - the player's text for a technical one (static)
// The in-match refreshes are small stand-ins here; the matchmaking run lives in
// online_ui/matchmaking/, the end screen in online_ui/match_end/.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "match3_view/windows/match3_win.h"
#include "match3_view/windows/online_match3_menu.h"
#include "online/online_match3_controller.h"
#include "online/online_match3_ui_phase.h"
#include "online/presentation/online_board_turn_overlay.h"
#include "online/quick_chat/online_quick_chat_view.h"
#include "platform/ui/graphic.h"
#include "online/economy/online_entry_confirmation_view.h"
#include "online/economy/online_match3_reward_settler.h"
#include "online_ui/layout/online_match3_player_corner_view.h"
#include "online_ui/matchmaking/online_match3_matchmaking_service.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"
#include "online_ui/search/online_matchmaking_screen.h"
#include "platform/scene/ref.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::OnlineUi {

using Online::OnlineMatch3UiPhase;
class OnlineMatch3ScreenManager;

class OnlineMatch3UiController : public Match3::View::Drawn::OnlineMatch3UiControllerBase {
public:
    static constexpr std::string_view NotYourTurnMessage = "نوبت شما نیست";
    static constexpr std::string_view YourTurnCenterMessage = "نوبت شماست";
    static constexpr std::string_view TimeUpMessage = "زمان تمام شد!";
    static constexpr std::string_view WaitingText = "بارگذاری بازی…";
    static constexpr std::string_view EveryoneReadyText = "همه آماده\u200cاند…";
    static constexpr std::string_view GoText = "شروع!";
    static constexpr std::string_view ForfeitBusyText = "ثبت خروج…";
    static constexpr std::string_view ForfeitRetryText = "تلاش مجدد خروج";
    static constexpr std::string_view ForfeitText = "ترک بازی";
    static constexpr std::string_view WinTitle = "YOU WIN!";
    static constexpr std::string_view LoseTitle = "YOU LOSE";
    static constexpr std::string_view DrawTitle = "DRAW";

    // ---- screens ----
    Platform::Ref<Platform::SceneObject> lobbyPanel, matchmakingPanel, matchFoundPanel, inGamePanel, matchEndPanel,
        errorPanel, countdownPanel;
    Platform::Ref<OnlineMatch3ScreenManager> screenManager;
    // The search screen under the matchmaking panel; without it the plain labels are used.
    Platform::Ref<OnlineMatchmakingScreenView> matchmakingScreen;
    Platform::Event<OnlineMatch3UiPhase> PhaseChanged;

    // ---- buttons and labels ----
    Platform::Ref<Platform::UI::Button> twoPlayersButton, fourPlayersButton, lobbyBackButton, cancelMatchmakingButton,
        playAgainButton, matchEndBackButton, errorTryAgainButton, errorBackButton, forfeitButton;
    Platform::Ref<Platform::UI::TextLabel> matchmakingStatusText, matchmakingTimerText, matchmakingPlayersText,
        matchFoundStatusText, levelNameText, turnStatusText, turnCounterText, turnCounterRtl, scoresText,
        connectionText, matchEndTitleText, matchEndScoresText, errorText, errorTextRtl, countdownText, forfeitLabel,
        notYourTurnCenterRtl;
    // The right-to-left twins of the plain labels (found as "<name>_RTL" or made at run time).
    Platform::Ref<Platform::UI::TextLabel> matchmakingStatusRtl, matchmakingTimerRtl, matchmakingPlayersRtl,
        matchFoundStatusRtl, turnStatusRtl, localPlayerNameRtl, opponentPlayerNameRtl;
    Platform::Ref<Platform::UI::Image> inputShield;
    Platform::Ref<Platform::SceneObject> turnHelpPanel, turnHudBanner;
    Platform::Ref<Platform::UI::TextLabel> turnHelpTitle, turnHelpBody;
    std::unique_ptr<OnlineMatch3InGamePlayerCornerView> localPlayerCorner, opponentPlayerCorner, thirdPlayerCorner,
        fourthPlayerCorner;
    // Cleared whenever the layout moves the turn labels, so the HUD measures them again.
    bool hudBaselinesCached = false;
    Platform::Ref<Online::OnlineMatch3BoardTurnOverlay> boardTurnOverlay;
    // The font of every right-to-left label the controller creates; none leaves them plain.
    std::string rtlUiFont;
    int turnCounterBaseFontSize = 22;

    OnlineMatch3UiController() { referenceResolution = {1280, 720}; }

    // ---- binding ----
    void Initialize(Platform::Component* matchController, Match3::View::Drawn::OnlineMatch3Menu* menu) override;
    void Initialize(Online::OnlineMatch3Controller* controller, Match3::View::Drawn::OnlineMatch3Menu* menu);
    Online::OnlineMatch3Controller* Controller() const { return _controller.Get(); }
    OnlineMatch3MatchmakingService* Matchmaking() const { return _matchmaking.get(); }
    int initializeRuns() const { return _initializeRuns; }

    // ---- phases ----
    void ShowPhase(OnlineMatch3UiPhase phase);
    void SyncPhaseFromGameState(Online::OnlineMatch3State& state);
    OnlineMatch3UiPhase visiblePhase() const { return _visiblePhase; }

    // ---- handlers ----
    void OnPlayAgain();
    void OnLobbyBack();
    static void GoToMainMenu();
    Platform::Task<void> ReturnToLobby();
    Platform::Task<void> OnErrorTryAgain();
    Platform::Task<void> OnForfeit();
    void AbandonFromNavigation() override;

    // ---- errors ----
    static std::string ToFriendlyError(std::string_view message);
    void SetErrorMessage(std::string_view message);
    void ShowError(std::string_view message);
    void OnNetworkFailure(const std::string& reason);
    void SetButtonsInteractable(bool value);
    void SetErrorButtonsInteractable(bool value);
    const Platform::Task<void>& sessionResetTask() const { return _sessionResetTask; }

    // ---- countdown and music ----
    bool countdownRunning() const { return _countdownRunning; }
    void PlayPhaseAudio(OnlineMatch3UiPhase phase);
    // Every clip the online screens hand to the audio player, by name.
    static Platform::Event<std::string_view>& ClipPlayed() {
        static Platform::Event<std::string_view> e;
        return e;
    }
    // "YOU WIN!", "YOU LOSE" or "DRAW" from the state's winner.
    std::string ResolveEndTitle() const;

    // ---- the matchmaking run (online_ui/matchmaking/online_match3_matchmaking_flow.cpp) ----
    // The game-server hub the run checks and calls through; tests give their own.
    Online::OnlineMatch3Hub matchmakingHub = Online::OnlineMatch3Hub::FromNakamaController();
    // The run's server steps; an empty member makes the real call (tests script them).
    struct MatchmakingSteps {
        std::function<Platform::Task<bool>()> ensureReady;  // the overlay's readiness check
        std::function<Platform::Task<bool>()> resume;       // the session's resume
        std::function<Platform::Task<Online::Json>()> arenas;       // the arena catalogue
        std::function<Platform::Task<Online::Json>()> entryStatus;  // the entry fee's status
        std::function<Platform::Task<MatchmakingResult>(OnlineMatch3MatchmakingService::ServerClient,
                                                        std::optional<Platform::Nakama::Session>, int,
                                                        Platform::CancellationToken, std::optional<std::string>)>
            search;  // the matchmaking service's search
    } matchmakingSteps;
    Platform::Ref<Online::OnlineEntryConfirmationView> entryConfirmationView;
    std::string entryConfirmationPrefab;

    void StartMatchmaking(int playerCount, std::optional<std::string> invitationId = std::nullopt);
    // The search of a friend's challenge: only `peerUserId` may be matched with the player.
    void StartInvitedMatch(std::string invitationId, std::string displayName, std::string peerUserId = {});
    Platform::Task<void> CancelMatchmaking();
    void OnMatchmakingScreenCancel() { CancelMatchmaking(); }
    Platform::Task<bool> ConfirmEntryPriceAsync(int gems);
    void FinishEntryConfirmation(bool accepted);
    void OnMatchmakingProgress(float elapsed, int humansFound, int target);
    void UpdateMatchmakingDisplay(float elapsed, int humansFound, int target);
    void BeginMatchmakingPresentation(int playerCount);
    void ApplyMatchmakingArenaToState(const MatchmakingResult& result);
    std::string BuildMatchFoundSummary(const MatchmakingResult& result) const;
    static std::string AppendArenaLine(const std::string& body, const std::optional<std::string>& arenaLine);
    static std::string FormatLevelName(std::string_view levelId);
    void SetMatchmakingStatus(std::string text);
    void SetMatchmakingTimer(std::string text, Platform::Color color);
    void SetMatchmakingPlayers(std::string text);
    void SetMatchFoundStatus(std::string text);
    bool matchmakingActive() const { return _matchmakingActive; }
    bool startRequested() const { return _startRequested; }
    int lastPlayerCount() const { return _lastPlayerCount; }
    int uiSessionGeneration() const { return _uiSessionGeneration; }
    const std::string& lastMatchFoundSummary() const { return _lastMatchFoundSummary; }
    // The last search's result once its names were completed (for developer runs and tests).
    const std::optional<MatchmakingResult>& lastMatchmakingResult() const { return _lastMatchmakingResult; }
    // The run under way, if any (tests wait for it).
    const Platform::Task<void>& matchmakingRun() const { return _matchmakingRun; }
    // What the last run revealed: the opponent, then the extra players (name, or the bot's name).
    const std::vector<std::string>& revealedPlayers() const { return _revealedPlayers; }

    // ---- the end screen (online_ui/match_end/online_match3_match_end.cpp) ----
    // Found as "<name>_RTL" beside the plain labels or made on the first end screen.
    Platform::Ref<Platform::UI::TextLabel> matchEndTitleRtl, matchEndScoresRtl;
    std::string resultScoreMatchId;  // the match whose scores count up
    double resultScoreStartedAt = 0;  // real time
    std::string rewardRequestMatchId;  // a settlement request is running for it
    std::string rewardsSettledMatchId;
    std::string rewardStatus;
    double rewardRetryAt = 0;  // real time of the next attempt
    Platform::Ref<Match3::View::Drawn::Match3Win> onlineWinCelebration;
    // The win window's prototype; empty: the level win window's.
    std::string winWindowPrefab;
    // The settlement call; empty: the reward settler through matchmakingHub (tests script it).
    std::function<Platform::Task<std::optional<Online::OnlineMatch3RewardSettler::Settlement>>(
        const Online::OnlineMatch3State&)>
        settleReward;
    // Every frame once the match is finished and no turn is being presented.
    void RefreshMatchEnd(Online::OnlineMatch3State& state);
    // One line per player: the guarded label, two spaces, the score times progress (halves to even).
    static std::string BuildScoresText(const Online::OnlineMatch3State& state, float progress);
    static std::string EndScreenPlayerLabel(const std::string& playerId, const Online::OnlineMatch3State& state);
    Platform::Task<void> SettleAndPresentRewardsAsync(const Online::OnlineMatch3State& state, int generation);
    void PrepareRewardCanvas(Platform::SceneObject& window);
    // Closes the entry price question with "no" and the win window.
    void CleanupRewardPresentation();
    void EnsureMatchEndTexts();
    // The last settlement this screen recorded, the requests it made and the windows it opened.
    const std::optional<Online::OnlineMatch3RewardSettler::Settlement>& lastSettlement() const { return _lastSettlement; }
    int settlementAttempts() const { return _settlementAttempts; }
    int celebrationsOpened() const { return _celebrationsOpened; }

    // ---- the in-match display (online_ui/hud/; its texts in hud/online_hud_texts.h) ----
    static constexpr Platform::Color YourTurnColor{0.35f, 1, 0.45f, 1};
    static constexpr Platform::Color OpponentTurnColor{1, 0.82f, 0.35f, 1};
    static constexpr Platform::Color BotTurnColor{1, 0.55f, 0.25f, 1};
    static constexpr Platform::Color UrgentTimerColor{1, 0.22f, 0.18f, 1};
    static constexpr Platform::Color NormalTimerColor{0.85f, 0.92f, 1, 1};
    static constexpr Platform::Color TitleColor{1, 1, 1, 1};
    static constexpr Platform::Color SubtitleColor{0.78f, 0.84f, 0.92f, 1};
    Platform::Ref<Online::OnlineQuickChatView> quickChat;
    Platform::Ref<Platform::SceneObject> reconnectOverlay;
    Platform::Ref<Platform::UI::TextLabel> reconnectLabel;
    float opponentTurnDimAlpha = 0.8f;
    int reconnectShownSecond = -1;
    bool reconnectShownLocal = false;
    int lastCountdownSecond = -1;
    double countdownTickAt = 0;
    double timesUpUntil = 0;
    Platform::Vector3 turnStatusBaseScale{1, 1, 1}, turnCounterBaseScale{1, 1, 1};
    // Per frame during the countdown, the match and its end: the turn line, the timer and the cards.
    void RefreshInGameHud(Online::OnlineMatch3State& state);
    void RefreshBoardTurnOverlay(Online::OnlineMatch3State& state);
    // Every frame: the touch shield and the lost-connection box.
    void RefreshInputShield();
    void RefreshReconnectOverlay(Online::OnlineMatch3State& state);
    void CacheHudBaselines();
    void DetectTurnChange(Online::OnlineMatch3State& state);
    void RefreshTurnBanner(Online::OnlineMatch3State& state);
    void SetTurnStatusDisplay(std::string_view text, Platform::Color color, bool visible);
    void RefreshTurnTimer(Online::OnlineMatch3State& state);
    void RefreshTurnHelpPanel();
    void RefreshPlayerNameHud(Online::OnlineMatch3State& state);
    void ApplyExtraCorner(OnlineMatch3InGamePlayerCornerView* corner, const std::string& playerId,
                          Online::OnlineMatch3State& state, int targetScore);
    static void DisableLegacyCornerLabel(Platform::SceneObject* parent, std::string_view objectName,
                                         Platform::Ref<Platform::UI::TextLabel>& cached);
    bool IsBotPlayer(const std::string& playerId, const Online::OnlineMatch3State& state) const;
    std::string FormatPlayerLabel(const std::string& playerId, const Online::OnlineMatch3State& state) const;
    // Keeps the in-game panel's top layers in one order (turn line, centre label, shield, forfeit
    // button, quick chat, reconnect box): `o` is moved up only when something else sits above it,
    // so a settled frame reorders nothing.
    void RaiseInGameLayer(Platform::SceneObject* o);

private:
    Platform::Ref<Platform::Camera> _hudOverlayCamera;
    const Online::Json* _hudMaskSource = nullptr;
    int _hudMaskWidth = 0, _hudMaskHeight = 0, _hudMaskLoads = -1;
    bool _hudQuickChatLooked = false, _legacyCornerLabelsLooked = false;

public:

    // ---- the run-time layout (each step repeats nothing on a later call) ----
    void WirePanelRefsIfMissing();
    void EnsureFitsMenuCanvas() override;
    void ApplyVisualPolish();
    void EnsureMatchmakingRtlTexts();
    void EnsureInGameHudLayout();
    void EnsureCountdownOverlay();
    void EnsureMatchControls();
    void EnsureBoardTurnOverlayHost();
    void EnsureInGamePanelPassthrough();
    void EnsureTurnHelpPanel();
    void EnsureNotYourTurnCenterLabel();
    void RefreshNotYourTurnCenterLabel();
    void EnsureMatchmakingPanelLayout();
    void SetLegacyMatchmakingLabelsVisible(bool visible);
    void EnsureInGameRtlTexts();
    void EnsureErrorRtlText();
    void EnsurePersianTurnCounter();
    void EnsurePlayerNameHud();
    // The label's right-to-left twin ("<name>_RTL" beside it, reused or made); the plain label
    // ends hidden. With `existing` only that is styled; none without a plain label.
    Platform::UI::TextLabel* UpgradeLabelToRtl(Platform::UI::TextLabel* legacy, Platform::UI::TextLabel* existing,
                                               float fontSize);
    // A right-to-left label not yet under a parent (the caller places it).
    Platform::UI::TextLabel& CreateRtlHelpLabel(std::string name, float fontSize, bool bold);
    void PinTurnStatusTopCenter(Platform::UI::RectTransform* rect);
    static void StretchRectInParent(Platform::UI::RectTransform* rect, float left, float top, float right,
                                    float bottom);
    static Platform::SceneObject* FindByName(Platform::SceneObject& root, std::string_view name);
    // A right-to-left label lays its paragraph out right to left; any other label is plain.
    static bool IsRtlLabel(const Platform::UI::TextLabel& label);
    static void StretchPanelToFullScreen(Platform::SceneObject* panel);
    static std::vector<Platform::UI::TextLabel*> CollectLegacyMatchmakingRtlLabels(
        Platform::SceneObject* matchmakingPanel, Platform::SceneObject* authoredScreenRoot);
    static void CopyRectTransform(const Platform::UI::RectTransform& from, Platform::UI::RectTransform& to);
    static void EnlargeLabelRect(Platform::UI::RectTransform& rect);
    static void PinToTopRight(Platform::UI::TextLabel* label, float offsetY, float offsetX, float height, float width);
    static void ApplyTextOutline(Platform::UI::TextLabel* label);
    static void PinHelpTitleLabel(Platform::UI::RectTransform* rect);
    static void PinHelpBodyLabel(Platform::UI::RectTransform* rect);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void WireButtons();
    void BindMatchmakingService();
    void UnbindNetwork();
    void SetActive(Platform::SceneObject* object, bool active);
    void SwitchScreens(OnlineMatch3UiPhase phase);
    void StartPregameCountdown();
    bool CanContinueCountdown(const std::string& matchId);
    static Platform::Task<void> RunCountdown(Platform::Ref<OnlineMatch3UiController> self, int generation);
    static Platform::Task<void> ResetFailureAsync(Platform::Ref<OnlineMatch3UiController> self);
    static Platform::Task<void> StartMatchmakingBody(Platform::Ref<OnlineMatch3UiController> self, int playerCount,
                                                     std::optional<std::string> invitationId);
    static Platform::Task<void> StartMatchmakingCoreAsync(Platform::Ref<OnlineMatch3UiController> self, int playerCount,
                                                          std::optional<std::string> invitationId);
    static Platform::Task<void> CancelMatchmakingBody(Platform::Ref<OnlineMatch3UiController> self);
    static Platform::Task<bool> ConfirmEntryPriceBody(Platform::Ref<OnlineMatch3UiController> self, int gems);
    static Platform::Task<void> RevealMatchFoundOpponentsAsync(Platform::Ref<OnlineMatch3UiController> self,
                                                               MatchmakingResult result, Platform::CancellationToken token);
    static Platform::Task<void> ShowMatchFoundTransitionAsync(Platform::Ref<OnlineMatch3UiController> self,
                                                              MatchmakingResult result, Platform::CancellationToken token);
    bool RunIsCurrent(int attempt) const { return _uiSessionGeneration == attempt; }
    static Platform::Task<void> SettleAndPresentBody(Platform::Ref<OnlineMatch3UiController> self,
                                                     const Online::OnlineMatch3State& state, int generation);
    void PresentWinWindow(const Online::OnlineMatch3RewardSettler::Settlement& settlement, const std::string& key,
                          int generation);
    void HideHomeSceneButton();

    Platform::Ref<Online::OnlineMatch3Controller> _controller;
    Platform::Ref<Match3::View::Drawn::OnlineMatch3Menu> _menuShell;
    std::shared_ptr<OnlineMatch3MatchmakingService> _matchmaking;
    Platform::ScopedConnection _lostConnection, _errorConnection, _progressConnection;
    std::optional<Platform::CancellationTokenSource> _matchmakingCts;
    Platform::Task<void> _sessionResetTask = Platform::CompletedTask();
    bool _initialized = false;
    int _initializeRuns = 0;
    bool _audioPhaseInitialized = false;
    bool _countdownRunning = false;
    bool _forfeitBusy = false;
    bool _matchmakingActive = false;
    float _matchmakingElapsed = 0;
    float _loadingDotTimer = 0;
    int _loadingDotFrame = 0;
    int _uiSessionGeneration = 0;
    int _lastPlayerCount = 2;
    std::optional<std::string> _invitedName;
    std::string _invitedPeerId;  // empty: any player of the invited queue
    bool _startRequested = false;
    int _matchmakingHumans = 1;
    int _matchmakingTarget = 2;
    int _matchmakingUiSessionId = 0;
    std::string _lastMatchFoundSummary;
    std::shared_ptr<Platform::TaskCompletionSource<bool>> _entryConfirmation;
    Platform::Task<void> _matchmakingRun = Platform::CompletedTask();
    std::vector<std::string> _revealedPlayers;
    std::optional<MatchmakingResult> _lastMatchmakingResult;
    std::string _telemetryStartedMatchId, _telemetryCompletedMatchId, _lastHudTurnPlayerId;
    float _turnChangeFlashUntil = 0;
    OnlineMatch3UiPhase _visiblePhase = OnlineMatch3UiPhase::Lobby;
    bool _menuCanvasLayoutApplied = false, _matchmakingRtlApplied = false, _inGameHudLayoutApplied = false,
         _countdownBuilt = false, _visualPolishApplied = false, _matchmakingLayoutApplied = false,
         _inGameRtlApplied = false, _errorRtlApplied = false, _persianTurnCounterBuilt = false;
    void StyleRtlLabel(Platform::UI::TextLabel* label, float fontSize, Platform::Color color);
    void ResolveMatchmakingRtlFallbacks();
    Platform::ScopedConnection _forfeitClick, _screenCancel;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    bool _matchEndTextsBuilt = false;
    std::optional<Online::OnlineMatch3RewardSettler::Settlement> _lastSettlement;
    Platform::Ref<Platform::SceneObject> _winWindowObject;
    int _settlementAttempts = 0, _celebrationsOpened = 0;
};

}  // namespace Quillmoor::OnlineUi
