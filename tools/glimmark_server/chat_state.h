#pragma once
// The live side of chat: who is in which channel, and which sockets follow whose status.
// Guarded by its own lock, which is never held while the core's lock is taken or a push goes out.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "server_core.h"

namespace GlimmarkServer {

struct ChannelMember {
    std::string userId, sessionId, username;
    bool persistence = false, hidden = false;
};

// A parsed channel id: "2...<room>", "3.<group>..", "4.<user one>.<user two>.".
struct ChannelTarget {
    int mode = 0;  // 2 room, 3 group, 4 direct
    std::string roomName, groupId, userIdOne, userIdTwo;
    std::string Id() const;
};
std::optional<ChannelTarget> ParseChannelId(const std::string& id);

struct Channel {
    ChannelTarget target;
    std::vector<ChannelMember> members;  // in join order
};

struct ChatState {
    mutable std::mutex mutex;
    std::map<std::string, Channel> channels;                      // by id
    std::map<std::string, std::set<std::string>> sessionChannels;  // session -> channel ids
    std::map<std::string, std::set<std::string>> followers;        // followed user -> following sessions
    std::map<std::string, std::set<std::string>> following;        // session -> followed users
    std::optional<std::chrono::steady_clock::time_point> refuseUntil;
    bool holdJoins = false;
    size_t joinsWaiting = 0;
    std::condition_variable joinsCv;
};

}  // namespace GlimmarkServer
