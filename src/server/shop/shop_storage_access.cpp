/*
 * Connects the shop's loader to the hub through two callbacks: one says whether the cloud should
 * be tried, the other makes a storage adapter. The adapter keeps no hub pointer and forwards each
 * call to the hub of that moment, so each method has its own answer for when there is none.
 */
#include "server/shop/shop_storage_access.h"

#include "economy/shop/shop_remote_loader.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Server {

namespace {

using Quillmoor::Nakama::NakamaController;
using Quillmoor::Nakama::NakamaControllerStorage;

// Asks for the hub at every call: the loader may outlive the one it started with.
class HubStorage final : public Payment::IShopStorageHub {
public:
    std::string ResolveShopStorageOwnerUserId() override {
        auto* hub = NakamaController::Instance();
        // Without a hub the public system user's id is given, so the caller still gets an owner
        // id.
        return hub ? hub->Storage().ResolveShopStorageOwnerUserId() : std::string(NakamaControllerStorage::PublicSystemStorageUserId);
    }
    Platform::Task<std::optional<std::string>> TryReadStorageValueForUserAsync(std::string collection, std::string key,
                                                                               std::string ownerUserId) override {
        auto* hub = NakamaController::Instance();
        // An already finished task with no value: without a hub the read ends as nothing found.
        if (!hub) return Platform::Task<std::optional<std::string>>::FromResult(std::optional<std::string>());
        return hub->Storage().TryReadStorageValueForUserAsync(std::move(collection), std::move(key), std::move(ownerUserId));
    }
    Platform::Task<void> LogShopStorageDiagnosticAsync(std::string ownerUserId, std::string collection) override {
        auto* hub = NakamaController::Instance();
        if (!hub) return Platform::CompletedTask();
        return hub->Storage().LogShopStorageDiagnosticAsync(std::move(ownerUserId), std::move(collection));
    }
};

}  // namespace

void InstallShopStorageAccess() {
    Payment::ShopRemoteLoader::InstallHub([] { return NakamaController::ShouldAttemptNakamaCloud(); },
                                          []() -> std::shared_ptr<Payment::IShopStorageHub> {
                                              // The loader gets a null adapter when there is no
                                              // hub. The hub may also go away after this test,
                                              // which is why the methods of HubStorage test for it
                                              // again.
                                              if (!NakamaController::Instance()) return nullptr;
                                              return std::make_shared<HubStorage>();
                                          });
}

}  // namespace Quillmoor::Server
