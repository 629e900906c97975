#pragma once
// ChatInputView: the input bar of a chat window. This form carries only the status line under the
// bar, which other screens write into; the text field and the send button come with the chat
// screens.
//   ShowStatusHint(text) - the text, right to left, in the status line, which becomes visible
//   ShowSendError(text)  - the same, or the send-failure text for a blank one
// Texts from other players or the server pass the plain-text guard before they are drawn.

#include <string>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::ChatUi {

class ChatInputView : public Platform::Component {
public:
    static constexpr std::string_view SendFailedText = "ارسال نشد.";

    // A bar with its status line ("Status", hidden until a text is shown) under `parent`.
    static ChatInputView& Build(Platform::SceneObject& parent);

    Platform::Ref<Platform::UI::TextLabel> statusLabel;

    void ShowStatusHint(std::string_view text);
    void ShowSendError(std::string_view text);
    // What the status line was last given, before shaping.
    const std::string& statusText() const { return _statusText; }
    bool statusVisible() const;

    void RemapRefs(const Platform::RefRemapper& r) override { r.Remap(statusLabel); }

private:
    std::string _statusText;
};

}  // namespace Quillmoor::ChatUi
