#include "chat/services/chat_history_service.h"

#include <cctype>

#include "chat/chat_constants.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "core/util/text.h"
#include "platform/nakama/errors.h"

namespace Quillmoor::Chat::Services {

namespace PN = Platform::Nakama;
using Core::Util::IsBlank;

namespace {
Platform::Task<Domain::ChatHistoryPage> Load(Infrastructure::NakamaChatGateway gateway,
                                             Infrastructure::ChatUserResolver users, std::string channelId,
                                             std::string cursor, int limit, Platform::CancellationToken cancel) {
    Domain::ChatHistoryPage page;
    auto ensure = gateway.EnsureSessionAsync(cancel);
    const bool ready = co_await ensure;
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!ready || IsBlank(channelId) || !client || !session) co_return page;
    if (limit < 1) limit = ChatConstants::HistoryPageSize;
    if (IsBlank(cursor)) cursor.clear();
    PN::ChannelMessageList list;
    try {
        auto call = client->ListChannelMessagesAsync(*session, channelId, limit, false, cursor);
        list = co_await call;
    } catch (const PN::ApiError&) {
        // A rejected cursor and every other refusal end the paging alike.
        co_return page;
    }
    const std::string local = gateway.LocalUserId().value_or("");
    for (const auto& m : list.messages) {
        if (m.messageId.empty()) continue;  // nothing to key it by
        Infrastructure::ChatApiChannelMessage api;
        api.ChannelId = m.channelId.empty() ? channelId : m.channelId;
        api.MessageId = m.messageId;
        api.Code = m.code;
        api.SenderId = m.senderId;
        api.Username = m.username;
        api.Content = m.content;
        api.CreateTime = m.createTime;
        api.UpdateTime = m.updateTime;
        api.Persistent = m.persistent;
        api.GroupId = m.groupId;
        api.UserIdOne = m.userIdOne;
        api.UserIdTwo = m.userIdTwo;
        if (auto model = Infrastructure::ChatMessageMapper::FromApi(&api, local)) page.Messages.push_back(model);
    }
    auto names = users.ApplyDisplayNamesAsync(page.Messages, cancel);
    co_await names;
    page.NextCursor = list.nextCursor;
    page.HasMore = !list.nextCursor.empty() && static_cast<int>(list.messages.size()) >= limit;
    co_return page;
}
}  // namespace

Platform::Task<Domain::ChatHistoryPage> ChatHistoryService::LoadAsync(std::string channelId, std::string cursor,
                                                                     int limit, Platform::CancellationToken cancel) const {
    return Load(gateway_, users_, std::move(channelId), std::move(cursor), limit, cancel);
}

bool ChatHistoryService::IsInvalidCursorError(std::string_view message) {
    std::string lower(message);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("cursor is invalid") != std::string::npos;
}

}  // namespace Quillmoor::Chat::Services
