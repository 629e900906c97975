#pragma once
// DialogueRouter: the hub's routing around the stage's story: the icon layer leaves when a
// dialogue starts and comes back with its enter animation after one ends; the home tutorial moves
// on at each player action; the challenge announcement plays its dialogue and opens the challenge
// list; the room photo blocks the screen while it runs.

#include <memory>
#include <string>

#include "home_ui/game_ui_manager.h"
#include "home_ui/routers/hub_router.h"
#include "platform/tasks/routine.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class DialogueRouter : public HubRouter {
public:
    using HubRouter::HubRouter;
    void Wire() override;

    void SuppressSceneUiIconReplay();
    void CancelPendingSceneUiIconReplay();
    void TutorialSegmentTutorialStateChanged(bool state, int step);
    void StartEventAnnouncement();
    // The challenge announcement has ended (its dialogue "EventDlg" finished).
    void OnEventAnnouncementEnded();
    bool eventAnnouncementRunning() const { return _eventAnnouncementRunning; }
    bool photoModeUiBlocked() const { return _photoModeUiBlocked; }
    bool sceneUiIconReplayPending() const { return static_cast<bool>(_openSceneUiIconsCoroutine); }
    const DialogueSystem::DlgManager* eventDlgManager() const { return _eventDlgManager.get(); }

    // ---- handlers ----
    void DialogueBlockFinished(const std::string& blockName);
    void DialogueBlockStarted(const std::string& blockName);
    void HomeEditorCanvas_OnCloseWindow();
    void HomeEditorCanvas_OnCancelSetChange();
    void NotEnoughResourceFinished();
    void NotEnoughResourceStarted();
    void HomeEditorCanvas_OnActionSelected(const std::string& decoration);
    void HomeEditorCanvas_OnLoadSetPreviewForFirstTime(const std::string& decoration);
    void HomeEditorCanvas_OnSetViewChanged(const std::string& decoration);
    void HomeEditorCanvas_OnSetChangeConfirmed(const std::string& decoration);
    void EventPopUp_OKBtnClicked();
    void FinalPhotoSequence_PhotoModeBlockingStarted();
    void FinalPhotoSequence_PhotoModeBlockingEnded();

private:
    Platform::Routine EventAnnounce();
    Platform::Routine OpenSceneUiIconsAfterDialogue();
    Platform::Routine PlaySceneUiIconAnimationForDialogue(std::string blockName);
    void RecordChallengeAnnounced();
    void ShowTutorialStep(int step);
    void HideTutorialStep(int step);

    bool _photoModeUiBlocked = false;
    Platform::RoutineHandle _openSceneUiIconsCoroutine;
    Platform::RoutineHandle _eventAnnounceRoutine;
    std::unique_ptr<DialogueSystem::DlgManager> _eventDlgManager;
    Platform::ConnectionBag _eventDlgConnections;
    bool _eventDlgStarting = false;
    bool _eventAnnouncementRunning = false;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
