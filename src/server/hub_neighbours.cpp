#include "server/hub_neighbours.h"

#include <memory>

namespace Quillmoor::Nakama {

namespace {
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}
}  // namespace

void HubNeighbourLog::Record(std::string call) { Log().push_back(std::move(call)); }
const std::vector<std::string>& HubNeighbourLog::Calls() { return Log(); }
void HubNeighbourLog::Clear() { Log().clear(); }

void ServerClockSync::StartFromHealthCheck(const std::string& scheme, const std::string& host, int port) {
    HubNeighbourLog::Record("clock sync " + scheme + "://" + host + ":" + std::to_string(port));
}

Platform::Task<bool> DisplayNameSync::TryUpdateDisplayNameOnServerAsync(NakamaController&, std::string name) {
    HubNeighbourLog::Record("pending name " + name);
    return Platform::Task<bool>::FromResult(false);
}

Platform::Task<void> AppUpdateRecord::RefreshAppUpdateFromGlobalStorageAsync(NakamaController&) {
    HubNeighbourLog::Record("app update read");
    return Platform::CompletedTask();
}

CloudSyncCoordinator& CloudSyncCoordinator::EnsureExists() {
    static std::unique_ptr<CloudSyncCoordinator> one;
    if (!one) one = std::make_unique<CloudSyncCoordinator>();
    return *one;
}
CloudSyncCoordinator* CloudSyncCoordinator::Instance() { return &EnsureExists(); }
void CloudSyncCoordinator::RequestSync(const std::string& reason) { HubNeighbourLog::Record("sync " + reason); }

}  // namespace Quillmoor::Nakama
