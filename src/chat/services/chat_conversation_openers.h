#pragma once
// DirectChatService and GroupChatService: open a conversation by joining its channel on the
// realtime socket (persistent, not hidden) and registering it for the rejoin passes.

#include <string>

#include "chat/infrastructure/chat_channel_registry.h"
#include "chat/infrastructure/nakama_chat_gateway.h"
#include "home_ui/chat_application_service.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Chat::Services {

class DirectChatService {
public:
    DirectChatService(Infrastructure::NakamaChatGateway gateway, Infrastructure::ChatChannelRegistry& channels)
        : gateway_(gateway), channels_(&channels) {}
    Platform::Task<Domain::ChatServiceResult> OpenAsync(std::string peerUserId, Platform::CancellationToken cancel = {});

private:
    Infrastructure::NakamaChatGateway gateway_;
    Infrastructure::ChatChannelRegistry* channels_;
};

class GroupChatService {
public:
    GroupChatService(Infrastructure::NakamaChatGateway gateway, Infrastructure::ChatChannelRegistry& channels)
        : gateway_(gateway), channels_(&channels) {}
    Platform::Task<Domain::ChatServiceResult> OpenAsync(std::string groupId, Platform::CancellationToken cancel = {});

private:
    Infrastructure::NakamaChatGateway gateway_;
    Infrastructure::ChatChannelRegistry* channels_;
};

}  // namespace Quillmoor::Chat::Services
