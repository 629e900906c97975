// The hub's routing around the stage's story: the icon layer leaves when a dialogue starts and
// comes back with its enter animation 0.45 s after one ends; the home tutorial moves on at each
// player action; the challenge announcement plays its dialogue and opens the challenge list; the
// room photo blocks the screen while it runs.

#include "core/app/game_time.h"
#include "home_design/home_trace.h"
#include "home_ui/game_ui_manager.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

namespace {
constexpr float IconReplayDelaySeconds = 0.45f;
constexpr float AnnounceDelaySeconds = 1.0f;

// The editor's tutorial flag, for an editor that has one.
template <typename Editor>
void SetEditorTutorialActive(Editor& editor, bool state) {
    if constexpr (requires { editor._isTutorialActive = state; }) editor._isTutorialActive = state;
}
}  // namespace

// ---- dialogues and the icon replay ----

void GameUiManager::DialogueBlockStarted(const std::string& blockName) {
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
    StartRoutine(PlaySceneUiIconAnimationForDialogue(blockName));
}

Routine GameUiManager::PlaySceneUiIconAnimationForDialogue(std::string blockName) {
    if (auto* icons = SceneUiController.Get(); icons && icons->IsUiOpen()) {
        icons->Close();
        co_await WaitSeconds(IconReplayDelaySeconds);
    }
    if (blockName == "EventDlg") OpenDarkBg(1);
    if (blockName.find("Day") != std::string::npos) OpenDarkBg(1);
}

void GameUiManager::DialogueBlockFinished(const std::string& blockName) {
    CloseDarkBg(1);
    if (_tutorialSegment) {
        if (blockName == "Blueprint") ShowTutorialStep(1);
        if (blockName == "Sofa") ShowTutorialStep(5);
        if (blockName == "Wall") ShowTutorialStep(11);
    }
    if (blockName == "EventDlg") {
        if (auto* icons = SceneUiController.Get()) icons->Close();
        if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
        if (auto* stages = LevelSelection.Get()) {
            stages->Open("Challenge");
            PushTopMostWindow(*stages);
        }
        RecordChallengeAnnounced();
        if (auto* dialogue = DlgUiController.Get()) dialogue->Close();
        OnEventAnnouncementEnded();
    } else if (blockName != "Next Level" && blockName != "Intro" && blockName != "Final") {
        CancelPendingSceneUiIconReplay();
        _openSceneUiIconsCoroutine = StartRoutine(OpenSceneUiIconsAfterDialogue());
    }
    if (eventPopUpShown && blockName != "EventDlg" && blockName != "Intro")
        if (auto* icons = SceneUiController.Get()) icons->StartRandomLevelTutorial();
}

void GameUiManager::CancelPendingSceneUiIconReplay() {
    if (_openSceneUiIconsCoroutine) StopRoutine(_openSceneUiIconsCoroutine);
    _openSceneUiIconsCoroutine = {};
}

Routine GameUiManager::OpenSceneUiIconsAfterDialogue() {
    co_await WaitSeconds(IconReplayDelaySeconds);
    _openSceneUiIconsCoroutine = {};
    auto* icons = SceneUiController.Get();
    if (!icons || FinalPhotoSequence::IsPhotoModeActive() || _suppressSceneUiIconReplay) co_return;
    std::int32_t lastWon = 0, instagram = 0;
    if (_profile) {
        if (_profile->State) lastWon = _profile->State->LastMatch3LevelWon;
        if (_profile->IntVariables) {
            auto it = _profile->IntVariables->find(ToString(SocialActionName::Instagram));
            if (it != _profile->IntVariables->end()) instagram = it->second;
        }
    }
    icons->OpenWithIconEnterAnimation(lastWon, instagram);
    EnsureShopOffersInitialized();
    CheckForShopOffers();
}

// ---- the challenge announcement ----

void GameUiManager::StartEventAnnouncement() {
    // Until its "EventDlg" ends the announcement counts as running.
    _eventAnnouncementRunning = true;
    LevelFlowTrace::Step("GameUiManager.EventAnnounce");
    if (_eventAnnounceRoutine) StopRoutine(_eventAnnounceRoutine);
    _eventAnnounceRoutine = StartRoutine(EventAnnounce());
}

Routine GameUiManager::EventAnnounce() {
    co_await WaitSeconds(AnnounceDelaySeconds);
    _eventAnnounceRoutine = {};
    auto* window = DlgUiController.Get();
    const ChallengeEventData* event = _activeChallengeEvent.get();
    if (!window || !event || !event->AnnounceDialogue) {
        // Nothing to play: the announcement ends as if its dialogue had.
        DialogueBlockFinished("EventDlg");
        co_return;
    }
    _eventDlgConnections.DisconnectAll();
    if (_eventDlgManager) _eventDlgManager->Exit();
    _eventDlgManager = std::make_unique<DialogueSystem::DlgManager>(*event->AnnounceDialogue);
    _eventDlgManager->Init(*window);
    // A block that cannot play ends at once on the player, not on the window: pass that end on.
    _eventDlgConnections.Add(_eventDlgManager->DialogueBlockFinished.Subscribe([this](const std::string& name) {
        if (_eventDlgStarting) DialogueBlockFinished(name);
    }));
    _eventDlgStarting = true;
    _eventDlgManager->PlayBlock("EventDlg");
    _eventDlgStarting = false;
}

void GameUiManager::RecordChallengeAnnounced() {
    const ChallengeEventData* event = _activeChallengeEvent.get();
    if (!event || !_profile) return;
    const std::string key = "challenge:" + event->Name.value_or("");
    if (event->IsFixedEvent) {
        if (!_profile->TimeVariable) _profile->TimeVariable.emplace();
        _profile->TimeVariable->try_emplace(key, Timers::GameTime::Now());
    }
    if (!_profile->StringVariables) _profile->StringVariables.emplace();
    (*_profile->StringVariables)[key] = "Announced";
}

void GameUiManager::EventPopUp_OKBtnClicked() {
    PopTopMostWindow();
    if (auto* icons = SceneUiController.Get()) icons->StartRandomLevelTutorial();
}

// ---- the home tutorial ----

void GameUiManager::ShowTutorialStep(int step) {
    if (_tutorialSegment) _tutorialSegment->ShowStep(step, false);
}

void GameUiManager::HideTutorialStep(int step) {
    if (_tutorialSegment) _tutorialSegment->HideStep(step);
}

void GameUiManager::TutorialSegmentTutorialStateChanged(bool state, int step) {
    if (auto* editor = HomeEditorCanvas.Get()) SetEditorTutorialActive(*editor, state);
    if (auto* icons = SceneUiController.Get()) icons->SetTutorialState(state, step);
    TutorialStateChanged.Raise(state);
}

void GameUiManager::HomeEditorCanvas_OnActionSelected(const std::string& decoration) {
    if (decoration == "Sofa") {
        HideTutorialStep(1);
        ShowTutorialStep(2);
    } else if (decoration == "Wall") {
        HideTutorialStep(7);
        ShowTutorialStep(8);
    } else if (decoration == "SingleSofa") {
        HideTutorialStep(11);
        ShowTutorialStep(12);
    }
}

void GameUiManager::HomeEditorCanvas_OnLoadSetPreviewForFirstTime(const std::string& decoration) {
    if (decoration == "Sofa") {
        HideTutorialStep(2);
        ShowTutorialStep(3);
    } else if (decoration == "Wall") {
        HideTutorialStep(8);
        ShowTutorialStep(9);
    }
}

void GameUiManager::HomeEditorCanvas_OnSetViewChanged(const std::string& decoration) {
    if (decoration == "Sofa") {
        HideTutorialStep(3);
        ShowTutorialStep(4);
    } else if (decoration == "Wall") {
        HideTutorialStep(9);
        ShowTutorialStep(10);
    }
}

void GameUiManager::HomeEditorCanvas_OnSetChangeConfirmed(const std::string& decoration) {
    if (decoration == "Sofa") HideTutorialStep(4);
    if (decoration == "Wall") HideTutorialStep(10);
}

void GameUiManager::NotEnoughResourceStarted() {
    HideTutorialStep(12);
    ShowTutorialStep(13);
}

void GameUiManager::NotEnoughResourceFinished() {
    if (auto* icons = SceneUiController.Get()) icons->ShowAnimatedArrow();
}

void GameUiManager::HomeEditorCanvas_OnCancelSetChange() {
    OpenSceneUiController();
}

void GameUiManager::HomeEditorCanvas_OnCloseWindow() {
    if (auto* icons = SceneUiController.Get()) icons->Close();
}

// ---- the room photo ----

void GameUiManager::FinalPhotoSequence_PhotoModeBlockingStarted() {
    SuppressSceneUiIconReplay();
    if (_photoModeUiBlocked) return;
    _photoModeUiBlocked = true;
    if (auto* icons = SceneUiController.Get()) icons->Close();
    if (auto* editor = HomeEditorCanvas.Get()) editor->Close();
    OpenDarkBg(0);
    RayCastChanged.Raise(true);
}

void GameUiManager::FinalPhotoSequence_PhotoModeBlockingEnded() {
    if (!_photoModeUiBlocked) return;
    _photoModeUiBlocked = false;
    CloseDarkBg(-1);
    RayCastChanged.Raise(false);
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
