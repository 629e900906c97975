#include "core/networking/economy_hub.h"

namespace Quillmoor::Networking {

namespace {
std::shared_ptr<IEconomyHub>& Slot() {
    static std::shared_ptr<IEconomyHub> hub;
    return hub;
}
}  // namespace

void EconomyHubAccess::Install(std::shared_ptr<IEconomyHub> hub) { Slot() = std::move(hub); }

IEconomyHub* EconomyHubAccess::Find() {
    auto& hub = Slot();
    return hub && hub->Exists() ? hub.get() : nullptr;
}

void EconomyHubAccess::ResetForTests() { Slot().reset(); }

}  // namespace Quillmoor::Networking
