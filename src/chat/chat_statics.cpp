#include "chat/chat_statics.h"

#include "platform/util/reset_point.h"

namespace Quillmoor::Chat {

// The chat holds no process-wide state yet; its texts reset with the economy, where they live.
void ResetChatStatics() {}

}  // namespace Quillmoor::Chat

QUILLMOOR_RESET_POINT(chat, Quillmoor::Chat::ResetChatStatics)
