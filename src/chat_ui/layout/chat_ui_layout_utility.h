#pragma once
// ChatUiLayoutUtility: the run-time layout rules the chat screens share. This part holds the
// lock test the rules ask first, the finding of a panel's close button and the safe destroy.

#include "platform/scene/scene_object.h"
#include "platform/ui/selectable.h"

namespace Quillmoor::Chat::Presentation {

class ChatUiLayoutUtility {
public:
    static bool ShouldApplyRuntimeLayout(const Platform::SceneObject* context);
    // The direct child "CloseBtn", else the object of the first button on or below the panel
    // (inactive ones too, in hierarchy order) that looks like a close button; nothing without one.
    static Platform::SceneObject* FindPanelCloseButton(Platform::SceneObject* panel);
    // Whether a button counts as a close button: by its name, or by its only text being a close mark.
    static bool IsCloseButton(const Platform::UI::Button& button);
    // Destroyed at the end of the frame; nothing for none.
    static void DestroySafe(Platform::SceneObject* object);

private:
    static bool GuardLayout(const Platform::SceneObject* context) { return !ShouldApplyRuntimeLayout(context); }
};

}  // namespace Quillmoor::Chat::Presentation
