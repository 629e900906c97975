#include "chat_ui/chat_ui_statics.h"

#include "chat_ui/composer/chat_emoji_presentation.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "chat_ui/layout/chat_ui_layout_driver.h"
#include "chat_ui/theme/chat_ui_colors.h"
#include "chat_ui/theme/chat_ui_live_theme.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::Chat::Presentation {

void ResetChatUiStatics() {
    ChatUiTheme::ResetStatics();
    ChatUiColors::ResetForTests();
    ChatUiLayoutDriver::ResetStatics();
    ChatEmojiPresentation::ResetStatics();
    ChatUiLiveTheme::ResetForTests();
    // Challenges this process already entered: a new test may enter one with the same id.
    ChatUi::DirectChatWindow::LaunchedInvites().clear();
}

}  // namespace Quillmoor::Chat::Presentation

QUILLMOOR_RESET_POINT(chat_ui, Quillmoor::Chat::Presentation::ResetChatUiStatics)
