/*
 * Turns a union key or a type name into a new module through one constant table. A row's position
 * is its key, and each row pairs a class name with a function that default-constructs that class.
 * Both ways of creating a module and the name query read these rows, so they cannot disagree.
 */
#include "match3/modules/module_registry.h"

#include "match3/modules/block_module.h"
#include "match3/modules/booster_module.h"
#include "match3/modules/feature_modules.h"
#include "match3/modules/restriction_module.h"

namespace Quillmoor::Match3::Cells::Modules {
namespace {

using Factory = ModulePtr (*)();

// Modules must be owned by a shared_ptr from birth, because some of them (the candle, the locks)
// call shared_from_this.
template <typename T>
ModulePtr Make() {
    return std::make_shared<T>();
}

// The position must equal the number in the class's QUILL_CELL_MODULE line, e.g. BucketModule is
// row 12. Raising kUnionKeyCount without adding a row would leave a null make there.
struct Kind {
    std::string_view name;
    Factory make;
};

// In union key order.
constexpr Kind kKinds[kUnionKeyCount] = {
    {"RestrictionModule", &Make<RestrictionModule>},
    {"BlockModule", &Make<BlockModule>},
    {"VisibleModule", &Make<VisibleModule>},
    {"SpawnerModule", &Make<SpawnerModule>},
    {"InvisibleBlocker", &Make<InvisibleBlocker>},
    {"GlassModule", &Make<GlassModule>},
    {"WoodIronModule", &Make<WoodIronModule>},
    {"GrassModule", &Make<GrassModule>},
    {"SofaModule", &Make<BoardModules::SofaModule>},
    {"ExitModule", &Make<ExitModule>},
    {"CannonModule", &Make<CannonModule>},
    {"IronWallModule", &Make<IronWallModule>},
    {"BucketModule", &Make<BucketModule>},
    {"BoosterModule", &Make<BoosterModule>},
    {"CandleModule", &Make<CandleModule>},
    {"LockModule", &Make<LockModule>},
    {"LockQuestModule", &Make<LockQuestModule>},
    {"ParquetModule", &Make<ParquetModule>},
    {"MeterSpawnerModule", &Make<MeterSpawnerModule>},
    {"FlowerModule", &Make<FlowerModule>},
};

}  // namespace

std::string_view ModuleClassName(std::int32_t unionKey) {
    if (unionKey < 0 || unionKey >= kUnionKeyCount) return {};
    return kKinds[unionKey].name;
}

ModulePtr CreateModuleByKey(std::int32_t unionKey) {
    if (unionKey < 0 || unionKey >= kUnionKeyCount) return nullptr;
    return kKinds[unionKey].make();
}

ModulePtr CreateModuleByTypeName(std::string_view typeName) {
    for (auto& k : kKinds)
        if (k.name == typeName) return k.make();
    return nullptr;
}

}  // namespace Quillmoor::Match3::Cells::Modules
