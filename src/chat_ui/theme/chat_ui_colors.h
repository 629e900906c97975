#pragma once
// ChatUiColors: the chat screens' palette. An authored record "Ui/Theme/ChatUiColors" replaces the
// built-in defaults field by field (each colour an array [r, g, b, a] or an object with r, g, b,
// a, components 0..1); a missing or mistyped field keeps its default and is named in one warning.
// Without the record every read of the palette warns and answers the built-in defaults.

#include <array>
#include <memory>
#include <string_view>

#include "platform/scene/math_types.h"

// Every palette field with its default, in declaration order.
#define QUILLMOOR_CHAT_UI_COLORS(X)                      \
    X(TabActive, 0.75f, 0.24f, 0.2f, 1)                  \
    X(TabInactive, 0.88f, 0.82f, 0.74f, 1)               \
    X(TabActiveText, 1, 1, 1, 1)                         \
    X(TabInactiveText, 0.41f, 0, 0, 1)                   \
    X(PrimaryAction, 0.16f, 0.5f, 0.36f, 1)              \
    X(SecondaryAction, 0.2f, 0.45f, 0.75f, 1)            \
    X(DestructiveAction, 0.55f, 0.18f, 0.18f, 1)         \
    X(DisabledAction, 0.55f, 0.58f, 0.64f, 1)            \
    X(FriendChatButton, 0.16f, 0.5f, 0.36f, 1)           \
    X(FriendBlockButton, 0.38f, 0.16f, 0.18f, 1)         \
    X(Title, 0.41f, 0, 0, 1)                             \
    X(BodyText, 0.25f, 0.12f, 0.1f, 1)                   \
    X(Subtitle, 0.45f, 0.32f, 0.28f, 1)                  \
    X(Meta, 0.55f, 0.42f, 0.38f, 1)                      \
    X(Timestamp, 0.48f, 0.38f, 0.34f, 1)                 \
    X(ActionButtonText, 1, 1, 1, 1)                      \
    X(RibbonTitle, 1, 1, 1, 1)                           \
    X(RibbonSubtitle, 1, 1, 1, 0.82f)                    \
    X(OnlinePresenceOnRibbon, 0.75f, 1, 0.82f, 1)        \
    X(OnlinePresenceDot, 0.35f, 0.88f, 0.55f, 1)         \
    X(OfflinePresenceDot, 0.45f, 0.48f, 0.54f, 1)        \
    X(OnlinePresenceText, 0.45f, 0.92f, 0.62f, 1)        \
    X(OfflinePresenceText, 0.62f, 0.66f, 0.74f, 1)       \
    X(IncomingBubble, 0.62f, 0.8f, 0.68f, 1)             \
    X(OutgoingBubble, 0.78f, 0.74f, 0.68f, 1)            \
    X(TickRead, 0.2f, 0.45f, 0.75f, 1)                   \
    X(TickUnread, 0.58f, 0.52f, 0.48f, 1)                \
    X(InputBackground, 0.96f, 0.93f, 0.88f, 1)           \
    X(InputFieldBackground, 0.9f, 0.86f, 0.78f, 1)       \
    X(InputText, 0.22f, 0.14f, 0.12f, 1)                 \
    X(ListRowTint, 0.94f, 0.9f, 0.84f, 0.42f)            \
    X(Viewport, 0, 0, 0, 0)                              \
    X(PanelFallback, 0.96f, 0.93f, 0.88f, 1)             \
    X(HeaderFallback, 0.82f, 0.24f, 0.2f, 1)             \
    X(CloseButtonFallback, 0.75f, 0.18f, 0.18f, 1)       \
    X(ListRowFallback, 0, 0, 0, 0)                       \
    X(CardBackground, 0.11f, 0.12f, 0.16f, 0.98f)        \
    X(AvatarBackground, 0.28f, 0.32f, 0.4f, 1)           \
    X(UnreadBadge, 0.85f, 0.28f, 0.28f, 1)

namespace Quillmoor::Chat::Presentation {

class ChatUiColors {
public:
    static constexpr std::string_view ResourcePath = "Ui/Theme/ChatUiColors";

#define QUILLMOOR_CHAT_UI_COLOR_FIELD(name, r, g, b, a) Platform::Color name{r, g, b, a};
    QUILLMOOR_CHAT_UI_COLORS(QUILLMOOR_CHAT_UI_COLOR_FIELD)
#undef QUILLMOOR_CHAT_UI_COLOR_FIELD

    struct Field {
        std::string_view name;
        Platform::Color ChatUiColors::*member;
    };
    static constexpr std::size_t FieldCount = 39;
    static const std::array<Field, FieldCount>& Fields();

    // The palette in use: the loaded record, else (warning each time) the built-in one.
    static const ChatUiColors& Instance();
    // The built-in defaults, made once.
    static const ChatUiColors& Fallback();
    static constexpr bool CanLoadFromResources() { return true; }
    // An authored record over the defaults; nothing for a text that is not a JSON object.
    static std::unique_ptr<ChatUiColors> FromRecordText(std::string_view text);
    static void ResetForTests();
};

}  // namespace Quillmoor::Chat::Presentation
