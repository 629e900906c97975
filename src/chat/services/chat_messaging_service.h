#pragma once
// ChatMessagingService: the player's own messages. A send is the paid server call (through the
// economy service, which applies the reply's coins); edits and removals go over the socket and
// are free. Texts are held to 500 UTF-16 units before trimming, edits too: a real server closes a
// socket whose frame passes 4,096 bytes, so a long edit would drop the whole chat connection.

#include <exception>
#include <string>
#include <string_view>

#include "chat/infrastructure/chat_connection_state.h"
#include "chat/infrastructure/nakama_chat_gateway.h"
#include "home_ui/chat_application_service.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Chat::Services {

class ChatMessagingService {
public:
    explicit ChatMessagingService(Infrastructure::NakamaChatGateway gateway = {}) : gateway_(gateway) {}

    Platform::Task<Domain::ChatServiceResult> SendAsync(std::string channelId, std::string text,
                                                        Infrastructure::ChatChannelKind kind, std::string targetUserId,
                                                        std::string groupId, std::string requestId,
                                                        Platform::CancellationToken cancel = {}) const;
    Platform::Task<Domain::ChatServiceResult> EditAsync(std::string channelId, std::string messageId, std::string newText,
                                                        Platform::CancellationToken cancel = {}) const;
    Platform::Task<Domain::ChatServiceResult> DeleteAsync(std::string channelId, std::string messageId,
                                                          Platform::CancellationToken cancel = {}) const;

    static std::string MapSocketError(const std::exception_ptr& error);
    static std::size_t Utf16Length(std::string_view text);
    // A new request id: a random UUID, hyphenated, lower case.
    static std::string NewRequestId();

private:
    Infrastructure::NakamaChatGateway gateway_;
};

}  // namespace Quillmoor::Chat::Services
