#pragma once
// One chat message as the lists show it. Times are Unix seconds.

#include <cstdint>
#include <string>

#include "chat/domain/chat_enums.h"

namespace Quillmoor::Chat::Domain {

struct ChatMessageModel {
    // An own message published before the server named it carries a local id.
    std::string MessageId;
    std::string ChannelId;
    std::string SenderUserId;
    std::string SenderDisplayName;
    std::int32_t SenderAvatarId = 0;
    std::string Text;
    std::int64_t CreateTimeUnix = 0;
    ChatMessageState State = ChatMessageState::Normal;
    ChatMessageDeliveryStatus DeliveryStatus = ChatMessageDeliveryStatus::None;
    bool IsOutgoing = false;
};

}  // namespace Quillmoor::Chat::Domain
