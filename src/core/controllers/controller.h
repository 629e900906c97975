#pragma once
// The base of every scene controller. The app's module context and the legacy server proxy are
// shared by all scenes (set by the preload scene).

#include "core/di/context.h"
#include "core/networking/server_proxy_fwd.h"
#include "platform/scene/component.h"

#include <memory>

namespace Quillmoor::Core::Controllers {

class Controller : public Platform::Component {
public:
    static inline std::shared_ptr<DI::IContext> Context;
    // Set only by the preload scene's connect state.
    static inline std::shared_ptr<Networking::ServerProxy> ServerProxy;

    // Tests: forget both.
    static void ResetStatics() {
        Context.reset();
        ServerProxy.reset();
    }
};

}  // namespace Quillmoor::Core::Controllers
