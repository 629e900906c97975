#pragma once
// The economy's view of the game-server hub (Networking::IEconomyHub): forwards every question to
// the live NakamaController, so it stays right as hubs come and go. The hub installs it when made.

#include "core/networking/economy_hub.h"

namespace Quillmoor::Nakama {

class NakamaEconomyHub final : public Networking::IEconomyHub {
public:
    // Installs one forwarding hub for the economy (again is harmless).
    static void Install();

    bool Exists() const override;
    bool HasUsableSession() const override;
    bool HasClientAndSession() const override;
    std::string SessionUserId() const override;
    Platform::Task<bool> ConnectLocalAsync() override;
    Platform::Task<std::string> RpcAsync(std::string id, std::string payload) override;
    bool ShouldAttemptNakamaCloud() const override;
};

}  // namespace Quillmoor::Nakama
