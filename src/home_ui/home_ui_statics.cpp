/*
 * Puts the home UI's shared static state back in one call, and hands that call to the reset-point
 * macro under home_ui. State added to another static holder needs its own line in the function.
 */
#include "home_ui/home_ui_statics.h"

#include "home_ui/game_ui_manager.h"
#include "home_ui/icons/icon_buttons.h"
#include "home_ui/icons/online_wallet_feedback.h"
#include "home_ui/routers/chat_router.h"
#include "home_ui/standin_online_match3.h"
#include "home_ui/social/social_action_remote_loader.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

void ResetHomeUiStatics() {
    GameUiManager::ResetStatics();
    OnlineMatch3PresentationExit::ResetForTests();
    Social::SocialActionRemoteLoader::ResetForTests();
    OnlineWalletFeedback::UseStore(nullptr);
    ChatRouter::ServiceFactory() = nullptr;
    // Empties both badge slots, so the chat badge falls back to its own dot art.
    ChatBadgeTheme::ResetStatics();
}

}  // namespace Quillmoor::HomeDesign::Ui_Menus

QUILLMOOR_RESET_POINT(home_ui, Quillmoor::HomeDesign::Ui_Menus::ResetHomeUiStatics)
