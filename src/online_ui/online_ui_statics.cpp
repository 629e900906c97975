/*
 * Puts the process-wide state behind the online screens back to empty in one call, and registers
 * that call as a reset point.
 */
#include "online_ui/online_ui_statics.h"

#include "online_ui/arenas/online_board_selection_panel.h"
#include "online_ui/arenas/online_visual_board_catalog.h"
#include "home_ui/standin_online_overlay_host.h"
#include "match3_view/windows/online_match3_menu.h"
#include "online/root/online_match3_root.h"
#include "online_ui/controller/online_match3_return_context.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::OnlineUi {

void ResetOnlineUiStatics() {
    OnlineVisualBoardCatalog::ResetStatics();
    OnlineBoardSelectionPanel::ResetStatics();
    // The slots the overlay fills at boot.
    HomeDesign::Ui_Menus::OnlineMatch3OverlayHost::Backend() = {};
    // Install in the overlay code fills the backend, this factory and the close handler, so it has
    // to run again after a reset before they work.
    Match3::View::Drawn::OnlineMatch3UiControllerBase::Factory() = nullptr;
    Match3::View::Drawn::OnlineMatch3OverlayCloser::CloseHandler() = nullptr;
    Online::OnlineMatch3Root::Extension() = nullptr;
    OnlineMatch3ReturnContext::SetRestoreHomeEditorOnLoad(false);
}

}  // namespace Quillmoor::OnlineUi

QUILLMOOR_RESET_POINT(online_ui, Quillmoor::OnlineUi::ResetOnlineUiStatics)
