/*
 * Both OpenAsync methods run the one coroutine Open, and the kind selects the channel type and the
 * message for a blank target. Open checks the target, makes the socket ready, joins the channel
 * and registers it before reporting success.
 */
#include "chat/services/chat_conversation_openers.h"

#include "chat/services/chat_messaging_service.h"
#include "core/util/text.h"
#include "economy/chat_ui_strings.h"

namespace Quillmoor::Chat::Services {

namespace PN = Platform::Nakama;
using Application::ChatUiStrings;
using Domain::ChatServiceResult;
using Infrastructure::ChatChannelKind;

namespace {
// The registry outlives the host's operations: both belong to the host, which they hold.
Platform::Task<ChatServiceResult> Open(Infrastructure::NakamaChatGateway gateway,
                                       Infrastructure::ChatChannelRegistry* channels, std::string target,
                                       ChatChannelKind kind, Platform::CancellationToken cancel) {
    const bool direct = kind == ChatChannelKind::Direct;
    if (Core::Util::IsBlank(target))
        co_return ChatServiceResult::Fail(direct ? ChatUiStrings::InvalidUser() : ChatUiStrings::InvalidGroup());
    auto ensure = gateway.EnsureSocketAsync(cancel);
    const bool ready = co_await ensure;
    // Read after the wait, because connecting may have created or replaced the socket.
    auto socket = gateway.Socket();
    if (!ready || !socket) co_return ChatServiceResult::Fail(ChatUiStrings::NotConnected());
    std::exception_ptr failure;
    PN::Channel channel;
    try {
        auto join = socket->JoinChatAsync(target, direct ? PN::ChannelType::DirectMessage : PN::ChannelType::Group,
                                          true, false);
        channel = co_await join;
    } catch (...) {
        failure = std::current_exception();
    }
    // Leaving here keeps a channel that was not joined out of the registry.
    if (failure) co_return ChatServiceResult::Fail(ChatMessagingService::MapSocketError(failure));
    // The channel id comes from the join reply, while the target is the peer's user id or the
    // group id. The result carries the channel id, so callers need not work it out.
    channels->Register(channel.id, target, kind);
    co_return ChatServiceResult::Ok(channel.id);
}
}  // namespace

// The gateway is copied into the coroutine but the registry is passed as a pointer, so the
// registry must live until the task ends.
Platform::Task<ChatServiceResult> DirectChatService::OpenAsync(std::string peerUserId, Platform::CancellationToken cancel) {
    return Open(gateway_, channels_, std::move(peerUserId), ChatChannelKind::Direct, cancel);
}

Platform::Task<ChatServiceResult> GroupChatService::OpenAsync(std::string groupId, Platform::CancellationToken cancel) {
    return Open(gateway_, channels_, std::move(groupId), ChatChannelKind::Group, cancel);
}

}  // namespace Quillmoor::Chat::Services
