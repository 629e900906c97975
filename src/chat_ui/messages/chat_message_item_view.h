#pragma once
// ChatMessageItemView: one row of a conversation: the sender's avatar beside a bubble with an
// optional sender name, the message text (emoji as inline pictures) and a footer with the local
// send time and, for own messages, one or two delivery ticks. Own messages stand on the right.
// The row repairs its template by child names once ("Row" / "Avatar", "BubbleRoot" / "Bubble" /
// "SenderName", "MessageText", "Footer" / "Timestamp", "TickOne", "TickTwo"), hides stray and
// outdated labels, measures its text and sizes bubble and row; under the layout lock it only
// resolves parts by name and sizes the bubble from the template.
//
// Texts: the sender name is plain text; the body has markup on only after the emoji formatting,
// which turns every angle bracket of the message into a quotation mark. Bidi controls are
// dropped from both, line breaks of the body kept.
// A press held 0.45 s of real time raises LongPressRequested once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chat/domain/chat_message_model.h"
#include "chat_ui/layout/chat_list_part.h"
#include "platform/scene/ref.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

class ChatMessageItemView : public Platform::UI::UIBehaviour,
                            public IChatListPart,
                            public Platform::UI::IPointerDownHandler,
                            public Platform::UI::IPointerUpHandler {
public:
    using Message = std::shared_ptr<Domain::ChatMessageModel>;
    // Measures a prepared label wrapped at `width`: (width, height) of its text.
    using TextMeasurer = std::function<Platform::Vector2(Platform::UI::TextLabel&, float width)>;

    static constexpr float MinRowHeight = 80;
    static constexpr float AvatarSize = 48;
    static constexpr float SidePadding = 24;
    static constexpr float AvatarGap = 10;
    static constexpr float BubbleInnerPaddingH = 12;
    static constexpr float BubbleInnerPaddingV = 8;
    static constexpr float FooterBandHeight = 26;
    static constexpr float SenderBandHeight = 24;
    static constexpr float MinBubbleWidth = 140;
    static constexpr float MinBubbleHeight = 64;
    static constexpr float MaxBubbleWidthRatio = 0.62f;
    static constexpr float LockedFallbackBubbleWidth = 320;
    static constexpr double LongPressSeconds = 0.45;
    static constexpr Platform::Color NoAvatarColor{0.28f, 0.32f, 0.4f, 1};

    ChatMessageItemView() = default;
    // A copy of a template row: its part references (remapped to the copy) and flags, no
    // listeners and no bound message.
    ChatMessageItemView(const ChatMessageItemView& o);

    ChatListPartKind ListPartKind() const override { return ChatListPartKind::MessageRow; }

    // The row template the game's windows author: a row with its three labels ("SenderName",
    // "MessageText", "Timestamp"); the row makes the rest itself.
    static ChatMessageItemView& BuildTemplate(Platform::SceneObject& parent, std::string name = "MessageItem");

    Platform::Ref<Platform::UI::Image> avatar;
    Platform::Ref<Platform::UI::TextLabel> senderName, messageText, timestamp, statusText;
    Platform::Ref<Platform::UI::Image> bubbleBackground;
    Platform::Ref<Platform::SceneObject> avatarRoot;
    Platform::Ref<Platform::UI::Image> tickOne, tickTwo;
    Platform::Ref<Platform::UI::RectTransform> rowRoot, bubbleRoot, footerRoot;

    Platform::Event<ChatMessageItemView&> LongPressRequested;

    const std::string& MessageId() const { return _messageId; }
    const Message& BoundMessage() const { return _boundMessage; }
    bool IsDeleted() const { return _isDeleted; }

    void Bind(Message message);
    void SetShowSenderName(bool show) { _showSenderName = show; }
    void SetReadMarker(std::string lastReadMessageId, std::int64_t lastReadCreateTimeUnix, bool forceReadByPeer = false);
    void RefreshLayout();
    void EditorRebuildLayout();

    void OnPress();
    void OnRelease();
    void OnPointerDown(Platform::UI::PointerEventData&) override { OnPress(); }
    void OnPointerUp(Platform::UI::PointerEventData&) override { OnRelease(); }

    // The effective delivery status the ticks show.
    Domain::ChatMessageDeliveryStatus ResolveDeliveryStatus() const;
    // "HH:mm" in the device's zone; empty for a time of 0 or less or one that cannot be converted.
    static std::string FormatSendTime(std::int64_t unixSeconds);

    // Tests and benchmarks measure with a measurer of their own; none: the label's own.
    static void SetTextMeasurer(TextMeasurer measurer);
    // How often a text was measured (the row measures once per text and width).
    std::uint64_t measureCount() const { return _measures; }
    Platform::Vector2 bubbleSize() const;

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void Awake() override { EnsureLayout(); }
    void Update() override;
    void OnRectTransformDimensionsChange() override;

private:
    void EnsureLayout();
    void ResolveByName();
    void EnsureTicks();
    void ApplyDeliveryStatus();
    void PrepareMessageLabel();
    void RefreshLayoutInspectorLocked();
    Platform::Vector2 MeasureText(float width);
    void PlaceRow(float rowHeight, float bubbleWidth, float bubbleHeight, bool outgoing);
    float ContentWidth() const;

    bool _showSenderName = true;
    std::string _messageId;
    bool _isDeleted = false;
    Message _boundMessage;
    double _pressStartTime = 0;
    bool _pointerDown = false;
    bool _layoutReady = false;
    std::string _lastReadMessageId;
    std::int64_t _lastReadCreateTimeUnix = 0;
    bool _forceReadByPeer = false;
    bool _inLayout = false;
    bool _ticksSettled = false;
    struct LayoutKey {
        float width = 0;
        Platform::Vector2 text{};
        bool sender = false, outgoing = false;
        bool operator==(const LayoutKey&) const = default;
    };
    bool RowRectChanged() const;
    LayoutKey _lastLayout;
    bool _laidOut = false;
    float _laidOutHeight = 0;
    bool _duplicatesHidden = false;
    // The last measure: text and width it was taken for.
    std::string _measuredText;
    float _measuredWidth = -1;
    Platform::Vector2 _measured{};
    std::uint64_t _measures = 0;
};

}  // namespace Quillmoor::Chat::Presentation
