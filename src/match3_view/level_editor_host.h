#pragma once
// LevelEditorHost: the editor scene's owner of the painted layers, the record, the key help on
// screen and the test play. The test play runs the saved level through the puzzle controller with
// the level windows; when the level ends (or its start window is closed) the editor comes back
// with the layers as they were.

#include "core/content/asset_loader.h"
#include "core/controllers/controller.h"
#include "core/di/context.h"
#include "core/di/module_factory.h"
#include "core/logging/log.h"
#include "core/ui/ui_prototypes.h"
#include "match3/editor/level_editor.h"
#include "match3/editor/level_editor_palette.h"
#include "match3/level/level_loader.h"
#include "match3/puzzle/puzzle_controller.h"
#include "match3/views/board_view_data_loader.h"
#include "match3_view/level_windows_hub.h"
#include "match3_view/look/editor_art.h"
#include "match3_view/look/look_sprites.h"
#include "match3_view/windows/layout_kit.h"
#include "platform/app/engine.h"
#include "platform/files/app_paths.h"
#include "platform/files/file_io.h"
#include "platform/files/safe_join.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/text_label.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillmoor::Match3::View {

class LevelEditorHost : public Platform::Component {
    using Color = Platform::Color;
    using Input = Platform::Input;
    using KeyCode = Platform::KeyCode;
    using Rect = Platform::Rect;
    static constexpr std::string_view Channel = "Match3";
    static constexpr float kEditorCellPixels = 64;

public:
    static constexpr const char* KeysText =
        "Tab layer   N/B tile   left click paint   right click erase\n"
        "S save   L reload   P save and test play (back here when the level ends)";

    LevelEditorHost(std::string levelId, std::string saveFolder)
        : _levelId(std::move(levelId)), _saveFolder(std::move(saveFolder)) {}
    ~LevelEditorHost() override {
        if (_ownContext && Core::Controllers::Controller::Context == _ownContext) Core::Controllers::Controller::Context.reset();
    }

    bool TestPlaying() const { return _testPlaying; }
    PuzzleController* Controller() const { return _controller; }
    LevelWindowsHub* Hub() const { return _hub.Get(); }
    const BoardEditor::BoardEditor& Editor() const { return _editor; }
    BoardEditor::BoardEditor& Editor() { return _editor; }
    std::string KeysShown() const {
        auto* keys = _keys.Get();
        return keys && keys->sceneObject().activeInHierarchy() ? keys->text() : std::string();
    }

protected:
    void Start() override {
        auto loaded = Level::LevelLibrary::Load(_levelId);
        if (!loaded.Ok()) {
            Logger::Log::Error(Channel, "Level editor: cannot open level '" + _levelId + "': " + loaded.error);
            return;
        }
        _editor.boardData = std::shared_ptr<BoardData>(loaded.level.release());
        _look = LoadBoardViewData();
        Drawn::LookSprites::SetCellPixels(static_cast<int>(kEditorCellPixels));
        _layers.Attach(_editor);
        _editor.allTiles = BoardEditor::PaletteFromLevel(*_editor.boardData);
        _editor.LoadLevel(false);
        // The editor runs without the game's start-up: the test play gets a context of its own.
        if (!Core::Controllers::Controller::Context) {
            _ownContext = std::make_shared<Core::DI::Context>(std::make_shared<Core::DI::ModuleFactory>());
            _ownContext->AddInstance(std::make_shared<Core::AssetStreaming::AssetLoader>(nullptr));
            Core::Controllers::Controller::Context = _ownContext;
        }
        auto& hub = sceneObject().CreateChild("GameUiManager").AddComponent<LevelWindowsHub>();
        hub.SetDeveloperButtons(true);
        _hub = &hub;
        _controller = &sceneObject().AddComponent<PuzzleController>();
        _controller->SetGameUi(&hub);
        _editor.puzzleController = _controller;
        _exit = _controller->Exit.Subscribe([this] { _backToEditor = true; });
        BuildKeys();
        Logger::Log::Info(Channel, "Level editor: level " + _levelId + " loaded");
    }
    void OnDisable() override {
        _overlay = Platform::ScopedConnection();
        if (_controller) _controller->DisposeBoard();
    }
    void Update() override {
        if (!_editor.boardData) return;
        if (_backToEditor) {
            // The frame after the machine ended: its board goes, the layers are drawn again.
            _backToEditor = false;
            _testPlaying = false;
            _controller->DisposeBoard();
            ShowKeys(true);
            Logger::Log::Info(Channel, "Level editor: back from the test play");
        }
        if (_testPlaying) return;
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
            if (Input::GetKeyDown(KeyCode::P)) TestPlay();
        } catch (const std::exception& e) {
            Logger::Log::Error(Channel, std::string("Level editor: ") + e.what());
        }
        RefreshSelection(layers);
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
    // Every layer in its drawing order, each tile as the look's sprite for what it holds; a
    // tile the look has nothing for is outlined.
    void Draw(Platform::Renderer& r) {
        const auto screen = r.OutputSize();
        auto layers = _editor.AllLayers();
        std::stable_sort(layers.begin(), layers.end(), [this](const BoardEditor::Tilemap* a, const BoardEditor::Tilemap* b) {
            return DrawOrder(a) < DrawOrder(b);
        });
        for (auto* layer : layers) {
            for (const auto& [p, tile] : layer->Tiles()) {
                Rect rect = TileRect(p, screen);
                if (tile->sprite == "spawner") {
                    r.FillRect(rect, Color::FromRGBA8(0x40, 0x60, 0x40));
                    continue;
                }
                if (auto* sofa = dynamic_cast<const BoardEditor::SofaTile*>(tile.get())) {
                    // Anchored at its top-left cell, it covers its size down and to the right.
                    rect.width = kCell * static_cast<float>(std::max(1, sofa->size.x));
                    rect.height = kCell * static_cast<float>(std::max(1, sofa->size.y));
                }
                const std::string art = Drawn::EditorArtName(*tile, _look);
                auto sprite = art.empty() ? nullptr : Drawn::LookSprites::Get(art);
                if (!sprite || !sprite->texture() || Drawn::LookSprites::IsPlaceholder(sprite.get())) {
                    r.DrawRect(rect, Color::FromRGBA8(0xC8, 0xE6, 0xFF), 3);
                    continue;
                }
                r.DrawTexture(*sprite->texture(), &sprite->rect(), rect);
            }
        }
    }
    int DrawOrder(const BoardEditor::Tilemap* layer) const {
        // The cells under everything, the pieces above the floor obstacles.
        if (layer == &_layers.cell) return -1000;
        return layer->Order();
    }

    void TestPlay() {
        Save();
        _overlay = Platform::ScopedConnection();
        ShowKeys(false);
        _testPlaying = true;
        _editor.puzzleController->Enter(_editor.boardData, nullptr, false, false);
        Logger::Log::Info(Channel, "Level editor: test play of level " + _levelId);
    }

    // The keys and the layer and tile in use, on the editor's own canvas.
    void BuildKeys() {
        Platform::SceneObject& root = sceneObject().CreateChild("EditorKeys");
        Core::Modules::GUI::UiPrototypes::BuildCanvasRoot(root);
        _keysRoot = &root;
        auto& keys = Drawn::Layout::Label(root, "Keys", {700, 90}, {0, 580}, 22);
        keys.SetText(KeysText);
        _keys = &keys;
        _selection = &Drawn::Layout::Label(root, "Selection", {700, 50}, {0, -590}, 22);
    }
    void ShowKeys(bool shown) {
        if (auto* root = _keysRoot.Get()) root->SetActive(shown);
    }
    void RefreshSelection(const std::vector<BoardEditor::Tilemap*>& layers) {
        auto* label = _selection.Get();
        if (!label || layers.empty()) return;
        std::string text = "layer " + layers[_layer % layers.size()]->Name();
        if (!_editor.allTiles.empty()) text += "   tile " + _editor.allTiles[_tile % _editor.allTiles.size()]->name;
        if (label->text() != text) label->SetText(text);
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
    BoardViewData _look;
    PuzzleController* _controller = nullptr;
    Platform::Ref<LevelWindowsHub> _hub;
    std::shared_ptr<Core::DI::Context> _ownContext;
    Platform::ScopedConnection _overlay;
    Platform::ScopedConnection _exit;
    Platform::Ref<Platform::SceneObject> _keysRoot;
    Platform::Ref<Platform::UI::TextLabel> _keys, _selection;
    bool _testPlaying = false;
    bool _backToEditor = false;
    std::size_t _layer = 0;
    std::size_t _tile = 0;
};

}  // namespace Quillmoor::Match3::View
