/*
 * Brings the state store up to date after a reconnect. ReconcileChannelsAsync starts ReconcileAll,
 * which waits at the gate, walks the requests and hands each usable one to ReconcileOneChannel to
 * load, merge and update. Outcomes gather in one result that ReconcileAll owns and lends out by
 * pointer. The gate and the Shared block are held by shared pointers, so a run can outlast the
 * coordinator, but the state store is borrowed and has to outlive the run.
 */
#include "chat/services/chat_reconnect_coordinator.h"

#include "chat/chat_constants.h"
#include "chat/infrastructure/chat_unread_calculator.h"
#include "core/logging/game_log.h"
#include "core/util/text.h"

namespace Quillmoor::Chat::Services {

struct ChatReconnectCoordinator::Shared {
    PageLoader pages;
    Infrastructure::ChatStateStore* state = nullptr;
    std::set<std::string> channelsInFlight;  // ordinal
};

namespace {
using ReconnectUnread = Infrastructure::ChatUnreadCalculator;

// One channel's fetch and merge; throws what the fetch throws.
Platform::Task<void> ReconcileOneChannel(std::shared_ptr<ChatReconnectCoordinator::Shared> shared,
                                         ChannelReconcileRequest request, ReconnectReconcileResult* result,
                                         Platform::CancellationToken cancel) {
    // After a cancel the remaining channels end here without a load; ReconcileAll catches the
    // throw and lists each as failed.
    cancel.ThrowIfCancellationRequested();
    auto load = shared->pages(request.ChannelId, ChatConstants::HistoryPageSize, cancel);
    Domain::ChatHistoryPage page = co_await load;
    // An empty page counts as neither reconciled nor failed, and the preview and unread count stay
    // as they were.
    if (page.Messages.empty()) co_return;
    auto& state = *shared->state;
    auto added = state.MergeHistoryPageReturningNew(request.ChannelId, page.Messages);
    // Counted before the move below empties the vector.
    result->MergedMessageCount += static_cast<std::int32_t>(added.size());
    result->ReconciledChannelIds.push_back(request.ChannelId);
    if (!added.empty()) result->NewMessagesByChannel[request.ChannelId] = std::move(added);
    if (Core::Util::IsBlank(request.TargetUserId)) co_return;
    if (request.UpdateConversationPreview) {
        // Taken from the whole page and not just the new messages, so the preview is set even when
        // the merge added nothing.
        const auto ordered = ReconnectUnread::OrderMessages(&page.Messages);
        if (!ordered.empty() && ordered.back()) state.UpdateDirectConversationPreview(request.TargetUserId, ordered.back());
    }
    // The count is set afresh from the page and not added to, so a repeated recovery does not
    // double it.
    if (request.RecomputeUnread)
        state.SetDirectConversationUnread(
            request.TargetUserId, ReconnectUnread::CountIncomingAfterBoundary(page.Messages, request.LastReadMessageId,
                                                                              request.LastReadCreateTimeUnix));
}

Platform::Task<ReconnectReconcileResult> ReconcileAll(std::shared_ptr<ChatReconnectCoordinator::Shared> shared,
                                                      std::shared_ptr<Platform::AsyncGate> gate,
                                                      std::vector<ChannelReconcileRequest> requests,
                                                      Platform::CancellationToken cancel) {
    ReconnectReconcileResult result;
    auto acquire = gate->AcquireAsync();
    auto permit = co_await acquire;  // released however this ends
    // A cancel during the wait at the gate ends the whole task here; a later one shows up as
    // failed channels in a normal result.
    cancel.ThrowIfCancellationRequested();
    for (const auto& request : requests) {
        if (Core::Util::IsBlank(request.ChannelId)) continue;
        if (!shared->channelsInFlight.insert(request.ChannelId).second) {
            result.SkippedDuplicateChannelIds.push_back(request.ChannelId);
            continue;
        }
        try {
            auto one = ReconcileOneChannel(shared, request, &result, cancel);
            co_await one;
        } catch (const std::exception& e) {
            result.FailedChannelIds.push_back(request.ChannelId);
            Tolme::Logging::GameLog::Info(Tolme::Logging::LogCategory::Social, "ChatReconnectCoordinator",
                                          std::string("a channel was not recovered: ") + e.what());
        } catch (...) {
            result.FailedChannelIds.push_back(request.ChannelId);
        }
        // Reached after a failure too, since both handlers fall through. An id left behind would
        // make later recoveries skip the channel.
        shared->channelsInFlight.erase(request.ChannelId);
    }
    co_return result;
}
}  // namespace

// The history service is copied into the loader, so the caller's object need not live on.
ChatReconnectCoordinator::ChatReconnectCoordinator(const ChatHistoryService& history, Infrastructure::ChatStateStore& state)
    : ChatReconnectCoordinator(
          [history](std::string channelId, int limit, Platform::CancellationToken cancel) {
              return history.LoadAsync(std::move(channelId), {}, limit, cancel);
          },
          state) {}

ChatReconnectCoordinator::ChatReconnectCoordinator(PageLoader pages, Infrastructure::ChatStateStore& state)
    : shared_(std::make_shared<Shared>()), gate_(std::make_shared<Platform::AsyncGate>()) {
    shared_->pages = std::move(pages);
    shared_->state = &state;
}

Platform::Task<ReconnectReconcileResult> ChatReconnectCoordinator::ReconcileChannelsAsync(
    const std::vector<ChannelReconcileRequest>* requests, Platform::CancellationToken cancel) {
    if (!requests) return Platform::Task<ReconnectReconcileResult>::FromResult(ReconnectReconcileResult{});
    // The list is copied into the coroutine, so the caller may drop its vector while the recovery
    // runs.
    return ReconcileAll(shared_, gate_, *requests, cancel);
}

}  // namespace Quillmoor::Chat::Services
