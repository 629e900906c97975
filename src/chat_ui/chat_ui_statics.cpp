#include "chat_ui/chat_ui_statics.h"

#include "chat_ui/direct/direct_chat_window.h"
#include "platform/util/reset_point.h"

namespace Quillmoor::ChatUi {

void ResetChatUiStatics() {
    // Challenges this process already entered: a new test may enter one with the same id.
    DirectChatWindow::LaunchedInvites().clear();
}

}  // namespace Quillmoor::ChatUi

QUILLMOOR_RESET_POINT(chat_ui, Quillmoor::ChatUi::ResetChatUiStatics)
