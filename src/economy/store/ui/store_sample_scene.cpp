#include "economy/store/ui/store_sample_scene.h"

#include "economy/store/ui/store_shop_theme.h"
#include "economy/store/ui/store_shop_ui.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::Store {

void RegisterStoreSampleScene(Platform::Engine& engine) {
    engine.renderPipeline().clearColor = StoreShopTheme::ScreenBackground;
    engine.scenes().RegisterScene(kStoreSampleScene,
                                  [](Platform::Scene& scene) { scene.CreateObject("StoreShopCanvas").AddComponent<StoreShopUI>(); });
}

}  // namespace Quillmoor::Store
