// The hub's side of the playing stage: the stage's state handed over at each stage change (its
// challenge, energy, tutorial and social records), the home return, the icon layer, the editor,
// the coin animation, the blueprint and the settings window with its sound switches.

#include "home_ui/routers/meta_router.h"

#include "core/audio/audio_player.h"
#include "core/controllers/controller.h"
#include "economy/wallet.h"
#include "home_design/tutorial/tutorial_segment.h"
#include "home_ui/icons/scene_ui_controller.h"
#include "home_ui/routers/dialogue_router.h"
#include "home_ui/routers/level_router.h"
#include "home_ui/routers/shop_router.h"
#include "home_ui/windows/leaderboard_menu.h"
#include "home_ui/windows/profile_menus.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"
#include "profile/profile_module.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;
using Economy::CurrencyName;

// ---- wiring ----

void MetaRouter::Wire() {
    // The icon layer, the editor and the blueprint controller are dereferenced without a test, so
    // the hub must hold them before Wire runs.
    Ui_Menus::SceneUiController& icons = *_hub.SceneUiController;
    Listen(icons.SettingBtnPressed, [this] { SettingMenu_Opened(); });
    // The editor is closed first and the event passed on afterwards, so listeners outside the hub
    // find the home editor already closed.
    Listen(icons.EventSwitchBtnClicked, [this] {
        SceneUiController_EventSwitchBtnClicked();
        _hub.SceneUiEventSwitchBtnClicked.Raise();
    });
    Listen(icons.EventTimeFinished, [this] { _hub.SceneUiEventTimeFinished.Raise(); });
    Listen(_hub.SettingMenu->CloseBtnClicked, [this] { SettingMenu_Closed(); });

    HomeDesign::HomeEditorCanvas& editor = *_hub.HomeEditorCanvas;
    Listen(editor.RayCastChanged, [this](bool on) { HomeEditorCanvas_RayCastChanged(on); });
    Listen(_hub.BlueprintController->BluePrintClosing, [this] { BlueprintController_BluePrintClosing(); });
    if (auto* settings = _hub.SettingMenu.Get())
        _subscriptions.Add(settings->SoundSettingsChanged.Subscribe([this](bool music, bool sfx) {
            // When someone outside the hub listens, that listener takes over the whole change and
            // nothing below runs. The switches are therefore applied and saved in one place only.
            if (!_hub.SettingSoundSettingsChanged.Empty()) return _hub.SettingSoundSettingsChanged.Raise(music, sfx);
            // Applied at once and kept with the profile, so the switches hold after a restart.
            if (auto* player = _hub._audioPlayer.Get()) player->SetSoundSetting(music, sfx);
            // Without a profile or its state the sound still changes at once, but there is nowhere
            // to keep the choice.
            if (_hub._profile && _hub._profile->State) {
                _hub._profile->State->IsMusicOn = music;
                _hub._profile->State->IsSfxOn = sfx;
            }
            if (auto context = Core::Controllers::Controller::Context)
                if (auto profiles = context->Get<Profile::ProfileModule>())
                    profiles->Save(Profile::SaveReason::SoundSettings);
        }));
}

void MetaRouter::Unwire() {
    // This connection is assigned directly and does not go through Listen, so it is dropped here
    // by name before the base class releases its own.
    _tutorialState.Disconnect();
    HubRouter::Unwire();
}

// Takes over the owners' state for a new stage, hands it to the windows, and last decides whether
// a challenge is announced or shown in a pop-up. The status checks read _hub._profile and not the
// parameter, so the hub's profile has to be in place before this call.
void MetaRouter::SetState(Profile::PlayerProfileV3* profile, ChallengeModule* challengeModule,
                             Economy::EnergyModule* energyModule, TutorialSegment* tutorialSegment,
                             const std::vector<SocialActionData>* socialData, bool randomMatch3Level) {
    _hub._energyModule = energyModule;
    _hub._challengeModule = challengeModule;
    // A null tutorial keeps the one from the stage before, while the energy and challenge modules
    // above are replaced even by null.
    if (tutorialSegment) _hub._tutorialSegment = tutorialSegment;

    bool seenRunning = false, seenNew = false, challengeAvailable = false;
    if (challengeModule) {
        // Each event with a matching status overwrites the active event and challengeAvailable, so
        // the last one in the list decides both, while seenRunning and seenNew only ever turn on.
        // With an InProgress event followed by an UpComing one, the upcoming event ends up active,
        // challengeAvailable is false and seenRunning is true.
        for (const auto& event : challengeModule->challengeEvents) {
            if (!event) continue;
            switch (challengeModule->GetStatus(*event, _hub._profile)) {
                case ChallengeState::UpComing:
                    _hub._activeChallengeEvent = event;
                    seenRunning = true;
                    challengeAvailable = false;
                    break;
                case ChallengeState::Announced:
                case ChallengeState::InProgress:
                    _hub._activeChallengeEvent = event;
                    seenRunning = true;
                    challengeAvailable = true;
                    break;
                case ChallengeState::Available:
                    _hub._activeChallengeEvent = event;
                    seenNew = true;
                    challengeAvailable = true;
                    break;
                default:
                    break;
            }
        }
    }

    if (auto* icons = _hub.SceneUiController.Get())
        icons->UpdateData(energyModule, challengeAvailable, randomMatch3Level);
    _hub.Router<ShopRouter>().EnsureShopOffersInitialized();
    _hub.Router<ShopRouter>().CheckForShopOffers();
    if (challengeAvailable)
        if (auto* icons = _hub.SceneUiController.Get()) icons->SetChallengeInfo(_hub._activeChallengeEvent.get());
    if (auto* hud = _hub.Match3GameUi.Get()) hud->SetChallengeState(challengeAvailable);
    if (auto* winning = _hub.HomeLevelWinning.Get(); winning && _hub._gameData) winning->Init(energyModule, *_hub._gameData);
    if (auto* stages = _hub.LevelSelection.Get()) stages->SetChallengeData(profile, challengeModule);

    // A null list clears the Instagram record too, so a link from an earlier stage is not offered
    // again.
    if (socialData) {
        if (auto* social = _hub.SocialMenu.Get()) social->Init(*socialData, _hub._profile);
        // Cleared before the search, so a list without an Instagram action leaves no old record
        // behind. With several such actions the first one counts.
        _hub._instagramConfig.reset();
        for (const SocialActionData& action : *socialData) {
            if (action._actionName == SocialActionName::Instagram) {
                _hub._instagramConfig = action;
                break;
            }
        }
    } else {
        _hub._instagramConfig.reset();
    }
    if (_hub._instagramConfig)
        if (auto* icons = _hub.SceneUiController.Get())
            if (auto* loader = icons->instagramLoader.Get()) loader->SetLink(_hub._instagramConfig->LinkAddress);

    if (_hub._tutorialSegment) {
        // Subscribed before Init, so a state change raised during Init already reaches the
        // dialogue router.
        _tutorialState = _hub._tutorialSegment->TutorialStateChanged.Subscribe(
            [this](bool active, int step) { _hub.Router<DialogueRouter>().TutorialSegmentTutorialStateChanged(active, step); });
        _hub._tutorialSegment->Init();
    }

    // An announcement still pending or playing is not started again, nor are the coupons paid
    // away twice: two announcement dialogues would stack.
    if (seenNew && !_hub.Router<DialogueRouter>().eventAnnouncementRunning()) {
        // Set before the running-event check further down. If one event is Available and another
        // InProgress, only the announcement starts and the pop-up stays closed in this call.
        _hub.eventPopUpShown = true;
        if (_hub._wallet) {
            // The whole coupon balance is paid away when a new challenge is announced: with 7
            // coupons, 7 are paid. A balance of 0 makes no payment at all.
            std::uint32_t coupons = _hub._wallet->GetAmount(CurrencyName::Coupon);
            if (coupons > 0) _hub._wallet->Pay(CurrencyName::Coupon, coupons, "Initial", -1);
        }
        _hub.Router<DialogueRouter>().StartEventAnnouncement();
    }
    // The event's name is what links it to a stage, so an event without a name opens no pop-up.
    if (seenRunning && !_hub.eventPopUpShown && _hub._activeChallengeEvent && _hub._activeChallengeEvent->Name) {
        for (const Profile::StageData& stage : _hub._stageDataList) {
            if (stage.Title != _hub._activeChallengeEvent->Name) continue;
            if (auto* popUp = _hub.EventPopUp.Get()) {
                // Marked as shown only once the window is known to exist. Without it, or without a
                // stage of that title, the flag stays false and a later SetState tries again.
                _hub.eventPopUpShown = true;
                // The status is asked for again because the loop above kept only the event and not
                // its state.
                popUp->Open(stage, *_hub._activeChallengeEvent,
                            _hub._challengeModule ? _hub._challengeModule->GetStatus(*_hub._activeChallengeEvent, _hub._profile)
                                             : ChallengeState::NotEligible,
                            _hub._profile);
                _hub.PushTopMostWindow(*popUp);
            }
            break;
        }
    }
}

// The sprite is taken by value and moved on, so the blueprint gets this call's share of it.
// Without a blueprint controller that share is released on return.
void MetaRouter::SetBlueprintImage(std::shared_ptr<UI::UiSprite> sprite) {
    if (auto* blueprint = _hub.BlueprintController.Get()) blueprint->SetImage(std::move(sprite));
}

void MetaRouter::BindGameplayCamera(Camera* camera) {
    if (auto* background = _hub.UiBackground.Get()) background->SetGameplayCamera(camera);
}

// ---- home return and backdrop ----

void MetaRouter::OpenSceneUiController() {
    // While the online mode is on screen the icon layer must stay closed. CloseOnlineMatch3Ui
    // clears this flag, so it has to run before the home screen is brought back.
    if (_hub._onlineMatch3UiActive) return;
    // Both suppression flags are cleared before the photo mode test, so they are reset even when
    // the icons are not opened.
    _hub._suppressSceneUiIconReplay = false;
    _hub.SuppressedFlag() = false;
    if (FinalPhotoSequence::IsPhotoModeActive()) return;
    _hub.RayCastChanged.Raise(false);
    if (!_hub.PreloadVideoAdZone.Empty()) {
        _hub.PreloadVideoAdZone.Raise(EAdZone::MainPage);
        _hub.PreloadVideoAdZone.Raise(EAdZone::Match3Start);
    }
    // Both values stay 0 when there is no profile, no variable map or no entry. The lookup uses
    // find, because operator[] would add an Instagram entry to the profile just by reading it.
    std::int32_t instagram = 0, lastWon = 0;
    if (_hub._profile) {
        if (_hub._profile->IntVariables) {
            auto it = _hub._profile->IntVariables->find(ToString(SocialActionName::Instagram));
            if (it != _hub._profile->IntVariables->end()) instagram = it->second;
        }
        if (_hub._profile->State) lastWon = _hub._profile->State->LastMatch3LevelWon;
    }
    if (auto* icons = _hub.SceneUiController.Get()) icons->Open(lastWon, instagram);
    _hub.Router<ShopRouter>().EnsureShopOffersInitialized();
    _hub.Router<ShopRouter>().CheckForShopOffers();
}

void MetaRouter::ReopenHomeScreen() {
    OpenSceneUiController();
    // The editor opens even when OpenSceneUiController returned early, as it does in photo mode or
    // with the online mode active.
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Open();
}

void MetaRouter::HomeReturn() {
    ReopenHomeScreen();
    _hub.PlayClip("CloseMiniWindow");
    _hub.CloseDarkBg(-1);
}

// The home tutorial's canvas draws over every window: while a level is played it stays hidden, so
// its arrow waits for the win window's Next button instead of lying over the board.
void MetaRouter::PresentTutorialOverLevel() {
    // The canvas is looked up anew on each call, so a tutorial handed over later by SetState is
    // picked up. If the tutorial, its "Canvas" child or the component is absent, nothing is
    // changed.
    TutorialSegment* tutorial = _hub._tutorialSegment.Get();
    SceneObject* canvasObject = tutorial ? tutorial->sceneObject().FindChild("Canvas") : nullptr;
    auto* canvas = canvasObject ? canvasObject->GetComponent<UI::Canvas>() : nullptr;
    if (!canvas) return;
    auto* win = _hub.Match3Win.Get();
    // Shown at home, or over a level once the win window is visible. With a level open and the win
    // window hidden or absent, the result is false.
    const bool show = !_hub._isMatch3Open || (win && win->sceneObject().activeInHierarchy());
    // Called each frame, so the canvas is touched only when its state really differs.
    if (canvas->enabled() != show) canvas->SetEnabled(show);
}

// ---- the puzzle controller's view (the rest is the level router's) ----

void MetaRouter::CloseHomeLayers() {
    if (auto* icons = _hub.SceneUiController.Get()) icons->Close();
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
}

// ---- small handlers of the icon layer, the editor and the blueprint ----

void MetaRouter::SceneUiController_EventSwitchBtnClicked() {
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
}

void MetaRouter::HomeEditorCanvas_RayCastChanged(bool on) {
    _hub.RayCastChanged.Raise(on);
}

void MetaRouter::BlueprintController_BluePrintClosing() {
    _hub.PlayClip("BlueprintClose", 1.0f);
}

void MetaRouter::CloseSceneUiController() {
    if (auto* icons = _hub.SceneUiController.Get()) icons->Close();
}

void MetaRouter::StartRandomLevelTutorial() {
    if (auto* icons = _hub.SceneUiController.Get()) icons->StartRandomLevelTutorial();
}

void MetaRouter::RefreshConnectivityGatedButtons() {
    if (auto* icons = _hub.SceneUiController.Get()) icons->RefreshConnectivityGatedButtons();
}

void MetaRouter::SetIfItsAChallengeLevel(bool isChallenge) {
    if (auto* icons = _hub.SceneUiController.Get()) icons->SetIfItsAChallengeLevel(isChallenge);
}

void MetaRouter::OpenHomeEditorCanvas() {
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Open();
}

void MetaRouter::CloseCoinsAnimator() {
    // Closes the animator only while its own object is switched on, so a repeated call does not
    // start a second close.
    if (auto* animator = _hub.CoinsAnimator.Get(); animator && animator->sceneObject().activeSelf()) animator->Close();
}

// ---- settings ----

void MetaRouter::SettingMenu_Opened() {
    // The icon button's path adds what belongs to the home screen, closing the editor and bringing
    // in the backdrop. OpenSettingMenu alone does neither, for callers that handle those
    // themselves.
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
    OpenSettingMenu();
    _hub.OpenDarkBg(0);
}

void MetaRouter::OpenSettingMenu() {
    auto* settings = _hub.SettingMenu.Get();
    if (!settings) return;
    if (_hub._profile) settings->RefreshPlayerDisplayName(_hub._profile);
    settings->Open();
    // The raycast signal and the window stack entry come after the window test, so a hub without a
    // settings window is left with neither. SettingMenu_Closed takes the entry off again.
    _hub.RayCastChanged.Raise(true);
    _hub.PushTopMostWindow(*settings);
}

void MetaRouter::SettingMenu_Closed() {
    // Popped before the next screen is chosen, because the pause window or the home screen must
    // not open with the closed settings window still on top of the stack.
    _hub.PopTopMostWindow();
    if (_hub._isMatch3Open)
        _hub.Router<LevelRouter>().OpenPauseMenu();
    else
        HomeReturn();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
