#include "core/startup/startup_services.h"

#include "core/startup/app_update_check.h"
#include "platform/scene/scene_object.h"

namespace Quillmoor::HomeDesign::Controllers {
namespace {
std::shared_ptr<StartupProfileServices>& ProfileSlot() {
    static std::shared_ptr<StartupProfileServices> slot = std::make_shared<StartupProfileServices>();
    return slot;
}
std::shared_ptr<StartupServerServices>& ServerSlot() {
    static std::shared_ptr<StartupServerServices> slot = std::make_shared<StartupServerServices>();
    return slot;
}
}  // namespace

StartupProfileServices& StartupServices::Profile() { return *ProfileSlot(); }
StartupServerServices& StartupServices::Server() { return *ServerSlot(); }

void StartupServices::Install(std::shared_ptr<StartupProfileServices> profile,
                              std::shared_ptr<StartupServerServices> server) {
    ProfileSlot() = profile ? std::move(profile) : std::make_shared<StartupProfileServices>();
    ServerSlot() = server ? std::move(server) : std::make_shared<StartupServerServices>();
}

void StartupServices::ResetForTests() { Install(nullptr, nullptr); }

bool AppUpdateCheck::IsForceUpdateBlockingGameplay() {
    for (AppUpdateCheck* check : Platform::SceneObject::FindObjectsOfType<AppUpdateCheck>(true))
        if (check->IsBlockingForceUpdate()) return true;
    return false;
}

}  // namespace Quillmoor::HomeDesign::Controllers
