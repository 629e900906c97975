/*
 * Delivers notifications along two paths: a pushed one is raised as an event at once, while the
 * stored page is fetched through the session and fed item by item to a handler, which by default
 * raises that same event.
 */
#include "chat/services/chat_notification_service.h"

#include "chat/infrastructure/chat_events.h"

namespace Quillmoor::Chat::Services {

namespace PN = Platform::Nakama;

namespace {
// Takes the gateway and handler by value, so the coroutine keeps its own copies across the awaits.
Platform::Task<void> SyncOffline(Infrastructure::NakamaChatGateway gateway, ChatNotificationService::Handler handle,
                                 Platform::CancellationToken cancel) {
    auto ensure = gateway.EnsureSessionAsync(cancel);
    if (!co_await ensure) co_return;
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!client || !session) co_return;
    auto list = client->ListNotificationsAsync(*session, ChatNotificationService::OfflinePageSize);
    const PN::NotificationList page = co_await list;
    for (const auto& notification : page.notifications) handle(notification);
}
}  // namespace

void ChatNotificationService::HandleRealtime(const PN::Notification* notification) {
    if (!notification) return;
    Infrastructure::RaiseLogged(NotificationReceived, "ChatNotificationService", "NotificationReceived", *notification);
}

Platform::Task<void> ChatNotificationService::SyncOfflineAsync(Handler handle, Platform::CancellationToken cancel) {
    // The default handler captures this, so the service has to stay alive until such a sync ends.
    if (!handle) handle = [this](const PN::Notification& n) { HandleRealtime(&n); };
    return SyncOffline(gateway_, std::move(handle), cancel);
}

}  // namespace Quillmoor::Chat::Services
