#pragma once
// ChatInputView: the composer bar of the conversation windows: the text field, the send button
// with its caption, a one-line status hint (send errors, connection and challenge notices) and an
// emoji button with its picker. The view only gates and announces a send: SendRequested carries
// the trimmed text, and the owning window sends, marks the send in flight and clears the field.
//
// The parts come from the window template (inputField, sendButton, sendButtonLabel, statusHint);
// when the template has no hint line, one is made under the field's parent at first use. The
// emoji button and picker are made when the view is first enabled and the emoji table exists.
// Hints are plain text (they may hold the server's words); only the emoji labels carry markup.

#include <string>
#include <string_view>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

class ChatInputView : public Platform::Component {
public:
    static constexpr float DefaultSendButtonWidth = 168;
    static constexpr float EmojiButtonInset = 70;
    static constexpr float PlainInset = 8;
    static constexpr int EmojiColumns = 6;
    static constexpr float EmojiCellSize = 56;
    static constexpr float EmojiCellSpacing = 6;
    static constexpr float EmojiPanelPadding = 9;
    static constexpr float EmojiPanelWidth = 384;

    // A bar with its field ("InputField"), send button ("SendButton") and caption under `parent`.
    static ChatInputView& Build(Platform::SceneObject& parent);

    Platform::Ref<Platform::UI::InputField> inputField;
    Platform::Ref<Platform::UI::Button> sendButton;
    Platform::Ref<Platform::UI::TextLabel> sendButtonLabel;
    Platform::Ref<Platform::UI::TextLabel> statusHint;

    Platform::Event<const std::string&> SendRequested;

    bool IsSendInFlight() const { return _sendInFlight; }
    Platform::UI::Button* SendButton() const { return sendButton.Get(); }

    void SetSendInFlight(bool inFlight);
    void SetInteractable(bool interactable);
    void Clear() { ClearInput(); }
    void ClearInput();
    void SetInputText(std::string_view text);

    void ShowSendError(std::string_view message);
    void ShowStatusHint(std::string_view message);
    void HideStatusHint();
    // What the hint line was last given, before shaping.
    const std::string& statusText() const { return _statusText; }
    bool statusVisible() const;

    void WireLabels();
    void ApplyVisualStyle(std::optional<float> sendHeightOverride = std::nullopt);
    void ApplyLiveThemeColors() { ApplyVisualStyle(); }

    Platform::UI::Button* emojiButton() const { return _emojiButton.Get(); }
    Platform::SceneObject* emojiPanel() const { return _emojiPanel.Get(); }
    Platform::UI::TextLabel* runtimeStatusHint() const { return _runtimeStatusHint.Get(); }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void TrySend();
    void EnsureInputLayout();
    void EnsureEmojiPicker();
    Platform::UI::TextLabel* EnsureStatusHint();
    void InsertEmoji(char32_t codePoint);
    void ToggleEmojiPanel();
    void SetFieldLeftInset(float inset, bool atLeast);

    Platform::Ref<Platform::UI::TextLabel> _runtimeStatusHint;
    bool _sendInFlight = false;
    Platform::Ref<Platform::UI::Button> _emojiButton;
    Platform::Ref<Platform::SceneObject> _emojiPanel;
    std::string _statusText;
    Platform::ScopedConnection _sendClick, _submit, _emojiToggle;
    Platform::ConnectionBag _cellClicks;
};

}  // namespace Quillmoor::Chat::Presentation

namespace Quillmoor::ChatUi {
using Chat::Presentation::ChatInputView;
}
