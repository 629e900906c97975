#pragma once
// NakamaLeaderboardService: one board's reads and the score resync, through the hub.
// The server owns every score: the resync only names the board ("leaderboard_sync") and the
// server scores the player's stored profile. Page reads and the multiplayer board lookup fail
// with LeaderboardError; the other reads give an empty list or none; the resync gives false.
// Records are read field by field, so one odd rank, score or metadata text spoils nothing else.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/nakama/api_types.h"
#include "platform/nakama/client.h"
#include "platform/nakama/session.h"
#include "platform/tasks/task.h"
#include "server/leaderboards/leaderboard_entry.h"

namespace Quillmoor::Nakama {
class NakamaController;
}

namespace Quillmoor::Server {

// The failure of a page read or of the multiplayer board lookup; what() is the text.
class LeaderboardError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class NakamaLeaderboardService {
public:
    static constexpr std::string_view NotConnectedText = "Not connected to leaderboard";
    static constexpr std::string_view InvalidMultiplayerIdText = "Invalid multiplayer leaderboard ID";
    static constexpr std::string_view UnavailableText = "Leaderboard unavailable";
    static constexpr int MaxPageLimit = 100;

    // A blank id is the global board.
    explicit NakamaLeaderboardService(std::string leaderboardId = {});
    const std::string& LeaderboardId() const { return leaderboardId; }

    // The tasks never need the service to outlive them.
    Platform::Task<bool> SubmitScoreAfterProfileUploadAsync() const;
    Platform::Task<std::string> ResolveMultiplayerBoardAsync(bool seasonal) const;
    Platform::Task<LeaderboardPageResult> GetLeaderboardPage(int limit, std::string cursor) const;
    Platform::Task<std::vector<LeaderboardEntry>> GetTopLeaderboard(int limit) const;
    Platform::Task<std::vector<LeaderboardEntry>> GetRecordsAroundOwner(std::string userId, int limit) const;
    Platform::Task<std::optional<LeaderboardEntry>> GetPlayerRank(std::string userId) const;

    // ---- steps ----
    static Platform::Task<bool> EnsureConnectedAsync();
    static Nakama::NakamaController* ResolveNakama();
    // The reply's "records" (anything else gives an empty list); records that are not objects are dropped.
    static std::vector<LeaderboardEntry> MapRecords(const nlohmann::json& records);
    static std::optional<LeaderboardEntry> MapRecord(const nlohmann::json& record);
    // A decimal int64 text (a JSON number is taken too); blank or unreadable gives 0.
    static std::int64_t ParseLeaderboardLong(const nlohmann::json& value);
    static std::int64_t ParseLeaderboardLong(std::string_view text);
    static Platform::DateTime ParseLeaderboardTimestamp(const nlohmann::json& updateTime,
                                                        const nlohmann::json& createTime);
    static std::optional<std::string> ParseInstagramFromMetadata(const nlohmann::json& metadata);
    static void ApplyMetadataFields(LeaderboardEntry& entry, const nlohmann::json& metadata);
    // Names from the players' accounts; a failed lookup leaves the records' own names.
    static Platform::Task<std::vector<LeaderboardEntry>> EnrichEntriesWithUserDisplayNamesAsync(
        std::shared_ptr<Platform::Nakama::Client> client, std::optional<Platform::Nakama::Session> session,
        std::vector<LeaderboardEntry> entries);
    static void ApplyUserNames(std::vector<LeaderboardEntry>& entries, const std::vector<Platform::Nakama::User>& users);
    static std::string ResolveDisplayName(const LeaderboardEntry& entry, const Platform::Nakama::User* user);
    static LeaderboardPageResult EmptyPageResult() { return {}; }

private:
    std::string leaderboardId;
};

}  // namespace Quillmoor::Server
