#pragma once
// ConversationMetadataService: the client side of the server's inbox of direct conversations
// (server/chat_inbox.lua): list the entries, record a conversation's latest message, move the
// read boundary, read the peer's. No server or transport failure reaches the caller: each
// operation has its neutral result (an empty list, false, (none, 0)) and a log line. Only a
// failure of the login step itself does. Holds nothing but the gateway; main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chat/domain/chat_records.h"
#include "chat/infrastructure/nakama_chat_gateway.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Chat::Services {

// One inbox entry as the server sends it.
struct ConversationEntry {
    std::string channel_id, conversation_type, peer_id;
    std::int64_t last_activity_unix = 0;
    std::string last_read_message_id;
    std::int64_t last_read_create_time_unix = 0;
    std::string last_message_id, last_message_preview;
    bool muted = false, pinned = false, archived = false;
};

class ConversationMetadataService {
public:
    static constexpr std::size_t PreviewMaxUnits = 120;

    // `nowUnix`: the clock of an upsert without a message (nothing: the system clock).
    explicit ConversationMetadataService(Infrastructure::NakamaChatGateway gateway = {},
                                         std::function<std::int64_t()> nowUnix = {});

    using Conversation = std::shared_ptr<Domain::ChatConversationModel>;
    using Message = std::shared_ptr<Domain::ChatMessageModel>;

    // The non-archived direct entries, in the server's order.
    Platform::Task<std::vector<Conversation>> ListDirectAsync(Platform::CancellationToken cancel = {}) const;
    Platform::Task<void> UpsertDirectAsync(std::string peerUserId, std::string channelId, Message lastMessage,
                                           Platform::CancellationToken cancel = {}) const;
    Platform::Task<bool> UpsertReadStateAsync(std::string peerUserId, std::string channelId, std::string messageId,
                                              std::int64_t createTimeUnix, Platform::CancellationToken cancel = {}) const;
    // Falls back to the read-state upsert when the server does not report success.
    Platform::Task<bool> MarkReadAsync(std::string peerUserId, std::string channelId, std::string messageId,
                                       std::int64_t createTimeUnix, Platform::CancellationToken cancel = {}) const;
    // The peer's read boundary in the conversation with the local player: (none, 0) when unknown.
    Platform::Task<std::pair<std::optional<std::string>, std::int64_t>> GetPeerReadStateAsync(
        std::string peerUserId, Platform::CancellationToken cancel = {}) const;

    static bool TryParseSuccess(std::string_view payload);
    static Conversation MapEntry(const ConversationEntry& entry);
    // Trimmed; over 120 UTF-16 units: the first 117 and "...", never half of a surrogate pair.
    static std::string TruncatePreview(std::string_view text);

    // The exact payloads (compact, keys in this order, JSON null where a value is absent).
    static std::string ConversationPayload(const std::string& peer, const std::string& channel,
                                           std::int64_t lastActivity, const Message& lastMessage);
    static std::string ReadStatePayload(const std::string& peer, const std::string& channel,
                                        const std::string& messageId, std::int64_t createTime);
    static std::string MarkReadPayload(const std::string& peer, const std::string& channel,
                                       const std::string& messageId, std::int64_t createTime);
    static std::string PeerPayload(const std::string& peer);

private:
    Infrastructure::NakamaChatGateway gateway_;
    std::function<std::int64_t()> nowUnix_;
};

}  // namespace Quillmoor::Chat::Services
