#pragma once
// --room NAME --dialogue BLOCK: the room's dialogue record ("Dialogue/<stage title>") played on a
// dialogue window over the room. A tap (or Space) completes a line's animation or advances; the
// skip button (or S) ends the block. A record that is refused is logged and the room goes on.

#include <functional>
#include <memory>
#include <string>

#include "core/content/asset_loader.h"
#include "home_design/dialogue/dialogue_data.h"
#include "home_design/dialogue/dlg_manager.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene.h"

namespace Quillmoor::DialogueSystem {
class DlgUiController;
}

namespace Quillmoor::HomeDesign {

class RoomDialogue : public Platform::Component {
public:
    std::string record;  // "Dialogue/Stage_1"
    std::string block;
    Platform::Ref<DialogueSystem::DlgUiController> window;
    std::function<void(const std::string& line)> onLine;

    DialogueSystem::DlgManager* manager() const { return _manager.get(); }
    const std::string& error() const { return _error; }

    // A canvas with the dialogue window and a RoomDialogue that plays `block` on Start.
    static RoomDialogue& Build(Platform::Scene& scene, const std::string& stageTitle, const std::string& block);

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::shared_ptr<Core::AssetStreaming::AssetLoader> _loader;
    std::unique_ptr<DialogueSystem::SceneDialogueData> _data;
    std::unique_ptr<DialogueSystem::DlgManager> _manager;
    std::string _error;
    Platform::ScopedConnection _finished;
};

}  // namespace Quillmoor::HomeDesign
