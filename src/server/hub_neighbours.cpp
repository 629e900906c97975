/*
 * Holds a process-wide call log and a coordinator created on first request and kept until exit.
 * Instance creates it too, so it never returns null, and RequestSync only logs: reason "login"
 * becomes "sync login".
 */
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

CloudSyncCoordinator& CloudSyncCoordinator::EnsureExists() {
    static std::unique_ptr<CloudSyncCoordinator> one;
    if (!one) one = std::make_unique<CloudSyncCoordinator>();
    return *one;
}
CloudSyncCoordinator* CloudSyncCoordinator::Instance() { return &EnsureExists(); }
void CloudSyncCoordinator::RequestSync(const std::string& reason) { HubNeighbourLog::Record("sync " + reason); }

}  // namespace Quillmoor::Nakama
