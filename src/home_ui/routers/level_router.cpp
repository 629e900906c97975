// The hub's routing around an offline match-3 level and the stage selection: the level start
// window, the pre-level cover and its hand-over to the level, the head-up display, pause,
// leave, out-of-moves, power-up purchase, out-of-energy and level-won windows, and the gameplay
// background behind the board.

#include "home_ui/routers/level_router.h"

#include <exception>
#include <string>

#include "core/app/game_time.h"
#include "core/audio/audio_player.h"
#include "economy/wallet.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "home_ui/online_match3_navigation_helper.h"
#include "home_ui/routers/meta_router.h"
#include "home_ui/routers/online_router.h"
#include "match3_view/pieces/booster_view.h"
#include "platform/render/render_pipeline.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_renderer.h"
#include "platform/util/diag.h"
#include "profile/game_state.h"
#include "profile/game_rewards.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using Economy::CurrencyName;
using Match3::View::EAdZone;

namespace {
constexpr std::string_view LogCategory = "GameUiManager";

// The frame number lets the log show the hand-over in order: in frame 120 the text
// "PreMatch3.Close()" becomes "Frame 120 : PreMatch3.Close()".
std::string FrameLine(std::string_view what) {
    return "Frame " + std::to_string(Time::frameCount()) + " : " + std::string(what);
}

// A window counts as shown only when its parents are active too. Null gives false, so callers can
// pass the result of Get() directly.
bool Shown(const Component* c) {
    return c && c->sceneObject().activeInHierarchy();
}
}  // namespace


// ---- wiring ----

void LevelRouter::Wire() {
    // Here and for the start window the stack is popped on the window's Closed event rather than
    // on a button's click.
    Listen(_hub.NoEnergy->Closed, [this](UiWidget&) { NoEnergy_Closed(); });

    Ui_Menus::SceneUiController& icons = *_hub.SceneUiController;
    Listen(icons.LevelsBtnPressed, [this] { SceneUiController_LevelsBtnPressed(); });
    Listen(icons.Mach3BtnPressed, [this] { SceneUiController_Mach3BtnPressed(); });

    LevelSelectionCanvas& stages = *_hub.LevelSelection;
    Listen(stages.CloseBtnClicked, [this] { LevelSelection_CloseBtnClicked(); });
    Listen(stages.EnterButtonClicked,
           [this](const Profile::StageData& s) { LevelSelection_EnterButtonClicked(s); });
    Listen(stages.CurrentLevelCompleted, [this] { LevelSelection_CurrentLevelCompleted(); });
    Listen(stages.DownloadChallenge, [this](const std::string& e) { LevelSelection_DownloadChallenge(e); });

    Match3::View::Drawn::Match3StartMenu& start = *_hub.Match3StartMenu;
    Listen(start.PlayClicked, [this] { Match3StartMenu_PlayClicked(); });
    Listen(start.CloseBtnClicked, [this] { Match3StartMenu_CloseBtnClicked(); });
    Listen(start.Closed, [this](UiWidget&) { Match3StartMenu_Closed(); });
    // The start window and the head-up display offer the same power-ups; their handlers differ in
    // the inGame flag, which decides the window that gets marked.
    Listen(start.PowerUpSelected, [this](const Profile::PowerUpData& p) { PreGamePowerUpSelected(p); });
    Listen(start.PowerUpReleased, [this](const Profile::PowerUpData& p) { PreGamePowerUpReleased(p); });

    Listen(_hub.PreMatch3->PreMatch3Finished, [this] { PreMatch3_PreMatch3Finished(); });
    Listen(_hub.PreMatch3->PreMatch3Started, [this] { OnPreMatch3Started(); });

    Match3::View::Drawn::Match3GameUi& hud = *_hub.Match3GameUi;
    Listen(hud.PauseBtnClicked, [this] { Match3GameUi_PauseBtnClicked(); });
    Listen(hud.PowerUpReleased, [this](const Profile::PowerUpData& p) { InGamePowerUpReleased(p); });
    Listen(hud.PowerUpSelected, [this](const Profile::PowerUpData& p) { InGamePowerUpSelected(p); });
#ifdef QUILLMOOR_DEV_BUILD
    Listen(hud.WinBtnClicked, [this](std::int32_t amount) { Match3GameUi_WinBtnClicked(amount); });
#endif
    Listen(_hub.Match3OutOfMoves->ConfirmedLooseGame, [this] { Match3OutOfMoves_ConfirmedLooseGame(); });
    Listen(_hub.Match3OutOfMoves->PurchaseBtnClicked, [this] { Match3OutOfMoves_PurchaseBtnClicked(); });
    Listen(_hub.Match3Win->WinNextBtnClicked, [this] { Match3Win_WinNextBtnClicked(); });
    Listen(_hub.HomeLevelWinning->OkClicked, [this] { HomeLevelWinning_OkClicked(); });
    Listen(_hub.PauseMenu->SettingBtnPressed, [this] { PauseMenu_SettingBtnPressed(); });
    Listen(_hub.PauseMenu->ExitBtnClicked, [this] { OnPauseMenu_ExitBtnClicked(); });
    Listen(_hub.PauseMenu->CloseBtnClicked, [this] { PauseMenu_CloseBtnClicked(); });
    Listen(_hub.ExitConfirmAfterMove->ConfirmExit, [this] { ExitConfirmAfterMove_ConfirmExit(); });
    Listen(_hub.ExitConfirmAfterMove->ResumeGame, [this] { ExitConfirmAfterMove_ResumeGame(); });
    Listen(_hub.PowerUpPurchase->CloseBtnClicked,
           [this](Profile::PowerUpSituation s) { PowerUpPurchase_CloseBtnClicked(s); });
}

void LevelRouter::Unwire() {
    // The two render watches are held outside _subscriptions, so the base class would not drop
    // them. Left connected, their static sources would go on calling into this router after the
    // hub has left.
    StopPreMatch3CloseWatch();
    HubRouter::Unwire();
}

// ---- home screen: play and the stage selection ----

void LevelRouter::SceneUiController_Mach3BtnPressed() {
    // Leaves before the tutorial moves or a sound plays, so a press during the room photo has no
    // effect at all.
    if (FinalPhotoSequence::IsPhotoModeActive()) return;
    if (_hub._tutorialSegment) {
        // The play button ends two different steps, 5 and 13. Both pairs are moved without asking
        // which one is showing; Match3Win_WinNextBtnClicked later hides 6 and 14 together for the
        // same reason.
        _hub._tutorialSegment->HideStep(5);
        _hub._tutorialSegment->ShowStep(6, false);
        _hub._tutorialSegment->HideStep(13);
        _hub._tutorialSegment->ShowStep(14, false);
    }
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
    _hub.PlayClip("CloseMiniWindow");
    _hub.PlayClip("Match3StartMenu", 0.5f);
    // Only announces the press. The start window itself is opened through OpenMach3StartMenu,
    // which needs the board.
    _hub.StartMatch3ButtonPressed.Raise();
}

void LevelRouter::SceneUiController_LevelsBtnPressed() {
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
    OpenLevelSelection("");
    _hub.PlayClip("CloseMiniWindow");
}

// Puts up the cover, then the list, then the list's entry on the window stack.
// LevelSelection_CloseBtnClicked takes back the entry and the cover, so a change to one belongs in
// the other.
void LevelRouter::OpenLevelSelection(const std::string& menuOption) {
    _hub.OpenDarkBg(0);
    _hub.RayCastChanged.Raise(true);
    if (auto* stages = _hub.LevelSelection.Get()) {
        stages->Open(menuOption);
        _hub.PushTopMostWindow(*stages);
    }
}

void LevelRouter::HomeLevelCompleted(const std::string& option, const std::string& stageTitle) {
    OpenLevelSelection(option);
    _hub.OpenDarkBg(0);
    // The list is opened first, so that the stage is marked completed on a list already on screen.
    if (auto* stages = _hub.LevelSelection.Get()) stages->LevelCompleted(stageTitle);
}

// Returns to the home screen: the list leaves the stack, then icons and editor come back, and the
// cover goes last. The random-level tutorial starts only if the event pop-up has been shown.
void LevelRouter::LevelSelection_CloseBtnClicked() {
    _hub.PopTopMostWindow();
    _hub.PlayClip("CloseMiniWindow");
    _hub.OpenSceneUiController();
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Open();
    if (_hub.eventPopUpShown)
        if (auto* icons = _hub.SceneUiController.Get()) icons->StartRandomLevelTutorial();
    _hub.CloseDarkBg(-1);
}

void LevelRouter::LevelSelection_EnterButtonClicked(const Profile::StageData& stage) {
    _hub.PlayClip("LevelSelectionOpen");
    _hub._levelWidget_EnterButtonClicked.Raise(stage);
    _hub.CloseDarkBg(-1);
}

void LevelRouter::LevelSelection_CurrentLevelCompleted() {
    // The icon layer steps aside before listeners hear that the interface has caught up with the
    // completed level.
    if (auto* icons = _hub.SceneUiController.Get()) icons->Close();
    _hub.LevelCompletedUpdatedUI.Raise();
}

void LevelRouter::LevelSelection_DownloadChallenge(const std::string& eventName) {
    _hub.DownloadChallenge.Raise(eventName);
}

// ---- the level start window ----

void LevelRouter::OpenMach3StartMenu(const Match3::BoardData& board, bool isRandomLevel) {
    // The start window must not open over a running room photo; nothing has been changed yet at
    // this point.
    if (FinalPhotoSequence::IsPhotoModeActive()) return;
    _hub.OpenDarkBg(0);
    auto* start = _hub.Match3StartMenu.Get();
    // The window is filled before it opens, so it does not appear with the previous level's board.
    if (start) start->Init(board, _hub._profile, isRandomLevel);
    _hub.PreloadVideoAdZone.Raise(EAdZone::Match3Start);
    if (start) {
        start->Open();
        _hub.PushTopMostWindow(*start);
    }
    _hub._isMatch3Open = true;
    _hub.RayCastChanged.Raise(true);
}

void LevelRouter::Match3StartMenu_PlayClicked() {
    _hub.Match3StartMenuPlayBtnClicked.Raise();
}

// Takes back what OpenMach3StartMenu set: the open flag, the ray cast state and the cover. The
// stack is not popped here, because Match3StartMenu_Closed does it; a pop in both places would
// remove a second window.
void LevelRouter::Match3StartMenu_CloseBtnClicked() {
    _hub.PlayClip("CloseMiniWindow");
    _hub._isMatch3Open = false;
    _hub.RayCastChanged.Raise(false);
    _hub.OpenSceneUiController();
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Open();
    _hub.PlayClip("HomeEditorMusic");
    _hub.CloseDarkBg(-1);
}

void LevelRouter::Match3StartMenu_Closed() {
    _hub.PopTopMostWindow();
}

// ---- power-ups ----

void LevelRouter::PowerUpSelectedFrom(const Profile::PowerUpData& powerUp, bool inGame) {
    _hub.PlayClip("CloseMiniWindow");
    // No wallet counts as an empty one. With an amount of 0 the purchase window opens and the
    // selection is not announced; with 3 the power-up is announced and marked. Nothing is spent
    // here.
    if (!_hub._wallet || _hub._wallet->GetAmount(powerUp.CurrencyName) == 0) {
        OpenPowerUpPurchase(powerUp, inGame);
        return;
    }
    _hub.PowerUpSelected.Raise(powerUp);
    if (inGame) {
        // The mark goes to the window the choice came from: the head-up display during a level,
        // the start window before it.
        if (auto* hud = _hub.Match3GameUi.Get()) hud->SelectPowerUp(powerUp);
    } else if (auto* start = _hub.Match3StartMenu.Get()) {
        start->SelectPowerUp(powerUp);
    }
}

void LevelRouter::OpenPowerUpPurchase(const Profile::PowerUpData& powerUp, bool inGame) {
    auto* purchase = _hub.PowerUpPurchase.Get();
    // Without the window nothing is pushed, so the stack holds no entry that its close button
    // could not take away.
    if (!purchase) return;
    purchase->Open(powerUp, _hub._wallet, inGame);
    _hub.PushTopMostWindow(*purchase);
}

void LevelRouter::PreGamePowerUpSelected(const Profile::PowerUpData& powerUp) {
    PowerUpSelectedFrom(powerUp, false);
}

void LevelRouter::PreGamePowerUpReleased(const Profile::PowerUpData& powerUp) {
    // A release needs no wallet test and never leads to the purchase window, unlike a selection.
    _hub.PowerUpReleased.Raise(powerUp);
    if (auto* start = _hub.Match3StartMenu.Get()) start->UnSelectPowerUp(powerUp);
}

void LevelRouter::InGamePowerUpSelected(const Profile::PowerUpData& powerUp) {
    PowerUpSelectedFrom(powerUp, true);
}

void LevelRouter::InGamePowerUpReleased(const Profile::PowerUpData& powerUp) {
    if (auto* hud = _hub.Match3GameUi.Get()) hud->UnSelectPowerUp(powerUp);
    _hub.PowerUpReleased.Raise(powerUp);
}

// The situation is not needed: popping brings back whichever window lay below, before a level or
// during one.
void LevelRouter::PowerUpPurchase_CloseBtnClicked(Profile::PowerUpSituation) {
    _hub.PopTopMostWindow();
}

// ---- the pre-level cover and the level ----

void LevelRouter::StartMatch3Game(const Match3::PuzzleQuestData& quest) {
    // The callback may run after the hub has gone. It therefore holds a weak reference to the
    // hub's life flag and returns, before touching the hub, when the flag has expired or is false.
    std::weak_ptr<bool> alive = _hub._alive;
    // The quest arrives by reference and may not live until the callback runs, so the callback
    // carries its own copy.
    Match3::PuzzleQuestData goals = quest;
    // An exception that leaves this call is logged here instead of reaching the caller.
    try {
        OnlineMatch3NavigationHelper::AbandonSessionForOfflinePlayAsync(_hub, [this, alive, goals] {
            if (alive.expired() || !*alive.lock()) return;
            // The top window makes way for the cover. The cover itself is not pushed: the player
            // does not close it, the render watch does.
            _hub.PopTopMostWindow();
            _hub.RayCastChanged.Raise(true);
            _hub._isMatch3Open = true;
            if (auto* cover = _hub.PreMatch3.Get()) {
                // A missing profile, state or level name gives an empty stage name rather than an
                // error.
                const std::string stage =
                    _hub._profile && _hub._profile->State ? _hub._profile->State->LatestLoadedLevel.value_or("") : "";
                cover->Init(goals, _hub._audioPlayer.Get(), stage);
                cover->Open();
            }
            _hub.PlayClip("PreMatch3Theme");
        });
    } catch (const std::exception& e) {
        Diag::Error(LogCategory, std::string("unhandled task error in StartMatch3Game: ") + e.what());
    }
}

void LevelRouter::OnPreMatch3Started() {
    _hub.PreMatch3Started.Raise();
}

// The cover is not closed here. It stays until the watch started by OpenMatch3Game has seen the
// gameplay interface drawn.
void LevelRouter::PreMatch3_PreMatch3Finished() {
    _hub.PlayClip("Match3Music");
    _hub.PreMatch3Finished.Raise();
}

// Takes the first camera that exists: the one passed in, then the offline level's, then the online
// board's. The result can be null, and the callers here pass null to start with the level's own.
Camera* LevelRouter::ResolveMatch3GameplayCamera(Camera* camera) const {
    if (camera) return camera;
    if (Camera* level = Match3::View::Drawn::Match3GameUi::match3Camera().Get()) return level;
    return Match3::View::Drawn::OnlineBoardCamera::match3Camera.Get();
}

// Builds the level's screen behind the pre-level cover: icons away, background, head-up display,
// then the watch that lifts the cover. Lifting it any earlier would show a half-built board.
void LevelRouter::OpenMatch3Game(const Match3::BoardData& board, bool isRandomLevel, std::int32_t extraMoves) {
    if (auto* icons = _hub.SceneUiController.Get()) {
        icons->HideProgressionGatedButtons(false);
        icons->Close();
    }
    // The online background is switched off before the offline one starts its own presentation, so
    // the two do not compete for the screen.
    _hub.Router<OnlineRouter>().SetOnlineMatch3BackgroundActive(false);
    GameUiBackground* background = _hub.UiBackground.Get();
    if (background) {
        SceneObject& o = background->sceneObject();
        const Vector3 scale = o.localScale();
        // The squared length is compared, so the limit is a scale vector about 0.032 long. (0, 0,
        // 0) is reset to full size, and so is (0.01, 0.01, 0.01) with 0.0003; (1, 1, 1) gives 3
        // and stays. A background shrunk to nothing could not be seen.
        if (scale.x * scale.x + scale.y * scale.y + scale.z * scale.z < 0.001f) o.SetLocalScale({1, 1, 1});
        // Ends a presentation an earlier level may have left before a new one is entered.
        background->EndMatch3Presentation();
        background->EnterMatch3GameplayPresentation(ResolveMatch3GameplayCamera(nullptr));
        Diag::Info(LogCategory, FrameLine("UiBackground.Open()"));
    }
    if (auto* hud = _hub.Match3GameUi.Get()) {
        hud->Open();
        _hub.PushTopMostWindow(*hud);
        hud->Init(board, _hub._profile, isRandomLevel, extraMoves);
        Diag::Info(LogCategory, FrameLine("Match3GameUi.Open()"));
    }
    // The camera is looked up again because it may have become available, or changed, while the
    // head-up display opened.
    if (background) background->RefreshMatch3GameplayCamera(ResolveMatch3GameplayCamera(nullptr));
    // Brings the canvases up to date now, before the watch below begins to wait for their render
    // pass.
    UI::Canvas::ForceUpdateCanvases();
    _hub._isMatch3Open = true;
    _hub.RayCastChanged.Raise(true);
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
    // Comes last because the watch counts a pass only when background and head-up display are both
    // shown.
    SchedulePreMatch3CloseAfterGameplayRendered();
}

void LevelRouter::SchedulePreMatch3CloseAfterGameplayRendered() {
    // A level opened without the cover has nothing to hand over, so no watch is started.
    if (!Shown(_hub.PreMatch3.Get())) return;
    _deferPreMatch3CloseUntilRendered = true;
    // Starting again resets the count and drops the old connection, so a second call waits for two
    // fresh passes.
    _gameplayCanvasRenderPassSeen = false;
    _canvasPassWatch.Disconnect();
    _canvasPassWatch = UI::UiRenderer::WillRenderCanvases().Subscribe([this] { ClosePreMatch3AfterGameplayRendered(); });
    // The camera serves the log only. Without one the first-render line is missing, but the cover
    // still closes.
    if (Camera* camera = ResolveMatch3GameplayCamera(nullptr)) {
        _match3CameraAwaitingRenderLog = camera;
        _cameraRenderWatch.Disconnect();
        _cameraRenderWatch = RenderPipeline::CameraRendered().Subscribe([this](Camera& c) { LogFirstMatch3CameraRender(c); });
    }
}

// Runs at each canvas pass while the watch is on and closes the cover on the second pass that
// finds the gameplay windows shown.
void LevelRouter::ClosePreMatch3AfterGameplayRendered() {
    if (!_deferPreMatch3CloseUntilRendered) return;
    // Passes before both windows are active do not count, however many there are.
    if (!Shown(_hub.UiBackground.Get()) || !Shown(_hub.Match3GameUi.Get())) return;
    // The event comes before the canvases are drawn, so at the first call the gameplay has not
    // reached the screen yet. That pass is only noted; by the next one it has been drawn, and the
    // cover can go.
    if (!_gameplayCanvasRenderPassSeen) {
        _gameplayCanvasRenderPassSeen = true;
        Diag::Info(LogCategory, FrameLine("Match3 UI canvas render pass (PreMatch3 still covering)"));
        return;
    }
    // The watch is ended before the cover closes, so whatever the close sets off cannot enter this
    // step again. It also drops the camera watch, whether or not that has logged.
    StopPreMatch3CloseWatch();
    // The cover may have been closed by other means while the watch was waiting.
    if (auto* cover = _hub.PreMatch3.Get(); Shown(cover)) {
        Diag::Info(LogCategory, FrameLine("PreMatch3.Close()"));
        cover->Close();
    }
}

void LevelRouter::LogFirstMatch3CameraRender(Camera& camera) {
    // The event reports every camera, so all but the awaited one are passed over. After the first
    // match the watch disconnects itself and the line is written once per level start.
    if (&camera != _match3CameraAwaitingRenderLog.Get()) return;
    _cameraRenderWatch.Disconnect();
    _match3CameraAwaitingRenderLog = nullptr;
    Diag::Info(LogCategory, FrameLine("First gameplay render"));
}

// Puts the whole watch back to idle. It may be called when no watch is running, as Unwire does.
void LevelRouter::StopPreMatch3CloseWatch() {
    _deferPreMatch3CloseUntilRendered = false;
    _gameplayCanvasRenderPassSeen = false;
    _canvasPassWatch.Disconnect();
    _cameraRenderWatch.Disconnect();
    _match3CameraAwaitingRenderLog = nullptr;
}

std::shared_ptr<UI::UiSprite> LevelRouter::CaptureGameplayBackgroundForTransition() {
    auto* background = _hub.UiBackground.Get();
    if (!background) return nullptr;
    std::shared_ptr<Sprite> view = background->CaptureCurrentGameplayView();
    // Null means there was no background or no view to capture, so callers must be ready to go
    // without a picture.
    return view ? UI::UiSprite::FromSprite(*view) : nullptr;
}

std::shared_ptr<UI::UiSprite> LevelRouter::ApplyRandomBackgroundSprite() {
    auto* background = _hub.UiBackground.Get();
    return background ? background->ApplyRandomBackgroundSprite() : nullptr;
}

// ---- during the level ----

void LevelRouter::Match3GameUi_PauseBtnClicked() {
    _hub.PlayClip("CloseMiniWindow");
    // The cover belongs to the button's path: OpenPauseMenu called directly opens the menu without
    // touching it.
    OpenPauseMenu();
    _hub.OpenDarkBg(0);
}

void LevelRouter::OpenPauseMenu() {
    if (auto* pause = _hub.PauseMenu.Get()) {
        pause->Open();
        _hub.PushTopMostWindow(*pause);
    }
}

void LevelRouter::PauseMenu_CloseBtnClicked() {
    _hub.PopTopMostWindow();
    _hub.CloseDarkBg(-1);
}

void LevelRouter::PauseMenu_SettingBtnPressed() {
    // The pause menu leaves the stack and closes before the settings open, so the settings do not
    // lie on top of a menu that is gone.
    _hub.PopTopMostWindow();
    if (auto* pause = _hub.PauseMenu.Get()) pause->Close();
    _hub.OpenDarkBg(0);
    _hub.Router<MetaRouter>().OpenSettingMenu();
    _hub.PlayClip("CloseMiniWindow");
}

// The menu is taken off the stack but not closed here, which is why
// ExitConfirmAfterMove_ResumeGame looks whether it is still shown.
void LevelRouter::OnPauseMenu_ExitBtnClicked() {
    _hub.PopTopMostWindow();
    _hub.PauseMenuExitBtnClicked.Raise();
}

void LevelRouter::OpenExitConfirmation() {
    if (auto* confirm = _hub.ExitConfirmAfterMove.Get()) {
        confirm->Open();
        _hub.PushTopMostWindow(*confirm);
    }
}

void LevelRouter::ExitConfirmAfterMove_ResumeGame() {
    // Closing is conditional because the pause menu may already have gone. The pop that follows is
    // for the confirmation window.
    if (auto* pause = _hub.PauseMenu.Get(); Shown(pause)) pause->Close();
    _hub.PopTopMostWindow();
    _hub.CloseDarkBg(-1);
}

// A missing profile or state counts as ended too, so the player then gets the energy notice.
bool LevelRouter::InfiniteEnergyEnded() const {
    // The puzzle controller's comparison: ended once the end is not later than now, so at the
    // end instant both agree that a notice is due.
    return !(_hub._profile && _hub._profile->State && _hub._profile->State->InfiniteEnergyEndTime > Timers::GameTime::Now());
}

void LevelRouter::ExitConfirmAfterMove_ConfirmExit() {
    _hub.PopTopMostWindow();
    // While infinite energy runs, leaving costs none, so there is no notice to show. Closing the
    // level is a separate step, ConfirmCloseMatch3Game.
    if (!InfiniteEnergyEnded()) return;
    if (auto* notice = _hub.EnergyReduction.Get()) notice->Open();
}

// The full return from a level: stack, head-up display, background, sounds, cover and flags.
// EndMatch3GameplayUi is the quiet form, which leaves the stack, the sounds and the cover to its
// caller.
void LevelRouter::ConfirmCloseMatch3Game() {
    _hub.PopTopMostWindow();
    if (auto* hud = _hub.Match3GameUi.Get(); Shown(hud)) hud->Close();
    if (auto* background = _hub.UiBackground.Get()) background->ForceEndMatch3PresentationAndClose();
    _hub.PlayClip("CloseMiniWindow");
    _hub.PlayClip("HomeEditorMusic");
    _hub.CloseDarkBg(-1);
    _hub.RayCastChanged.Raise(false);
    _hub._isMatch3Open = false;
}

void LevelRouter::EndMatch3GameplayUi(bool closeHud) {
    // With closeHud false the head-up display stays up while the background presentation and the
    // open flag still end.
    if (closeHud)
        if (auto* hud = _hub.Match3GameUi.Get(); Shown(hud)) hud->Close();
    if (auto* background = _hub.UiBackground.Get()) background->ForceEndMatch3PresentationAndClose();
    _hub._isMatch3Open = false;
    _hub.RayCastChanged.Raise(false);
}

void LevelRouter::PreloadVideoAd(EAdZone zone) {
    _hub.PreloadVideoAdZone.Raise(zone);
}

void LevelRouter::Match3GameUi_WinBtnClicked(std::int32_t amount) {
    // Negative amounts stop here, because the cast below would turn -1 into 4294967295. An amount
    // of 100 earns 100 coins and 100 coupons; the gems are 500 whatever the amount. The button is
    // subscribed in a development build only.
    if (!_hub._wallet || amount < 0) return;
    const auto n = static_cast<std::uint32_t>(amount);
    _hub._wallet->Earn(CurrencyName::Coin, n, "Cheat", -1);
    _hub._wallet->Earn(CurrencyName::Coupon, n, "Cheat", -1);
    _hub._wallet->Earn(CurrencyName::Gem, 500, "Cheat", -1);
}

// ---- the level's end ----

void LevelRouter::OpenNoEnergy() {
    if (auto* window = _hub.NoEnergy.Get()) {
        window->Open();
        // NoEnergy_Closed takes this entry off again when the window reports that it has closed.
        _hub.PushTopMostWindow(*window);
    }
}

void LevelRouter::NoEnergy_Closed() {
    _hub.PopTopMostWindow();
}

void LevelRouter::OpenMatch3OutOfMoves() {
    // The video is asked for before the window opens, so that loading has a head start on the
    // player's choice.
    _hub.PreloadVideoAdZone.Raise(EAdZone::Match3Lose);
    if (auto* lost = _hub.Match3OutOfMoves.Get()) {
        lost->Open();
        _hub.PushTopMostWindow(*lost);
    }
}

// Only passes the wish on: the window stays on the stack and the level still counts as open until
// the purchase is dealt with.
void LevelRouter::Match3OutOfMoves_PurchaseBtnClicked() {
    _hub.PurchaseExtraMovesByGem.Raise();
}

void LevelRouter::Match3OutOfMoves_ConfirmedLooseGame() {
    _hub.PopTopMostWindow();
    _hub.RayCastChanged.Raise(false);
    _hub._isMatch3Open = false;
    // Raised after the flags have changed, so listeners already find the level marked as closed.
    _hub.Match3OutOfMovesConfirmed.Raise();
}

void LevelRouter::OpenMatch3Win(std::uint32_t coins, std::uint32_t levelReward, std::uint32_t coupons,
                                  bool isRandomLevel, std::uint32_t gemsForVideo, Profile::PlayerProfileV3* profile) {
    _hub.PreloadVideoAdZone.Raise(EAdZone::Match3Finish);
    if (auto* win = _hub.Match3Win.Get()) {
        // The data is set before the window opens. A null profile falls back to the hub's own.
        // Unlike the out-of-moves window, this one is not pushed on the stack.
        win->SetData(coins, levelReward, coupons, _hub._audioPlayer.Get(), isRandomLevel, gemsForVideo,
                     profile ? profile : _hub._profile);
        win->Open();
    }
}

void LevelRouter::Match3Win_WinNextBtnClicked() {
    if (_hub._tutorialSegment) {
        // Step 7 starts the wall's part of the home tutorial; DialogueRouter hides it when the
        // wall is selected in the editor.
        _hub._tutorialSegment->HideStep(6);
        _hub._tutorialSegment->HideStep(14);
        _hub._tutorialSegment->ShowStep(7, false);
    }
    if (auto* hud = _hub.Match3GameUi.Get(); Shown(hud)) hud->Close();
    if (auto* background = _hub.UiBackground.Get()) background->ForceEndMatch3PresentationAndClose();
    _hub._isMatch3Open = false;
    _hub.RayCastChanged.Raise(false);
    _hub.PlayClip("HomeEditorMusic");
    // Raised last, so listeners start from a home screen with the board gone, the flags reset and
    // the music changed.
    _hub.Match3WinNextButtonClicked.Raise();
}

void LevelRouter::HomeLevelWinning_OkClicked() {
    if (auto* window = _hub.HomeLevelWinning.Get()) window->Close();
    // The reward is paid before the event, so listeners read the new balance. Without a wallet or
    // game data nothing is paid, but the level still counts as completed.
    if (_hub._wallet && _hub._gameData) Profile::GameRewards::PayHomeStageWin(*_hub._wallet, *_hub._gameData);
    _hub.CurrentLevelCompleted.Raise();
}

void LevelRouter::ShowCollectedCoins(std::uint32_t coinsWon, std::uint32_t couponsWon, std::function<void()> onDone) {
    auto* animator = _hub.CoinsAnimator.Get();
    // The caller may be waiting for onDone to go on, so without an animator it runs at once. It is
    // tested first, because calling an empty std::function throws.
    if (!animator) {
        if (onDone) onDone();
        return;
    }
    animator->Init(coinsWon, couponsWon, _hub._audioPlayer.Get());
    animator->Open(std::move(onDone));
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
