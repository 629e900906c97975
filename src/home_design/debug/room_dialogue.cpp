/*
 * Plays one dialogue block in a window over the room. Build creates the window and the player and
 * fills in its fields; Start loads the record, joins a manager to the window and plays the block,
 * either at once or when its own content loader is ready. Update adds the keys, and OnDestroy
 * undoes the connections.
 */
#include "home_design/debug/room_dialogue.h"

#include "core/content/character_cache.h"
#include "core/logging/log.h"
#include "home_design/dialogue/dlg_views.h"
#include "home_design/home_log.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::HomeDesign {

using namespace Platform;
using namespace DialogueSystem;
using Core::AssetStreaming::CharacterCache;

RoomDialogue& RoomDialogue::Build(Scene& scene, const std::string& stageTitle, const std::string& block) {
    SceneObject& canvasObject = scene.CreateObject("DialogueCanvas");
    UI::EnsureRectTransform(canvasObject);
    UI::AddScreenCanvas(canvasObject, 5000);  // over the room and its panel
    DlgUiController& window = BuildDialogueWindow(canvasObject.CreateChild("DlgUiController"));
    auto& player = scene.CreateObject("RoomDialogue").AddComponent<RoomDialogue>();
    player.record = "Dialogue/" + stageTitle;
    player.block = block;
    player.window = &window;
    return player;
}

void RoomDialogue::Start() {
    auto loaded = SceneDialogueData::Load(record);
    if (!loaded.data) {
        _error = loaded.error;
        HomeLog::Warn(_error);
        return;
    }
    // The manager is built on this data, so the data comes first. It is also declared first in the
    // class, so it is destroyed after the manager.
    _data = std::make_unique<SceneDialogueData>(std::move(*loaded.data));
    _manager = std::make_unique<DlgManager>(*_data);
    DlgUiController* w = window.Get();
    if (!w) return;
    _manager->Init(*w);
    // Connected before PlayBlock, so a block that finishes at once is still reported.
    _finished = _manager->DialogueBlockFinished.Subscribe([this](const std::string& name) {
        const std::string line = "dialogue finished " + name;
        Logger::Log::Info("Home", line);
        if (onLine) onLine(line);
    });
    // The portraits come from the character cache, which needs a content loader; outside the
    // start-up nobody has made one, so this developer scene makes its own.
    if (!CharacterCache::BoundLoader()) {
        _loader = std::make_shared<Core::AssetStreaming::AssetLoader>();
        _loader->Init();
        _loader->Load([self = Ref<RoomDialogue>(this)](Core::DI::IModule&) {
            if (!self) return;
            // The cache gets its loader before the block starts to ask for portraits.
            CharacterCache::Initialize(self->_loader);
            self->_manager->PlayBlock(self->block);
        });
        return;
    }
    _manager->PlayBlock(block);
}

void RoomDialogue::Update() {
    DlgUiController* w = window.Get();
    // The keys work only while the window is showing.
    if (!w || !w->sceneObject().activeInHierarchy()) return;
    if (Input::GetKeyDown(KeyCode::Space)) w->GoNext();
    if (Input::GetKeyDown(KeyCode::S)) w->SkipBtnClicked();
}

void RoomDialogue::OnDestroy() {
    // Disconnected first, so a finish raised during Exit is not reported.
    _finished.Disconnect();
    if (_manager) _manager->Exit();
    // _loader is set only when this scene made its own, so a loader bound by others stays.
    if (_loader) CharacterCache::DetachLoaderIfCurrent(_loader);
}

}  // namespace Quillmoor::HomeDesign
