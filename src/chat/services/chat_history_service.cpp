/*
 * Fetches one page of a channel's messages through the HTTP client and turns it into chat models.
 * Load makes the session ready, has ListHistoryEntries request and decode the page, maps the
 * messages and lets the user resolver fill in the senders. The page's NextCursor is what a caller
 * hands to the next LoadAsync to go further back.
 */
#include "chat/services/chat_history_service.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "chat/chat_constants.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "core/logging/game_log.h"
#include "core/util/text.h"
#include "platform/nakama/errors.h"

namespace Quillmoor::Chat::Services {

namespace PN = Platform::Nakama;
using Core::Util::IsBlank;

namespace {
// The channel's page as the client asks it, read entry by entry: an entry that is not a message
// (null, or fields of the wrong kind) is dropped with a log line and the rest are kept. A body
// without a message list is an empty page.
struct HistoryEntries {
    PN::ChannelMessageList list;
    std::size_t returned = 0;  // dropped entries included: they still fill the server's page
};

Platform::Task<HistoryEntries> ListHistoryEntries(std::shared_ptr<PN::Client> client, PN::Session session,
                                                          std::string channelId, int limit, std::string cursor) {
    std::string query = "limit=" + std::to_string(limit) + "&forward=false";
    // The first page leaves the parameter out. Encoding keeps characters such as & or = in a
    // cursor from being read as query syntax.
    if (!cursor.empty()) query += "&cursor=" + PN::PercentEncode(cursor);
    auto call = client->SendAsync(
        {"GET", "/v2/channel/" + PN::PercentEncode(channelId), query, "", "Bearer " + session.AuthToken()});
    const PN::ApiReply reply = co_await call;
    HistoryEntries out;
    nlohmann::json body;
    // The request is awaited outside this try, so its failures go on to Load and just an
    // unreadable body becomes an empty page.
    try {
        body = PN::ApiCodec::ParseObject(reply.body);  // bounded nesting
    } catch (const PN::ReplyError& e) {
        Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Social, "ChatHistoryService",
                                         std::string("a history reply read as an empty page: ") + e.what());
        co_return out;
    }
    std::size_t dropped = 0;
    if (auto messages = body.find("messages"); messages != body.end() && messages->is_array()) {
        // Counted before any entry is read, so that dropped entries stay in the number that Load
        // compares with the limit.
        out.returned = messages->size();
        for (const auto& entry : *messages) {
            // Each entry has its own try, so one bad entry does not cost the rest of the page.
            try {
                out.list.messages.push_back(PN::ApiCodec::ReadChannelMessage(entry));
            } catch (const PN::ReplyError&) {
                ++dropped;
            }
        }
    }
    // A missing or null cursor leaves the string empty, which Load takes as the end of the
    // history.
    if (auto next = body.find("next_cursor"); next != body.end() && next->is_string()) out.list.nextCursor = next->get<std::string>();
    if (dropped > 0)
        Tolme::Logging::GameLog::Warning(Tolme::Logging::LogCategory::Social, "ChatHistoryService",
                                         "dropped " + std::to_string(dropped) + " history entries that are not messages");
    co_return out;
}

// The arguments are held by value, so the load does not depend on the service object once it has
// started.
Platform::Task<Domain::ChatHistoryPage> Load(Infrastructure::NakamaChatGateway gateway,
                                             Infrastructure::ChatUserResolver users, std::string channelId,
                                             std::string cursor, int limit, Platform::CancellationToken cancel) {
    Domain::ChatHistoryPage page;
    auto ensure = gateway.EnsureSessionAsync(cancel);
    const bool ready = co_await ensure;
    // Taken after the login wait, since that may have put a new session in place.
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!ready || IsBlank(channelId) || !client || !session) co_return page;
    // The corrected limit is used for both the request and the HasMore test below, which must
    // agree.
    if (limit < 1) limit = ChatConstants::HistoryPageSize;
    if (IsBlank(cursor)) cursor.clear();
    HistoryEntries entries;
    try {
        auto call = ListHistoryEntries(client, *session, channelId, limit, cursor);
        entries = co_await call;
    } catch (const PN::ApiError&) {
        // A rejected cursor and every other refusal end the paging alike.
        co_return page;
    }
    const auto& list = entries.list;
    // The session may have gone during the request; the local id is then an empty string.
    const std::string local = gateway.LocalUserId().value_or("");
    for (const auto& m : list.messages) {
        if (m.messageId.empty()) continue;  // nothing to key it by
        Infrastructure::ChatApiChannelMessage api;
        // An entry that names no channel gets the one that was asked for.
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
    // The vector is copied but its shared pointers lead to the same models, so the names appear in
    // page.Messages.
    auto names = users.ApplyDisplayNamesAsync(page.Messages, cancel);
    co_await names;
    page.NextCursor = list.nextCursor;
    // With a limit of 20 and 20 entries of which 3 were dropped, returned is 20 and paging goes
    // on, where counting the 17 kept would end it. A page of 7 ends it even if a cursor came
    // along.
    page.HasMore = !list.nextCursor.empty() && entries.returned >= static_cast<std::size_t>(limit);
    co_return page;
}
}  // namespace

Platform::Task<Domain::ChatHistoryPage> ChatHistoryService::LoadAsync(std::string channelId, std::string cursor,
                                                                     int limit, Platform::CancellationToken cancel) const {
    return Load(gateway_, users_, std::move(channelId), std::move(cursor), limit, cancel);
}

// Ignores case and finds the phrase anywhere in the text, so "Error: Cursor is invalid." gives
// true.
bool ChatHistoryService::IsInvalidCursorError(std::string_view message) {
    std::string lower(message);
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 can be in a plain char.
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("cursor is invalid") != std::string::npos;
}

}  // namespace Quillmoor::Chat::Services
