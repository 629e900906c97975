#pragma once
// ChatHistoryService: a channel's stored messages, newest page first. Pages ask the server for
// their limit and direction explicitly (its defaults are one message, oldest first). A server
// error reply, or a body that does not read, ends the paging with an empty page; an entry that
// is not a message is dropped and the others are kept. A failure of the transport or of the
// login fails the task.

#include <string>
#include <string_view>

#include "chat/domain/chat_records.h"
#include "chat/infrastructure/chat_user_resolver.h"
#include "chat/infrastructure/nakama_chat_gateway.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Chat::Services {

class ChatHistoryService {
public:
    ChatHistoryService(Infrastructure::NakamaChatGateway gateway, Infrastructure::ChatUserResolver users)
        : gateway_(gateway), users_(std::move(users)) {}

    Platform::Task<Domain::ChatHistoryPage> LoadAsync(std::string channelId, std::string cursor, int limit,
                                                     Platform::CancellationToken cancel = {}) const;
    static bool IsInvalidCursorError(std::string_view message);

private:
    Infrastructure::NakamaChatGateway gateway_;
    Infrastructure::ChatUserResolver users_;
};

}  // namespace Quillmoor::Chat::Services
