#pragma once
// The cloud sync coordinator, a neighbour of the game-server hub that later work fills in;
// until then it records its calls (HubNeighbourLog).

#include <string>
#include <vector>

#include "platform/tasks/task.h"

namespace Quillmoor::Nakama {

class NakamaController;

class HubNeighbourLog {
public:
    static void Record(std::string call);
    static const std::vector<std::string>& Calls();
    static void Clear();
};

class CloudSyncCoordinator {
public:
    static CloudSyncCoordinator& EnsureExists();
    static CloudSyncCoordinator* Instance();
    void RequestSync(const std::string& reason);
};

}  // namespace Quillmoor::Nakama
