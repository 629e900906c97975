#pragma once
// Neighbours of the game-server hub that later work fills in record their calls here
// (HubNeighbourLog). The cloud sync coordinator is its own file.

#include <string>
#include <vector>

#include "platform/tasks/task.h"
#include "server/cloud/cloud_sync_coordinator.h"

namespace Quillmoor::Nakama {

class NakamaController;

class HubNeighbourLog {
public:
    static void Record(std::string call);
    static const std::vector<std::string>& Calls();
    static void Clear();
};

}  // namespace Quillmoor::Nakama
