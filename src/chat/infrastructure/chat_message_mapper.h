#pragma once
// ChatMessageMapper: the message content format and the mapping of server channel messages.
// Content is a JSON object {"v":1,"text":…,"edited":…,"deleted":…[,"replyTo":…]}, written
// compact with Persian as raw UTF-8; the reader takes whatever the server hands back (a history
// page's rewritten spacing and key order, "{}" of removals and group notices, plain text).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "chat/domain/chat_message_model.h"
#include "chat/infrastructure/chat_api_channel_message.h"

namespace Quillmoor::Chat::Infrastructure {

class ChatMessageMapper {
public:
    // Content past these bounds is not read as JSON: it takes the plain-text path.
    static constexpr int MaxContentDepth = 16;
    static constexpr std::size_t MaxContentBytes = 64 * 1024;

    struct ParsedContent {
        std::string Text;
        bool Edited = false;
        bool Deleted = false;
    };

    // Invalid UTF-8 in the text is written as U+FFFD; never throws.
    static std::string BuildContentJson(std::string_view text, bool edited, bool deleted,
                                        std::optional<std::string_view> replyTo = std::nullopt);
    static ParsedContent ParseContent(std::string_view content);
    // Absent for an absent message. An empty local user id marks every message incoming.
    static std::shared_ptr<Domain::ChatMessageModel> FromApi(const ChatApiChannelMessage* message,
                                                             std::string_view localUserId);
    static std::string NormalizeDisplayText(std::string_view text);
    // Whole Unix seconds; 0 for a blank or unreadable time. A time without a zone is local.
    static std::int64_t ParseUnix(std::string_view time);
    static bool ShouldDisplay(const Domain::ChatMessageModel* message);
    static bool IsJunkDisplayText(std::string_view text);
    // true, 1, "1" and "true" in any case read true; everything else, and no value, false.
    static bool ReadBool(const nlohmann::ordered_json* value);
};

}  // namespace Quillmoor::Chat::Infrastructure
