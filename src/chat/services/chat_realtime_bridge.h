#pragma once
// ChatRealtimeBridge: the chat's intake of the hub's realtime socket. Channel messages, channel
// presence and notifications of the socket, and the hub's connect and disconnect, become the seven
// events below. After every connect the channels of the registry are joined again on the hub's
// current socket, at most five at a time; a connect that arrives during a pass makes the pass run
// again once it ends, so no socket is left without its channels, and SocketReconnected follows the
// last pass (none when the socket was lost meanwhile: its next connect runs a pass). A listener that throws is logged and the others still run. Main thread only.

#include <memory>
#include <string>

#include "chat/domain/chat_message_model.h"
#include "chat/infrastructure/chat_channel_registry.h"
#include "chat/infrastructure/chat_user_resolver.h"
#include "chat/infrastructure/nakama_chat_gateway.h"
#include "platform/nakama/api_types.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Services {

class ChatRealtimeBridge {
public:
    using Message = std::shared_ptr<Domain::ChatMessageModel>;
    static constexpr int MaxConcurrentJoins = 5;

    ChatRealtimeBridge(Infrastructure::NakamaChatGateway gateway, Infrastructure::ChatChannelRegistry& channels,
                       Infrastructure::ChatUserResolver users);
    ~ChatRealtimeBridge();
    ChatRealtimeBridge(const ChatRealtimeBridge&) = delete;
    ChatRealtimeBridge& operator=(const ChatRealtimeBridge&) = delete;

    Platform::Event<const Message&> MessageReceived;
    Platform::Event<const Message&> MessageUpdated;
    Platform::Event<const std::string& /*channel*/, const std::string& /*message*/> MessageRemoved;
    Platform::Event<const Platform::Nakama::ChannelPresenceEvent&> ChannelPresence;
    Platform::Event<const Platform::Nakama::Notification&> NotificationReceived;
    Platform::Event<const std::string& /*reason*/> SocketDisconnected;
    Platform::Event<> SocketReconnected;

    // Subscribes to the hub once; without a live hub nothing happens and a later call tries again.
    void EnsureSubscribed();
    void Dispose();
    bool IsSubscribed() const;

    // The code of a push wins where the content says less: code 2 is a removal, code 1 an edit.
    static void ReadFlags(const Platform::Nakama::ChannelMessage& message, bool& edited, bool& deleted);

    struct State;

private:
    std::shared_ptr<State> state_;  // running passes and resolutions hold it
};

}  // namespace Quillmoor::Chat::Services
