/*
 * Remembers which channels are joined and finds them by channel id, by peer or by group. Register
 * fills a main map and, for a usable target, one reverse map; the lookups only read.
 */
#include "chat/infrastructure/chat_channel_registry.h"

#include <algorithm>
#include <cctype>

namespace Quillmoor::Chat::Infrastructure {

namespace {

// An empty text counts as blank too. The unsigned char parameter matters, as std::isspace is
// undefined for negative values.
bool Blank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}

// On a miss the output keeps its old value, so callers must check the return.
bool Find(const std::map<std::string, std::string>& map, const std::string& key, std::string& value) {
    auto it = map.find(key);
    if (it == map.end()) return false;
    value = it->second;
    return true;
}

}  // namespace

void ChatChannelRegistry::Register(const std::string& channelId, const std::string& targetId, ChatChannelKind kind) {
    if (Blank(channelId)) return;
    // Registering a known channel id again replaces its entry.
    byChannelId_[channelId] = JoinedChatChannel{channelId, targetId, kind};
    // Older reverse entries stay: a target points at the last channel registered for it.
    if (Blank(targetId)) return;
    // If "c2" follows "c1" for one peer, the peer resolves to "c2", while "c1" can still be found
    // by its id.
    if (kind == ChatChannelKind::Group) groupToChannel_[targetId] = channelId;
    else if (kind == ChatChannelKind::Direct) directTargetToChannel_[targetId] = channelId;
}

bool ChatChannelRegistry::TryGetDirectChannel(const std::string& peerUserId, std::string& channelId) const {
    return Find(directTargetToChannel_, peerUserId, channelId);
}

bool ChatChannelRegistry::TryGetGroupChannel(const std::string& groupId, std::string& channelId) const {
    return Find(groupToChannel_, groupId, channelId);
}

bool ChatChannelRegistry::TryGetByChannelId(const std::string& channelId, JoinedChatChannel& channel) const {
    auto it = byChannelId_.find(channelId);
    if (it == byChannelId_.end()) return false;
    channel = it->second;
    return true;
}

std::vector<JoinedChatChannel> ChatChannelRegistry::GetJoinedSnapshot() const {
    std::vector<JoinedChatChannel> out;
    out.reserve(byChannelId_.size());
    for (const auto& [id, channel] : byChannelId_) out.push_back(channel);
    return out;
}

// All three maps go together; otherwise a target could lead to a channel the main map no longer
// knows.
void ChatChannelRegistry::Clear() {
    byChannelId_.clear();
    directTargetToChannel_.clear();
    groupToChannel_.clear();
}

}  // namespace Quillmoor::Chat::Infrastructure
