#pragma once
// What the match session needs of its realtime socket: one interface, filled by the match socket
// client and, in tests, by a recording fake. Events are raised on the main thread.

#include <memory>
#include <string>

#include "online/online_json.h"
#include "online/online_match3_protocol.h"
#include "platform/nakama/client.h"
#include "platform/nakama/session.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Online {

class OnlineMatch3CommandSender;

class IOnlineMatch3NetworkClient {
public:
    using ServerClient = std::shared_ptr<Platform::Nakama::Client>;
    using Session = Platform::Nakama::Session;

    virtual ~IOnlineMatch3NetworkClient() = default;

    // Sends a "request_state" built by the sender.
    virtual Platform::Task<void> RequestStateAsync(OnlineMatch3CommandSender& sender) = 0;
    // Fails at once when not in a match.
    virtual Platform::Task<void> SendCommandAsync(const OnlineMatch3Protocol::ClientCommand& command) = 0;
    virtual Platform::Task<void> JoinMatchAsync(ServerClient client, Session session, std::string matchId) = 0;
    // The server's resume answer ("matchId", and "result" for a finished match).
    virtual Platform::Task<Json> GetResumeInfoAsync(ServerClient client, Session session) = 0;
    virtual Platform::Task<bool> ConnectAndCreateMatchAsync(ServerClient client, Session session) = 0;
    virtual Platform::Task<void> LeaveCurrentMatchIfAnyAsync() = 0;
    virtual Platform::Task<void> DisconnectAsync() = 0;
    virtual bool IsConnected() const = 0;
    // Empty without a match.
    virtual std::string MatchId() const = 0;

    // A parsed op-code-2 object of the accepted match.
    Platform::Event<const Json&> ServerEventReceived;
    // The reason text of a socket the server or the network closed.
    Platform::Event<const std::string&> ConnectionLost;
};

}  // namespace Quillmoor::Online
