#pragma once
// The view of one cell module, and the board layer that draws it. The engine only disposes
// views; everything else here serves the presentation.

#include "match3/cells/point.h"
#include "platform/scene/math_types.h"
#include "platform/scene/ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Match3::View {

class IModuleView;
class IEffect;
struct CellTile;

enum class ModuleViewType : std::int32_t { Tile = 0, SceneObject = 1 };

// A board's presentation geometry: size in cells, the grid object, and the grid cell of board
// cell (0, 0).
struct TilemapSettings {
    std::int32_t width = 0;
    std::int32_t height = 0;
    Platform::Ref<Platform::SceneObject> grid;
    Cells::Point boardOffset;
};

// One layer of the drawn board (tiles or pooled shells), made for the first view of its name.
class IBoardLayer {
public:
    virtual ~IBoardLayer() = default;
    // Module views drawn now.
    virtual std::int32_t ActiveCells() const = 0;
    virtual void Dispose() = 0;
    // Draws the view at the board cell (a tile layer repaints it from the view's id).
    virtual void SetTile(std::int32_t x, std::int32_t y, IModuleView* view) = 0;
    virtual void Setup(const TilemapSettings& settings) = 0;
    // The tile a tile layer holds at the cell; nullptr for none.
    virtual const CellTile* GetTile(std::int32_t x, std::int32_t y) const = 0;
    // Stops drawing the view.
    virtual void Clear(IModuleView* view) = 0;
    // Pooled effects at world positions (travelling to a target in the second form); nullptr for
    // an id the pools do not know.
    virtual IEffect* PlayEffect(Platform::Vector3 position, const std::string& id) = 0;
    virtual IEffect* PlayEffect(Platform::Vector3 position, Platform::Vector3 target, const std::string& id) = 0;
    virtual bool ReleaseEffect(IEffect* effect) = 0;
    virtual Platform::Vector3 CellToWorld(Cells::Point cell) const = 0;
    virtual Platform::SceneObject* Grid() const = 0;
    virtual void Hide() = 0;
    virtual void Show(std::function<void()> onComplete) = 0;
};

class IModuleView {
public:
    virtual ~IModuleView() = default;
    virtual std::string LayerName() const = 0;
    virtual void SetLayerName(const std::string& name) = 0;
    virtual std::string Id() const = 0;
    virtual void SetId(const std::string& id) = 0;
    virtual std::int32_t Order() const = 0;
    virtual void SetOrder(std::int32_t order) = 0;
    virtual bool Visible() const = 0;
    virtual ModuleViewType Type() const = 0;
    virtual void SetType(ModuleViewType type) = 0;
    virtual IBoardLayer* Layer() const = 0;
    virtual void SetLayer(IBoardLayer* layer) = 0;
    // Removes the view from the board.
    virtual void Dispose() = 0;
};

}  // namespace Quillmoor::Match3::View
