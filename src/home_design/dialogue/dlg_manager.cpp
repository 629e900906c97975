/*
 * Plays dialogue blocks by name in a window and remembers which of them were seen. PlayBlock shows
 * the window and hands it the block; when the window reports the end, DeActivateBlock marks the
 * block, passes the event on, and the window is hidden. Init must come before SetState, because it
 * resets every block to unseen and would wipe restored flags.
 */
#include "home_design/dialogue/dlg_manager.h"

#include "home_design/dialogue/dlg_views.h"
#include "home_design/home_trace.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::DialogueSystem {

DlgManager::DlgManager(const SceneDialogueData& sceneDialogueData) : _sceneDialogueData(sceneDialogueData) {}
DlgManager::~DlgManager() = default;

void DlgManager::Init(DlgUiController& window) {
    _dlgMgrUiController = &window;
    window.sceneObject().SetActive(false);
    _windowFinished = window.DialogueBlockFinished.Subscribe(
        [this](const std::string& name) { DlgMgrUiControllerDialogueBlockFinished(name); });
    _dlgBlockStates.clear();
    // Every block gets an entry at once, so GetState also lists those not yet seen.
    for (const DlgBlockData& block : _sceneDialogueData.DlgBlockDataList) _dlgBlockStates[block.BlockName] = false;
}

void DlgManager::Exit() { _windowFinished.Disconnect(); }

const DlgBlockData* DlgManager::Find(const std::string& blockName) const {
    for (const DlgBlockData& block : _sceneDialogueData.DlgBlockDataList)
        if (block.BlockName == blockName) return &block;
    return nullptr;
}

// Returns true only if the block was started. An unknown or already seen block still raises
// DialogueBlockFinished, without a start event, so a listener waiting for the end can carry on.
bool DlgManager::PlayBlock(const std::string& blockName) {
    const DlgBlockData* block = Find(blockName);
    if (!block) {
        HomeDesign::LevelFlowTrace::Step("DlgManager.PlayBlock", "block not found: " + blockName);
        DialogueBlockFinished.Raise(blockName);
        return false;
    }
    if (IsBlockViewed(blockName)) {
        DialogueBlockFinished.Raise(blockName);
        return false;
    }
    DialogueBlockStarted.Raise(blockName);
    // Set before the window receives the block, because DeActivateBlock compares against it to
    // decide whether the block counts as seen.
    _activeBlock = block;
    if (DlgUiController* window = _dlgMgrUiController.Get()) {
        window->sceneObject().SetActive(true);
        window->InitBlock(*block);
    }
    return true;
}

bool DlgManager::PlayFirstBlock() {
    if (_sceneDialogueData.DlgBlockDataList.empty()) return false;
    return PlayBlock(_sceneDialogueData.DlgBlockDataList.front().BlockName);
}

bool DlgManager::PlayFinalDialogue() {
    HomeDesign::LevelFlowTrace::Step("DlgManager.PlayFinalDialogue");
    return PlayBlock("Final");
}

// Gives "Final" until it has been seen, and "Next Level" from then on.
bool DlgManager::PlayLastBlock() { return IsBlockViewed("Final") ? PlayBlock("Next Level") : PlayFinalDialogue(); }

// A name with no entry counts as unseen.
bool DlgManager::IsBlockViewed(const std::string& blockName) const {
    auto it = _dlgBlockStates.find(blockName);
    return it != _dlgBlockStates.end() && it->second;
}

bool DlgManager::HasBlock(const std::string& blockName) const { return !blockName.empty() && Find(blockName); }

void DlgManager::DeActivateBlock(const std::string& blockName) {
    // Only the block this manager showed counts as seen; another manager's block on the shared
    // window must not mark (or lose) ours.
    if (_activeBlock && _activeBlock->BlockName == blockName) _dlgBlockStates[blockName] = true;
    _activeBlock = nullptr;
    DialogueBlockFinished.Raise(blockName);
}

void DlgManager::DlgMgrUiControllerDialogueBlockFinished(const std::string& blockName) {
    DeActivateBlock(blockName);
    if (DlgUiController* window = _dlgMgrUiController.Get()) window->sceneObject().SetActive(false);
}

// A save without block states leaves the flags as they are. Otherwise only the names it lists are
// overwritten, and an empty record counts as unseen. Names that match no block are kept as well,
// so GetState returns them again.
void DlgManager::SetState(const Profile::StageState& state) {
    if (!state.DlgBlockStates) return;
    for (const auto& [name, record] : *state.DlgBlockStates) _dlgBlockStates[name] = record && record->IsBlockViewed;
}

DlgManager::BlockStates DlgManager::GetState() const {
    BlockStates states;
    for (const auto& [name, viewed] : _dlgBlockStates) states[name] = HomeDesign::DlgBlockState{viewed};
    return states;
}

}  // namespace Quillmoor::DialogueSystem
