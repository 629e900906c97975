// The hub's routing around an offline match-3 level and the stage selection: the level start
// window, the pre-level cover and its hand-over to the level, the head-up display, pause,
// leave, out-of-moves, power-up purchase, out-of-energy and level-won windows, and the gameplay
// background behind the board.

#include <exception>
#include <string>

#include "core/app/game_time.h"
#include "core/audio/audio_player.h"
#include "economy/wallet.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "home_ui/game_ui_manager.h"
#include "home_ui/online_match3_navigation_helper.h"
#include "match3_view/pieces/booster_view.h"
#include "platform/render/render_pipeline.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_renderer.h"
#include "platform/util/diag.h"
#include "profile/game_rewards.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using Economy::CurrencyName;
using Match3::View::EAdZone;

namespace {
constexpr std::string_view LogCategory = "GameUiManager";

std::string FrameLine(std::string_view what) {
    return "Frame " + std::to_string(Time::frameCount()) + " : " + std::string(what);
}

// Accepts null and answers false for it, so callers can pass the result of Get() straight in.
bool Shown(const Component* c) {
    return c && c->sceneObject().activeInHierarchy();
}
}  // namespace

// Both steps run before this returns: the online background is closed and its flag cleared first,
// then the callback starts the offline cover. An empty callback is allowed.
void OnlineMatch3NavigationHelper::AbandonSessionForOfflinePlayAsync(GameUiManager& hub, std::function<void()> then) {
    hub.PrepareAfterOnlineSessionForOfflinePlay();
    if (then) then();
}

// ---- home screen: play and the stage selection ----

void GameUiManager::SceneUiController_Mach3BtnPressed() {
    // In photo mode the press is dropped whole, so the tutorial does not advance either.
    if (FinalPhotoSequence::IsPhotoModeActive()) return;
    if (_tutorialSegment) {
        // Two tutorial pairs move on together, 5 to 6 and 13 to 14. Match3Win_WinNextBtnClicked
        // later hides 6 and 14 and shows 7, so the numbers in both methods have to change
        // together.
        _tutorialSegment->HideStep(5);
        _tutorialSegment->ShowStep(6, false);
        _tutorialSegment->HideStep(13);
        _tutorialSegment->ShowStep(14, false);
    }
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
    PlayClip("CloseMiniWindow");
    PlayClip("Match3StartMenu", 0.5f);
    // Only announces the press. The start window needs a board, which this method does not have,
    // and is opened by OpenMach3StartMenu.
    StartMatch3ButtonPressed.Raise();
}

void GameUiManager::SceneUiController_LevelsBtnPressed() {
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
    OpenLevelSelection("");
    PlayClip("CloseMiniWindow");
}

void GameUiManager::OpenLevelSelection(const std::string& menuOption) {
    OpenDarkBg(0);
    RayCastChanged.Raise(true);
    if (auto* stages = LevelSelection.Get()) {
        stages->Open(menuOption);
        // The entry pushed here is the one that LevelSelection_CloseBtnClicked pops.
        PushTopMostWindow(*stages);
    }
}

void GameUiManager::HomeLevelCompleted(const std::string& option, const std::string& stageTitle) {
    OpenLevelSelection(option);
    OpenDarkBg(0);
    // The stage window is told about the finished stage after it has been opened, because
    // OpenLevelSelection comes first.
    if (auto* stages = LevelSelection.Get()) stages->LevelCompleted(stageTitle);
}

void GameUiManager::LevelSelection_CloseBtnClicked() {
    PopTopMostWindow();
    PlayClip("CloseMiniWindow");
    OpenSceneUiController();
    if (auto* editor = HomeEditorCanvas.Get()) editor->Open();
    // The tutorial for random levels starts only once the event pop-up flag is set, and after
    // OpenSceneUiController has brought the icons back.
    if (eventPopUpShown)
        if (auto* icons = SceneUiController.Get()) icons->StartRandomLevelTutorial();
    CloseDarkBg(-1);
}

void GameUiManager::LevelSelection_EnterButtonClicked(const Profile::StageData& stage) {
    PlayClip("LevelSelectionOpen");
    _levelWidget_EnterButtonClicked.Raise(stage);
    CloseDarkBg(-1);
}

void GameUiManager::LevelSelection_CurrentLevelCompleted() {
    if (auto* icons = SceneUiController.Get()) icons->Close();
    LevelCompletedUpdatedUI.Raise();
}

void GameUiManager::LevelSelection_DownloadChallenge(const std::string& eventName) {
    DownloadChallenge.Raise(eventName);
}

// ---- the level start window ----

void GameUiManager::OpenMach3StartMenu(const Match3::BoardData& board, bool isRandomLevel) {
    if (FinalPhotoSequence::IsPhotoModeActive()) return;
    OpenDarkBg(0);
    auto* start = Match3StartMenu.Get();
    // The window gets its board and profile before Open, so it never opens with the data of an
    // earlier level.
    if (start) start->Init(board, _profile, isRandomLevel);
    PreloadVideoAdZone.Raise(EAdZone::Match3Start);
    if (start) {
        start->Open();
        PushTopMostWindow(*start);
    }
    // Match-3 counts as open from the start window on, not just from the board. The closing
    // handlers of the settings, leaderboard and profile windows read this flag to choose between
    // the pause window and the home screen, so each way out of match-3 has to clear it.
    _isMatch3Open = true;
    RayCastChanged.Raise(true);
}

void GameUiManager::Match3StartMenu_PlayClicked() {
    Match3StartMenuPlayBtnClicked.Raise();
}

// Restores the home screen but leaves the window stack alone; the pop for the start window sits in
// Match3StartMenu_Closed.
void GameUiManager::Match3StartMenu_CloseBtnClicked() {
    PlayClip("CloseMiniWindow");
    _isMatch3Open = false;
    RayCastChanged.Raise(false);
    OpenSceneUiController();
    if (auto* editor = HomeEditorCanvas.Get()) editor->Open();
    PlayClip("HomeEditorMusic");
    CloseDarkBg(-1);
}

void GameUiManager::Match3StartMenu_Closed() {
    PopTopMostWindow();
}

// ---- power-ups ----

void GameUiManager::PowerUpSelectedFrom(const Profile::PowerUpData& powerUp, bool inGame) {
    PlayClip("CloseMiniWindow");
    // An empty balance and a missing wallet both lead to the purchase window, and the selection is
    // then neither announced nor marked. With an amount of 0 the purchase opens; with 1
    // PowerUpSelected is raised. The balance is only read here, nothing is spent.
    if (!_wallet || _wallet->GetAmount(powerUp.CurrencyName) == 0) {
        OpenPowerUpPurchase(powerUp, inGame);
        return;
    }
    PowerUpSelected.Raise(powerUp);
    // The mark goes to the window the tap came from: the head-up display during a level, the start
    // window before it.
    if (inGame) {
        if (auto* hud = Match3GameUi.Get()) hud->SelectPowerUp(powerUp);
    } else if (auto* start = Match3StartMenu.Get()) {
        start->SelectPowerUp(powerUp);
    }
}

void GameUiManager::OpenPowerUpPurchase(const Profile::PowerUpData& powerUp, bool inGame) {
    auto* purchase = PowerUpPurchase.Get();
    if (!purchase) return;
    // The wallet is handed on even when it is null, since a missing wallet is one of the two ways
    // to get here from PowerUpSelectedFrom.
    purchase->Open(powerUp, _wallet, inGame);
    PushTopMostWindow(*purchase);
}

void GameUiManager::PreGamePowerUpSelected(const Profile::PowerUpData& powerUp) {
    PowerUpSelectedFrom(powerUp, false);
}

// Releasing needs no look at the wallet, unlike selecting, so it cannot end in the purchase
// window.
void GameUiManager::PreGamePowerUpReleased(const Profile::PowerUpData& powerUp) {
    PowerUpReleased.Raise(powerUp);
    if (auto* start = Match3StartMenu.Get()) start->UnSelectPowerUp(powerUp);
}

void GameUiManager::InGamePowerUpSelected(const Profile::PowerUpData& powerUp) {
    PowerUpSelectedFrom(powerUp, true);
}

void GameUiManager::InGamePowerUpReleased(const Profile::PowerUpData& powerUp) {
    if (auto* hud = Match3GameUi.Get()) hud->UnSelectPowerUp(powerUp);
    PowerUpReleased.Raise(powerUp);
}

void GameUiManager::PowerUpPurchase_CloseBtnClicked(Profile::PowerUpSituation) {
    PopTopMostWindow();
}

// ---- the pre-level cover and the level ----

void GameUiManager::StartMatch3Game(const Match3::PuzzleQuestData& quest) {
    // The callback holds a weak reference to the hub's life flag and its own copy of the quest, so
    // it depends neither on the hub still existing nor on the caller's reference staying valid.
    std::weak_ptr<bool> alive = _alive;
    Match3::PuzzleQuestData goals = quest;
    try {
        OnlineMatch3NavigationHelper::AbandonSessionForOfflinePlayAsync(*this, [this, alive, goals] {
            // The hub counts as gone when the flag has been freed and also when someone still
            // holds it but it reads false. This test has to stay ahead of the first use of a
            // member.
            if (alive.expired() || !*alive.lock()) return;
            // Takes the top window off the stack before the cover appears. The cover itself is not
            // pushed, so closing it later needs no pop.
            PopTopMostWindow();
            RayCastChanged.Raise(true);
            _isMatch3Open = true;
            if (auto* cover = PreMatch3.Get()) {
                // The cover still opens when there is no profile, no state or no last loaded
                // level.
                const std::string stage =
                    _profile && _profile->State ? _profile->State->LatestLoadedLevel.value_or("") : "";
                cover->Init(goals, _audioPlayer.Get(), stage);
                cover->Open();
            }
            PlayClip("PreMatch3Theme");
        });
    } catch (const std::exception& e) {
        // The exception ends here as a log line; the caller gets no sign that the cover did not
        // come up.
        Diag::Error(LogCategory, std::string("unhandled task error in StartMatch3Game: ") + e.what());
    }
}

void GameUiManager::OnPreMatch3Started() {
    PreMatch3Started.Raise();
}

void GameUiManager::PreMatch3_PreMatch3Finished() {
    // Music and event only: the cover stays on screen, and ClosePreMatch3AfterGameplayRendered
    // takes it away once the level has been drawn.
    PlayClip("Match3Music");
    PreMatch3Finished.Raise();
}

// The caller's camera wins, then the offline level's, then the online rig's. The result can be
// null when none of them exists.
Camera* GameUiManager::ResolveMatch3GameplayCamera(Camera* camera) const {
    if (camera) return camera;
    if (Camera* level = Match3::View::Drawn::Match3GameUi::match3Camera().Get()) return level;
    return Match3::View::Drawn::OnlineMatch3CameraRig::match3Camera.Get();
}

void GameUiManager::OpenMatch3Game(const Match3::BoardData& board, bool isRandomLevel, std::int32_t extraMoves) {
    if (auto* icons = SceneUiController.Get()) {
        icons->HideProgressionGatedButtons(false);
        icons->Close();
    }
    // Online and offline play share one background object. With this flag cleared, a later
    // HideOnlineMatch3GameplayBackground returns early instead of closing the background under the
    // offline board.
    _onlineMatch3BackgroundActive = false;
    GameUiBackground* background = UiBackground.Get();
    if (background) {
        SceneObject& o = background->sceneObject();
        const Vector3 scale = o.localScale();
        // Compares the squared length of the scale. (0.01, 0.01, 0.01) gives 0.0003 and is reset
        // to full size, while (0.1, 0.1, 0.1) gives 0.03 and is kept. Without the reset a
        // background shrunk to nothing would open unseen.
        if (scale.x * scale.x + scale.y * scale.y + scale.z * scale.z < 0.001f) o.SetLocalScale({1, 1, 1});
        // Any presentation left from before is ended first, so the new one starts from a known
        // state.
        background->EndMatch3Presentation();
        background->EnterMatch3GameplayPresentation(ResolveMatch3GameplayCamera(nullptr));
        Diag::Info(LogCategory, FrameLine("UiBackground.Open()"));
    }
    if (auto* hud = Match3GameUi.Get()) {
        hud->Open();
        PushTopMostWindow(*hud);
        hud->Init(board, _profile, isRandomLevel, extraMoves);
        Diag::Info(LogCategory, FrameLine("Match3GameUi.Open()"));
    }
    // The camera is looked up a second time because the head-up display has been opened and
    // initialised since the first lookup; a camera that appeared in between is picked up here.
    if (background) background->RefreshMatch3GameplayCamera(ResolveMatch3GameplayCamera(nullptr));
    UI::Canvas::ForceUpdateCanvases();
    _isMatch3Open = true;
    RayCastChanged.Raise(true);
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
    // Comes last, when background and head-up display are both open, since the watch it starts
    // waits for exactly these two to be visible.
    SchedulePreMatch3CloseAfterGameplayRendered();
}

void GameUiManager::SchedulePreMatch3CloseAfterGameplayRendered() {
    // With no visible cover there is nothing to take away, so no watch is started.
    if (!Shown(PreMatch3.Get())) return;
    _deferPreMatch3CloseUntilRendered = true;
    _gameplayCanvasRenderPassSeen = false;
    // Dropping the old subscription and resetting the pass flag makes a repeated call start the
    // wait afresh, with one handler rather than two.
    _canvasPassWatch.Disconnect();
    _canvasPassWatch = UI::UiRenderer::WillRenderCanvases().Subscribe([this] { ClosePreMatch3AfterGameplayRendered(); });
    // This second watch serves the log alone. Without a camera the log line is missing, but the
    // cover still closes.
    if (Camera* camera = ResolveMatch3GameplayCamera(nullptr)) {
        _match3CameraAwaitingRenderLog = camera;
        _cameraRenderWatch.Disconnect();
        _cameraRenderWatch = RenderPipeline::CameraRendered().Subscribe([this](Camera& c) { LogFirstMatch3CameraRender(c); });
    }
}

void GameUiManager::ClosePreMatch3AfterGameplayRendered() {
    if (!_deferPreMatch3CloseUntilRendered) return;
    // Passes drawn before both the background and the head-up display are visible do not count,
    // otherwise the cover could lift from a half-built level.
    if (!Shown(UiBackground.Get()) || !Shown(Match3GameUi.Get())) return;
    // The event comes before the canvases are drawn, so the first pass that counts only sets the
    // flag and the next one closes the cover. If the display becomes visible for the third event,
    // the third sets the flag and the fourth closes; by then the level has been drawn once
    // underneath.
    if (!_gameplayCanvasRenderPassSeen) {
        _gameplayCanvasRenderPassSeen = true;
        Diag::Info(LogCategory, FrameLine("Match3 UI canvas render pass (PreMatch3 still covering)"));
        return;
    }
    // The watch ends before the cover closes, so later passes cannot come back here.
    StopPreMatch3CloseWatch();
    if (auto* cover = PreMatch3.Get(); Shown(cover)) {
        Diag::Info(LogCategory, FrameLine("PreMatch3.Close()"));
        cover->Close();
    }
}

void GameUiManager::LogFirstMatch3CameraRender(Camera& camera) {
    // The event reports every camera, so others are skipped by identity. The first match
    // disconnects the watch, which limits the log to one line per start.
    if (&camera != _match3CameraAwaitingRenderLog.Get()) return;
    _cameraRenderWatch.Disconnect();
    _match3CameraAwaitingRenderLog = nullptr;
    Diag::Info(LogCategory, FrameLine("First gameplay render"));
}

// Returns both watches to idle. If the level camera has not rendered by now, its log line is
// dropped as well.
void GameUiManager::StopPreMatch3CloseWatch() {
    _deferPreMatch3CloseUntilRendered = false;
    _gameplayCanvasRenderPassSeen = false;
    _canvasPassWatch.Disconnect();
    _cameraRenderWatch.Disconnect();
    _match3CameraAwaitingRenderLog = nullptr;
}

// Gives null both when there is no background and when the capture yields no picture, so callers
// have to allow for a transition without an image.
std::shared_ptr<UI::UiSprite> GameUiManager::CaptureGameplayBackgroundForTransition() {
    auto* background = UiBackground.Get();
    if (!background) return nullptr;
    std::shared_ptr<Sprite> view = background->CaptureCurrentGameplayView();
    return view ? UI::UiSprite::FromSprite(*view) : nullptr;
}

std::shared_ptr<UI::UiSprite> GameUiManager::ApplyRandomBackgroundSprite() {
    auto* background = UiBackground.Get();
    return background ? background->ApplyRandomBackgroundSprite() : nullptr;
}

// ---- during the level ----

void GameUiManager::Match3GameUi_PauseBtnClicked() {
    PlayClip("CloseMiniWindow");
    OpenPauseMenu();
    OpenDarkBg(0);
}

// Leaves the dimming to the caller: the pause button adds it, while the ways back from settings,
// leaderboard and profiles call this alone.
void GameUiManager::OpenPauseMenu() {
    if (auto* pause = PauseMenu.Get()) {
        pause->Open();
        PushTopMostWindow(*pause);
    }
}

void GameUiManager::PauseMenu_CloseBtnClicked() {
    PopTopMostWindow();
    CloseDarkBg(-1);
}

void GameUiManager::PauseMenu_SettingBtnPressed() {
    // Settings take the place of the pause window instead of lying on top of it.
    // SettingMenu_Closed opens the pause window again because _isMatch3Open is still set.
    PopTopMostWindow();
    if (auto* pause = PauseMenu.Get()) pause->Close();
    OpenDarkBg(0);
    OpenSettingMenu();
    PlayClip("CloseMiniWindow");
}

// The level keeps running here; whoever handles the event decides whether OpenExitConfirmation or
// ConfirmCloseMatch3Game follows.
void GameUiManager::OnPauseMenu_ExitBtnClicked() {
    PopTopMostWindow();
    PauseMenuExitBtnClicked.Raise();
}

void GameUiManager::OpenExitConfirmation() {
    if (auto* confirm = ExitConfirmAfterMove.Get()) {
        confirm->Open();
        PushTopMostWindow(*confirm);
    }
}

void GameUiManager::ExitConfirmAfterMove_ResumeGame() {
    if (auto* pause = PauseMenu.Get(); Shown(pause)) pause->Close();
    // One pop, for the confirmation. The pause window's own entry was already removed when its
    // exit button was pressed, even if the window is still visible.
    PopTopMostWindow();
    CloseDarkBg(-1);
}

// A missing profile or state counts as ended, so the energy notice is shown in that case too.
bool GameUiManager::InfiniteEnergyEnded() const {
    // The puzzle controller's comparison: ended once the end is not later than now, so at the
    // end instant both agree that a notice is due.
    return !(_profile && _profile->State && _profile->State->InfiniteEnergyEndTime > Timers::GameTime::Now());
}

void GameUiManager::ExitConfirmAfterMove_ConfirmExit() {
    PopTopMostWindow();
    // While infinite energy lasts, leaving costs no notice. The level is not closed here; that is
    // the work of ConfirmCloseMatch3Game.
    if (!InfiniteEnergyEnded()) return;
    if (auto* notice = EnergyReduction.Get()) notice->Open();
}

void GameUiManager::ConfirmCloseMatch3Game() {
    PopTopMostWindow();
    if (auto* hud = Match3GameUi.Get(); Shown(hud)) hud->Close();
    if (auto* background = UiBackground.Get()) background->ForceEndMatch3PresentationAndClose();
    PlayClip("CloseMiniWindow");
    PlayClip("HomeEditorMusic");
    CloseDarkBg(-1);
    RayCastChanged.Raise(false);
    _isMatch3Open = false;
}

// The bare teardown, without the pop, the sounds and the dimming of ConfirmCloseMatch3Game. With
// closeHud false the head-up display stays on screen while the background goes.
void GameUiManager::EndMatch3GameplayUi(bool closeHud) {
    if (closeHud)
        if (auto* hud = Match3GameUi.Get(); Shown(hud)) hud->Close();
    if (auto* background = UiBackground.Get()) background->ForceEndMatch3PresentationAndClose();
    _isMatch3Open = false;
    RayCastChanged.Raise(false);
}

void GameUiManager::PreloadVideoAd(EAdZone zone) {
    PreloadVideoAdZone.Raise(zone);
}

#ifdef QUILLMOOR_DEV_BUILD
void GameUiManager::Match3GameUi_WinBtnClicked(std::int32_t amount) {
    // Negative amounts are refused before the cast to unsigned, where -1 would turn into
    // 4294967295 coins. The gems are a fixed 500, whatever the amount.
    if (!_wallet || amount < 0) return;
    const auto n = static_cast<std::uint32_t>(amount);
    _wallet->Earn(CurrencyName::Coin, n, "Cheat", -1);
    _wallet->Earn(CurrencyName::Coupon, n, "Cheat", -1);
    _wallet->Earn(CurrencyName::Gem, 500, "Cheat", -1);
}
#endif

// ---- the level's end ----

void GameUiManager::OpenNoEnergy() {
    if (auto* window = NoEnergy.Get()) {
        window->Open();
        PushTopMostWindow(*window);
    }
}

void GameUiManager::NoEnergy_Closed() {
    PopTopMostWindow();
}

void GameUiManager::OpenMatch3OutOfMoves() {
    // The ad is requested before the window opens, to give it time to load while the player
    // decides.
    PreloadVideoAdZone.Raise(EAdZone::Match3Lose);
    if (auto* lost = Match3OutOfMoves.Get()) {
        lost->Open();
        PushTopMostWindow(*lost);
    }
}

void GameUiManager::Match3OutOfMoves_PurchaseBtnClicked() {
    PurchaseExtraMovesByGem.Raise();
}

void GameUiManager::Match3OutOfMoves_ConfirmedLooseGame() {
    PopTopMostWindow();
    RayCastChanged.Raise(false);
    // The flag is cleared before the event, so its listeners already find match-3 closed.
    _isMatch3Open = false;
    Match3OutOfMovesConfirmed.Raise();
}

void GameUiManager::OpenMatch3Win(std::uint32_t coins, std::uint32_t levelReward, std::uint32_t coupons,
                                  bool isRandomLevel, std::uint32_t gemsForVideo, Profile::PlayerProfileV3* profile) {
    PreloadVideoAdZone.Raise(EAdZone::Match3Finish);
    // The win window is not pushed on the stack, which is why Match3Win_WinNextBtnClicked closes
    // the level without a pop.
    if (auto* win = Match3Win.Get()) {
        win->SetData(coins, levelReward, coupons, _audioPlayer.Get(), isRandomLevel, gemsForVideo,
                     profile ? profile : _profile);
        win->Open();
    }
}

void GameUiManager::Match3Win_WinNextBtnClicked() {
    if (_tutorialSegment) {
        _tutorialSegment->HideStep(6);
        _tutorialSegment->HideStep(14);
        _tutorialSegment->ShowStep(7, false);
    }
    // The level is taken down completely before Match3WinNextButtonClicked is raised, so a
    // listener may open the next window at once.
    if (auto* hud = Match3GameUi.Get(); Shown(hud)) hud->Close();
    if (auto* background = UiBackground.Get()) background->ForceEndMatch3PresentationAndClose();
    _isMatch3Open = false;
    RayCastChanged.Raise(false);
    PlayClip("HomeEditorMusic");
    Match3WinNextButtonClicked.Raise();
}

void GameUiManager::HomeLevelWinning_OkClicked() {
    if (auto* window = HomeLevelWinning.Get()) window->Close();
    // The reward is paid before the event, so listeners see the new balance. Without a wallet or
    // game data the payment is skipped and the stage still completes.
    if (_wallet && _gameData) Profile::GameRewards::PayHomeStageWin(*_wallet, *_gameData);
    CurrentLevelCompleted.Raise();
}

void GameUiManager::ShowCollectedCoins(std::uint32_t coinsWon, std::uint32_t couponsWon, std::function<void()> onDone) {
    auto* animator = CoinsAnimator.Get();
    if (!animator) {
        // Without an animator the callback runs at once, so whatever waits for the end of the coin
        // flight still goes on.
        if (onDone) onDone();
        return;
    }
    animator->Init(coinsWon, couponsWon, _audioPlayer.Get());
    animator->Open(std::move(onDone));
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
