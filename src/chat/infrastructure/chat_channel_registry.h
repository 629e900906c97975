#pragma once
// ChatChannelRegistry: the channels the local player joined while the chat host lives, by channel
// id, direct channels by the peer and group channels by the group. Entries are only added or
// overwritten, so every registered channel is rejoined after a reconnect. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "chat/infrastructure/chat_connection_state.h"

namespace Quillmoor::Chat::Infrastructure {

struct JoinedChatChannel {
    std::string ChannelId;
    std::string TargetId;  // the peer's user id or the group id; may be empty
    ChatChannelKind Kind = ChatChannelKind::Direct;
};

class ChatChannelRegistry {
public:
    using ChannelMap = std::map<std::string, JoinedChatChannel>;  // ordinal, case-sensitive keys

    void Register(const std::string& channelId, const std::string& targetId, ChatChannelKind kind);
    bool TryGetDirectChannel(const std::string& peerUserId, std::string& channelId) const;
    bool TryGetGroupChannel(const std::string& groupId, std::string& channelId) const;
    bool TryGetByChannelId(const std::string& channelId, JoinedChatChannel& channel) const;
    // A live view: it sees later registrations.
    const ChannelMap& JoinedChannels() const { return byChannelId_; }
    std::vector<JoinedChatChannel> GetJoinedSnapshot() const;
    void Clear();

private:
    ChannelMap byChannelId_;
    std::map<std::string, std::string> directTargetToChannel_;
    std::map<std::string, std::string> groupToChannel_;
};

}  // namespace Quillmoor::Chat::Infrastructure
