#pragma once
// The game-server side of start-up (StartupServerServices of core/startup): the forced-update
// check, the account-access and server-message gates (both fail open when no answer can be had)
// and the start-up timing marks.

#include "core/startup/startup_services.h"

#include <string>

namespace Quillmoor::Server {

class ServerStartupServices : public HomeDesign::Controllers::StartupServerServices {
public:
    bool IsForceUpdateBlockingGameplay() const override;
    void AccessEnsureResolvedForStartup() override;
    bool AccessIsCheckComplete() const override;
    bool AccessIsBlockingGameplay() const override;
    void AccessPresentBlockingUiOnce() override;
    void AccessShowBlockingUiIfNeeded() override;
    void MessagesEnsureResolvedForStartup() override;
    bool MessagesIsCheckComplete() const override;
    bool MessagesIsBlockingGameplay() const override;
    bool MessagesIsAwaitingDismiss() const override;
    void MessagesPresentBlockingUiOnce() override;
    void MessagesShowBlockingUiIfNeeded() override;
    void MessagesPresentNonBlockingIfNeeded() override;
    void MarkStartup(const std::string& stage) override;
    // The hub exists, is connected and the cloud gate is open.
    bool CanChooseNameOnServer() const override;
    // Starts the server update of the display name without waiting for it.
    void SendDisplayName(const std::string& name) override;
    // The data sender's advertising id (empty when none).
    std::string AdvertisingId() const override;
};

}  // namespace Quillmoor::Server
