#pragma once
// OnlineMatch3PlayerDisplayNames: which labels are real display names, names formatted for the
// narrow name slots, and placeholders replaced by the names the game server holds.
//   LooksLikeUserId(label, userId)  - the user's own id, a GUID in any standard form, or a token of
//                                     32+ letters (any script), digits, "_" and "-"
//   NeedsRemoteEnrichment           - blank, an id, or the placeholder "بازیکن"
//   FormatForDisplay(name)          - blank -> "بازیکن"; more than 10 text elements -> 10 and ".."
//   EnrichFromNakamaAsync(names)    - fills the map in place from accounts and public profiles;
//                                     answers the players' avatar ids

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "online/online_json.h"
#include "platform/nakama/api_types.h"
#include "platform/tasks/task.h"

namespace Quillmoor::Online {

// User id -> avatar id; keys compared ordinally ignoring letter case.
class OnlineAvatarIdMap {
public:
    using Entry = std::pair<std::string, std::int32_t>;
    std::optional<std::int32_t> Find(std::string_view userId) const;
    void Set(std::string_view userId, std::int32_t avatarId);
    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }
    std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
    std::vector<Entry>::const_iterator end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

class OnlineMatch3PlayerDisplayNames {
public:
    static constexpr std::size_t MaxDisplayElements = 10;

    static std::optional<std::string> ResolveLocalDisplayName();
    // The caller keeps `names` alive until the task ends and shows it only then.
    static Platform::Task<OnlineAvatarIdMap> EnrichFromNakamaAsync(PlayerMap<std::string>* names);
    static std::string FormatForDisplay(std::string_view name);
    static bool IsBotPlayerId(std::string_view playerId);
    static bool NeedsRemoteEnrichment(std::string_view label, std::string_view userId);
    static bool LooksLikeUserId(std::string_view label, std::string_view userId);
    static bool LooksLikeGuid(std::string_view text);
    static std::optional<std::string> ResolveRemoteDisplayName(const Platform::Nakama::User* account);
};

}  // namespace Quillmoor::Online
