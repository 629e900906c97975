#pragma once
// ChatMessageListView: the message list of a chat window. This form is the list's rectangle only
// (other controls make room by moving its edges); the messages come with the chat screens.

#include "platform/scene/component.h"

namespace Quillmoor::ChatUi {

class ChatMessageListView : public Platform::Component {};

}  // namespace Quillmoor::ChatUi
