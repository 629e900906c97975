/*
 * Asks the cell's context for everything held as a BaseModule, guarding the null context.
 */
#include "match3/level/cell_data.h"

namespace Quillmoor::Match3::Cells {

std::vector<Modules::ModulePtr> CellData::LiveModules() const {
    if (!context) return {};
    return context->GetAll<Modules::BaseModule>();
}

}  // namespace Quillmoor::Match3::Cells
