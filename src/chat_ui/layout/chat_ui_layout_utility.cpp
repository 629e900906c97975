/*
 * Holds the lock test, the close-button search and the destroy that the chat screens share.
 * FindPanelCloseButton takes an exact child name first and only then puts the panel's buttons
 * through IsCloseButton. Nothing here keeps state.
 */
#include "chat_ui/layout/chat_ui_layout_utility.h"

#include <string_view>

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Chat::Presentation {

namespace {

// The comparison is exact: a label with a space beside the mark does not count.
bool CloseFinderIsMark(std::string_view text) { return text == "\u00d7" || text == "X" || text == "x"; }

}  // namespace

bool ChatUiLayoutUtility::ShouldApplyRuntimeLayout(const Platform::SceneObject* context) {
    return ChatUiInspectorLayout::ShouldApplyRuntimeLayout(context);
}

bool ChatUiLayoutUtility::IsCloseButton(const Platform::UI::Button& button) {
    const Platform::SceneObject& object = button.sceneObject();
    const std::string& name = object.name();
    if (name == "CloseBtn" || name == "CloseButton" || name == "\u00d7Button") return true;
    // The object has a button (this one), so a name holding "Close" is enough.
    if (name.find("Close") != std::string::npos) return true;
    // The name said nothing, so the first label found decides, even an inactive one.
    auto* text = object.GetComponentInChildren<Platform::UI::TextLabel>(true);
    return text && CloseFinderIsMark(text->text());
}

Platform::SceneObject* ChatUiLayoutUtility::FindPanelCloseButton(Platform::SceneObject* panel) {
    if (!panel) return nullptr;
    // This child is returned without asking whether it has a button.
    for (std::size_t i = 0; i < panel->childCount(); ++i)
        if (Platform::SceneObject& child = panel->GetChild(i); child.name() == "CloseBtn") return &child;
    for (Platform::UI::Button* button : panel->GetComponentsInChildren<Platform::UI::Button>(true))
        if (IsCloseButton(*button)) return &button->sceneObject();
    return nullptr;
}

void ChatUiLayoutUtility::DestroySafe(Platform::SceneObject* object) {
    // An object already waiting for its destruction is not queued a second time.
    if (object && !object->IsPendingDestroy()) Platform::Destroy(*object);
}

}  // namespace Quillmoor::Chat::Presentation
