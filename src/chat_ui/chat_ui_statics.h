#pragma once
// The reset point of the chat screens' process-wide state (tests start clean through it).

namespace Quillmoor::ChatUi {

void ResetChatUiStatics();

}  // namespace Quillmoor::ChatUi
