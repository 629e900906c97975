#pragma once
// How the chat hub reaches the group windows among its modal windows.

namespace Quillmoor::Chat::Presentation {

class ChatHubWindow;

void RegisterGroupHubRoutes(ChatHubWindow& hub);

}  // namespace Quillmoor::Chat::Presentation
