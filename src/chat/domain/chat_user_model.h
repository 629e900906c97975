#pragma once
// A user as the chat shows it.

#include <cstdint>
#include <string>

#include "chat/domain/chat_enums.h"

namespace Quillmoor::Chat::Domain {

struct ChatUserModel {
    std::string UserId;
    std::string Username;
    std::string DisplayName;
    ChatPresenceStatus Presence = ChatPresenceStatus::Unknown;
    bool IsBlocked = false;
    std::int32_t AvatarId = 0;

    // The trimmed display name, else the trimmed user name, else the user id as it stands.
    std::string GetDisplayLabel() const;
};

}  // namespace Quillmoor::Chat::Domain
