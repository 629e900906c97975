#pragma once
// OnlineMatch3DebugHud: the developer overlay of the online mode. It keeps the session it is
// handed; it draws nothing and sends nothing.

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace Quillmoor::Online {

class OnlineMatch3Controller;

class OnlineMatch3DebugHud : public Platform::Component {
public:
    void SetController(OnlineMatch3Controller* controller) { _controller = controller; }
    OnlineMatch3Controller* Controller() const { return _controller.Get(); }

private:
    Platform::Ref<OnlineMatch3Controller> _controller;
    std::string _joinMatchId;
    float _scrollX = 0;
    float _scrollY = 0;
    std::string _status;
};

}  // namespace Quillmoor::Online
