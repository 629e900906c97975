/*
 * Reads and writes the server's records of direct conversations: the list itself, the latest
 * message, the player's read position and the peer's. The public methods pass copies to free
 * coroutines, which therefore do not depend on the service object; these send a JSON body through
 * Call and, where the answer matters, check it with ParseReply. A server function that fails is
 * logged in Call and comes back as an empty optional, which callers turn into false, an empty list
 * or no read state. An exception from the login step is not caught and reaches whoever awaits the
 * task.
 */
#include "chat/services/conversation_metadata_service.h"

#include <cctype>
#include <chrono>
#include <nlohmann/json.hpp>

#include "chat/chat_constants.h"
#include "core/logging/game_log.h"
#include "core/util/text.h"
#include "platform/nakama/api_types.h"
#include "platform/text/utf8.h"
#include "platform/util/diag.h"

namespace Quillmoor::Chat::Services {

using Core::Util::IsBlank;
using OJson = nlohmann::ordered_json;
using Tolme::Logging::GameLog;
using Tolme::Logging::LogCategory;

namespace {

constexpr std::string_view kMetadataSource = "ConversationMetadataService";

void Warn(const std::string& line) {
    GameLog::Warning(LogCategory::Social, kMetadataSource, line);
}

// An empty text goes out as JSON null, so the key is still present but carries no value.
OJson TextOrNull(const std::string& text) {
    return text.empty() ? OJson(nullptr) : OJson(text);
}

// Zero and negative times count as unknown and go out as null; 1 is the smallest time sent as a
// number.
OJson TimeOrNull(std::int64_t time) {
    return time < 1 ? OJson(nullptr) : OJson(time);
}

// An object reply, or nothing for a blank or unreadable one (deep nesting refused first).
std::optional<nlohmann::json> ParseReply(std::string_view payload) {
    if (IsBlank(payload)) return std::nullopt;
    if (!Platform::Nakama::ApiCodec::WithinDepth(payload)) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    // Arrays and bare values are refused as well, so the readers below can look up keys.
    auto json = nlohmann::json::parse(payload, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    return json;
}

// A missing key, a null or another type reads as an empty string, so one odd field does not cost
// the whole record.
std::string Text(const nlohmann::json& json, const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Takes a float too and cuts it toward zero: 2.9 reads as 2. A number sent as text, such as "5",
// reads as 0, like a missing key.
std::int64_t Integer(const nlohmann::json& json, const char* key) {
    auto it = json.find(key);
    if (it == json.end()) return 0;
    if (it->is_number_integer()) return it->get<std::int64_t>();
    if (it->is_number_float()) return static_cast<std::int64_t>(it->get<double>());
    return 0;
}

// Only a JSON true counts; 1 and "true" both read as false.
bool Flag(const nlohmann::json& json, const char* key) {
    auto it = json.find(key);
    return it != json.end() && it->is_boolean() && it->get<bool>();
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts are needed: tolower accepts only EOF and values an unsigned char can hold, while a
    // plain char from UTF-8 text can be negative.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The server function's reply payload, or nothing when the call could not be made or failed
// (logged). A failure of the login step itself goes to the caller.
Platform::Task<std::optional<std::string>> Call(Infrastructure::NakamaChatGateway gateway, std::string id,
                                                std::string payload, Platform::CancellationToken cancel) {
    // Awaited outside the try below, so its exceptions go to the caller. A plain false gives an
    // empty result with no warning.
    auto ensure = gateway.EnsureSessionAsync(cancel);
    const bool ready = co_await ensure;
    if (!ready) co_return std::nullopt;
    auto client = gateway.Client();
    auto session = gateway.Session();
    if (!client || !session) co_return std::nullopt;
    std::exception_ptr failure;
    std::string reply;
    try {
        // The id is not moved, because the warning below still needs it. The cancellation token
        // reaches only the session step above, not this call.
        auto call = client->RpcAsync(*session, id, std::move(payload));
        auto result = co_await call;
        reply = std::move(result.payload);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Warn("[Chat] " + id + " failed: " + Platform::Diag::MessageOf(failure));
        co_return std::nullopt;
    }
    co_return reply;
}

Platform::Task<std::vector<ConversationMetadataService::Conversation>> List(Infrastructure::NakamaChatGateway gateway,
                                                                           Platform::CancellationToken cancel) {
    // Returned empty both when there are no conversations and when the call failed; the log tells
    // the two apart, the result does not.
    std::vector<ConversationMetadataService::Conversation> out;
    auto call = Call(gateway, std::string(ChatConstants::RpcListConversations), "{}", cancel);
    auto reply = co_await call;
    if (!reply) co_return out;
    auto json = ParseReply(*reply);
    // Points into json, which stays in this coroutine's frame until the loop is done.
    const nlohmann::json* list = nullptr;
    // The reply must be an object, say success and hold an array. An empty array passes and gives
    // an empty list without a warning.
    if (json && Flag(*json, "success"))
        if (auto it = json->find("conversations"); it != json->end() && it->is_array()) list = &*it;
    if (!list) {
        Warn("[Chat] chat_list_conversations answered no list");
        co_return out;
    }
    for (const auto& item : *list) {
        if (!item.is_object()) continue;
        ConversationEntry e;
        e.channel_id = Text(item, "channel_id");
        e.conversation_type = Text(item, "conversation_type");
        e.peer_id = Text(item, "peer_id");
        e.last_activity_unix = Integer(item, "last_activity_unix");
        e.last_read_message_id = Text(item, "last_read_message_id");
        e.last_read_create_time_unix = Integer(item, "last_read_create_time_unix");
        e.last_message_id = Text(item, "last_message_id");
        e.last_message_preview = Text(item, "last_message_preview");
        e.muted = Flag(item, "muted");
        e.pinned = Flag(item, "pinned");
        e.archived = Flag(item, "archived");
        // Archived conversations and other types are left out here, so callers do not have to
        // filter; letter case in the type does not matter.
        if (e.archived || !SameNoCase(e.conversation_type, ChatConstants::ConversationTypeDirect)) continue;
        out.push_back(ConversationMetadataService::MapEntry(e));
    }
    co_return out;
}

// True only when the server confirms. A blank peer or message id answers false without a call,
// while an empty channel is allowed and goes out as null.
Platform::Task<bool> UpsertReadState(Infrastructure::NakamaChatGateway gateway, std::string peer, std::string channel,
                                     std::string messageId, std::int64_t time, Platform::CancellationToken cancel) {
    if (IsBlank(peer) || IsBlank(messageId)) co_return false;
    auto call = Call(gateway, std::string(ChatConstants::RpcUpsertConversation),
                     ConversationMetadataService::ReadStatePayload(peer, channel, messageId, time), cancel);
    auto reply = co_await call;
    co_return reply && ConversationMetadataService::TryParseSuccess(*reply);
}

// Tries the mark-read function first and, when its reply is missing or not a success, records the
// same position through the upsert function. False means that neither was confirmed.
Platform::Task<bool> MarkRead(Infrastructure::NakamaChatGateway gateway, std::string peer, std::string channel,
                              std::string messageId, std::int64_t time, Platform::CancellationToken cancel) {
    if (IsBlank(peer) || IsBlank(messageId)) co_return false;
    // Checked here although Call checks again: without a session Call gives the same empty reply
    // as a failed function, which would set off a pointless fallback.
    auto ensure = gateway.EnsureSessionAsync(cancel);
    const bool ready = co_await ensure;
    if (!ready) co_return false;
    auto call = Call(gateway, std::string(ChatConstants::RpcMarkRead),
                     ConversationMetadataService::MarkReadPayload(peer, channel, messageId, time), cancel);
    auto reply = co_await call;
    if (reply && ConversationMetadataService::TryParseSuccess(*reply)) co_return true;
    // The fallback needs the ids again, which is why they were not moved into the first call.
    auto fallback = UpsertReadState(gateway, peer, channel, messageId, time, cancel);
    const bool recorded = co_await fallback;
    co_return recorded;
}

// Completes normally even when the server function fails, so a caller cannot learn from the task
// whether the record was stored.
Platform::Task<void> UpsertDirect(Infrastructure::NakamaChatGateway gateway, std::string payload,
                                  Platform::CancellationToken cancel) {
    auto call = Call(gateway, std::string(ChatConstants::RpcUpsertConversation), std::move(payload), cancel);
    co_await call;  // the reply is not read
}

Platform::Task<std::pair<std::optional<std::string>, std::int64_t>> PeerReadState(
    Infrastructure::NakamaChatGateway gateway, std::string peer, Platform::CancellationToken cancel) {
    // No id and time 0 together stand for no known read state: a blank peer, a failed call or an
    // unreadable reply.
    std::pair<std::optional<std::string>, std::int64_t> none{std::nullopt, 0};
    if (IsBlank(peer)) co_return none;
    auto call = Call(gateway, std::string(ChatConstants::RpcGetPeerReadState),
                     ConversationMetadataService::PeerPayload(peer), cancel);
    auto reply = co_await call;
    if (!reply) co_return none;
    auto json = ParseReply(*reply);
    // The key only has to be present; its value is not tested here, unlike in TryParseSuccess.
    if (!json || !json->contains("success")) {
        Warn("[Chat] chat_get_peer_read_state answered no read state");
        co_return none;
    }
    // An id sent as an empty string stays distinct from a missing one: the first gives an optional
    // that holds "", the second one without a value.
    std::optional<std::string> id;  // a missing key reads as none
    if (auto it = json->find("last_read_message_id"); it != json->end() && it->is_string()) id = it->get<std::string>();
    co_return std::pair<std::optional<std::string>, std::int64_t>{id, Integer(*json, "last_read_create_time_unix")};
}

}  // namespace

ConversationMetadataService::ConversationMetadataService(Infrastructure::NakamaChatGateway gateway,
                                                         std::function<std::int64_t()> nowUnix)
    : gateway_(gateway), nowUnix_(std::move(nowUnix)) {
    // Calling an empty std::function throws, so a missing clock is replaced by the system clock in
    // whole seconds.
    if (!nowUnix_)
        nowUnix_ = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
}

Platform::Task<std::vector<ConversationMetadataService::Conversation>> ConversationMetadataService::ListDirectAsync(
    Platform::CancellationToken cancel) const {
    return List(gateway_, cancel);
}

Platform::Task<void> ConversationMetadataService::UpsertDirectAsync(std::string peerUserId, std::string channelId,
                                                                    Message lastMessage,
                                                                    Platform::CancellationToken cancel) const {
    if (IsBlank(peerUserId)) return Platform::CompletedTask();
    // The message's own time is used, so storing an old message again does not pass for fresh
    // activity. The clock counts only when there is no message.
    const std::int64_t activity = lastMessage ? lastMessage->CreateTimeUnix : nowUnix_();
    // The body is built before the coroutine starts, so later changes to the message do not reach
    // the request.
    return UpsertDirect(gateway_, ConversationPayload(peerUserId, channelId, activity, lastMessage), cancel);
}

Platform::Task<bool> ConversationMetadataService::UpsertReadStateAsync(std::string peerUserId, std::string channelId,
                                                                       std::string messageId,
                                                                       std::int64_t createTimeUnix,
                                                                       Platform::CancellationToken cancel) const {
    return UpsertReadState(gateway_, std::move(peerUserId), std::move(channelId), std::move(messageId),
                           createTimeUnix, cancel);
}

Platform::Task<bool> ConversationMetadataService::MarkReadAsync(std::string peerUserId, std::string channelId,
                                                                std::string messageId, std::int64_t createTimeUnix,
                                                                Platform::CancellationToken cancel) const {
    return MarkRead(gateway_, std::move(peerUserId), std::move(channelId), std::move(messageId), createTimeUnix,
                    cancel);
}

Platform::Task<std::pair<std::optional<std::string>, std::int64_t>> ConversationMetadataService::GetPeerReadStateAsync(
    std::string peerUserId, Platform::CancellationToken cancel) const {
    return PeerReadState(gateway_, std::move(peerUserId), cancel);
}

// Blank, malformed and non-object payloads count as failure, and so does {"success":1}, because
// Flag wants a real boolean.
bool ConversationMetadataService::TryParseSuccess(std::string_view payload) {
    auto json = ParseReply(payload);
    return json && !json->empty() && Flag(*json, "success");
}

ConversationMetadataService::Conversation ConversationMetadataService::MapEntry(const ConversationEntry& e) {
    auto s = std::make_shared<Domain::ChatConversationModel>();
    // Either an id or a preview is enough for a last message; with neither, LastMessage stays null
    // instead of pointing at an empty one.
    if (!IsBlank(e.last_message_id) || !IsBlank(e.last_message_preview)) {
        auto m = std::make_shared<Domain::ChatMessageModel>();
        m->MessageId = e.last_message_id;
        m->ChannelId = e.channel_id;
        m->Text = e.last_message_preview;
        // The entry has no time of its own for the message, so the conversation's last activity is
        // used. That matches UpsertDirectAsync, which sends the message's time as the activity.
        m->CreateTimeUnix = e.last_activity_unix;
        s->LastMessage = m;
    }
    s->ChannelId = e.channel_id;
    s->TargetUserId = e.peer_id;
    // Only the id is known from the entry; the user's other fields keep their defaults.
    s->TargetUser = std::make_shared<Domain::ChatUserModel>();
    s->TargetUser->UserId = e.peer_id;
    s->LastActivityUnix = e.last_activity_unix;
    s->LastReadMessageId = e.last_read_message_id;
    s->LastReadCreateTimeUnix = e.last_read_create_time_unix;
    // The entry carries no unread count, so 0 is a starting value; the read position set above is
    // kept alongside it.
    s->UnreadCount = 0;
    s->IsMuted = e.muted;
    s->IsPinned = e.pinned;
    return s;
}

std::string ConversationMetadataService::TruncatePreview(std::string_view text) {
    if (IsBlank(text)) return {};
    // Work goes on in code points, so a cut falls between them and never inside a UTF-8 sequence.
    // Trimming comes first, so outer blanks do not use up the limit.
    const std::u32string points = Platform::DecodeUtf8(Core::Util::Trim(text));
    std::size_t units = 0;
    // The limit counts UTF-16 units, not bytes: an "a" is 1 unit and an emoji outside the basic
    // plane is 2.
    for (char32_t c : points) units += Platform::Utf16Units(c);
    if (units <= PreviewMaxUnits) return Platform::EncodeUtf8(points);
    // 117 units and "...": a pair that would straddle the cut is left out whole.
    std::u32string kept;
    units = 0;
    for (char32_t c : points) {
        // Sixty two-unit emoji make 120 units and are returned whole. Sixty-one make 122: 58 are
        // kept at 116 units, the next would reach 118 and pass 117, and the dots bring the result
        // to 119.
        if (units + Platform::Utf16Units(c) > PreviewMaxUnits - 3) break;
        units += Platform::Utf16Units(c);
        kept += c;
    }
    return Platform::EncodeUtf8(kept) + "...";
}

std::string ConversationMetadataService::ConversationPayload(const std::string& peer, const std::string& channel,
                                                             std::int64_t lastActivity, const Message& lastMessage) {
    // ordered_json writes keys in the order they are set here, where plain json would sort them by
    // name.
    OJson body;
    body["peer_id"] = peer;
    body["conversation_type"] = ChatConstants::ConversationTypeDirect;
    body["channel_id"] = TextOrNull(channel);
    body["last_activity_unix"] = lastActivity;
    body["last_message_id"] = lastMessage ? TextOrNull(lastMessage->MessageId) : OJson(nullptr);
    // With no message the preview is an empty string and the id is null, a pair MapEntry reads as
    // no last message.
    body["last_message_preview"] = lastMessage ? TruncatePreview(lastMessage->Text) : std::string();
    // The replace handler puts U+FFFD in place of invalid UTF-8, where the default handler would
    // throw. The -1 keeps the body on one line.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Goes to the same server function as ConversationPayload but carries the read position and leaves
// out the activity and last-message keys.
std::string ConversationMetadataService::ReadStatePayload(const std::string& peer, const std::string& channel,
                                                          const std::string& messageId, std::int64_t createTime) {
    OJson body;
    body["peer_id"] = peer;
    body["conversation_type"] = ChatConstants::ConversationTypeDirect;
    body["channel_id"] = TextOrNull(channel);
    body["last_read_message_id"] = messageId;
    body["last_read_create_time_unix"] = TimeOrNull(createTime);
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Carries the same values as ReadStatePayload, but the id and time go under message_id and
// create_time_unix, so the two bodies are not interchangeable.
std::string ConversationMetadataService::MarkReadPayload(const std::string& peer, const std::string& channel,
                                                         const std::string& messageId, std::int64_t createTime) {
    OJson body;
    body["peer_id"] = peer;
    body["conversation_type"] = ChatConstants::ConversationTypeDirect;
    body["channel_id"] = TextOrNull(channel);
    body["message_id"] = messageId;
    body["create_time_unix"] = TimeOrNull(createTime);
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Names the peer alone, with no conversation type or channel. PeerReadState has already refused a
// blank id by this point.
std::string ConversationMetadataService::PeerPayload(const std::string& peer) {
    OJson body;
    body["peer_id"] = peer;
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace Quillmoor::Chat::Services
