#pragma once
// The view of one cell module, and the board layer that draws it. The engine only disposes
// views; everything else here serves the presentation.

#include "match3/cells/point.h"

#include <cstdint>
#include <string>

namespace Quillmoor::Match3::View {

class IModuleView;

enum class ModuleViewType : std::int32_t { Tile = 0, SceneObject = 1 };

class IBoardLayer {
public:
    virtual ~IBoardLayer() = default;
    // Redraws the layer's tile at the cell from the view's id.
    virtual void SetTile(std::int32_t x, std::int32_t y, IModuleView* view) = 0;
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
