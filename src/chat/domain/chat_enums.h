#pragma once
// The chat's enumerations with their stored values. ChatGroupRole and ChatFriendState are
// declared below the chat (the texts and the home windows name them) and used from there.

#include "economy/chat_group_role.h"
#include "home_ui/chat_application_service.h"

namespace Quillmoor::Chat::Domain {

enum class ChatPresenceStatus : int { Unknown = 0, Online = 1, Offline = 2 };

enum class ChatMessageState : int { Normal = 0, Edited = 1, Deleted = 2 };

// The services set only None (others' messages) and Sent; the screens derive the rest.
enum class ChatMessageDeliveryStatus : int { None = 0, Pending = 1, Sent = 2, Delivered = 3, Read = 4 };

// The server's group-user state plus one; anything else is None.
enum class ChatGroupMembershipState : int { None = 0, Owner = 1, Admin = 2, Member = 3, JoinRequestPending = 4 };

enum class ChatUiState : int { Loading = 0, Content = 1, Empty = 2, Error = 3 };

}  // namespace Quillmoor::Chat::Domain
