#include "chat_ui/chat_ui_statics.h"

#include "chat_ui/layout/chat_ui_layout_driver.h"
#include "chat_ui/theme/chat_ui_colors.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::Chat::Presentation {

void ResetChatUiStatics() {
    ChatUiTheme::ResetStatics();
    ChatUiColors::ResetForTests();
    ChatUiLayoutDriver::ResetStatics();
}

}  // namespace Quillmoor::Chat::Presentation

QUILLMOOR_RESET_POINT(chat_ui, Quillmoor::Chat::Presentation::ResetChatUiStatics)
