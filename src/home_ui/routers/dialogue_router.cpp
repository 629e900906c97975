// The hub's routing around the stage's story: the icon layer leaves when a dialogue starts and
// comes back with its enter animation 0.45 s after one ends; the home tutorial moves on at each
// player action; the challenge announcement plays its dialogue and opens the challenge list; the
// room photo blocks the screen while it runs.

#include "home_ui/routers/dialogue_router.h"

#include "core/app/game_time.h"
#include "home_design/home_trace.h"
#include "home_ui/routers/shop_router.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "profile/game_state.h"
#include "profile/player_profile.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using namespace Platform;

namespace {
// One delay serves two waits: between the icon layer closing and the cover opening when a block
// starts, and between a block's end and the icons' return.
constexpr float IconReplayDelaySeconds = 0.45f;
constexpr float AnnounceDelaySeconds = 1.0f;

// The editor's tutorial flag, for an editor that has one.
template <typename Editor>
void SetEditorTutorialActive(Editor& editor, bool state) {
    // The test is settled at compile time for each editor type; for a type without the flag the
    // function compiles to nothing, so the caller needs no test of its own.
    if constexpr (requires { editor._isTutorialActive = state; }) editor._isTutorialActive = state;
}

// The decoration a spot event of the editor names: ActionSetData.Info of its first argument, by
// pointer or reference; an event without arguments names none.
[[maybe_unused]] std::string DecorationName() {
    return {};
}
// Only the first argument is looked at. One whose Info is "Sofa" gives "Sofa", whatever follows
// it.
template <typename Spot, typename... Rest>
std::string DecorationName(Spot&& spot, Rest&&...) {
    // The pointer form is tried first, as it alone needs a null test. A null spot gives an empty
    // name, which matches no branch of the tutorial handlers, so the tutorial stays where it is.
    if constexpr (requires { spot->Info; })
        return spot ? std::string(spot->Info) : std::string();
    else if constexpr (requires { spot.Info; })
        return std::string(spot.Info);
    else
        return {};
}
}  // namespace

// ---- wiring ----

void DialogueRouter::Wire() {
    // The windows are dereferenced here without a test, so the hub must have fetched them before
    // Wire runs. The handlers test most windows again with Get() when they fire.
    Listen(_hub.DlgUiController->DialogueBlockFinished,
           [this](const std::string& b) { DialogueBlockFinished(b); });
    Listen(_hub.DlgUiController->DialogueBlockStarted, [this](const std::string& b) { DialogueBlockStarted(b); });

    HomeDesign::HomeEditorCanvas& editor = *_hub.HomeEditorCanvas;
    Listen(editor.CloseUiWindow, [this] { HomeEditorCanvas_OnCloseWindow(); });
    Listen(editor.OnCancelSetChange, [this](auto&&...) { HomeEditorCanvas_OnCancelSetChange(); });
    Listen(editor.OnNotEnoughResourceFinished, [this] { NotEnoughResourceFinished(); });
    Listen(editor.OnNotEnoughResourceStarted, [this] { NotEnoughResourceStarted(); });
    // The spot events name their decoration (ActionSetData.Info) in their first argument.
    Listen(editor.OnActionSelected,
           [this](auto&&... spot) { HomeEditorCanvas_OnActionSelected(DecorationName(spot...)); });
    Listen(editor.OnLoadSetPreviewForFirstTime,
           [this](auto&&... spot) { HomeEditorCanvas_OnLoadSetPreviewForFirstTime(DecorationName(spot...)); });
    Listen(editor.OnSetViewChanged,
           [this](auto&&... spot) { HomeEditorCanvas_OnSetViewChanged(DecorationName(spot...)); });
    Listen(editor.OnSetChangeConfirmed,
           [this](auto&&... spot) { HomeEditorCanvas_OnSetChangeConfirmed(DecorationName(spot...)); });
    // The coin feedback feeds the same two handlers as the editor's own shortage events, so the
    // tutorial moves on whichever of them reports it.
    Listen(InsufficientCoinsFeedback::Started(), [this] { NotEnoughResourceStarted(); });
    Listen(InsufficientCoinsFeedback::Finished(), [this] { NotEnoughResourceFinished(); });
    Listen(_hub.EventPopUp->EnterButtonClicked, [this] { EventPopUp_OKBtnClicked(); });
    Listen(FinalPhotoSequence::PhotoModeBlockingStarted(),
           [this] { FinalPhotoSequence_PhotoModeBlockingStarted(); });
    Listen(FinalPhotoSequence::PhotoModeBlockingEnded(),
           [this] { FinalPhotoSequence_PhotoModeBlockingEnded(); });
}

// Clears the flag only; a waiting announcement routine and the dialogue player are left as they
// are.
void DialogueRouter::OnEventAnnouncementEnded() {
    _eventAnnouncementRunning = false;
}

// Cancelling the pending replay is not enough by itself: a later block end would start a new one.
// That one reads the hub's flag after its delay and gives up. This router does not reset the
// flags.
void DialogueRouter::SuppressSceneUiIconReplay() {
    _hub._suppressSceneUiIconReplay = true;
    _hub.SuppressedFlag() = true;
    CancelPendingSceneUiIconReplay();
}

// ---- dialogues and the icon replay ----

void DialogueRouter::DialogueBlockStarted(const std::string& blockName) {
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
    // The editor goes at once, but the icon layer's exit has to be waited for, so the rest runs as
    // a routine.
    _hub.StartRoutine(PlaySceneUiIconAnimationForDialogue(blockName));
}

// The name is taken by value because the routine outlives the call: after the first wait a
// reference to the caller's string could dangle.
Routine DialogueRouter::PlaySceneUiIconAnimationForDialogue(std::string blockName) {
    if (auto* icons = _hub.SceneUiController.Get(); icons && icons->IsUiOpen()) {
        icons->Close();
        co_await WaitSeconds(IconReplayDelaySeconds);
    }
    // Other blocks play without the cover. The search is case-sensitive and matches anywhere in
    // the name: "Day 2" opens the cover, "Sofa" does not.
    if (blockName == "EventDlg") _hub.OpenDarkBg(1);
    if (blockName.find("Day") != std::string::npos) _hub.OpenDarkBg(1);
}

// Takes a block's end in a fixed order: cover, tutorial, then either the announcement's end or the
// icon replay, and last the random-level tutorial. "Sofa", for example, shows step 5 and schedules
// the icons, while "Final" schedules nothing.
void DialogueRouter::DialogueBlockFinished(const std::string& blockName) {
    _hub.CloseDarkBg(1);
    if (_hub._tutorialSegment) {
        // These steps follow a dialogue rather than an editor action: 5 continues after the sofa's
        // steps 1 to 4, and 11 after the wall's steps 7 to 10.
        if (blockName == "Blueprint") ShowTutorialStep(1);
        if (blockName == "Sofa") ShowTutorialStep(5);
        if (blockName == "Wall") ShowTutorialStep(11);
    }
    if (blockName == "EventDlg") {
        if (auto* icons = _hub.SceneUiController.Get()) icons->Close();
        if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
        if (auto* stages = _hub.LevelSelection.Get()) {
            stages->Open("Challenge");
            _hub.PushTopMostWindow(*stages);
        }
        // Recorded even when there is no challenge list to open. The running flag falls last, so
        // eventAnnouncementRunning() is still true while the list opens.
        RecordChallengeAnnounced();
        if (auto* dialogue = _hub.DlgUiController.Get()) dialogue->Close();
        OnEventAnnouncementEnded();
    } else if (blockName != "Next Level" && blockName != "Intro" && blockName != "Final") {
        // The old wait must go before its handle is overwritten, or both would run. Two blocks
        // ending 0.2 s apart thus give one replay, 0.45 s after the second.
        CancelPendingSceneUiIconReplay();
        _openSceneUiIconsCoroutine = _hub.StartRoutine(OpenSceneUiIconsAfterDialogue());
    }
    // Stands apart from the chain above: "Next Level" and "Final" bring no icons back but still
    // reach this call once the event pop-up has been shown.
    if (_hub.eventPopUpShown && blockName != "EventDlg" && blockName != "Intro")
        if (auto* icons = _hub.SceneUiController.Get()) icons->StartRandomLevelTutorial();
}

// Does nothing harmful when no replay waits. Emptying the handle also makes
// sceneUiIconReplayPending() report false.
void DialogueRouter::CancelPendingSceneUiIconReplay() {
    if (_openSceneUiIconsCoroutine) _hub.StopRoutine(_openSceneUiIconsCoroutine);
    _openSceneUiIconsCoroutine = {};
}

Routine DialogueRouter::OpenSceneUiIconsAfterDialogue() {
    co_await WaitSeconds(IconReplayDelaySeconds);
    // The wait is over, so the handle is emptied before any early exit; otherwise the replay would
    // still count as pending.
    _openSceneUiIconsCoroutine = {};
    auto* icons = _hub.SceneUiController.Get();
    // Tested after the wait, not before it, because the room photo or a suppression can begin
    // during the 0.45 s.
    if (!icons || FinalPhotoSequence::IsPhotoModeActive() || _hub._suppressSceneUiIconReplay) co_return;
    // A missing profile, state or variable leaves its value at 0; the lookup uses find, so it adds
    // no entry to the profile.
    std::int32_t lastWon = 0, instagram = 0;
    if (_hub._profile) {
        if (_hub._profile->State) lastWon = _hub._profile->State->LastMatch3LevelWon;
        if (_hub._profile->IntVariables) {
            auto it = _hub._profile->IntVariables->find(ToString(SocialActionName::Instagram));
            if (it != _hub._profile->IntVariables->end()) instagram = it->second;
        }
    }
    icons->OpenWithIconEnterAnimation(lastWon, instagram);
    // Offers are set up before they are checked, and only when the icons really came back: the
    // early exit above skips both.
    _hub.Router<ShopRouter>().EnsureShopOffersInitialized();
    _hub.Router<ShopRouter>().CheckForShopOffers();
}

// ---- the challenge announcement ----

void DialogueRouter::StartEventAnnouncement() {
    // Until its "EventDlg" ends the announcement counts as running.
    _eventAnnouncementRunning = true;
    LevelFlowTrace::Step("GameUiManager.EventAnnounce");
    // A second call within the one-second delay restarts the wait, so the dialogue plays once.
    if (_eventAnnounceRoutine) _hub.StopRoutine(_eventAnnounceRoutine);
    _eventAnnounceRoutine = _hub.StartRoutine(EventAnnounce());
}

Routine DialogueRouter::EventAnnounce() {
    co_await WaitSeconds(AnnounceDelaySeconds);
    _eventAnnounceRoutine = {};
    // Window and event are read after the wait, since either may have changed during it.
    auto* window = _hub.DlgUiController.Get();
    const ChallengeEventData* event = _hub._activeChallengeEvent.get();
    if (!window || !event || !event->AnnounceDialogue) {
        // Nothing to play: the announcement ends as if its dialogue had.
        DialogueBlockFinished("EventDlg");
        co_return;
    }
    // The old player is cut off before it exits, so nothing it raises on the way out reaches this
    // router.
    _eventDlgConnections.DisconnectAll();
    if (_eventDlgManager) _eventDlgManager->Exit();
    _eventDlgManager = std::make_unique<DialogueSystem::DlgManager>(*event->AnnounceDialogue);
    _eventDlgManager->Init(*window);
    // A block that cannot play ends at once on the player, not on the window: pass that end on.
    _eventDlgConnections.Add(_eventDlgManager->DialogueBlockFinished.Subscribe([this](const std::string& name) {
        if (_eventDlgStarting) DialogueBlockFinished(name);
    }));
    // The flag is up only while PlayBlock runs. An end the player reports later is ignored here,
    // as the window's own event, subscribed in Wire, carries it; handling both would finish the
    // announcement twice.
    _eventDlgStarting = true;
    _eventDlgManager->PlayBlock("EventDlg");
    _eventDlgStarting = false;
}

void DialogueRouter::RecordChallengeAnnounced() {
    const ChallengeEventData* event = _hub._activeChallengeEvent.get();
    if (!event || !_hub._profile) return;
    // An event named "Spring" is stored under "challenge:Spring"; one without a name under
    // "challenge:".
    const std::string key = "challenge:" + event->Name.value_or("");
    if (event->IsFixedEvent) {
        if (!_hub._profile->TimeVariable) _hub._profile->TimeVariable.emplace();
        // try_emplace keeps an existing entry, so announcing a fixed event again does not move its
        // first recorded time. The "Announced" text below is simply written again.
        _hub._profile->TimeVariable->try_emplace(key, Timers::GameTime::Now());
    }
    if (!_hub._profile->StringVariables) _hub._profile->StringVariables.emplace();
    (*_hub._profile->StringVariables)[key] = "Announced";
}

void DialogueRouter::EventPopUp_OKBtnClicked() {
    _hub.PopTopMostWindow();
    if (auto* icons = _hub.SceneUiController.Get()) icons->StartRandomLevelTutorial();
}

// ---- the home tutorial ----

void DialogueRouter::ShowTutorialStep(int step) {
    // The null test sits here and in HideTutorialStep, so the editor handlers can name steps
    // without asking whether a tutorial exists.
    if (_hub._tutorialSegment) _hub._tutorialSegment->ShowStep(step, false);
}

void DialogueRouter::HideTutorialStep(int step) {
    if (_hub._tutorialSegment) _hub._tutorialSegment->HideStep(step);
}

// The hub's event is raised last, so its listeners find the editor and the icon layer already
// updated.
void DialogueRouter::TutorialSegmentTutorialStateChanged(bool state, int step) {
    if (auto* editor = _hub.HomeEditorCanvas.Get()) SetEditorTutorialActive(*editor, state);
    if (auto* icons = _hub.SceneUiController.Get()) icons->SetTutorialState(state, step);
    _hub.TutorialStateChanged.Raise(state);
}

// First link of each chain: the sofa goes from 1 to 2 here, to 3 at the first preview, to 4 at a
// view change, and 4 is hidden on confirmation. The wall runs the same way from 7 to 10. Other
// decorations leave the tutorial alone.
void DialogueRouter::HomeEditorCanvas_OnActionSelected(const std::string& decoration) {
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

void DialogueRouter::HomeEditorCanvas_OnLoadSetPreviewForFirstTime(const std::string& decoration) {
    if (decoration == "Sofa") {
        HideTutorialStep(2);
        ShowTutorialStep(3);
    } else if (decoration == "Wall") {
        HideTutorialStep(8);
        ShowTutorialStep(9);
    }
}

void DialogueRouter::HomeEditorCanvas_OnSetViewChanged(const std::string& decoration) {
    if (decoration == "Sofa") {
        HideTutorialStep(3);
        ShowTutorialStep(4);
    } else if (decoration == "Wall") {
        HideTutorialStep(9);
        ShowTutorialStep(10);
    }
}

// Only hides: the next step, 5 or 11, is shown when the decoration's dialogue block ends.
void DialogueRouter::HomeEditorCanvas_OnSetChangeConfirmed(const std::string& decoration) {
    if (decoration == "Sofa") HideTutorialStep(4);
    if (decoration == "Wall") HideTutorialStep(10);
}

// Step 13 then stays until LevelRouter hides it at the press of the play button.
void DialogueRouter::NotEnoughResourceStarted() {
    HideTutorialStep(12);
    ShowTutorialStep(13);
}

void DialogueRouter::NotEnoughResourceFinished() {
    if (auto* icons = _hub.SceneUiController.Get()) icons->ShowAnimatedArrow();
}

void DialogueRouter::HomeEditorCanvas_OnCancelSetChange() {
    _hub.OpenSceneUiController();
}

void DialogueRouter::HomeEditorCanvas_OnCloseWindow() {
    if (auto* icons = _hub.SceneUiController.Get()) icons->Close();
}

// ---- the room photo ----

void DialogueRouter::FinalPhotoSequence_PhotoModeBlockingStarted() {
    // Comes before the guard, so a repeated start still cancels a replay scheduled in the
    // meantime. The rest runs once per photo.
    SuppressSceneUiIconReplay();
    if (_photoModeUiBlocked) return;
    _photoModeUiBlocked = true;
    if (auto* icons = _hub.SceneUiController.Get()) icons->Close();
    if (auto* editor = _hub.HomeEditorCanvas.Get()) editor->Close();
    _hub.OpenDarkBg(0);
    _hub.RayCastChanged.Raise(true);
}

void DialogueRouter::FinalPhotoSequence_PhotoModeBlockingEnded() {
    // An end without a start is ignored; otherwise it would close a cover that another window had
    // opened.
    if (!_photoModeUiBlocked) return;
    _photoModeUiBlocked = false;
    _hub.CloseDarkBg(-1);
    _hub.RayCastChanged.Raise(false);
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus
