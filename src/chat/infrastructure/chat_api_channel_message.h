#pragma once
// A channel message as the game server sends it (a realtime push or a history item), before the
// chat maps it. Times are the server's RFC 3339 texts.

#include <cstdint>
#include <string>

namespace Quillmoor::Chat::Infrastructure {

struct ChatApiChannelMessage {
    std::string ChannelId;
    std::string MessageId;
    std::int32_t Code = 0;  // 0 a message, 1 an update, 2 a removal; group notices 3 and above
    std::string SenderId;
    std::string Username;
    std::string Content;  // a JSON text
    std::string CreateTime;
    std::string UpdateTime;
    bool Persistent = false;
    std::string RoomName;
    std::string GroupId;
    std::string UserIdOne;
    std::string UserIdTwo;
};

}  // namespace Quillmoor::Chat::Infrastructure
