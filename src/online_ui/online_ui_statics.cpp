#include "online_ui/online_ui_statics.h"

#include "online_ui/arenas/online_board_selection_panel.h"
#include "online_ui/arenas/online_visual_board_catalog.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::OnlineUi {

void ResetOnlineUiStatics() {
    OnlineVisualBoardCatalog::ResetStatics();
    OnlineBoardSelectionPanel::ResetStatics();
}

}  // namespace Quillmoor::OnlineUi

QUILLMOOR_RESET_POINT(online_ui, Quillmoor::OnlineUi::ResetOnlineUiStatics)
