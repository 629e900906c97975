#pragma once
// The common bases of the drawn module views. A ModuleView copies its module's id, layer name
// and order; it is drawn as a tile of a tilemap layer (chosen by its id) unless it is an
// ObjectModuleView, which is drawn as a pooled shell handed to it by an object layer. Dispose
// asks the view's layer to stop drawing it.

#include "match3/views/i_module_view.h"
#include "match3/views/i_module_views.h"
#include "platform/scene/ref.h"
#include "platform/scene/scene_object.h"

#include <string>
namespace Quillmoor::Match3::Cells::Modules {
class BaseModule;
}

namespace Quillmoor::Match3::View::Drawn {

class ModuleView : public virtual IModuleView {
public:
    // nullptr: a view with no id, layer name or order.
    explicit ModuleView(const Cells::Modules::BaseModule* module);

    void SetModuleData(const Cells::Modules::BaseModule& module);

    std::string LayerName() const override { return _layerName; }
    void SetLayerName(const std::string& name) override { _layerName = name; }
    std::string Id() const override { return _id; }
    void SetId(const std::string& id) override { _id = id; }
    std::int32_t Order() const override { return _order; }
    void SetOrder(std::int32_t order) override { _order = order; }
    bool Visible() const override { return _visible; }
    ModuleViewType Type() const override { return _type; }
    void SetType(ModuleViewType type) override { _type = type; }
    IBoardLayer* Layer() const override { return _layer; }
    void SetLayer(IBoardLayer* layer) override { _layer = layer; }
    void Dispose() override;

protected:
    IBoardLayer* _layer = nullptr;
    std::string _layerName;
    std::string _id;
    std::int32_t _order = 0;
    ModuleViewType _type = ModuleViewType::Tile;
    bool _visible = false;
};

class ObjectModuleView : public ModuleView {
public:
    explicit ObjectModuleView(const Cells::Modules::BaseModule* module);

    // The shell an object layer spawned for the view (its layer may not be set yet).
    virtual void SetShell(Platform::SceneObject* shell) = 0;
    // Plays the view's clear and calls onFinished when it ends.
    virtual void Clear(ViewCompletion onFinished) = 0;

    Platform::SceneObject* Shell() const;

protected:
    // The shell on the cell's world position, at once.
    void PlaceShellAt(Cells::Point cell);
    Platform::Ref<Platform::SceneObject> _shell;
};

}  // namespace Quillmoor::Match3::View::Drawn
