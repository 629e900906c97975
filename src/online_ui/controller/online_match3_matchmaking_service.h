#pragma once
// OnlineMatch3MatchmakingService: the matchmaking service of one match session's network client,
// as far as the online screens use it so far: its progress event and the removal of a search
// ticket. The search itself comes with the matchmaking run.

#include <memory>

#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Online {
class IOnlineMatch3NetworkClient;
}

namespace Quillmoor::OnlineUi {

struct OnlineMatchmakingProgress {
    int humansFound = 0;
    int targetPlayers = 0;
    float elapsedSeconds = 0;
};

class OnlineMatch3MatchmakingService {
public:
    explicit OnlineMatch3MatchmakingService(Online::IOnlineMatch3NetworkClient* network) : _network(network) {}
    Online::IOnlineMatch3NetworkClient* network() const { return _network; }

    Platform::Event<const OnlineMatchmakingProgress&> MatchmakingProgress;

    // Removes the running search ticket; there is none before a search starts.
    Platform::Task<void> CancelMatchmakerAsync() {
        ++_cancelCalls;
        return Platform::CompletedTask();
    }
    int cancelCalls() const { return _cancelCalls; }

private:
    Online::IOnlineMatch3NetworkClient* _network;
    int _cancelCalls = 0;
};

}  // namespace Quillmoor::OnlineUi
