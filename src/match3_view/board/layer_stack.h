#pragma once
// LayerStack: everything the drawn board shows, under the board's grid object. One board layer
// per layer name, made for the first module view of that name (LayerFactory) and kept for
// later levels; the checker, mask and outline tilemaps rebuilt per level; the pooled effects it
// hands out. Show fades the tile layers in over 1 s, then cues "BoardStart" and pops the object
// layers' shells in; every Show, Hide and Clear starts a new generation, and the callbacks of an
// older one do nothing. Clear ends a level: shells back to their pools, effects released without
// their handlers.

#include "match3/cells/point.h"
#include "match3/views/i_module_view.h"
#include "match3/views/view_data.h"
#include "platform/scene/ref.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quillmoor::Match3 {
struct BoardData;
}

namespace Quillmoor::Match3::View::Drawn {

class Effect;
class ICustomTilemap;
class MaskTilemap;
class LayerStack;

class LayerFactory {
public:
    // An object layer for a shell view (a block layer for pieces), a tile layer for a tile view
    // ("glass" first takes order 6); the view's Layer becomes the new layer. Throws
    // std::out_of_range for any other view type.
    static std::unique_ptr<IBoardLayer> Create(IModuleView& view, const TilemapSettings& settings,
                                               const BoardViewData& viewData, LayerStack& stack);
};

class LayerStack {
public:
    static constexpr float kBoardStartDelay = 0.2f;

    LayerStack(const TilemapSettings& settings, const BoardViewData& viewData);
    ~LayerStack();
    LayerStack(const LayerStack&) = delete;
    LayerStack& operator=(const LayerStack&) = delete;

    // Places a view, making its layer on first use.
    void SetTile(IModuleView& view, std::int32_t x, std::int32_t y);
    // nullptr for a name no view has used.
    IBoardLayer* GetLayer(const std::string& layerName) const;
    const std::vector<std::pair<std::string, std::unique_ptr<IBoardLayer>>>& Layers() const { return _layers; }

    void UpdateTilemapSetting(const TilemapSettings& settings);
    void UpdateCheckerAndMask(const BoardData& level);
    const TilemapSettings& Settings() const { return _settings; }

    Platform::Vector3 CellToWorld(Cells::Point cell) const;

    // nullptr (and an error in the log) for an id without a pool. The effect goes back to its
    // pool when it completes; `onComplete` runs first.
    Effect* PlayEffect(Platform::Vector3 position, const std::string& id, std::function<void()> onComplete = {});
    Effect* PlayEffect(Platform::Vector3 position, Platform::Vector3 target, const std::string& id,
                       std::function<void()> onComplete = {});
    // False for none, an effect this stack does not hold out, or an id without a pool.
    bool ReleaseEffect(View::IEffect* effect);
    std::size_t OwnedEffects() const { return _owned.size(); }

    void ApplyPlayableClipMask(std::int32_t width, std::int32_t height, Cells::Point offset,
                               std::function<bool(std::int32_t, std::int32_t)> masked);
    void ClearClipMask();

    void Hide();
    void Show(std::function<void()> onComplete);
    void Clear();

    ICustomTilemap* Checker() const { return _checker.get(); }
    MaskTilemap* Mask() const;
    ICustomTilemap* Outline() const { return _outline.get(); }

    // Views the stack placed for the cells: when the stack goes first (a board that outlives
    // its view), each still alive forgets its layer, so disposing it later touches nothing.
    void Track(const std::shared_ptr<IModuleView>& view);

private:
    std::vector<std::weak_ptr<IModuleView>> _placed;
    Effect* Start(Platform::Vector3 position, const Platform::Vector3* target, const std::string& id,
                  std::function<void()> onComplete);
    void ShowCustomTilemaps();
    void OnTileLayerShown(int generation);
    void OnObjectLayerShown(int generation);
    void CallShowCallback(int generation);

    const BoardViewData& _viewData;
    TilemapSettings _settings;
    std::vector<std::pair<std::string, std::unique_ptr<IBoardLayer>>> _layers;
    std::unique_ptr<ICustomTilemap> _checker;
    std::unique_ptr<ICustomTilemap> _mask;
    std::unique_ptr<ICustomTilemap> _outline;
    int _tileLayerCounter = 0;
    int _objectLayerCounter = 0;
    std::function<void()> _showCallback;
    int _showGeneration = 0;
    std::vector<Platform::Ref<Effect>> _owned;
};

}  // namespace Quillmoor::Match3::View::Drawn
