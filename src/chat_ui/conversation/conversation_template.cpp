/*
 * Builds the common parts of a conversation window as child objects with components, and turns the
 * chat connection into the composer's state. A window asks for the panel first, adds its own
 * labels to it, then has the body filled in. Nothing is kept here between calls: the caller stores
 * the returned references and pointers. The connection step is separate and can be repeated
 * whenever the state changes.
 */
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

Platform::SceneObject& BuildConversationPanel(Platform::SceneObject& root) {
    // Named as the chat screens' layout expects: it frames the panel, puts the labels in the
    // header's ribbon and themes the close button.
    auto& panel = root.CreateChild("Panel");
    PlaceConversationPart(panel, {720, 1280}).Stretch();
    panel.AddComponent<Platform::UI::Image>();
    PlaceConversationPart(panel.CreateChild("Header"), {720, 160});
    return panel;
}

ConversationBody BuildConversationBody(Platform::SceneObject& root, Platform::SceneObject& panel) {
    ConversationBody body;
    auto& back = panel.CreateChild("CloseBtn");
    // Shares the height of 580 with the group window's name label, to its left.
    PlaceConversationPart(back, {96, 96}, {-300, 580});
    back.AddComponent<Platform::UI::Image>();
    body.back = &back.AddComponent<Platform::UI::Button>();
    auto& list = panel.CreateChild("MessageList");
    auto& listRect = PlaceConversationPart(list, {720, 1000});
    listRect.Stretch();
    // The offsets are insets from the stretched edges, so they come after Stretch(). In a panel
    // 1280 high they leave 1280 - 160 - 120 = 1000, the height given above; in a taller one the
    // list grows and the insets stay.
    listRect.SetOffsetMin({0, 160});
    listRect.SetOffsetMax({0, -120});
    body.list = &ChatMessageListView::Build(list);
    body.input = &ChatInputView::Build(panel);
    // Comes last: the caller stores the returned parts while the root is off, so the next enable
    // finds them set.
    root.SetActive(false);
    return body;
}

void ApplyConversationConnection(ChatInputView* input, const Application::IChatApplicationService* service, bool joined) {
    if (!input || !service) return;
    const auto state = service->ConnectionState();
    // Both conditions are needed: a live connection with the join still pending keeps the composer
    // locked.
    input->SetInteractable(state == Infrastructure::ChatConnectionState::Connected && joined);
    // Any state but Reconnecting hides the line, and a send error standing in it goes too.
    if (state == Infrastructure::ChatConnectionState::Reconnecting)
        input->ShowStatusHint(Application::ChatUiStrings::Reconnecting());
    else
        input->HideStatusHint();
}

}  // namespace Quillmoor::Chat::Presentation
