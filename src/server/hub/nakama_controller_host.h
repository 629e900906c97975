#pragma once
// The scene object that carries the game-server hub through the run: it owns the hub, drains its
// main-thread queue and ticks the connectivity poll each frame, and closes the socket at quit.

#include <memory>

#include "platform/scene/component.h"
#include "server/hub/nakama_controller.h"

namespace Quillmoor::Nakama {

class NakamaControllerHost : public Platform::Component {
public:
    explicit NakamaControllerHost(NakamaControllerOptions options = {})
        : hub_(std::make_unique<NakamaController>(std::move(options))) {}
    NakamaController& Hub() { return *hub_; }

protected:
    void Start() override { hub_->StartAsync(); }
    void Update() override;
    void OnApplicationQuit() override { hub_->OnApplicationQuit(); }
    void OnDestroy() override { hub_.reset(); }

private:
    std::unique_ptr<NakamaController> hub_;
};

}  // namespace Quillmoor::Nakama
