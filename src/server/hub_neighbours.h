#pragma once
// Neighbours of the game-server hub that later work fills in: the cloud sync coordinator and the
// revision watch of the cloud documents. Until then each records its calls (HubNeighbourLog).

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

// Every own storage read hands the value it read here (the cloud documents keep revisions).
class CloudRevisionObserver {
public:
    static void ObserveAdminCurrencyRevision(const std::string& userId, const std::string& key, const std::string& json);
};

class CloudSyncCoordinator {
public:
    static CloudSyncCoordinator& EnsureExists();
    static CloudSyncCoordinator* Instance();
    void RequestSync(const std::string& reason);
};

}  // namespace Quillmoor::Nakama
