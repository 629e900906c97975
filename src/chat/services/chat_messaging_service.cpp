/*
 * Sends, edits and deletes chat messages and reports each outcome as a ChatServiceResult. New
 * messages go through the economy service, while edits and deletions go over the realtime socket.
 * Text is checked before any connection is attempted. Sending reads its outcome from the service's
 * reply, whereas the socket operations catch exceptions and translate them into a failure text.
 */
#include "chat/services/chat_messaging_service.h"

#include "chat/chat_constants.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "core/util/text.h"
#include "economy/chat_error_translator.h"
#include "economy/chat_ui_strings.h"
#include "economy/economy_service.h"
#include "platform/device/device.h"
#include "platform/text/utf8.h"

namespace Quillmoor::Chat::Services {

namespace PN = Platform::Nakama;
using Application::ChatUiStrings;
using Core::Util::IsBlank;
using Core::Util::Trim;
using Domain::ChatServiceResult;
using Infrastructure::ChatChannelKind;
using Infrastructure::ChatErrorTranslator;

namespace {
// A text of exactly the maximum length passes. The callers measure before trimming, so spaces at
// the ends count towards the limit.
bool TooLong(std::string_view text) {
    return ChatMessagingService::Utf16Length(text) > static_cast<std::size_t>(ChatConstants::MaxMessageLength);
}

Platform::Task<ChatServiceResult> Send(Infrastructure::NakamaChatGateway gateway, std::string channelId, std::string text,
                                       ChatChannelKind kind, std::string target, std::string groupId,
                                       std::string requestId, Platform::CancellationToken cancel) {
    // Blank or overlong text is refused first, so it neither triggers a login nor reaches the
    // service.
    if (IsBlank(text)) co_return ChatServiceResult::Fail(ChatUiStrings::EmptyMessage());
    if (TooLong(text)) co_return ChatServiceResult::Fail(ChatUiStrings::MessageTooLong());
    auto session = gateway.EnsureSessionAsync(cancel);
    if (!co_await session) co_return ChatServiceResult::Fail(ChatUiStrings::NotConnected());
    auto socket = gateway.EnsureSocketAsync(cancel);
    if (!co_await socket) co_return ChatServiceResult::Fail(ChatUiStrings::NotConnected());
    // The kind decides which id must be present: a group message needs groupId and ignores target,
    // a direct one the reverse.
    const bool group = kind == ChatChannelKind::Group;
    if (group && IsBlank(groupId)) co_return ChatServiceResult::Fail(ChatUiStrings::InvalidGroup());
    if (!group && IsBlank(target)) co_return ChatServiceResult::Fail(ChatUiStrings::ChannelNotJoined());
    // An id from the caller is kept as it is. A caller that wants a second attempt to carry the
    // same id must supply it, because a blank one is replaced by a new id on each call.
    if (IsBlank(requestId)) requestId = ChatMessagingService::NewRequestId();
    // Just one of the two addresses is filled in: for a group g1 the user is absent and the group
    // is g1, for a direct message to u2 the user is u2 and the group is absent.
    auto call = Economy::EconomyService::SendChatMessageAsync(
        requestId, channelId, std::string(group ? "group" : "direct"),
        group ? std::nullopt : std::optional<std::string>(target), group ? std::optional<std::string>(groupId) : std::nullopt,
        std::string(Trim(text)), cancel);
    const auto reply = co_await call;
    // The message id from the reply goes back with the channel id, so the caller can tie the
    // result to the stored message.
    if (reply.Success) co_return ChatServiceResult::Ok(channelId, reply.MessageId);
    // The failure carries the error code and whether coins were short besides the text, so callers
    // can react without parsing the message.
    co_return ChatServiceResult::Fail(ChatErrorTranslator::TranslateEconomy(reply), reply.ErrorCode,
                                      reply.InsufficientCoins());
}

Platform::Task<ChatServiceResult> Edit(Infrastructure::NakamaChatGateway gateway, std::string channelId,
                                       std::string messageId, std::string text, Platform::CancellationToken cancel) {
    // An edit obeys the same text rules as a new message, so it cannot empty a message or take it
    // past the limit.
    if (IsBlank(text)) co_return ChatServiceResult::Fail(ChatUiStrings::EmptyMessage());
    if (TooLong(text)) co_return ChatServiceResult::Fail(ChatUiStrings::MessageTooLong());
    auto ensure = gateway.EnsureSocketAsync(cancel);
    const bool ready = co_await ensure;
    // Read after the wait because connecting may replace the socket; a socket that went away in
    // the meantime counts as not connected.
    auto socket = gateway.Socket();
    if (!ready || !socket) co_return ChatServiceResult::Fail(ChatUiStrings::NotConnected());
    std::exception_ptr failure;
    try {
        // The trimmed text is wrapped as content JSON by the mapper and not sent as bare text.
        auto update = socket->UpdateChatMessageAsync(
            channelId, messageId, Infrastructure::ChatMessageMapper::BuildContentJson(Trim(text), true, false));
        co_await update;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_return ChatServiceResult::Fail(ChatMessagingService::MapSocketError(failure));
    co_return ChatServiceResult::Ok(channelId);
}

// There is no text to check, so this starts with the connection, and the ids go to the socket call
// as given.
Platform::Task<ChatServiceResult> Delete(Infrastructure::NakamaChatGateway gateway, std::string channelId,
                                         std::string messageId, Platform::CancellationToken cancel) {
    auto ensure = gateway.EnsureSocketAsync(cancel);
    const bool ready = co_await ensure;
    auto socket = gateway.Socket();
    if (!ready || !socket) co_return ChatServiceResult::Fail(ChatUiStrings::NotConnected());
    // Holding the exception lets one place after the try turn it into a failure result, so a
    // refused removal ends as a value and not as a failed task.
    std::exception_ptr failure;
    try {
        auto remove = socket->RemoveChatMessageAsync(channelId, messageId);
        co_await remove;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) co_return ChatServiceResult::Fail(ChatMessagingService::MapSocketError(failure));
    co_return ChatServiceResult::Ok(channelId);
}
}  // namespace

// The strings are moved into the coroutine, which owns them, so the caller's arguments need not
// outlive the call.
Platform::Task<ChatServiceResult> ChatMessagingService::SendAsync(std::string channelId, std::string text,
                                                                  ChatChannelKind kind, std::string targetUserId,
                                                                  std::string groupId, std::string requestId,
                                                                  Platform::CancellationToken cancel) const {
    return Send(gateway_, std::move(channelId), std::move(text), kind, std::move(targetUserId), std::move(groupId),
                std::move(requestId), cancel);
}

Platform::Task<ChatServiceResult> ChatMessagingService::EditAsync(std::string channelId, std::string messageId,
                                                                  std::string newText,
                                                                  Platform::CancellationToken cancel) const {
    return Edit(gateway_, std::move(channelId), std::move(messageId), std::move(newText), cancel);
}

Platform::Task<ChatServiceResult> ChatMessagingService::DeleteAsync(std::string channelId, std::string messageId,
                                                                    Platform::CancellationToken cancel) const {
    return Delete(gateway_, std::move(channelId), std::move(messageId), cancel);
}

// Public and static so that the conversation openers report socket failures in the same words as
// edits and deletions.
std::string ChatMessagingService::MapSocketError(const std::exception_ptr& error) {
    return ChatErrorTranslator::Translate(error);
}

// Counts UTF-16 units, not bytes or characters: "hi" followed by one character above U+FFFF is 2 +
// 2 = 4 units, though it is 3 characters and 6 bytes of UTF-8.
std::size_t ChatMessagingService::Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (char32_t c : Platform::DecodeUtf8(text)) units += Platform::Utf16Units(c);
    return units;
}

// A random id needs no shared counter, so separate sends can make their ids independently.
std::string ChatMessagingService::NewRequestId() {
    return Platform::NewRandomUuid();
}

}  // namespace Quillmoor::Chat::Services
