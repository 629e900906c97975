#pragma once
// DlgManager: plays the blocks of one dialogue asset on the shared dialogue window, each at most
// once, and reports the start and end of each block by name. It marks its active block viewed only
// when the window reports the end of that very block, and forgets its active block either way, so
// a block cut short by another manager's block on the shared window plays again later.
// Every manager on one window re-raises the name of every block the window ends.

#include <map>
#include <string>

#include "home_design/dialogue/dialogue_data.h"
#include "platform/scene/ref.h"
#include "platform/util/event.h"
#include "profile/game_state.h"
#include "profile/home_saved_records.h"

namespace Quillmoor::DialogueSystem {

class DlgUiController;

class DlgManager {
public:
    explicit DlgManager(const SceneDialogueData& sceneDialogueData);
    ~DlgManager();
    DlgManager(const DlgManager&) = delete;
    DlgManager& operator=(const DlgManager&) = delete;

    Platform::Event<const std::string&> DialogueBlockFinished;
    Platform::Event<const std::string&> DialogueBlockStarted;

    void Init(DlgUiController& window);
    void Exit();

    bool PlayBlock(const std::string& blockName);
    bool PlayFirstBlock();
    bool PlayBlueprintBlock() { return PlayBlock("Blueprint"); }
    bool PlayFinalDialogue();
    bool PlayLastBlock();
    bool IsBlockViewed(const std::string& blockName) const;
    bool HasBlock(const std::string& blockName) const;
    void FinishSkippedBlock(const std::string& blockName) { DialogueBlockFinished.Raise(blockName); }
    void DeActivateBlock(const std::string& blockName);

    using BlockStates = std::map<std::string, Profile::Nullable<HomeDesign::DlgBlockState>>;
    // A missing record (nil) counts as unviewed.
    void SetState(const Profile::StageState& state);
    BlockStates GetState() const;

    const DlgBlockData* activeBlock() const { return _activeBlock; }

private:
    void DlgMgrUiControllerDialogueBlockFinished(const std::string& blockName);
    const DlgBlockData* Find(const std::string& blockName) const;

    const SceneDialogueData& _sceneDialogueData;
    Platform::Ref<DlgUiController> _dlgMgrUiController;
    std::map<std::string, bool> _dlgBlockStates;
    const DlgBlockData* _activeBlock = nullptr;
    Platform::ScopedConnection _windowFinished;
};

}  // namespace Quillmoor::DialogueSystem
