/*
 * Shows the one overlay that matches a ChatUiState, hides the other three and brings the shown one
 * to the front. SetState is the path for this: it toggles the roots, sets the touch blocker,
 * prepares the front root and finally writes a message for the empty and error states. No current
 * state is stored, so each call works from its arguments alone. Overlays and texts come from refs,
 * the blocker from a lookup by name.
 */
#include "chat_ui/windows/chat_screen_state_view.h"

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "platform/ui/graphic.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;

void ScreenStateStretch(Platform::SceneObject* root) {
    if (UI::RectTransform* rect = LayoutWords::RectOf(root)) LayoutWords::Stretch(*rect);
}

void ScreenStateShow(Platform::SceneObject* root, bool shown) {
    if (root) root->SetActive(shown);
}

}  // namespace

// A ref field added to the class has to be added here too, or it is left out of the remapping.
void ChatScreenStateView::RemapRefs(const Platform::RefRemapper& r) {
    r.Remap(_loadingRoot);
    r.Remap(_contentRoot);
    r.Remap(_emptyRoot);
    r.Remap(_errorRoot);
    r.Remap(_emptyText);
    r.Remap(_errorText);
}

void ChatScreenStateView::Awake() {
    // Under the layout lock the roots keep the rects they already have.
    for (Platform::SceneObject* root : {_loadingRoot.Get(), _contentRoot.Get(), _emptyRoot.Get(), _errorRoot.Get()})
        if (root && !LayoutWords::Locked(&sceneObject())) ScreenStateStretch(root);
    SetInputBlocker(false);
}

Platform::SceneObject* ChatScreenStateView::RootOf(ChatUiState state) const {
    switch (state) {
        case ChatUiState::Loading: return _loadingRoot.Get();
        case ChatUiState::Content: return _contentRoot.Get();
        case ChatUiState::Empty: return _emptyRoot.Get();
        case ChatUiState::Error: return _errorRoot.Get();
    }
    // Reached only for a value outside the four states; SetState then hides every root and brings
    // none forward.
    return nullptr;
}

void ChatScreenStateView::SetInputBlocker(bool blocking) {
    // Looked up again on each call, so a blocker added later is still found, but only as a direct
    // child.
    Platform::SceneObject* blocker = LayoutWords::DirectChild(&sceneObject(), "InputBlocker");
    if (!blocker) return;
    blocker->SetActive(blocking);
    if (auto* image = blocker->GetComponent<UI::Image>()) image->raycastTarget = blocking;
}

void ChatScreenStateView::SetState(ChatUiState state, std::string_view message) {
    ScreenStateShow(_loadingRoot.Get(), state == ChatUiState::Loading);
    ScreenStateShow(_contentRoot.Get(), state == ChatUiState::Content);
    ScreenStateShow(_emptyRoot.Get(), state == ChatUiState::Empty);
    ScreenStateShow(_errorRoot.Get(), state == ChatUiState::Error);
    SetInputBlocker(state == ChatUiState::Loading);

    if (Platform::SceneObject* front = RootOf(state)) {
        if (!LayoutWords::Locked(&sceneObject())) {
            ScreenStateStretch(front);
            ChatUiLayoutUtility::DisableRaycastOnImage(front);
        }
        // This also lifts the overlay above InputBlocker, which is a sibling in the hub's
        // template.
        front->SetAsLastSibling();
    }

    // Only Empty and Error carry text, so a message passed with Loading or Content is dropped.
    if (message.empty() || (state != ChatUiState::Empty && state != ChatUiState::Error)) return;
    const bool empty = state == ChatUiState::Empty;
    UI::TextLabel* target = empty ? _emptyText.Get() : _errorText.Get();
    // Without a text ref, a label found beneath the overlay's root takes the message.
    if (!target)
        if (Platform::SceneObject* root = empty ? _emptyRoot.Get() : _errorRoot.Get())
            target = root->GetComponentInChildren<UI::TextLabel>(true);
    ChatUiTheme::SetRtlText(target, message);
}

// Touches only the four roots; the next SetState call brings one of them back.
void ChatScreenStateView::HideAll() {
    for (Platform::SceneObject* root : {_loadingRoot.Get(), _contentRoot.Get(), _emptyRoot.Get(), _errorRoot.Get()})
        ScreenStateShow(root, false);
}

}  // namespace Quillmoor::Chat::Presentation
