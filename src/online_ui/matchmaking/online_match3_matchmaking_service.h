#pragma once
// OnlineMatch3MatchmakingService: finds an online match for the local player and joins it, one
// search at a time. A search first rejoins a match the server still holds for the player; else it
// places a ticket on the game server's matchmaker, waits (5 s public, 15 s for an invitation)
// reporting progress every 250 ms, and joins the match that forms. A public search that found
// nobody removes its ticket and joins a match the server fills with bots; an invitation fails.
// Expected failures come back as a failed result with its text, never as a throw.
//   FindMatchAsync(client, session, count, token, invite, peer) - the search (cancelled only while
//                                                           it waits for the one-search slot); with
//                                                           a peer, a match holding anyone else fails
//   CancelMatchmakerAsync()                               - stops a running search
//   BuildQuery / MatchmakerProperties / FormatArenaDisplayLine / BuildDisplayNames - its rules
// The matched notice may come from any thread: `phase` and `humansFound` change under one lock.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "online/online_json.h"
#include "online/online_match3_controller.h"
#include "platform/nakama/api_types.h"
#include "platform/nakama/client.h"
#include "platform/nakama/session.h"
#include "platform/tasks/async_gate.h"
#include "platform/tasks/cancellation.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Online {
class OnlineMatch3NetworkClient;
}

namespace Quillmoor::OnlineUi {

enum class MatchmakingOutcome { MatchedWithHumans = 0, SoloWithBots = 1, Failed = 2 };

enum class MatchmakingPhase { Idle = 0, Searching = 1, Matched = 2, CreatingBotMatch = 3, Joined = 4, Cancelled = 5, Failed = 6 };

struct MatchmakingResult {
    MatchmakingOutcome Outcome = MatchmakingOutcome::Failed;
    std::string MatchId;
    std::string LevelId;
    std::string ArenaId;
    int ArenaDisplayNumber = 0;
    std::string ArenaDisplayName;
    std::string VisualBoardName;
    int HumansFound = 0;
    std::string Error;
    // User id -> display name, in the order they were added; none for a rejoined match.
    std::optional<Online::PlayerMap<std::string>> PlayerDisplayNames;
};

struct OnlineMatchmakingProgress {
    int humansFound = 0;
    int targetPlayers = 0;
    float elapsedSeconds = 0;
};

// Developer switches of the search; this build keeps them fixed.
struct OnlineMatch3MatchmakingDevSettings {
    static bool DisableBotFallback() { return false; }
    static void SetDisableBotFallback(bool) {}
    static float MatchmakingTimeoutSeconds() { return 5; }
    static void SetMatchmakingTimeoutSeconds(float) {}
};

class OnlineMatch3MatchmakingService : public std::enable_shared_from_this<OnlineMatch3MatchmakingService> {
public:
    using ServerClient = std::shared_ptr<Platform::Nakama::Client>;
    using Session = Platform::Nakama::Session;

    static constexpr float PublicWaitSeconds = 5;
    static constexpr float InvitationWaitSeconds = 15;
    static constexpr float PollStepSeconds = 0.25f;
    static constexpr float ActiveMatchmakingTimeoutSeconds = 5;
    static float GetEffectiveMatchmakingTimeoutSeconds() { return ActiveMatchmakingTimeoutSeconds; }

    static constexpr std::string_view CancelledText = "Matchmaking cancelled.";
    static constexpr std::string_view NoSocketText = "Could not connect Nakama socket.";
    static constexpr std::string_view JoinFailedText = "Failed to join matched game.";
    static constexpr std::string_view UnexpectedStateText = "Matchmaking ended in an unexpected state.";
    static constexpr std::string_view BotFallbackFailedText = "Matchmaking timed out and bot fallback failed.";

    // `hub` names the local player (its user id picks the local display name).
    explicit OnlineMatch3MatchmakingService(Online::OnlineMatch3NetworkClient* network,
                                            Online::OnlineMatch3Hub hub = Online::OnlineMatch3Hub::FromNakamaController());
    OnlineMatch3MatchmakingService(const OnlineMatch3MatchmakingService&) = delete;
    OnlineMatch3MatchmakingService& operator=(const OnlineMatch3MatchmakingService&) = delete;

    Online::OnlineMatch3NetworkClient* network() const { return _network; }
    // The network client is going away: running work ends at its next step.
    void Detach() { _network = nullptr; }

    Platform::Task<MatchmakingResult> FindMatchAsync(ServerClient client, std::optional<Session> session,
                                                     int playerCount, Platform::CancellationToken token = {},
                                                     std::optional<std::string> invitationId = std::nullopt,
                                                     std::string invitedPeerId = {});
    Platform::Task<void> CancelMatchmakerAsync();

    Platform::Event<const OnlineMatchmakingProgress&> MatchmakingProgress;

    MatchmakingPhase Phase() const;
    int HumansFound() const;
    const std::string& Ticket() const { return _ticket; }
    bool Searching() const { return _matchedTcs != nullptr; }

    // ---- the ticket ----
    static int MinCount(int playerCount) { return playerCount == 4 ? 2 : playerCount; }
    // "mode", "playerCount", "queue" and, with an invitation, "inviteId".
    static std::vector<std::pair<std::string, std::string>> MatchmakerProperties(int playerCount,
                                                                                 const std::optional<std::string>& invitationId);
    static std::string BuildQuery(int playerCount, const std::vector<std::pair<std::string, std::string>>& properties);
    static Platform::Nakama::MatchmakerAdd BuildTicket(int playerCount, const std::optional<std::string>& invitationId);
    static bool IsMatchmakerAddError(const std::exception_ptr& error);

    // ---- the result ----
    // "<color=#FF4040>" + the trimmed name without "<" and ">" + "</color>"; none for a blank name.
    static std::optional<std::string> FormatArenaDisplayLine(const MatchmakingResult& result);
    std::string FormatHumanName(std::string_view userName, std::string_view userId) const;
    Online::PlayerMap<std::string> BuildDisplayNames(const std::optional<Session>& session,
                                                     const Platform::Nakama::MatchmakerMatched* matched) const;
    Online::PlayerMap<std::string> BuildBotFallbackDisplayNames(const std::optional<Session>& session) const;
    static MatchmakingResult Fail(std::string error);

    // ---- claiming (public for the race tests) ----
    void OnMatchmakerMatched(const Platform::Nakama::MatchmakerMatched& matched);
    bool TryClaimHumanMatch();
    bool TryBeginBotFallback();
    void SetPhase(MatchmakingPhase phase);

private:
    using Self = std::shared_ptr<OnlineMatch3MatchmakingService>;
    using MatchedSource = Platform::TaskCompletionSource<Platform::Nakama::MatchmakerMatched>;

    static Platform::Task<MatchmakingResult> FindMatchGated(Self self, ServerClient client, std::optional<Session> session,
                                                            int playerCount, Platform::CancellationToken token,
                                                            std::optional<std::string> invitationId,
                                                            std::string invitedPeerId);
    static Platform::Task<MatchmakingResult> FindMatchAsyncCore(Self self, ServerClient client,
                                                                std::optional<Session> session, int playerCount,
                                                                Platform::CancellationToken token,
                                                                std::optional<std::string> invitationId,
                                                                std::string invitedPeerId);
    static Platform::Task<std::string> AddMatchmakerWithRecoveryAsync(Self self, ServerClient client,
                                                                      std::optional<Session> session, int playerCount,
                                                                      std::optional<std::string> invitationId);
    static Platform::Task<void> SafeCancelMatchmakerAsync(Self self);
    static Platform::Task<void> CancelBody(Self self);
    static Platform::Task<MatchmakingResult> JoinClaimed(Self self, ServerClient client, std::optional<Session> session,
                                                         std::string invitedPeerId = {});
    // Whether every user of the notice is the local player or the invited peer.
    static bool OnlyInvitedPlayers(const Platform::Nakama::MatchmakerMatched& notice, const std::string& localUserId,
                                   const std::string& peerUserId);
    MatchmakingResult CompleteJoinedResult(MatchmakingResult result);
    Online::OnlineMatch3NetworkClient& Network() const;
    void EndSearch();

    Online::OnlineMatch3NetworkClient* _network;
    Online::OnlineMatch3Hub _hub;
    mutable std::mutex _gate;
    Platform::AsyncGate _findMatchGate;
    std::shared_ptr<MatchedSource> _matchedTcs;
    std::optional<Platform::Nakama::MatchmakerMatched> _notice;  // the first notice of this search
    std::string _ticket;
    int _humansFound = 1;
    MatchmakingPhase _phase = MatchmakingPhase::Idle;
    Platform::ScopedConnection _matchedConnection;
};

}  // namespace Quillmoor::OnlineUi
