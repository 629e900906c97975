#pragma once
// CellView: the drawn view of one board cell. Attached with Cell::SetView, it makes the views of
// the cell's modules (a hidden cell gets none for its block) and places each on the layer of its
// layer name.

#include "match3/views/i_cell_view.h"
#include "match3/views/view_data.h"

namespace Quillmoor::Match3::View::Drawn {

class LayerStack;

class CellView : public ICellView {
public:
    CellView(LayerStack& stack, const BoardViewData& viewData) : _stack(stack), _viewData(viewData) {}

    void AddModuleView(Cells::Point position, const std::vector<Cells::Modules::BaseModule*>& modules,
                       bool cellIsVisible) override;
    void AddModuleView(Cells::Point position, Cells::Modules::BaseModule* module) override;
    void EnsureModuleView(Cells::Point position, Cells::Modules::BaseModule* module) override;
    void Dispose() override {}

    // The module's view placed on its layer and handed to the module (what both forms do).
    static void CreateAndPlace(LayerStack& stack, const BoardViewData& viewData, Cells::Modules::BaseModule& module,
                               Cells::Point position);

private:
    LayerStack& _stack;
    const BoardViewData& _viewData;
};

}  // namespace Quillmoor::Match3::View::Drawn
