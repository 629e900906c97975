#pragma once
// The game's chat service as the home screen uses it. The hub owns one and hands it to the
// windows that show chat; until the chat subsystem exists it is a service that is never
// available and has nothing unread.

#include <string>

#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

class IChatApplicationService {
public:
    virtual ~IChatApplicationService() = default;
    virtual bool IsAvailable() const = 0;
    virtual int UnreadCount() const = 0;
    virtual void Dispose() = 0;

    // The chat icon's badge: the cached count, and a refresh that ends by raising HubBadgeChanged.
    virtual int HubBadgeCount() const { return UnreadCount(); }
    virtual Platform::Task<void> RefreshHubBadgeAsync() { return Platform::CompletedTask(); }
    Platform::Event<> HubBadgeChanged, ConversationsChanged, FriendsChanged, ConnectionStateChanged;
    Platform::Event<const std::string&> MessageReceived, NotificationReceived;
};

class UnavailableChatService : public IChatApplicationService {
public:
    bool IsAvailable() const override { return false; }
    int UnreadCount() const override { return 0; }
    void Dispose() override { _disposed = true; }
    bool disposed() const { return _disposed; }

private:
    bool _disposed = false;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
