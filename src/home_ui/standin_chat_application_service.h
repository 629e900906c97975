#pragma once
// The game's chat service as the home screen uses it. The hub owns one and hands it to the
// windows that show chat. The real one sits above the home folders and comes from the factory
// that boot fills (ChatRouter::ServiceFactory); without it the hub keeps UnavailableChatService:
// never available, nothing unread, every friendship call refused.

#include <optional>
#include <string>

#include "economy/chat_ui_strings.h"
#include "home_ui/chat_application_service.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::HomeDesign::Ui_Menus {

using Chat::Application::ChatUiStrings;
using Chat::Domain::ChatFriendState;
using Chat::Domain::ChatServiceResult;

class IChatApplicationService {
public:
    virtual ~IChatApplicationService() = default;
    virtual bool IsAvailable() const = 0;
    virtual void Dispose() = 0;

    // The chat icon's badge: the cached count, and a refresh that ends by raising HubBadgeChanged.
    virtual int HubBadgeCount() const = 0;
    virtual Platform::Task<void> RefreshHubBadgeAsync() { return Platform::CompletedTask(); }
    Platform::Event<> HubBadgeChanged, ConversationsChanged, FriendsChanged, ConnectionStateChanged;
    // The channel of a message that arrived, the id of a notification passed on.
    Platform::Event<const std::string&> MessageReceived, NotificationReceived;
    // The friendship with a user; none when there is none or it cannot be read.
    virtual Platform::Task<std::optional<ChatFriendState>> GetFriendRelationshipAsync(std::string userId) {
        (void)userId;
        return Platform::Task<std::optional<ChatFriendState>>::FromResult(std::nullopt);
    }
    virtual Platform::Task<ChatServiceResult> SendFriendRequestAsync(std::string userId) {
        (void)userId;
        return Platform::Task<ChatServiceResult>::FromResult(ChatServiceResult{});
    }
    virtual Platform::Task<ChatServiceResult> AcceptFriendRequestAsync(std::string userId) {
        (void)userId;
        return Platform::Task<ChatServiceResult>::FromResult(ChatServiceResult{});
    }
};

class UnavailableChatService : public IChatApplicationService {
public:
    bool IsAvailable() const override { return false; }
    int HubBadgeCount() const override { return 0; }
    void Dispose() override { _disposed = true; }
    bool disposed() const { return _disposed; }

private:
    bool _disposed = false;
};

}  // namespace Quillmoor::HomeDesign::Ui_Menus
