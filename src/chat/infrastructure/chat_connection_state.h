#pragma once
// The state of the chat link and the kind of a joined channel.

namespace Quillmoor::Chat::Infrastructure {

enum class ChatConnectionState : int { Disconnected = 0, Connecting = 1, Connected = 2, Reconnecting = 3 };

enum class ChatChannelKind : int { Direct = 0, Group = 1 };

}  // namespace Quillmoor::Chat::Infrastructure
