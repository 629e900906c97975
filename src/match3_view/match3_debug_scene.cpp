#include "match3_view/match3_debug_scene.h"
#include "match3_view/level_editor_host.h"

#include "core/content/asset_loader.h"
#include "core/controllers/controller.h"
#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "core/logging/log.h"
#include "core/ui/ui_prototypes.h"
#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/editor/level_editor.h"
#include "match3/editor/level_editor_palette.h"
#include "match3/editor/level_selector.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/views/board_view_data_loader.h"
#include "match3/views/i_grid_click_detector.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/grid_click_detector.h"
#include "match3_view/board/puzzle_camera.h"
#include "match3_view/level_selector_energy.h"
#include "match3_view/level_windows_hub.h"
#include "match3_view/look/editor_art.h"
#include "match3_view/look/look_prototypes.h"
#include "match3_view/look/look_sprites.h"
#include "match3_view/windows/layout_kit.h"
#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/text/world_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Quillmoor::Match3::View {

namespace {

using Platform::Color;
using Platform::Input;
using Platform::KeyCode;
using Platform::Rect;


// Keys for the selector: digits type the number, Return plays, R restarts, arrows step, Tab slides.
// Plays go through the energy gate.
class SelectorKeys : public Platform::Component {
public:
    SelectorKeys(LevelSelector* selector, SelectorEnergyGate* gate, std::string startLevel)
        : _selector(selector), _gate(gate), _startLevel(std::move(startLevel)) {}

protected:
    void Play() {
        if (_gate)
            _gate->Play();
        else
            _selector->InitGame();
    }
    void Start() override {
        if (!_startLevel.empty()) {
            _selector->inputText.clear();
            for (char c : _startLevel) _selector->Type(c);
        }
        Play();
        if (Platform::InputState::Current()) Input::StartTextInput();
        _number = &Label("LevelNumber", 7.5f);
        _result = &Label("Result", -7.5f);
    }
    void Update() override {
        for (char c : Input::inputString()) _selector->Type(c);
        if (Input::GetKeyDown(KeyCode::Backspace) && !_selector->inputText.empty()) _selector->inputText.pop_back();
        if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::R)) Play();
        if (Input::GetKeyDown(KeyCode::Right)) _selector->NextLevel();
        if (Input::GetKeyDown(KeyCode::Left)) _selector->PreviousLevel();
        if (Input::GetKeyDown(KeyCode::Tab)) _selector->TogglePanel();
        if (auto* number = _number.Get()) {
            if (number->text() != _selector->inputText) number->SetText(_selector->inputText);
            const auto& c = _selector->inputColor;
            number->color = Color{c[0], c[1], c[2], c[3]};
        }
        const std::string shown = _selector->resultShown ? _selector->resultText : "";
        if (auto* result = _result.Get(); result && result->text() != shown) result->SetText(shown);
    }

private:
    // A text on the board's render layer, above or below the board.
    Platform::WorldText& Label(const char* name, float y) {
        Platform::SceneObject& o = sceneObject().CreateChild(name);
        o.SetLayer(Drawn::kBoardRenderLayer);
        o.SetLocalPosition({0, y, 0});
        auto& text = o.AddComponent<Platform::WorldText>();
        text.fontSize = 0.8f;
        text.sortingOrder = 50;
        return text;
    }

    LevelSelector* _selector;
    SelectorEnergyGate* _gate;
    std::string _startLevel;
    Platform::Ref<Platform::WorldText> _number;
    Platform::Ref<Platform::WorldText> _result;
};

}  // namespace

void RegisterMatch3DebugScene(Platform::Engine& engine, const std::string& startLevel) {
    engine.scenes().RegisterScene(kMatch3DebugScene, [startLevel](Platform::Scene& scene) {
        Drawn::CreatePuzzleCamera();
        // The level windows' hub with the profile and the energy the selector plays on.
        auto& hub = scene.CreateObject("GameUiManager").AddComponent<LevelWindowsHub>();
        // A developer scene: the board's cheat buttons are shown.
        hub.SetDeveloperButtons(true);
        auto& root = scene.CreateObject("LevelSelector");
        auto& selector = root.AddComponent<LevelSelector>();
        auto& gate = root.AddComponent<SelectorEnergyGate>(&selector, &hub);
        root.AddComponent<SelectorKeys>(&selector, &gate, startLevel);
    });
}

void RegisterLevelEditorScene(Platform::Engine& engine, const std::string& levelId, const std::string& saveFolder) {
    engine.scenes().RegisterScene(kLevelEditorScene, [levelId, saveFolder](Platform::Scene& scene) {
        Drawn::CreatePuzzleCamera();
        auto& root = scene.CreateObject("BoardEditor");
        root.AddComponent<LevelEditorHost>(levelId, saveFolder);
    });
}

}  // namespace Quillmoor::Match3::View
