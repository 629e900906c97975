/*
 * Turns the modules of a cell into drawn views: the factory makes a view, the stack finds or makes
 * its layer, and the module ends up holding the result. The vector form filters the modules and
 * passes the rest to the single form, so a module that already has a view keeps it there.
 */
#include "match3_view/board/cell_view.h"

#include "match3/modules/base_module.h"
#include "match3/modules/block_module.h"
#include "match3_view/board/layer_stack.h"
#include "match3_view/board/object_layer.h"
#include "platform/scene/scene_object.h"
#include "match3_view/module_views/module_view_factory.h"

namespace Quillmoor::Match3::View::Drawn {

void CellView::CreateAndPlace(LayerStack& stack, const BoardViewData& viewData, Cells::Modules::BaseModule& module,
                              Cells::Point position) {
    std::shared_ptr<IModuleView> view = ModuleViewFactory::Create(&module, viewData);
    if (!view) return;
    // SetTile goes first since it makes the layer of a new name; asked earlier, GetLayer would
    // return null for it.
    stack.SetTile(*view, position.x, position.y);
    view->SetLayer(stack.GetLayer(view->LayerName()));
    if (auto* objects = dynamic_cast<ObjectLayer*>(view->Layer())) objects->Watch(view);
    stack.Track(view);
    // Last, as the move leaves view empty for Watch and Track.
    module.SetView(std::move(view));
}

void CellView::AddModuleView(Cells::Point position, const std::vector<Cells::Modules::BaseModule*>& modules,
                             bool cellIsVisible) {
    for (auto* module : modules) {
        if (!module) continue;
        if (!cellIsVisible && dynamic_cast<Cells::Modules::BlockModule*>(module)) continue;
        if (module->view) continue;
        AddModuleView(position, module);
    }
}

void CellView::AddModuleView(Cells::Point position, Cells::Modules::BaseModule* module) {
    if (module) CreateAndPlace(_stack, _viewData, *module, position);
}

void CellView::EnsureModuleView(Cells::Point position, Cells::Modules::BaseModule* module) {
    if (module && !module->view) AddModuleView(position, module);
}

}  // namespace Quillmoor::Match3::View::Drawn
