#pragma once
// The flat parts of the drawn board, on tilemaps under the board's grid object (render layer 14):
//   TilemapLayer   - a board layer of tile views (cells, glass, sofas ...): a view's id names its
//                    tile; tiles under a sprite mask are not drawn. ActiveCells counts the views
//                    that have a painted tile now, so a repaint or a second clear never counts
//                    twice and the count never goes below 0.
//   CheckerTilemap - the light checker over the visible cells (sorting order 1)
//   StrockTilemap  - the outline under the visible cells (sorting order -1)
//   MaskTilemap    - sprite masks over the hidden cells (sorting order 2), or the continuous mask
//                    the online match lays outside its playable area
// Tiles are looked up by name in one table for the whole run (the first tile of a name wins).

#include "core/util/object_pool.h"
#include "match3/cells/point.h"
#include "match3/views/i_module_view.h"
#include "match3/views/view_data.h"
#include "platform/render/tilemap.h"
#include "platform/scene/ref.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Quillmoor::Match3 {
struct BoardData;
}
namespace Quillmoor::Platform {
class SceneObject;
class SpriteMask;
}  // namespace Quillmoor::Platform

namespace Quillmoor::Match3::View::Drawn {

class LayerStack;

inline const Platform::Color kCellLayerTint{0.9764706f, 0.9411765f, 0.8627451f, 1};
inline const Platform::Color kOutlineColor{0.5137255f, 0.32156864f, 0.23921569f, 1};
inline const Platform::Color kCheckerColor{0.5f, 0.5f, 0.5f, 0.2f};
inline constexpr float kTilemapFadeSeconds = 1;

// The run's tile table: a platform tile (sprite, name) beside the look's record of each name.
class TileTable {
public:
    struct Entry {
        CellTile look;
        std::shared_ptr<Platform::Tile> tile;
    };
    // Adds the names not yet known.
    static void Register(const std::vector<CellTile>& tiles);
    static const Entry* Find(const std::string& name);
    static void Reset();
};

class TilemapLayer : public IBoardLayer {
public:
    TilemapLayer(std::int32_t sortingOrder, const std::string& layerName, const TilemapSettings& settings,
                 const BoardViewData& viewData, LayerStack& stack);
    ~TilemapLayer() override;

    std::int32_t ActiveCells() const override { return static_cast<std::int32_t>(_painted.size()); }
    void Dispose() override;
    void SetTile(std::int32_t x, std::int32_t y, IModuleView* view) override;
    void Setup(const TilemapSettings& settings) override;
    const CellTile* GetTile(std::int32_t x, std::int32_t y) const override;
    void Clear(IModuleView* view) override;
    View::IEffect* PlayEffect(Platform::Vector3 position, const std::string& id) override;
    View::IEffect* PlayEffect(Platform::Vector3 position, Platform::Vector3 target, const std::string& id) override;
    bool ReleaseEffect(View::IEffect* effect) override;
    Platform::Vector3 CellToWorld(Cells::Point cell) const override;
    Platform::SceneObject* Grid() const override;
    void Hide() override;
    void Show(std::function<void()> onComplete) override;

    // The view's recorded cell (kept after a clear); Point::None for a view never placed.
    Cells::Point GetPosition(const IModuleView* view) const;
    Platform::Tilemap* Tilemap() const { return _tilemap.Get(); }
    const std::string& LayerName() const { return _layerName; }

private:
    Platform::Vector3Int GridCell(std::int32_t x, std::int32_t y) const {
        return {x + _offset.x, y + _offset.y, 0};
    }

    LayerStack& _stack;
    std::map<const IModuleView*, Cells::Point> _cells;
    std::set<const IModuleView*> _painted;
    Platform::Ref<Platform::Tilemap> _tilemap;
    std::string _layerName;
    std::int32_t _width = 0, _height = 0;
    Cells::Point _offset;
    Platform::Ref<Platform::SceneObject> _grid;
};

// A whole-board tilemap rebuilt from each level.
class ICustomTilemap {
public:
    virtual ~ICustomTilemap() = default;
    virtual void Clear() = 0;
    virtual void SetAllTiles(const BoardData& level) = 0;
    virtual void Hide() = 0;
    // Fades in; the callback is not used.
    virtual void Show(std::function<void()> onComplete) = 0;
};

class BaseCustomTilemap : public ICustomTilemap {
public:
    void Clear() override;
    void Hide() override;
    void Show(std::function<void()> onComplete) override;
    Platform::Tilemap* Tilemap() const { return _tilemap.Get(); }

protected:
    // "name" under the grid on the board's render layer, drawn at the sorting order.
    BaseCustomTilemap(Platform::SceneObject& grid, const std::string& name, int sortingOrder);
    static bool CellVisible(const BoardData& level, std::int32_t x, std::int32_t y);

    Platform::Ref<Platform::Tilemap> _tilemap;
    Cells::Point _offset;
};

class CheckerTilemap : public BaseCustomTilemap {
public:
    CheckerTilemap(Platform::SceneObject& grid, const BoardViewData& viewData);
    void SetAllTiles(const BoardData& level) override;

private:
    std::shared_ptr<Platform::Tile> _checker;
};

class StrockTilemap : public BaseCustomTilemap {
public:
    StrockTilemap(Platform::SceneObject& grid, const BoardViewData& viewData);
    void SetAllTiles(const BoardData& level) override;

private:
    std::shared_ptr<Platform::Tile> _outline;
};

class MaskTilemap : public BaseCustomTilemap {
public:
    using Predicate = std::function<bool(std::int32_t x, std::int32_t y)>;
    static constexpr float kMaskScale = 0.86f;
    static constexpr std::int32_t kPoolCapacity = 10;

    explicit MaskTilemap(Platform::SceneObject& grid);
    ~MaskTilemap() override;

    // Masks every hidden cell of the level.
    void SetAllTiles(const BoardData& level) override;
    // Returns every mask object to the pool.
    void Clear() override;

    // A mask (scaled 0.86, so a thin border of the hidden cell shows) on each cell the predicate names.
    void ApplyClipMask(std::int32_t width, std::int32_t height, Cells::Point offset, const Predicate& masked);
    // One mask per run of masked cells in a wide frame round the board: everything outside the
    // board, and inside it what the predicate names (nothing without one).
    void ApplyContinuousClipMask(std::int32_t width, std::int32_t height, Cells::Point offset,
                                 const Predicate& masked);

    const std::vector<Platform::Ref<Platform::SceneObject>>& ActiveMasks() const { return _active; }

private:
    Platform::SceneObject& TakeMask();

    std::shared_ptr<Platform::Sprite> _maskSprite;
    Platform::Vector3 _maskScale{kMaskScale, kMaskScale, 1};
    std::unique_ptr<Utilities::ObjectPool<Platform::Ref<Platform::SceneObject>>> _pool;
    std::vector<Platform::Ref<Platform::SceneObject>> _active;
};

}  // namespace Quillmoor::Match3::View::Drawn
