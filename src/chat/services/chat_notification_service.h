#pragma once
// ChatNotificationService: the chat's intake of the server's notifications: those of the socket,
// passed on as they come, and once per chat start the page the server kept while the player was
// away (one page of 30, asked for explicitly: the server's default is one).

#include <functional>

#include "chat/infrastructure/nakama_chat_gateway.h"
#include "platform/nakama/api_types.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Services {

class ChatNotificationService {
public:
    static constexpr int OfflinePageSize = 30;
    using Handler = std::function<void(const Platform::Nakama::Notification&)>;

    explicit ChatNotificationService(Infrastructure::NakamaChatGateway gateway = {}) : gateway_(gateway) {}

    Platform::Event<const Platform::Nakama::Notification&> NotificationReceived;

    void HandleRealtime(const Platform::Nakama::Notification* notification);
    // Each notification of the page goes to `handle` in the server's order (nothing: this
    // service's NotificationReceived). A failed listing fails the task.
    Platform::Task<void> SyncOfflineAsync(Handler handle = {}, Platform::CancellationToken cancel = {});

private:
    Infrastructure::NakamaChatGateway gateway_;
};

}  // namespace Quillmoor::Chat::Services
