#pragma once
// The home game's own windows as the home UI hub fetches and drives them: the stage dialogue
// window, the stage selection and the decoration editor panel. These carry the events and
// operations the hub uses; each window's content comes with its own feature.

#include <memory>
#include <string>
#include <vector>

#include "core/ui/window.h"
#include "home_design/dialogue/dlg_views.h"
#include "platform/util/event.h"
#include "profile/game_data.h"

namespace Quillmoor::Core::AssetStreaming {
class AssetLoader;
}
namespace Quillmoor::Core::Modules::Audio {
class AudioPlayer;
}
namespace Quillmoor::Profile {
class PlayerProfileV3;
struct GameState;
}  // namespace Quillmoor::Profile

namespace Quillmoor::HomeDesign {

class ChallengeModule;

// The one dialogue window every dialogue manager plays on.
using DlgUiController = DialogueSystem::DlgUiController;


// The stage selection: career and challenge stages.
class LevelSelectionCanvas : public Core::Modules::GUI::Window {
public:
    Platform::Event<> CloseBtnClicked;
    Platform::Event<const Profile::StageData&> EnterButtonClicked;
    Platform::Event<> CurrentLevelCompleted;
    Platform::Event<const std::string&> DownloadChallenge;
    Platform::Event<const std::string&> NotEnoughGem;

    virtual void Init(const std::vector<Profile::StageData>& stages,
                      Core::AssetStreaming::AssetLoader* loader, const Profile::GameData* gameData) {
        _stageCount = stages.size();
        (void)loader;
        (void)gameData;
    }
    using Window::Init;
    virtual void SetState(Profile::GameState* state) { (void)state; }
    virtual void SetChallengeData(Profile::PlayerProfileV3* profile, ChallengeModule* challenges) {
        (void)profile;
        (void)challenges;
    }
    std::size_t stageCount() const { return _stageCount; }

private:
    std::size_t _stageCount = 0;
};

// The decoration editor panel of the room.
class HomeEditorCanvas : public Core::Modules::GUI::Window {
public:
    Platform::Event<> CloseUiWindow;
    Platform::Event<> OnCancelSetChange;
    Platform::Event<> OnNotEnoughResourceFinished;
    Platform::Event<> OnNotEnoughResourceStarted;
    Platform::Event<> OnActionSelected;
    Platform::Event<> OnLoadSetPreviewForFirstTime;
    Platform::Event<> OnSetViewChanged;
    Platform::Event<> OnSetChangeConfirmed;
    Platform::Event<bool> RayCastChanged;
};

}  // namespace Quillmoor::HomeDesign
