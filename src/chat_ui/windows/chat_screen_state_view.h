#pragma once
// ChatScreenStateView: the loading, content, empty and error overlays over one chat view. Only
// the overlay of the current state shows; the "InputBlocker" child swallows touches while
// loading. Every part may be missing.

#include "chat/domain/chat_enums.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::Chat::Presentation {

using ChatUiState = Domain::ChatUiState;

class ChatScreenStateView : public Platform::Component {
public:
    Platform::Ref<Platform::SceneObject> _loadingRoot, _contentRoot, _emptyRoot, _errorRoot;
    Platform::Ref<Platform::UI::TextLabel> _emptyText, _errorText;

    // An empty message keeps the overlay's previous text.
    void SetState(ChatUiState state, std::string_view message = {});
    void HideAll();

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Awake() override;

private:
    Platform::SceneObject* RootOf(ChatUiState state) const;
    void SetInputBlocker(bool blocking);
};

}  // namespace Quillmoor::Chat::Presentation
