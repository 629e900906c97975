#pragma once
// ChatReconnectCoordinator: after the socket came back, fetches the newest page of each channel
// the chat knows, merges what the player missed into the state store and moves the direct
// conversations' previews and unread counts. One recovery at a time (a second waits for the
// first), channels one after another; a channel that fails is listed and the others go on.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chat/domain/chat_records.h"
#include "chat/infrastructure/chat_state_store.h"
#include "chat/services/chat_history_service.h"
#include "platform/tasks/async_gate.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Chat::Services {

// What to fetch and update for one channel.
struct ChannelReconcileRequest {
    std::string ChannelId;
    std::string TargetUserId;  // the direct channel's peer; empty for a group channel
    std::string LastReadMessageId;
    std::int64_t LastReadCreateTimeUnix = 0;
    bool RecomputeUnread = true;
    bool UpdateConversationPreview = true;
};

struct ReconnectReconcileResult {
    using Message = std::shared_ptr<Domain::ChatMessageModel>;
    std::vector<std::string> ReconciledChannelIds;
    std::vector<std::string> FailedChannelIds;
    std::vector<std::string> SkippedDuplicateChannelIds;
    // Only channels with at least one message the store did not hold; ordinal keys.
    std::map<std::string, std::vector<Message>> NewMessagesByChannel;
    std::int32_t MergedMessageCount = 0;
};

class ChatReconnectCoordinator {
public:
    using PageLoader = std::function<Platform::Task<Domain::ChatHistoryPage>(std::string channelId, int limit,
                                                                             Platform::CancellationToken)>;

    ChatReconnectCoordinator(const ChatHistoryService& history, Infrastructure::ChatStateStore& state);
    // Pages from elsewhere (benchmarks and tests without a server).
    ChatReconnectCoordinator(PageLoader pages, Infrastructure::ChatStateStore& state);

    // Absent requests: an empty result at once, without waiting for a running recovery.
    Platform::Task<ReconnectReconcileResult> ReconcileChannelsAsync(const std::vector<ChannelReconcileRequest>* requests,
                                                                    Platform::CancellationToken cancel = {});
    bool IsRunning() const { return gate_->IsHeld(); }

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;  // a running recovery holds it
    std::shared_ptr<Platform::AsyncGate> gate_;
};

}  // namespace Quillmoor::Chat::Services
