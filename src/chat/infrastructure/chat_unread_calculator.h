#pragma once
// ChatUnreadCalculator: how many incoming messages of a page lie after the player's read
// boundary, and which boundary the count was measured from. Equal times are ordered by id.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chat/domain/chat_message_model.h"

namespace Quillmoor::Chat::Infrastructure {

enum class UnreadBoundaryKind : int {
    EmptyHistory = 0,
    NoReadState = 1,
    ReadMarkerInPage = 2,
    ReadTimestampOutsidePage = 3,
    ReadMarkerMissingConservative = 4
};

struct UnreadCountResult {
    std::int32_t Count = 0;
    UnreadBoundaryKind BoundaryKind = UnreadBoundaryKind::EmptyHistory;
    bool operator==(const UnreadCountResult&) const = default;
};

class ChatUnreadCalculator {
public:
    using Message = std::shared_ptr<Domain::ChatMessageModel>;

    static std::vector<Message> OrderMessages(const std::vector<Message>* messages);
    static UnreadCountResult CountUnread(const std::vector<Message>& messages, const std::string& boundaryId,
                                         std::int64_t boundaryTime);
    static std::int32_t CountIncomingAfterBoundary(const std::vector<Message>& messages, const std::string& boundaryId,
                                                   std::int64_t boundaryTime) {
        return CountUnread(messages, boundaryId, boundaryTime).Count;
    }
    static int FindMarkerIndex(const std::vector<Message>& ordered, const std::string& boundaryId);
    static std::int32_t CountIncoming(const std::vector<Message>& ordered, int start, int end);
};

// The device's read boundary per local player and peer: "chat.read.v1.<local>.<peer>" holds
// "<message id>|<unix seconds>", written and flushed at once.
class ChatLocalReadStore {
public:
    static constexpr std::string_view KeyPrefix = "chat.read.v1.";
    // `nowUnix`: the time of a save without one (nothing: the system clock).
    explicit ChatLocalReadStore(std::function<std::int64_t()> nowUnix = {}) : nowUnix_(std::move(nowUnix)) {}

    void Save(const std::string& localUserId, const std::string& peerUserId, const std::string& messageId,
              std::int64_t createTimeUnix) const;
    bool TryGetReadBoundary(const std::string& localUserId, const std::string& peerUserId, std::string& messageId,
                            std::int64_t& createTimeUnix) const;
    static std::string BuildKey(const std::string& localUserId, const std::string& peerUserId);

private:
    std::function<std::int64_t()> nowUnix_;
};

}  // namespace Quillmoor::Chat::Infrastructure
