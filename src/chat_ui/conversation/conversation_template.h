#pragma once
// The parts both conversation windows build in code when no template gives them.
//   PlaceConversationPart(o, size, at)            - o's rect: that size at that anchored position
//   AddConversationLabel(root, name, size, at, f) - a text label child that takes no touches
//   BuildConversationPanel(root)                  - the framed "Panel" under `root`, with its
//                                                   "Header" (the labels go in the panel)
//   BuildConversationBody(root, panel)            - the close button, the message list and the
//                                                   composer in `panel`; `root` is left inactive
//   ApplyConversationConnection(input, service, joined) - the composer takes input only while
//                                                   connected with the channel joined, and says so
//                                                   while chat reconnects

#include "platform/scene/math_types.h"

namespace Quillmoor::Platform {
class SceneObject;
}
namespace Quillmoor::Platform::UI {
class Button;
class RectTransform;
class TextLabel;
}  // namespace Quillmoor::Platform::UI

namespace Quillmoor::Chat::Application {
class IChatApplicationService;
}

namespace Quillmoor::Chat::Presentation {

class ChatInputView;
class ChatMessageListView;

struct ConversationBody {
    Platform::UI::Button* back = nullptr;
    ChatMessageListView* list = nullptr;
    ChatInputView* input = nullptr;
};

Platform::UI::RectTransform& PlaceConversationPart(Platform::SceneObject& o, Platform::Vector2 size, Platform::Vector2 at = {});
Platform::UI::TextLabel& AddConversationLabel(Platform::SceneObject& root, const char* name, Platform::Vector2 size,
                                              Platform::Vector2 at, float fontSize);
Platform::SceneObject& BuildConversationPanel(Platform::SceneObject& root);
ConversationBody BuildConversationBody(Platform::SceneObject& root, Platform::SceneObject& panel);
void ApplyConversationConnection(ChatInputView* input, const Application::IChatApplicationService* service, bool joined);

}  // namespace Quillmoor::Chat::Presentation
