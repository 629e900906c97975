/*
 * Keeps recorded calls in order in a function-local static vector; Calls returns a reference to
 * it, so later Record or Clear calls show through.
 */
#include "server/hub/standin_hub_log.h"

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

}  // namespace Quillmoor::Nakama
