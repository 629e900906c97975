#pragma once
// ModuleViewFactory::Create: the drawn view of one module, by the first row of this list that
// the module's class is or derives from: booster (jumbo too), bucket, flower, candle, lock
// quest, lock, other restrictions and iron walls, block (given the piece looks), visible floor,
// parquet, exit, sofa, cannon; anything else (spawners) and no module at all an invisible
// EmptyModuleView. The buckets, flowers, candles and locks are restrictions too, so they come
// first.

#include "match3/views/i_module_view.h"
#include "match3/views/view_data.h"

#include <memory>

namespace Quillmoor::Match3::Cells::Modules {
class BaseModule;
}

namespace Quillmoor::Match3::View::Drawn {

class ModuleViewFactory {
public:
    static std::shared_ptr<IModuleView> Create(const Cells::Modules::BaseModule* module,
                                               const BoardViewData& boardViewData);
};

}  // namespace Quillmoor::Match3::View::Drawn
