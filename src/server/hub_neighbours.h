#pragma once
// Neighbours of the game-server hub that later work fills in: the server-clock sync, the pending
// display-name update, the app-update record read and the cloud sync coordinator. Until then each
// records its calls (HubNeighbourLog) and completes at once.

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

class ServerClockSync {
public:
    static void StartFromHealthCheck(const std::string& scheme, const std::string& host, int port);
};

class DisplayNameSync {
public:
    static constexpr std::string_view PendingPrefPrefix = "PendingPlayerDisplayName.";
    static Platform::Task<bool> TryUpdateDisplayNameOnServerAsync(NakamaController& hub, std::string name);
};

class AppUpdateRecord {
public:
    static Platform::Task<void> RefreshAppUpdateFromGlobalStorageAsync(NakamaController& hub);
};

class CloudSyncCoordinator {
public:
    static CloudSyncCoordinator& EnsureExists();
    static CloudSyncCoordinator* Instance();
    void RequestSync(const std::string& reason);
};

}  // namespace Quillmoor::Nakama
