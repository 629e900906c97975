#include "match3_view/match3_debug_scene.h"

#include "core/logging/log.h"
#include "match3/board/board.h"
#include "match3/cells/cell.h"
#include "match3/editor/level_editor.h"
#include "match3/editor/level_editor_palette.h"
#include "match3/editor/level_selector.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/views/grid_click_detector.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/grid_click_detector.h"
#include "match3_view/board/puzzle_camera.h"
#include "match3_view/level_selector_energy.h"
#include "match3_view/level_windows_hub.h"
#include "match3_view/look/look_prototypes.h"
#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/text/world_text.h"

#include <cctype>
#include <cmath>

namespace Quillmoor::Match3::View {

namespace {

constexpr float kEditorCellPixels = 64;
using Platform::Color;
using Platform::Input;
using Platform::KeyCode;
using Platform::Rect;

constexpr std::string_view Channel = "Match3";

Color BlockColour(BlockColor c) {
    switch (c) {
        case BlockColor::Red: return Color::FromRGBA8(0xE0, 0x3C, 0x3C);
        case BlockColor::Green: return Color::FromRGBA8(0x3C, 0xC0, 0x50);
        case BlockColor::Cyan: return Color::FromRGBA8(0x3C, 0xC8, 0xE0);
        case BlockColor::Purple: return Color::FromRGBA8(0x9C, 0x50, 0xD8);
        case BlockColor::Yellow: return Color::FromRGBA8(0xF0, 0xD2, 0x3C);
        case BlockColor::Orange: return Color::FromRGBA8(0xF0, 0x8C, 0x28);
        default: return Color::FromRGBA8(0xB4, 0x96, 0x78);
    }
}

// Keys for the selector: digits type the number, Return plays, R restarts, arrows step, Tab slides.
// Plays go through the energy gate.
class SelectorKeys : public Platform::Component {
public:
    SelectorKeys(LevelSelector* selector, SelectorEnergyGate* gate) : _selector(selector), _gate(gate) {}

protected:
    void Play() {
        if (_gate)
            _gate->Play();
        else
            _selector->InitGame();
    }
    void Start() override {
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
    Platform::Ref<Platform::WorldText> _number;
    Platform::Ref<Platform::WorldText> _result;
};

// The editor scene's owner of the layers, the record and the test play.
class LevelEditorHost : public Platform::Component {
public:
    LevelEditorHost(std::string levelId, std::string saveFolder)
        : _levelId(std::move(levelId)), _saveFolder(std::move(saveFolder)) {}

protected:
    void Start() override {
        auto loaded = Level::LevelLibrary::Load(_levelId);
        if (!loaded.Ok()) {
            Logger::Log::Error(Channel, "Level editor: cannot open level '" + _levelId + "': " + loaded.error);
            return;
        }
        _editor.boardData = std::shared_ptr<BoardData>(loaded.level.release());
        _layers.Attach(_editor);
        _editor.allTiles = BoardEditor::PaletteFromLevel(*_editor.boardData);
        _editor.LoadLevel(false);
        _controller = &sceneObject().AddComponent<PuzzleController>();
        _editor.puzzleController = _controller;
        Logger::Log::Info(Channel, "Level editor: level " + _levelId + " loaded");
    }
    void OnDisable() override { _overlay = Platform::ScopedConnection(); }
    void Update() override {
        if (!_editor.boardData) return;
        if (!_overlay.Connected())
            if (auto* engine = Platform::Engine::Current())
                _overlay = engine->renderPipeline().AddOverlay(11, [this](Platform::Renderer& r) { Draw(r); });
        // Tab picks the layer, N and B the palette tile; a left click paints it, a right click erases.
        auto layers = _editor.AllLayers();
        if (Input::GetKeyDown(KeyCode::Tab)) _layer = (_layer + 1) % layers.size();
        if (!_editor.allTiles.empty()) {
            if (Input::GetKeyDown(KeyCode::N)) _tile = (_tile + 1) % _editor.allTiles.size();
            if (Input::GetKeyDown(KeyCode::B))
                _tile = (_tile + _editor.allTiles.size() - 1) % _editor.allTiles.size();
        }
        if (auto at = PointerCell()) {
            if (Input::GetMouseButtonDown(0) && !_editor.allTiles.empty())
                layers[_layer]->SetTile(*at, _editor.allTiles[_tile]);
            if (Input::GetMouseButtonDown(1)) layers[_layer]->SetTile(*at, nullptr);
        }
        try {
            if (Input::GetKeyDown(KeyCode::S)) Save();
            if (Input::GetKeyDown(KeyCode::L)) _editor.LoadLevel(false);
            if (Input::GetKeyDown(KeyCode::P)) _editor.SaveAndTestPlay();
        } catch (const std::exception& e) {
            Logger::Log::Error(Channel, std::string("Level editor: ") + e.what());
        }
    }

private:
    static constexpr float kCell = kEditorCellPixels;

    // The painted area with a margin of one cell, centred on the screen.
    std::pair<float, float> Origin(Platform::Vector2Int screen) const {
        const auto& level = *_editor.boardData;
        const float w = kCell * static_cast<float>(level.width + 2), h = kCell * static_cast<float>(level.height + 2);
        return {(static_cast<float>(screen.x) - w) / 2 - kCell * static_cast<float>(level.boardOffset.x - 1),
                (static_cast<float>(screen.y) - h) / 2 + kCell * static_cast<float>(level.height + level.boardOffset.y + 1)};
    }
    Rect TileRect(BoardEditor::TilePosition p, Platform::Vector2Int screen) const {
        auto [ox, oy] = Origin(screen);
        return {ox + kCell * static_cast<float>(p.x), oy - kCell * static_cast<float>(p.y + 1), kCell, kCell};
    }
    std::optional<BoardEditor::TilePosition> PointerCell() const {
        auto* engine = Platform::Engine::Current();
        if (!engine) return std::nullopt;
        const auto screen = engine->screenSize();
        auto [ox, oy] = Origin(screen);
        const auto mouse = Input::mousePosition();
        const float py = static_cast<float>(screen.y) - mouse.y;
        return BoardEditor::TilePosition{static_cast<int>(std::floor((mouse.x - ox) / kCell)),
                                         static_cast<int>(std::floor((oy - py) / kCell)), 0};
    }
    void Draw(Platform::Renderer& r) {
        const auto screen = r.OutputSize();
        for (const auto& [p, tile] : _layers.cell.Tiles()) {
            const Rect rect = TileRect(p, screen);
            const bool spawner = tile->sprite == "spawner";
            r.FillRect(rect, spawner ? Color::FromRGBA8(0x40, 0x60, 0x40) : Color::FromRGBA8(0x2A, 0x30, 0x55));
            r.DrawRect(rect, Color::FromRGBA8(0x12, 0x15, 0x2B));
        }
        for (const auto& [p, tile] : _layers.block.Tiles()) {
            Rect rect = TileRect(p, screen);
            rect = {rect.x + 6, rect.y + 6, rect.width - 12, rect.height - 12};
            auto* block = dynamic_cast<const BoardEditor::BlockTile*>(tile.get());
            r.FillRect(rect, BlockColour(block && block->blockViewData ? block->blockViewData->blockType.color : BlockColor::None));
        }
        for (auto* layer : _editor.AllLayers()) {
            if (layer == &_layers.cell || layer == &_layers.block) continue;
            for (const auto& [p, tile] : layer->Tiles()) r.DrawRect(TileRect(p, screen), Color::FromRGBA8(0xC8, 0xE6, 0xFF), 3);
        }
    }

    void Save() {
        _editor.SaveLevel();
        const auto record = Level::BoardDataToRecord(*_editor.boardData).dump(2);
        const std::string name = "level-" + _levelId + ".json";
        auto path = _saveFolder.empty() ? Platform::AppPaths::DataPath(name) : Platform::SafeJoin(_saveFolder, name);
        if (!path) {
            Logger::Log::Error(Channel, "Level editor: refused save name: " + path.error);
            return;
        }
        auto written = Platform::Files::AtomicReplace(*path.path, record);
        if (!written.ok)
            Logger::Log::Error(Channel, "Level editor: save failed: " + written.error);
        else
            Logger::Log::Info(Channel, "Level editor: saved " + path.path->string());
    }

    std::string _levelId;
    std::string _saveFolder;
    BoardEditor::EditorLayers _layers;
    BoardEditor::BoardEditor _editor;
    PuzzleController* _controller = nullptr;
    Platform::ScopedConnection _overlay;
    std::size_t _layer = 0;
    std::size_t _tile = 0;
};

}  // namespace

void RegisterMatch3DebugScene(Platform::Engine& engine) {
    engine.scenes().RegisterScene(kMatch3DebugScene, [](Platform::Scene& scene) {
        Drawn::CreatePuzzleCamera();
        // The level windows' hub with the profile and the energy the selector plays on.
        auto& hub = scene.CreateObject("GameUiManager").AddComponent<LevelWindowsHub>();
        auto& root = scene.CreateObject("LevelSelector");
        auto& selector = root.AddComponent<LevelSelector>();
        auto& gate = root.AddComponent<SelectorEnergyGate>(&selector, &hub);
        root.AddComponent<SelectorKeys>(&selector, &gate);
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
