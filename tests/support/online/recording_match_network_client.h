#pragma once
// RecordingMatchNetworkClient: the match socket as the session sees it, with no socket. It keeps
// every command sent (as the record and as its JSON text), answers joins, creation and resume as
// a test scripts them, and injects server events and lost connections.

#include <optional>
#include <string>
#include <vector>

#include "online/online_match3_command_sender.h"
#include "online/online_match3_network_client.h"

namespace Quillmoor::Online::Testing {

class RecordingMatchNetworkClient : public IOnlineMatch3NetworkClient {
public:
    Platform::Task<void> RequestStateAsync(OnlineMatch3CommandSender& sender) override;
    Platform::Task<void> SendCommandAsync(const OnlineMatch3Protocol::ClientCommand& command) override;
    Platform::Task<void> JoinMatchAsync(ServerClient client, Session session, std::string matchId) override;
    Platform::Task<Json> GetResumeInfoAsync(ServerClient client, Session session) override;
    Platform::Task<bool> ConnectAndCreateMatchAsync(ServerClient client, Session session) override;
    Platform::Task<void> LeaveCurrentMatchIfAnyAsync() override;
    Platform::Task<void> DisconnectAsync() override;
    bool IsConnected() const override { return connected; }
    std::string MatchId() const override { return matchId; }

    // Raises ServerEventReceived with the object.
    void Inject(const Json& event);
    // Parses the text as the socket would; false (nothing raised) when it is refused.
    bool InjectText(const std::string& text);
    void LoseConnection(const std::string& reason);

    std::vector<std::string> SentTypes() const;
    std::size_t CountSent(std::string_view type) const;

    bool connected = true;
    std::string matchId = "match-1";
    // Set: every send fails with this text.
    std::optional<std::string> sendError;
    // The next this many sends fail with failNextError, then they succeed again.
    int failNextSends = 0;
    std::string failNextError = "send failed";
    // ConnectAndCreateMatchAsync answers this, or fails with createError.
    bool createResult = true;
    std::optional<std::string> createError;
    Json resumeInfo = Json::object();
    // Answered before resumeInfo, one a call; a string is answered as a failure with that text.
    std::vector<Json> resumeAnswers;
    // Set: every join fails with this text; every leave with leaveError.
    std::optional<std::string> joinError;
    std::optional<std::string> leaveError;
    int resumeCalls = 0;

    std::vector<OnlineMatch3Protocol::ClientCommand> sent;
    std::vector<std::string> sentJson;
    // The command id of every send, failed ones included.
    std::vector<std::string> attempted;
    std::vector<std::string> joined;
    int createCalls = 0;
    int leaveCalls = 0;
    int disconnectCalls = 0;
};

}  // namespace Quillmoor::Online::Testing
