#pragma once
// The reset point of the chat's process-wide state (tests start clean through it).

namespace Quillmoor::Chat {

void ResetChatStatics();

}  // namespace Quillmoor::Chat
