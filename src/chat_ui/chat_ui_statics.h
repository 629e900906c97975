#pragma once
// The reset point of the chat screens' process-wide state (tests start clean through it).

namespace Quillmoor::Chat::Presentation {

void ResetChatUiStatics();

}  // namespace Quillmoor::Chat::Presentation
