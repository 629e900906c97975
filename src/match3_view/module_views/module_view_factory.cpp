#include "match3_view/module_views/module_view_factory.h"

#include "match3/modules/block_module.h"
#include "match3/modules/booster_module.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"
#include "match3_view/module_views/booster_module_view.h"
#include "match3_view/module_views/object_module_views.h"
#include "match3_view/module_views/obstacle_module_views.h"
#include "match3_view/module_views/tile_module_views.h"

namespace Quillmoor::Match3::View::Drawn {

namespace M = Cells::Modules;

namespace {
template <typename T>
bool Is(const M::BaseModule* m) {
    return dynamic_cast<const T*>(m) != nullptr;
}
}  // namespace

std::shared_ptr<IModuleView> ModuleViewFactory::Create(const M::BaseModule* m, const BoardViewData& data) {
    if (!m) return std::make_shared<EmptyModuleView>(nullptr);
    if (Is<M::BoosterModule>(m)) return std::make_shared<BoosterModuleView>(m);
    if (Is<M::BucketModule>(m)) return std::make_shared<BucketModuleView>(m);
    if (Is<M::FlowerModule>(m)) return std::make_shared<FlowerModuleView>(m);
    if (Is<M::CandleModule>(m)) return std::make_shared<CandleModuleView>(m);
    if (Is<M::LockQuestModule>(m)) return std::make_shared<LockModuleQuestView>(m);
    if (Is<M::LockModule>(m)) return std::make_shared<LockModuleView>(m);
    if (Is<M::RestrictionModule>(m) || Is<M::IronWallModule>(m))
        return std::make_shared<RestrictionView>(m);
    if (Is<M::BlockModule>(m)) return std::make_shared<BlockModuleView>(m, &data.blockViewData);
    if (Is<M::VisibleModule>(m)) return std::make_shared<VisibleModuleView>(m);
    if (Is<M::ParquetModule>(m)) return std::make_shared<ParquetModuleView>(m);
    if (Is<M::ExitModule>(m)) return std::make_shared<ExitModuleView>(m);
    if (auto* sofa = dynamic_cast<const BoardModules::SofaModule*>(m)) return std::make_shared<SofaView>(sofa);
    if (Is<M::CannonModule>(m)) return std::make_shared<CannonModuleView>(m);
    return std::make_shared<EmptyModuleView>(m);
}

}  // namespace Quillmoor::Match3::View::Drawn
