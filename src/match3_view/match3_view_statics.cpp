#include "match3_view/match3_view_statics.h"

#include "match3/views/i_grid_click_detector.h"
#include "match3_view/board/board_view.h"
#include "match3_view/board/object_layer.h"
#include "match3_view/board/tilemap_layer.h"
#include "match3_view/effects/animation_callbacks.h"
#include "match3_view/effects/camera_shake.h"
#include "match3_view/effects/effect_pools.h"
#include "match3_view/look/look_check.h"
#include "match3_view/look/look_prototypes.h"
#include "match3_view/look/look_sprites.h"
#include "match3_view/module_views/object_module_views.h"
#include "match3_view/pieces/booster_view.h"
#include "match3_view/pieces/obstacle_shells.h"
#include "match3_view/windows/match3_game_ui.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::Match3::View {

void ResetMatch3ViewStatics() {
    Drawn::EffectPools::Reset();
    Drawn::LookSprites::Reset();
    Drawn::LookPrototypes::ResetBuilders();
    Drawn::ForgetLookReport();
    Drawn::CameraShake::ResetStatics();
    Drawn::AnimationCallbacks::ResetStatics();
    IGridClickDetector::ResetStatics();
    Drawn::TileTable::Reset();
    Drawn::ObjectLayer::ResetStatics();
    Drawn::BoardView::ResetStatics();
    Drawn::BlockModuleView::ResetStatics();
    Drawn::BoosterView::ResetStatics();
    Drawn::ResetObstacleShellStatics();
    Drawn::Match3GameUi::DeveloperButtonsForAll() = false;
}

}  // namespace Quillmoor::Match3::View

QUILLMOOR_RESET_POINT(match3_view, Quillmoor::Match3::View::ResetMatch3ViewStatics)
