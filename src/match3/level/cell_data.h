#pragma once
// One stored cell: its coordinate and its module container.

#include "core/serialization/serializable_context.h"
#include "match3/cells/point.h"
#include "match3/modules/base_module.h"

#include <memory>
#include <vector>

namespace Quillmoor::Match3::Cells {

struct CellData {
    Point position;
    std::unique_ptr<Core::DI::SerializableContext> context;  // may be absent

    // The live modules of the context, in its order (empty without a context).
    std::vector<Modules::ModulePtr> LiveModules() const;
};

}  // namespace Quillmoor::Match3::Cells
