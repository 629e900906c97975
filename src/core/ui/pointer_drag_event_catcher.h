#pragma once
// PointerDragEventCatcher: relays pointer down and up over its own rectangle (it needs a graphic
// the event system can hit), for windows that follow a swipe across children that take the
// touches themselves. Nothing else.

#include "platform/scene/component.h"
#include "platform/ui/event_system.h"
#include "platform/util/event.h"

namespace Quillmoor::Core::Modules::GUI {

class PointerDragEventCatcher : public Platform::Component,
                                public Platform::UI::IPointerDownHandler,
                                public Platform::UI::IPointerUpHandler {
public:
    PointerDragEventCatcher() = default;
    // Subscribers stay with the original.
    PointerDragEventCatcher(const PointerDragEventCatcher& o) : Platform::Component(o) {}

    Platform::Event<Platform::UI::PointerEventData&> OnPointerDownEvent;
    Platform::Event<Platform::UI::PointerEventData&> OnPointerUpEvent;

    void OnPointerDown(Platform::UI::PointerEventData& e) override { OnPointerDownEvent.Raise(e); }
    void OnPointerUp(Platform::UI::PointerEventData& e) override { OnPointerUpEvent.Raise(e); }
};

}  // namespace Quillmoor::Core::Modules::GUI
