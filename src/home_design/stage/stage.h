#pragma once
// Stage: the logic of one room. The meta controller enters it with its saved state (SetState) or
// a new one (CreateState) and stores GetState whenever StageStateUpdated is raised. The stage
// offers the spots group by group through the editor, pays for a confirmed spot and applies it,
// pays a progress prize when one falls due, plays the room's story blocks and, once every spot is
// decorated, runs the reward, "Final", the stage-won window and "Next Level".
// It reaches the home screen only through HomeUiHub.
//
// Sound choices where the flow leaves it open: a payment the wallet refuses at confirmation
// (currency locked, balance fallen since the pick) cancels the change like Cancel and plays the
// coins-low toast; a spot without a changer is never offered.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/window.h"
#include "home_design/decor/action_set.h"
#include "home_design/dialogue/dlg_manager.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"
#include "profile/game_data.h"
#include "profile/game_state.h"

namespace Quillmoor::Economy {
class Wallet;
class EnergyModule;
}  // namespace Quillmoor::Economy
namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}

namespace Quillmoor::HomeDesign {

class HomeEditorCanvas;
class HomeUiHub;
class RewardController;
class VfxManager;

class Stage : public Platform::Component {
public:
    Stage() = default;
    Stage(const Stage& o)
        : Component(o), _vfxManager(o._vfxManager), _reward(o._reward), _dialogueRecord(o._dialogueRecord) {}

    Platform::Event<> StageStateUpdated;

    // Set in the room's scene.
    Platform::Ref<VfxManager> _vfxManager;
    Platform::Ref<RewardController> _reward;
    std::string _dialogueRecord;  // "Dialogue/Stage_1"; loaded at entry when no data was given
    DialogueSystem::SceneDialogueData _dialogueData;

    void Enter(std::shared_ptr<Economy::Wallet> wallet, HomeUiHub* gameUiManager,
               const Profile::StageData& data, Core::Modules::Audio::AudioPlayer* audioPlayer,
               Economy::EnergyModule* energyModule, bool loadedBySystem);
    void SetState(const Profile::StageState& state);
    // Before the stage is entered: every spot shows what `state` saved (a spot it does not name, or
    // every spot without a state, shows the undecorated look).
    void ShowSavedLook(const Profile::StageState* state);
    void CreateState();
    const Profile::StageState& GetState();
    void Exit();
    bool PlayNextLevelDialogue();
    void MarkStageFlowFinished();
    // The room is finished: later state updates store it as completed.
    void MarkLevelCompleted() { _state.IsLevelCompleted = true; }
    int GetCompletedActionsCount() const;
    int GetActionsCount() const { return static_cast<int>(_itemSets.size()); }
    const Profile::StageData& StageData() const { return _data; }
    void nextStep();

    // The offer rule: the spots the editor offers now (rebuilds the list).
    const std::vector<ActionSetData*>& GetActiveActions();
    void PopulateItemSets();
    std::string ResolveDecorDialogueBlockName(ActionSetData* data) const;
    void PlayDecorItemDialogue(ActionSetData* data);

    // Each clip the stage plays, with its delay (tests; the audio player plays it too).
    std::function<void(const std::string&, float)> clipObserver;

    // What tests and the whole-room run look at.
    const std::vector<Platform::Ref<ActionSet>>& ItemSets() const { return _itemSets; }
    ActionSet* FindSet(const std::string& name) const;
    DialogueSystem::DlgManager* DlgManager() const { return _dlgManager.get(); }
    bool Is3DClickable() const { return _is3DClickable; }
    bool HasState() const { return _hasState; }
    bool Entered() const { return _entered; }

    // The editor's confirmation and the stage's other handlers (public for the editor's tests).
    void HomeEditorCanvasOnSetChangeConfirmed(ActionSetData* data, int index);
    void OnActionSetPressed(ActionSetData* data, ActionSetState* state);

protected:
    void OnDestroy() override;

private:
    HomeUiHub* Hub() const;
    HomeEditorCanvas* Editor() const;
    void Play(const char* clip, float delay = 0) const;
    void CloseDialogueWindow() const;
    void OpenEditor() const;
    void CloseSceneUi() const;
    void RestoreCompletedStageUi();
    void OnDialogueBlockStarted(const std::string& block);
    void OnDialogueBlockFinished(const std::string& block);
    void OnBluePrintClosed();
    void OnRewardCompleted();
    void StartCompletionFlow();
    void PayPrize(const Profile::StageProgressPrizeData& prize, const std::string& blockName);
    void SetActive3D(bool on) { _is3DClickable = on; }

    std::vector<Platform::Ref<ActionSet>> _itemSets;
    std::vector<std::pair<std::string, Platform::Ref<ActionSet>>> _itemsTable;
    Profile::StageData _data;
    std::unique_ptr<DialogueSystem::DlgManager> _dlgManager;
    Profile::StageState _state;
    bool _hasState = false;
    bool _entered = false;
    Platform::Ref<HomeEditorCanvas> _homeEditorCanvas;
    HomeUiHub* _gameUiManager = nullptr;  // checked against the installed hub before each use
    Platform::Ref<Core::Modules::GUI::Window> _blueprint;
    std::vector<ActionSetData*> _activeSetDataList;
    std::shared_ptr<Economy::Wallet> _wallet;
    Platform::Ref<Core::Modules::Audio::AudioPlayer> _audioPlayer;
    Platform::Ref<Economy::EnergyModule> _energyModule;
    bool _isLoadedBySystem = false;
    bool _is3DClickable = false;
    bool _isTutorialActive = false;
    bool _awaitingCompletionFlowEnd = false;
    std::string _tempDataSetName;
    Platform::ConnectionBag _subscriptions;  // removed by Exit
    Platform::ConnectionBag _spotSubscriptions;
    Platform::Connection _prizeWindowClosed;
};

// The stage scene file's "Stage" component: {"type": "Stage", "vfxManager": "Vfx", "reward": "Reward",
// "dialogue": "Dialogue/Stage_1"} (paths from the room's root).
void RegisterStageSceneComponent();

}  // namespace Quillmoor::HomeDesign
