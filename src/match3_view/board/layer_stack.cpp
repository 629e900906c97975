/*
 * Holds the layers, level tilemaps and live effects of a drawn board and runs its show sequence.
 * SetTile routes a view to the layer of its name, making that layer through LayerFactory when the
 * name is new. Show starts the tile layers, OnTileLayerShown then starts the object layers, and
 * these lead to CallShowCallback; two counters track the layers still running, and _showGeneration
 * tells a current callback from a stale one. Effects go out through Start, are listed in _owned
 * while they play and return through ReleaseEffect.
 */
#include "match3_view/board/layer_stack.h"

#include "core/logging/game_log_calls.h"
#include "match3/level/board_data.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/object_layer.h"
#include "match3_view/board/tilemap_layer.h"
#include "match3_view/effects/effect.h"
#include "match3_view/effects/effect_pools.h"
#include "match3_view/look/look_prototypes.h"
#include "match3_view/module_views/object_module_views.h"
#include "platform/render/sorting_group.h"
#include "platform/render/tilemap.h"
#include "platform/scene/scene_object.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace Quillmoor::Match3::View::Drawn {

namespace {
using Platform::SceneObject;
using Platform::Vector3;
using Tolme::Logging::LogCategory;

std::string WorldText(Vector3 p) {
    std::ostringstream s;
    s << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return s.str();
}
}  // namespace

// ---- factory ----

std::unique_ptr<IBoardLayer> LayerFactory::Create(IModuleView& view, const TilemapSettings& settings,
                                                  const BoardViewData& viewData, LayerStack& stack) {
    std::unique_ptr<IBoardLayer> layer;
    switch (view.Type()) {
        case ModuleViewType::SceneObject:
            // BlockModuleView is tested inside the SceneObject case because both kinds report the
            // same type; only the block layer carries the sweep streak.
            if (dynamic_cast<BlockModuleView*>(&view))
                layer = std::make_unique<BlockObjectLayer>(view.Order(), view.LayerName(), settings, viewData, stack);
            else
                layer = std::make_unique<ObjectLayer>(view.Order(), view.LayerName(), settings, viewData, stack);
            break;
        case ModuleViewType::Tile:
            if (view.LayerName() == "glass") view.SetOrder(6);
            layer = std::make_unique<TilemapLayer>(view.Order(), view.LayerName(), settings, viewData, stack);
            break;
        default:
            throw std::out_of_range("LayerFactory: module view type " +
                                    std::to_string(static_cast<std::int32_t>(view.Type())) + " is out of range");
    }
    // Only the view that causes the layer to be made gets it here. For later views of the same
    // name the caller sets it, as CellView::CreateAndPlace does.
    view.SetLayer(layer.get());
    return layer;
}

// ---- stack ----

LayerStack::LayerStack(const TilemapSettings& settings, const BoardViewData& viewData)
    : _viewData(viewData), _settings(settings) {
    SceneObject* grid = settings.grid.Get();
    EffectPools::SetParent(grid);
    // Prototypes for every template; effects only for ids without a pool, so the first template
    // of an id keeps serving its pool.
    LayerViewData fresh;
    fresh.templates = viewData.layerViewData.templates;
    // Has covers pools that already exist, fresh.FindEffect an id repeated within this list: two
    // new entries with one id leave one template, the first.
    for (const auto& e : viewData.layerViewData.effects)
        if (!EffectPools::Has(e.id) && !fresh.FindEffect(e.id)) fresh.effects.push_back(e);
    LookPrototypes::Register(fresh);
    LookPrototypes::CreateEffectPools(fresh);
    // Without a grid object the three tilemaps stay null, which is why the methods below test each
    // of them before use.
    if (!grid) return;
    if (!grid->GetComponent<Platform::SortingGroup>()) grid->AddComponent<Platform::SortingGroup>();
    _checker = std::make_unique<CheckerTilemap>(*grid, viewData);
    _mask = std::make_unique<MaskTilemap>(*grid);
    _outline = std::make_unique<StrockTilemap>(*grid, viewData);
}

// Holds weak references, so the list does not keep a view alive. The sweep runs only when the
// vector is full: if 64 entries fill a capacity of 64 and 50 have expired, 14 remain and the new
// one fits without a larger buffer.
void LayerStack::Track(const std::shared_ptr<IModuleView>& view) {
    if (!view) return;
    // Most views go with their pieces: the dead ones are dropped as the list doubles.
    if (_placed.size() >= 64 && _placed.size() == _placed.capacity())
        _placed.erase(std::remove_if(_placed.begin(), _placed.end(), [](const auto& w) { return w.expired(); }),
                      _placed.end());
    _placed.push_back(view);
}

LayerStack::~LayerStack() {
    for (const auto& weak : _placed) {
        auto view = weak.lock();
        if (!view || !view->Layer()) continue;
        // Compared with this stack's own layers, so a view that has since moved to a layer
        // elsewhere keeps it. The body runs before the members are destroyed, so _layers is still
        // whole here.
        for (const auto& [name, layer] : _layers)
            if (view->Layer() == layer.get()) view->SetLayer(nullptr);
    }
    // Effects outlive a stack in their pools: none may call back into it.
    for (auto& ref : _owned)
        if (Effect* effect = ref.Get()) effect->RemoveAllListeners();
}

// The static cast holds because the constructor puts nothing but a MaskTilemap in _mask; on null
// it gives null.
MaskTilemap* LayerStack::Mask() const { return static_cast<MaskTilemap*>(_mask.get()); }

IBoardLayer* LayerStack::GetLayer(const std::string& layerName) const {
    for (const auto& [name, layer] : _layers)
        if (name == layerName) return layer.get();
    return nullptr;
}

void LayerStack::SetTile(IModuleView& view, std::int32_t x, std::int32_t y) {
    const std::string name = view.LayerName();
    IBoardLayer* layer = GetLayer(name);
    if (!layer) {
        auto made = LayerFactory::Create(view, _settings, _viewData, *this);
        layer = made.get();
        // Layers sit behind unique_ptr, so the raw pointers that views keep stay valid when the
        // vector grows.
        _layers.emplace_back(name, std::move(made));
    }
    layer->SetTile(x, y, &view);
}

void LayerStack::UpdateTilemapSetting(const TilemapSettings& settings) {
    _settings = settings;
    EffectPools::SetParent(settings.grid.Get());
    for (auto& [name, layer] : _layers) layer->Setup(settings);
}

void LayerStack::UpdateCheckerAndMask(const BoardData& level) {
    if (_checker) _checker->SetAllTiles(level);
    if (_mask) _mask->SetAllTiles(level);
    if (_outline) _outline->SetAllTiles(level);
}

Vector3 LayerStack::CellToWorld(Cells::Point cell) const {
    SceneObject* grid = _settings.grid.Get();
    auto* g = grid ? grid->GetComponent<Platform::Grid>() : nullptr;
    if (!g) return {};
    // Adds the offset that GridClickDetector::ScreenToCell subtracts: with a boardOffset of (-4,
    // -3), board cell (2, 3) is grid cell (-2, 0).
    return g->GetCellCenterWorld({cell.x + _settings.boardOffset.x, cell.y + _settings.boardOffset.y, -1});
}

Effect* LayerStack::Start(Vector3 position, const Vector3* target, const std::string& id,
                          std::function<void()> onComplete) {
    Effect* effect = EffectPools::Has(id) ? EffectPools::Get(id) : nullptr;
    if (!effect) {
        GAME_LOG_ERROR(LogCategory::Match3, "LayerStack",
                       "Could not find " + id + " effect at " + WorldText(position) + " cell");
        return nullptr;
    }
    // Listed as held out, since ReleaseEffect refuses an effect that is not in _owned.
    _owned.emplace_back(effect);
    effect->sceneObject().SetPosition(position);
    if (target)
        effect->Play(*target);
    else
        effect->Play();
    if (onComplete) effect->AddOnComplete(std::move(onComplete));
    // Back to the pool after every completion handler, also those the caller adds later:
    // going back drops the effect's handlers.
    Platform::Ref<Effect> ref(effect);
    // The Ref turns false if the effect is destroyed first, so nothing is released then. The
    // lambda also holds this, so the handler must be gone before the stack is.
    effect->SetAfterComplete([this, ref] {
        if (ref) ReleaseEffect(ref.Get());
    });
    return effect;
}

Effect* LayerStack::PlayEffect(Vector3 position, const std::string& id, std::function<void()> onComplete) {
    return Start(position, nullptr, id, std::move(onComplete));
}

Effect* LayerStack::PlayEffect(Vector3 position, Vector3 target, const std::string& id,
                               std::function<void()> onComplete) {
    return Start(position, &target, id, std::move(onComplete));
}

bool LayerStack::ReleaseEffect(View::IEffect* effect) {
    auto* drawn = dynamic_cast<Effect*>(effect);
    if (!drawn) return false;
    auto it = std::find_if(_owned.begin(), _owned.end(), [drawn](const auto& r) { return r.Get() == drawn; });
    // Both tests come before the erase, so a refused release leaves _owned as it was. An effect
    // released a second time is no longer listed and gives false.
    if (it == _owned.end() || !EffectPools::Has(drawn->id)) return false;
    _owned.erase(it);
    return EffectPools::Release(drawn);
}

void LayerStack::ApplyPlayableClipMask(std::int32_t width, std::int32_t height, Cells::Point offset,
                                       std::function<bool(std::int32_t, std::int32_t)> masked) {
    if (auto* mask = dynamic_cast<MaskTilemap*>(_mask.get()))
        mask->ApplyContinuousClipMask(width, height, offset, masked);
}

void LayerStack::ClearClipMask() {
    if (_mask) _mask->Clear();
}

void LayerStack::ShowCustomTilemaps() {
    if (_mask) _mask->Show(nullptr);
    if (_outline) _outline->Show(nullptr);
    if (_checker) _checker->Show(nullptr);
}

void LayerStack::Hide() {
    // Makes the callbacks of a running show stale. The stored _showCallback is not called; it
    // stays until the next Show or Clear replaces it.
    ++_showGeneration;
    for (auto& [name, layer] : _layers) layer->Hide();
    if (_mask) _mask->Hide();
    if (_outline) _outline->Hide();
    if (_checker) _checker->Hide();
}

void LayerStack::Show(std::function<void()> onComplete) {
    _showCallback = std::move(onComplete);
    const int generation = ++_showGeneration;
    _tileLayerCounter = 0;
    _objectLayerCounter = 0;
    // A snapshot: a callback may run inside the walk.
    std::vector<IBoardLayer*> layers;
    for (auto& [name, layer] : _layers) layers.push_back(layer.get());
    for (IBoardLayer* layer : layers) {
        // A callback run by the previous layer may have called Show, Hide or Clear; the newer call
        // then owns the counters and this walk must end.
        if (generation != _showGeneration) return;
        if (dynamic_cast<TilemapLayer*>(layer)) {
            ++_tileLayerCounter;
            layer->Show([this, generation] { OnTileLayerShown(generation); });
        }
        ShowCustomTilemaps();
    }
    // With no tile layer nothing would reach OnTileLayerShown, so the callback is called from
    // here.
    if (generation == _showGeneration && _tileLayerCounter == 0) CallShowCallback(generation);
}

void LayerStack::OnTileLayerShown(int generation) {
    if (generation != _showGeneration) return;
    // The test sees the count before the decrement: with three layers still fading, the calls see
    // 3, 2 and 1, and the one that sees 1 goes on to the object layers.
    if (_tileLayerCounter-- != 1) return;
    BoardView::PlayAudio("BoardStart", kBoardStartDelay);
    std::vector<IBoardLayer*> layers;
    for (auto& [name, layer] : _layers) layers.push_back(layer.get());
    for (IBoardLayer* layer : layers) {
        if (generation != _showGeneration) return;
        if (!dynamic_cast<ObjectLayer*>(layer)) continue;
        ++_objectLayerCounter;
        layer->Show([this, generation] { OnObjectLayerShown(generation); });
    }
    // An object layer with nothing placed completes inside its own Show, so the callback may
    // already have run by now; CallShowCallback then finds it empty and does nothing.
    if (generation == _showGeneration && _objectLayerCounter == 0) CallShowCallback(generation);
}

void LayerStack::OnObjectLayerShown(int generation) {
    if (generation != _showGeneration) return;
    if (_objectLayerCounter-- == 1) CallShowCallback(generation);
}

void LayerStack::CallShowCallback(int generation) {
    if (generation != _showGeneration) return;
    // Taken out of the member before the call, so it runs once, and a callback that calls Show can
    // store a new one without it being wiped afterwards.
    auto callback = std::move(_showCallback);
    _showCallback = nullptr;
    if (callback) callback();
}

void LayerStack::Clear() {
    // Raised before anything is cleared, so show callbacks set off by the clearing return at their
    // generation test.
    ++_showGeneration;
    if (_checker) _checker->Clear();
    if (_mask) _mask->Clear();
    if (_outline) _outline->Clear();
    _showCallback = nullptr;
    for (auto& [name, layer] : _layers)
        if (auto* objects = dynamic_cast<ObjectLayer*>(layer.get())) objects->ClearBoard();
    // Walks a copy, because ReleaseEffect erases from _owned.
    auto owned = _owned;
    for (auto& ref : owned) {
        Effect* effect = ref.Get();
        if (!effect) continue;
        effect->RemoveAllListeners();
        ReleaseEffect(effect);
    }
    _owned.clear();
}

}  // namespace Quillmoor::Match3::View::Drawn
