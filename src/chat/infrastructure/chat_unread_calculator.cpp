/*
 * Counts unread incoming messages in a page and keeps the player's read boundary in the device
 * preferences. CountUnread sorts the page with OrderMessages, then measures from the marker id if
 * the page holds it, else from the boundary time, else from the start. ChatLocalReadStore saves
 * and reads back such an id and time per player and peer; its results fit CountUnread's boundary
 * arguments.
 */
#include "chat/infrastructure/chat_unread_calculator.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "core/util/text.h"
#include "platform/prefs/player_prefs.h"

namespace Quillmoor::Chat::Infrastructure {

using Core::Util::IsBlank;

std::vector<ChatUnreadCalculator::Message> ChatUnreadCalculator::OrderMessages(const std::vector<Message>* messages) {
    std::vector<Message> out;
    if (!messages) return out;
    // Dropping null entries here lets the sort and the time loop in CountUnread use each message
    // without a check.
    for (const auto& m : *messages)
        if (m && !IsBlank(m->MessageId)) out.push_back(m);
    std::stable_sort(out.begin(), out.end(), [](const Message& a, const Message& b) {
        if (a->CreateTimeUnix != b->CreateTimeUnix) return a->CreateTimeUnix < b->CreateTimeUnix;
        // The id makes the order independent of the page's order. Ids compare as text, so "m10"
        // comes before "m9".
        return a->MessageId < b->MessageId;
    });
    return out;
}

int ChatUnreadCalculator::FindMarkerIndex(const std::vector<Message>& ordered, const std::string& boundaryId) {
    if (IsBlank(boundaryId)) return -1;
    for (std::size_t i = 0; i < ordered.size(); ++i)
        if (ordered[i] && ordered[i]->MessageId == boundaryId) return static_cast<int>(i);
    return -1;
}

std::int32_t ChatUnreadCalculator::CountIncoming(const std::vector<Message>& ordered, int start, int end) {
    if (ordered.empty()) return 0;
    // Both ends are inclusive and clamped to the list. When the marker is the last of 3 messages,
    // start is 3 and end is 2, which gives 0.
    start = std::max(start, 0);
    end = std::min(end, static_cast<int>(ordered.size()) - 1);
    if (end < start) return 0;
    std::int32_t n = 0;
    for (int i = start; i <= end; ++i) n += ordered[i] && !ordered[i]->IsOutgoing;
    return n;
}

UnreadCountResult ChatUnreadCalculator::CountUnread(const std::vector<Message>& messages, const std::string& boundaryId,
                                                    std::int64_t boundaryTime) {
    const auto ordered = OrderMessages(&messages);
    if (ordered.empty()) return {0, UnreadBoundaryKind::EmptyHistory};
    const int last = static_cast<int>(ordered.size()) - 1;
    if (IsBlank(boundaryId) && boundaryTime < 1) return {CountIncoming(ordered, 0, last), UnreadBoundaryKind::NoReadState};
    // The id is tried before the time because it separates messages of the same second. With a, b,
    // c at 10, 20, 20 and the boundary b at 20, c counts as unread.
    if (const int marker = FindMarkerIndex(ordered, boundaryId); marker >= 0)
        return {CountIncoming(ordered, marker + 1, last), UnreadBoundaryKind::ReadMarkerInPage};
    if (boundaryTime >= 1) {
        std::int32_t n = 0;
        // Strictly later only, so messages in the boundary's own second count as read.
        for (const auto& m : ordered) n += !m->IsOutgoing && m->CreateTimeUnix > boundaryTime;
        return {n, UnreadBoundaryKind::ReadTimestampOutsidePage};
    }
    // The id is not in the page and no time is known, so every incoming message counts: the result
    // may be too high but not too low for this page.
    return {CountIncoming(ordered, 0, last), UnreadBoundaryKind::ReadMarkerMissingConservative};
}

std::string ChatLocalReadStore::BuildKey(const std::string& localUserId, const std::string& peerUserId) {
    return std::string(KeyPrefix) + localUserId + "." + peerUserId;
}

void ChatLocalReadStore::Save(const std::string& localUserId, const std::string& peerUserId,
                              const std::string& messageId, std::int64_t createTimeUnix) const {
    // A blank message id leaves the earlier saved boundary in place.
    if (IsBlank(localUserId) || IsBlank(peerUserId) || IsBlank(messageId)) return;
    // CountUnread treats times below 1 as absent, so the current time is stored instead.
    if (createTimeUnix < 1)
        createTimeUnix = nowUnix_ ? nowUnix_()
                                  : std::chrono::duration_cast<std::chrono::seconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
    // The key goes to the preferences as a bound value, never into their SQL.
    Platform::PlayerPrefs::SetString(BuildKey(localUserId, peerUserId), messageId + "|" + std::to_string(createTimeUnix));
    Platform::PlayerPrefs::Save();
}

bool ChatLocalReadStore::TryGetReadBoundary(const std::string& localUserId, const std::string& peerUserId,
                                            std::string& messageId, std::int64_t& createTimeUnix) const {
    // Cleared before the checks, so the early returns leave an empty id and time 0, which
    // CountUnread takes as no read state.
    messageId.clear();
    createTimeUnix = 0;
    if (IsBlank(localUserId) || IsBlank(peerUserId)) return false;
    const std::string value = Platform::PlayerPrefs::GetString(BuildKey(localUserId, peerUserId));
    if (IsBlank(value)) return false;
    const auto bar = value.find('|');
    if (bar == std::string::npos || bar == 0) {
        // A value without a bar is taken whole as the id, with time 0.
        messageId = value;
    } else {
        messageId = value.substr(0, bar);
        const std::string_view rest = std::string_view(value).substr(bar + 1);
        std::int64_t time = 0;
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), time);
        // The number must fill the whole rest: "m1|170x" keeps the id m1 but leaves the time at 0,
        // as does a number too large for 64 bits.
        if (!rest.empty() && error == std::errc() && end == rest.data() + rest.size()) createTimeUnix = time;
    }
    return !IsBlank(messageId);
}

}  // namespace Quillmoor::Chat::Infrastructure
