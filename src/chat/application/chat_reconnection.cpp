// The host's side of a lost realtime socket: the reconnection runs with their back-off (without
// end while a chat window is open, six attempts otherwise), and the recovery once the bridge has
// the channels joined again: missed messages fetched and merged, the open conversation's
// announced, the list and presence refreshed.
#include <algorithm>
#include <set>

#include "chat/application/chat_service_host.h"
#include "chat/infrastructure/chat_events.h"
#include "chat/infrastructure/chat_unread_calculator.h"
#include "core/logging/game_log.h"
#include "core/util/text.h"
#include "platform/nakama/timer_clock.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Chat::Application {

namespace {
constexpr std::string_view kReconnectSource = "ChatServiceHost";
using ReconnectHost = std::shared_ptr<ChatServiceHost>;
using Infrastructure::ChatConnectionState;

// Answers null both when no hub exists and when the hub is already destroyed, so callers need a
// single check before they use it.
Quillmoor::Nakama::NakamaController* ReconnectLiveHub() {
    auto* hub = Quillmoor::Nakama::NakamaController::Instance();
    return hub && !hub->IsDestroyed() ? hub : nullptr;
}

// A wait on the hub's clock (the tests' virtual clock); a cancelled token ends it early.
Platform::Task<void> ReconnectPause(std::chrono::milliseconds span, Platform::CancellationToken cancel) {
    std::shared_ptr<Platform::Nakama::ITimerClock> clock;
    // The hub may be gone while a run still waits; the shared real timer then takes over, so the
    // pause still ends.
    if (auto* hub = ReconnectLiveHub()) clock = hub->Clock();
    if (!clock) clock = Platform::Nakama::RealTimerClock::Shared();
    Platform::TaskCompletionSource<void> done;
    const auto timer = clock->Schedule(span, [done]() mutable { done.TrySetResult(); });
    // The timer and the cancellation complete the same source. Both use TrySetResult, so whichever
    // comes second does nothing. A cancelled pause returns normally instead of throwing, which is
    // why AutoReconnect tests the token after it.
    auto stop = cancel.Register([done, clock, timer]() mutable {
        clock->Cancel(timer);
        done.TrySetResult();
    });
    auto waited = done.GetTask();
    co_await waited;
}
}  // namespace

struct ChatServiceHost::ReconnectOps {
    // One run holds the host through its shared pointer, so the host lives until the run ends.
    // Each turn reads the foreground flag again, so a window opened or closed during a run changes
    // the back-off and the attempt limit from the next turn on.
    static Platform::Task<void> AutoReconnect(ReconnectHost h, Platform::CancellationToken stop) {
        int failed = 0;
        try {
            while (h->initialized_ && !h->gateway_.IsSocketReady() && !stop.IsCancellationRequested()) {
                // Only a background run gives up. Opening a chat window later starts a new run
                // through SetChatForeground, with the failure count back at zero.
                if (!h->chatUiForeground_ && failed >= BackgroundReconnectAttempts) {
                    h->state_.SetConnectionState(ChatConnectionState::Disconnected);
                    break;
                }
                h->state_.SetConnectionState(ChatConnectionState::Reconnecting);
                const bool foreground = h->chatUiForeground_;
                // With a window open the first attempt goes out at once. In the background even
                // the first one waits, one second by ReconnectWait(0, false).
                if (!(foreground && failed == 0)) {
                    auto pause = ReconnectPause(ReconnectWait(failed, foreground), stop);
                    co_await pause;
                    if (stop.IsCancellationRequested()) break;
                }
                // The socket may have come back by other means during the pause, for example
                // through EnsureInitialized; a further attempt would be needless.
                if (h->gateway_.IsSocketReady()) break;
                auto session = h->gateway_.EnsureSessionAsync();
                // The session comes before the socket. When there is none the hub is asked to log
                // in again, if it is still there.
                if (!co_await session) {
                    if (auto* hub = ReconnectLiveHub()) {
                        auto connect = hub->ConnectLocalAsync();
                        co_await connect;  // a renewed login, or not: the socket attempt follows anyway
                    }
                }
                auto socket = h->gateway_.EnsureSocketAsync();
                if (co_await socket) break;
                ++failed;
            }
            // The loop has several exits, so the final state is taken from the socket itself and
            // not from the way the loop ended.
            const bool ready = h->gateway_.IsSocketReady();
            if (ready && h->state_.ConnectionState != ChatConnectionState::Connected)
                h->state_.SetConnectionState(ChatConnectionState::Connected);
            else if (!ready && !h->chatUiForeground_)
                h->state_.SetConnectionState(ChatConnectionState::Disconnected);
        } catch (const std::exception& e) {
            Tolme::Logging::GameLog::Info(Tolme::Logging::LogCategory::Social, kReconnectSource,
                                          std::string("a reconnection run ended: ") + e.what());
            if (!h->chatUiForeground_) h->state_.SetConnectionState(ChatConnectionState::Disconnected);
        } catch (...) {
            if (!h->chatUiForeground_) h->state_.SetConnectionState(ChatConnectionState::Disconnected);
        }
        // Reached after success, giving up and both handlers alike. Were the flag left set,
        // ScheduleAutoReconnect would refuse every later run.
        h->autoReconnectScheduled_ = false;
    }

    // The steps run one after another: channels are reconciled first, then the open conversation's
    // new messages are announced, then listeners get the whole result, and the list and presence
    // follow last. An exception in one step skips those after it.
    static Platform::Task<void> Recover(ReconnectHost h, Platform::CancellationToken cancel) {
        // Kept in a local because the reconcile call takes its address; the list has to live until
        // that await is over.
        const auto requests = h->BuildReconnectRequests();
        auto reconcile = h->reconnect_.ReconcileChannelsAsync(&requests, cancel);
        const auto result = co_await reconcile;
        h->NotifyRecoveredMessages(result, cancel);
        Infrastructure::RaiseLogged(h->RecoveryCompleted, kReconnectSource, "RecoveryCompleted", result);
        auto refresh = h->RefreshDirectConversationsAsync(cancel);
        co_await refresh;
        auto follow = h->RefollowPresenceAsync(cancel);
        co_await follow;
    }
};

// The wait grows in a line up to a cap. In the foreground 3 failures give 750 ms and 8 or more
// give 2000 ms; in the background 0 failures give 1000 ms and 4 or more give 5000 ms. A negative
// count is taken as zero.
std::chrono::milliseconds ChatServiceHost::ReconnectWait(int failedAttempts, bool foreground) {
    const int n = std::max(0, failedAttempts);
    if (foreground) return std::chrono::milliseconds(std::min(n * 250, 2000));
    return std::chrono::milliseconds(std::min(n * 1000 + 1000, 5000));
}

void ChatServiceHost::HandleSocketDisconnected(const std::string& reason) {
    if (!initialized_) return;
    Tolme::Logging::GameLog::Info(Tolme::Logging::LogCategory::Social, kReconnectSource,
                                  "the realtime socket was lost: " + reason.substr(0, 200));
    // A recovery still fetching for the lost socket stops; the next connect recovers again.
    if (recoveryCts_) {
        // Cancelling alone is not enough: HandleSocketReconnected makes a new source only when
        // there is none, so a cancelled one left here would stop the next recovery at its start.
        recoveryCts_->Cancel();
        recoveryCts_.reset();
    }
    state_.SetConnectionState(ChatConnectionState::Disconnected);
    ScheduleAutoReconnect();
}

void ChatServiceHost::ScheduleAutoReconnect() {
    if (autoReconnectScheduled_ || !initialized_ || reconnectStop_.IsCancellationRequested()) return;
    // Set before the run starts, because a run that ends within the call clears the flag itself;
    // setting it afterwards would leave it on with no run behind it.
    autoReconnectScheduled_ = true;
    auto run = ReconnectOps::AutoReconnect(shared_from_this(), reconnectStop_.Token());
    (void)run;
}

// Final for this host: reconnectStop_ stays cancelled, so ScheduleAutoReconnect starts nothing
// more. The recovery source is cancelled but kept, so a late reconnect would reuse its cancelled
// token.
void ChatServiceHost::StopReconnection() {
    reconnectStop_.Cancel();
    if (recoveryCts_) recoveryCts_->Cancel();
}

void ChatServiceHost::HandleSocketReconnected() {
    // Turns away a nested call, such as one raised by a listener of the events below, while this
    // one is still on the stack.
    if (reconnectInFlight_) return;
    reconnectInFlight_ = true;
    state_.SetConnectionState(ChatConnectionState::Connected);
    try {
        if (!recoveryCts_) recoveryCts_ = std::make_shared<Platform::CancellationTokenSource>();
        auto recovery = ReconcileAfterReconnectAsync(recoveryCts_->Token());
        (void)recovery;
        Infrastructure::RaiseLogged(ConversationsChanged, kReconnectSource, "ConversationsChanged");
    } catch (...) {
        // The next reconnect tries again.
    }
    reconnectInFlight_ = false;
}

Platform::Task<void> ChatServiceHost::ReconcileAfterReconnectAsync(Token cancel) {
    return ReconnectOps::Recover(shared_from_this(), cancel);
}

std::vector<Services::ChannelReconcileRequest> ChatServiceHost::BuildReconnectRequests() const {
    std::vector<Services::ChannelReconcileRequest> requests;
    // Shared by both loops, so a channel gets one request. The conversations come first and win,
    // because their entries carry the read boundary that a joined channel does not have.
    std::set<std::string> taken;  // ordinal
    for (const auto& [peer, summary] : state_.DirectConversations()) {
        if (!summary || Core::Util::IsBlank(summary->ChannelId) || !taken.insert(summary->ChannelId).second) continue;
        Services::ChannelReconcileRequest r;
        r.ChannelId = summary->ChannelId;
        r.TargetUserId = summary->TargetUserId;
        r.LastReadMessageId = summary->LastReadMessageId;
        r.LastReadCreateTimeUnix = summary->LastReadCreateTimeUnix;
        requests.push_back(std::move(r));
    }
    for (const auto& channel : channels_.GetJoinedSnapshot()) {
        if (Core::Util::IsBlank(channel.ChannelId) || !taken.insert(channel.ChannelId).second) continue;
        Services::ChannelReconcileRequest r;
        r.ChannelId = channel.ChannelId;
        const bool direct = channel.Kind == Infrastructure::ChatChannelKind::Direct;
        if (direct) r.TargetUserId = channel.TargetId;
        // Unread counts belong to direct conversations here, so a joined group channel asks for
        // its messages without a recount.
        r.RecomputeUnread = direct;
        requests.push_back(std::move(r));
    }
    return requests;
}

// Passes on the recovered messages of the active channel, in the calculator's order and through
// the same event as live ones, so an open window shows them without reloading. With no active
// channel, or nothing new in it, nothing is raised.
void ChatServiceHost::NotifyRecoveredMessages(const Services::ReconnectReconcileResult& result, Token cancel) {
    const auto& active = state_.ActiveChannelId;
    if (!active || Core::Util::IsBlank(*active)) return;
    auto entry = result.NewMessagesByChannel.find(*active);
    if (entry == result.NewMessagesByChannel.end() || entry->second.empty()) return;
    for (const auto& message : Infrastructure::ChatUnreadCalculator::OrderMessages(&entry->second)) {
        if (cancel.IsCancellationRequested()) return;
        HandleIncomingMessage(message);
    }
}

}  // namespace Quillmoor::Chat::Application
