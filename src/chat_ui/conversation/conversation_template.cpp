#include "chat_ui/conversation/conversation_template.h"

#include "chat/application/i_chat_application_service.h"
#include "chat_ui/direct/chat_input_view.h"
#include "chat_ui/direct/chat_message_list_view.h"
#include "economy/chat_ui_strings.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::Chat::Presentation {

Platform::UI::RectTransform& PlaceConversationPart(Platform::SceneObject& o, Platform::Vector2 size, Platform::Vector2 at) {
    auto& rt = Platform::UI::EnsureRectTransform(o);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(at);
    return rt;
}

Platform::UI::TextLabel& AddConversationLabel(Platform::SceneObject& root, const char* name, Platform::Vector2 size,
                                              Platform::Vector2 at, float fontSize) {
    auto& o = root.CreateChild(name);
    PlaceConversationPart(o, size, at);
    auto& text = o.AddComponent<Platform::UI::TextLabel>();
    text.SetFontSize(fontSize);
    text.raycastTarget = false;
    return text;
}

ConversationBody BuildConversationBody(Platform::SceneObject& root) {
    ConversationBody body;
    auto& back = root.CreateChild("BackButton");
    PlaceConversationPart(back, {96, 96}, {-300, 580});
    back.AddComponent<Platform::UI::Image>();
    body.back = &back.AddComponent<Platform::UI::Button>();
    auto& list = root.CreateChild("MessageList");
    auto& listRect = PlaceConversationPart(list, {720, 1000});
    listRect.Stretch();
    listRect.SetOffsetMin({0, 160});
    listRect.SetOffsetMax({0, -120});
    body.list = &ChatMessageListView::Build(list);
    body.input = &ChatInputView::Build(root);
    root.SetActive(false);
    return body;
}

void ApplyConversationConnection(ChatInputView* input, const Application::IChatApplicationService* service, bool joined) {
    if (!input || !service) return;
    const auto state = service->ConnectionState();
    input->SetInteractable(state == Infrastructure::ChatConnectionState::Connected && joined);
    if (state == Infrastructure::ChatConnectionState::Reconnecting)
        input->ShowStatusHint(Application::ChatUiStrings::Reconnecting());
    else
        input->HideStatusHint();
}

}  // namespace Quillmoor::Chat::Presentation
