#pragma once
// OnlineMatch3Watchdog: runs the session's per-frame checks (the heartbeat, the command watchdog
// and the first snapshot's watch) once a frame, beside the controller on the online root.

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Online {

class OnlineMatch3Controller;

class OnlineMatch3Watchdog : public Platform::Component {
public:
    void Bind(OnlineMatch3Controller& controller);

protected:
    void Update() override;

private:
    Platform::Ref<OnlineMatch3Controller> _controller;
};

}  // namespace Quillmoor::Online
