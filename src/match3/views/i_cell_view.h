#pragma once
// The view of one board cell: it makes the views of the cell's modules.

#include "match3/cells/point.h"

#include <vector>

namespace Quillmoor::Match3::Cells::Modules {
class BaseModule;
}

namespace Quillmoor::Match3::View {

class ICellView {
public:
    virtual ~ICellView() = default;
    // Views for every listed module that has none yet; blocks get one only when the cell is visible.
    virtual void AddModuleView(Cells::Point position, const std::vector<Cells::Modules::BaseModule*>& modules,
                               bool cellIsVisible) = 0;
    // Makes the module's view, places it on its layer and hands it to the module (SetView).
    virtual void AddModuleView(Cells::Point position, Cells::Modules::BaseModule* module) = 0;
    // As AddModuleView when the module exists and has no view yet.
    virtual void EnsureModuleView(Cells::Point position, Cells::Modules::BaseModule* module) = 0;
    virtual void Dispose() = 0;
};

}  // namespace Quillmoor::Match3::View
