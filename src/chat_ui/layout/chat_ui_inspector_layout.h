#pragma once
// ChatUiInspectorLayout: the designer's switch on a chat template or any object inside one. With
// the lock on (the default, so adding the component locks at once) the run-time layout rules
// leave that object and everything below it alone; with preserve-colours on the theme leaves
// their colours alone. The nearest component on the object or above it decides.

#include <string>

#include "platform/scene/component.h"

namespace Quillmoor::Platform {
class SceneObject;
}

namespace Quillmoor::Chat::Presentation {

class ChatUiInspectorLayout : public Platform::Component {
public:
    bool _lockLayoutAtRuntime = true;
    bool _preserveTemplateColors = false;
    std::string _designerNotes;

    bool LockLayoutAtRuntime() const { return _lockLayoutAtRuntime; }
    bool PreserveTemplateColors() const { return _preserveTemplateColors; }

    // False without a context or a component on it or above it.
    static bool ShouldLockLayout(const Platform::SceneObject* context);
    static bool ShouldApplyRuntimeLayout(const Platform::SceneObject* context) { return !ShouldLockLayout(context); }
    // True without a context or a component on it or above it.
    static bool ShouldApplyRuntimeColors(const Platform::SceneObject* context);
};

}  // namespace Quillmoor::Chat::Presentation
