/*
 * Converts between the JSON content of a chat message and the message model the chat shows.
 * FromApi drives the reading side: ParseContent extracts the text and the two flags, or falls back
 * to plain text, NormalizeDisplayText blanks placeholder text, and ParseUnix supplies the time.
 * BuildContentJson is the writing side and uses the same key constants. No state is kept between
 * calls.
 */
#include "chat/infrastructure/chat_message_mapper.h"

#include "chat/chat_constants.h"
#include "core/util/text.h"
#include "platform/time/date_time.h"
#include "platform/util/json_reader.h"

namespace Quillmoor::Chat::Infrastructure {

namespace {

using Core::Util::EqualsIgnoreCase;
using Core::Util::IsBlank;
using Core::Util::Trim;
using Domain::ChatMessageDeliveryStatus;
using Domain::ChatMessageModel;
using Domain::ChatMessageState;
using Json = nlohmann::ordered_json;

// A value as text: a string's characters, a number's digits, nothing for null.
std::string TextForm(const Json& value) {
    // A string comes back without its JSON quotes, while dump would keep them. Other values give
    // their JSON text, so 12 becomes "12".
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return {};
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Null means the key is missing. A key that holds JSON null still gives a pointer, and
// ParseContent relies on that difference. The pointer is into the object and lives no longer than
// it.
const Json* Member(const Json& object, std::string_view key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::string ChatMessageMapper::NormalizeDisplayText(std::string_view text) {
    const std::string_view trimmed = Trim(text);
    // Only exact placeholders match after trimming: " NULL " becomes empty, but "{ }" stays. Keep
    // this list equal to the one in IsJunkDisplayText.
    if (trimmed == "{}" || trimmed == "[]" || EqualsIgnoreCase(trimmed, "null")) return {};
    return std::string(trimmed);
}

bool ChatMessageMapper::IsJunkDisplayText(std::string_view text) {
    // The same test as NormalizeDisplayText's, without building the string: lists ask it per message.
    const std::string_view trimmed = Trim(text);
    return trimmed.empty() || trimmed == "{}" || trimmed == "[]" || EqualsIgnoreCase(trimmed, "null");
}

bool ChatMessageMapper::ShouldDisplay(const ChatMessageModel* message) {
    if (!message) return false;
    // Tested before the text, so a deleted message is displayable even when its text is empty.
    if (message->State == ChatMessageState::Deleted) return true;
    return !IsJunkDisplayText(message->Text);
}

bool ChatMessageMapper::ReadBool(const Json* value) {
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    // The number 1 is written as "1" and passes, but 1.0 is written as "1.0" and reads false.
    // Strings are not trimmed.
    const std::string text = TextForm(*value);
    return text == "1" || EqualsIgnoreCase(text, "true");
}

std::string ChatMessageMapper::BuildContentJson(std::string_view text, bool edited, bool deleted,
                                                std::optional<std::string_view> replyTo) {
    Json content = Json::object();
    // ordered_json keeps insertion order, so these assignments fix the key order of the output.
    content[std::string(ChatConstants::MessageVersionKey)] = ChatConstants::PayloadVersion;
    content[std::string(ChatConstants::MessageTextKey)] = std::string(text);
    content[std::string(ChatConstants::MessageEditedKey)] = edited;
    content[std::string(ChatConstants::MessageDeletedKey)] = deleted;
    if (replyTo && !IsBlank(*replyTo)) content[std::string(ChatConstants::MessageReplyToKey)] = std::string(*replyTo);
    // Without the replace handler, dump throws on invalid UTF-8.
    return content.dump(-1, ' ', false, Json::error_handler_t::replace);
}

ChatMessageMapper::ParsedContent ChatMessageMapper::ParseContent(std::string_view content) {
    ParsedContent parsed;
    if (IsBlank(content)) return parsed;
    Json value;
    // The size is tested first, so oversized content never reaches the parser. Valid JSON that is
    // not an object, such as 123, is also shown as it was written, with both flags false.
    if (content.size() > MaxContentBytes || !Platform::ParseJsonWithin(content, MaxContentDepth, value) ||
        !value.is_object()) {
        parsed.Text = NormalizeDisplayText(content);
        return parsed;
    }
    if (const Json* text = Member(value, ChatConstants::MessageTextKey))
        parsed.Text = TextForm(*text);  // a null text stands: "message" is not consulted then
    else if (const Json* message = Member(value, "message"))
        parsed.Text = TextForm(*message);
    parsed.Text = NormalizeDisplayText(parsed.Text);
    parsed.Edited = ReadBool(Member(value, ChatConstants::MessageEditedKey));
    parsed.Deleted = ReadBool(Member(value, ChatConstants::MessageDeletedKey));
    return parsed;
}

std::int64_t ChatMessageMapper::ParseUnix(std::string_view time) {
    const std::string_view trimmed = Trim(time);
    if (trimmed.empty()) return 0;
    const auto parsed = Platform::DateTime::TryParseIsoToUtc(trimmed, Platform::DateTimeKind::Local);
    return parsed ? parsed->ToUnixTimeSeconds() : 0;
}

std::shared_ptr<ChatMessageModel> ChatMessageMapper::FromApi(const ChatApiChannelMessage* message,
                                                             std::string_view localUserId) {
    if (!message) return nullptr;
    const ParsedContent content = ParseContent(message->Content);
    auto model = std::make_shared<ChatMessageModel>();
    model->MessageId = message->MessageId;
    model->ChannelId = message->ChannelId;
    model->SenderUserId = message->SenderId;
    model->SenderDisplayName = NormalizeDisplayText(message->Username);
    model->Text = NormalizeDisplayText(content.Text);
    model->CreateTimeUnix = ParseUnix(message->CreateTime);
    // Deleted wins when both flags are set.
    model->State = content.Deleted  ? ChatMessageState::Deleted
                   : content.Edited ? ChatMessageState::Edited
                                    : ChatMessageState::Normal;
    // Without the empty check, an empty local id would match a message with an empty sender and
    // mark it outgoing.
    model->IsOutgoing = !localUserId.empty() && localUserId == message->SenderId;
    model->DeliveryStatus = model->IsOutgoing ? ChatMessageDeliveryStatus::Sent : ChatMessageDeliveryStatus::None;
    return model;
}

}  // namespace Quillmoor::Chat::Infrastructure
