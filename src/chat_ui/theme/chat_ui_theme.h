#pragma once
// ChatUiTheme: the look of every chat screen, and of the home screen's chat badge and the online
// board's status line. Palette and sprites (chat_ui_colors.h, chat_ui_sprites.h) with a colour
// for every missing sprite; the chat body font with right-to-left shaping; label, button, tab,
// row, input, avatar, dot and badge styles; and the geometry half: the panel scale, the panel,
// its header band, title, close and send buttons, and the standard content rectangles.
//
// Colours change only where ChatUiInspectorLayout::ShouldApplyRuntimeColors allows it, and
// rectangles (where an operation says so) only outside its layout lock. An absent argument makes
// an operation do nothing.
//
// Texts shown by the chat screens are mostly other players' (names, group texts, messages, the
// server's sentences), so labels take them as plain text: SetRtlText and the label styles turn
// markup off, and SetRtlText drops the bidi embedding/override/isolate controls and other control
// characters, so a name can neither restyle nor reorder the screen. Only a label that holds our
// own markup (emoji "<sprite=N>" tags after the emoji formatting) asks for markup.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "chat_ui/theme/chat_ui_colors.h"
#include "chat_ui/theme/chat_ui_sprites.h"
#include "platform/scene/component.h"
#include "platform/scene/math_types.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

// The palette fields that have an accessor on the theme (the rest are read from the palette).
#define QUILLMOOR_CHAT_UI_THEME_COLOR_ACCESSORS(X)                                                      \
    X(TabActive) X(TabInactive) X(TabActiveText) X(TabInactiveText) X(PrimaryAction) X(SecondaryAction) \
    X(DestructiveAction) X(DisabledAction) X(FriendChatButton) X(FriendBlockButton) X(Title)            \
    X(BodyText) X(Subtitle) X(Meta) X(Timestamp) X(RibbonTitle) X(RibbonSubtitle)                      \
    X(OnlinePresenceOnRibbon) X(OnlinePresenceDot) X(OfflinePresenceDot) X(OnlinePresenceText)          \
    X(OfflinePresenceText) X(IncomingBubble) X(OutgoingBubble) X(TickRead) X(TickUnread)                \
    X(InputBackground) X(InputFieldBackground) X(InputText) X(ListRowTint) X(Viewport)                  \
    X(CardBackground) X(AvatarBackground) X(UnreadBadge)

namespace Quillmoor::Chat::Presentation {

// How SetRtlText takes a text.
struct ChatTextOptions {
    // Our own markup only: the message body after the emoji formatting, emoji labels.
    bool markup = false;
    // Message bodies keep their line breaks; every other text is one line.
    bool keepLineBreaks = false;
};

class ChatUiTheme {
public:
    static constexpr std::string_view SpritesResourcePath = ChatUiSprites::ResourcePath;

    // ---- geometry constants (canvas units of a 1920 x 1080 reference canvas) ----
    static constexpr Platform::Vector2 ReferenceResolution{1920, 1080};
    static constexpr Platform::Vector2 PanelReferenceSize{970, 575};
    static constexpr Platform::Vector2 TallPanelReferenceSize{970, 720};
    static constexpr Platform::Vector2 PanelReferenceOffset{-18, -19};
    static constexpr float PanelWidthScreenRatio = 0.96f;
    static constexpr float PanelHeightScreenRatio = 0.84f;
    static constexpr float TallPanelHeightScreenRatio = 0.88f;
    static constexpr float MinPanelScale = 0.55f;
    static constexpr float MaxPanelScale = 1.15f;
    static constexpr float CloseButtonReferenceSize = 96;
    static constexpr float CloseButtonReferenceInset = 18;
    static constexpr float HeaderBandReferenceWidth = 613.3334f;
    static constexpr float HeaderBandReferenceHeight = 173.3333f;
    static constexpr float HeaderBandReferenceOffsetX = 5;
    static constexpr float HeaderBandReferenceOffsetY = 78;
    static constexpr Platform::Vector2 HeaderBandReferencePivot{0.5f, 1};
    static constexpr float HeaderTitleFontSizeMax = 28;
    static constexpr float HeaderTitleFontSizeMin = 18;
    static constexpr float HubContentRootReferenceOffsetY = -50.218834f;
    static constexpr float HubContentRootReferenceSizeDeltaX = -64;
    static constexpr float HubContentRootReferenceSizeDeltaY = -231.20235f;
    static constexpr float HubTabPanelReferenceOffsetX = 6;
    static constexpr float HubTabPanelReferenceOffsetY = 15;
    static constexpr float HubContentBottomInset = 24;
    static constexpr float HubContentHorizontalInset = 32;
    static constexpr float HubNavigationBandHeight = 56;
    static constexpr float HubNavigationTopGap = 28;
    static constexpr float ChatScreenContentBottomInset = 168;
    static constexpr float ChatScreenContentHorizontalInset = 52;
    static constexpr float ChatScreenContentTopGap = 10;
    static constexpr float SendButtonReferenceWidth = 168;
    static constexpr float SendButtonReferenceHeight = 72;
    static constexpr float StandardActionButtonHeight = 52;
    static constexpr float HubTabActionRowHeight = 52;
    static constexpr float CompactActionButtonHeight = 48;
    static constexpr float HeaderContentTopInset = 178.53331f;
    static constexpr float HubContentTopInset = 262.8f;
    static constexpr float HubTabPanelOnPanelOffsetY = -35.218834f;

    // ---- palette and sprites ----
    static const ChatUiColors& Palette() { return ChatUiColors::Instance(); }
    // The sprite record once found; while there is none every call tries again.
    static const ChatUiSprites* Sprites();
#define QUILLMOOR_CHAT_UI_THEME_ACCESSOR(name) \
    static Platform::Color name##Color() { return ChatUiColors::Instance().name; }
    QUILLMOOR_CHAT_UI_THEME_COLOR_ACCESSORS(QUILLMOOR_CHAT_UI_THEME_ACCESSOR)
#undef QUILLMOOR_CHAT_UI_THEME_ACCESSOR

    static bool CanTheme(const Platform::SceneObject* object);
    static bool CanTheme(const Platform::Component* component);

    // ---- body font and right-to-left text ----
    // Fonts that are absent or whose family holds "Liberation Sans" or "Arial" (any case).
    static bool IsDefaultFont(std::string_view font);
    // The reference label's font, the sprite record's, the cached one, else the first usable
    // font of a label in the loaded scenes; empty when none is usable.
    static std::string GetBodyFont(const Platform::UI::TextLabel* reference = nullptr);
    // The body font (else the label keeps its own) and right-to-left shaping.
    static void ApplyBodyFont(Platform::UI::TextLabel* text, const Platform::UI::TextLabel* fontReference = nullptr);
    static void RefreshRtlText(Platform::UI::TextLabel* label);
    // ApplyBodyFont, then the text as the options say (plain text by default).
    static void SetRtlText(Platform::UI::TextLabel* label, std::string_view value,
                           const Platform::UI::TextLabel* fontReference = nullptr, ChatTextOptions options = {});

    // ---- label styles ----
    static void StyleBodyLabel(Platform::UI::TextLabel* text, bool subtitle = false);
    static void StyleChatHeaderLabel(Platform::UI::TextLabel* text, bool subtitle = false, bool title = false);
    static void StyleMetaLabel(Platform::UI::TextLabel* text);
    static void StyleTimestampLabel(Platform::UI::TextLabel* text);
    static void StyleRibbonTitle(Platform::UI::TextLabel* text, float fontSize = 28);
    static void StyleRibbonSubtitle(Platform::UI::TextLabel* text, float fontSize = 20);
    static void StyleHintLabel(Platform::UI::TextLabel* text, const Platform::UI::TextLabel* fontReference = nullptr,
                               Platform::UI::HorizontalAlign alignment = Platform::UI::HorizontalAlign::Center);
    static void StyleStatusLabel(Platform::UI::TextLabel* text, const Platform::UI::TextLabel* fontReference = nullptr);
    static void StyleTabLabel(Platform::UI::TextLabel* text, bool active,
                              const Platform::UI::TextLabel* fontReference = nullptr);
    static void StyleSearchResultTexts(Platform::UI::TextLabel* username, Platform::UI::TextLabel* displayName,
                                       Platform::UI::TextLabel* relationship,
                                       const Platform::UI::TextLabel* fontReference = nullptr);

    // ---- buttons and tabs ----
    static void StyleActionButton(Platform::UI::Image* image, bool primary = true, bool destructive = false);
    static void StylePrimaryButton(Platform::UI::Image* image, Platform::UI::TextLabel* label, bool enabled = true,
                                   const Platform::UI::TextLabel* fontReference = nullptr);
    static void StyleSecondaryButton(Platform::UI::Image* image, Platform::UI::TextLabel* label, bool enabled = true,
                                     const Platform::UI::TextLabel* fontReference = nullptr);
    static void StyleTabButton(Platform::UI::Image* image, bool active);

    // ---- rows, inputs, avatars, presence and badges ----
    static void ApplyListRowBackground(Platform::UI::Image* image);
    static void ApplyInputFieldStyle(Platform::UI::InputField* field,
                                     const Platform::UI::TextLabel* fontReference = nullptr);
    static void ApplyDefaultAvatar(Platform::UI::Image* image);
    static void ApplyPlayerAvatar(Platform::UI::Image* image, std::int32_t avatarId);
    // A 32 x 32 white disc on clear pixels, made once and shared by every dot and badge.
    static std::shared_ptr<Platform::UI::UiSprite> GetPresenceDotSprite();
    static void ApplyCountBadge(Platform::UI::Image* image);
    static void LayoutPresenceDotOnAvatar(Platform::UI::RectTransform* dotRect, float size = 14,
                                          float gapBelowAvatar = 4);
    static void ApplyPresenceDot(Platform::UI::Image* image, bool isOnline, float size = 14, bool visible = true);

    // ---- panel scale and panel ----
    // min(width / 1920, height / 1080) of the root canvas above context (else the safe area),
    // clamped to 0.55 .. 1.15.
    static float GetPanelScale(const Platform::SceneObject* context = nullptr);
    // 1 under the layout lock, else the panel scale.
    static float GetChromeLayoutScale(const Platform::SceneObject* context);
    static void ApplyResponsivePanel(Platform::UI::RectTransform* panel, bool tall = false);
    static void ApplyReferencePanelForEditorBake(Platform::UI::RectTransform* panel, bool tall = false);
    static void ApplyPanelBackground(Platform::UI::Image* image);

    // ---- header band, close and send buttons ----
    static void ApplyStandardHeaderRect(Platform::UI::RectTransform* header, float scale = 0);
    static void ApplyHeaderBand(Platform::UI::RectTransform* header);
    static void StylePanelHeaderTitle(Platform::UI::TextLabel* text,
                                      const Platform::UI::TextLabel* fontReference = nullptr);
    static void ApplyPanelHeaderTitle(Platform::UI::TextLabel* label, std::string_view value,
                                      const Platform::UI::TextLabel* fontReference = nullptr);
    static void StyleTitle(Platform::SceneObject* titleTransform);
    static void ApplyStandardCloseButtonRect(Platform::UI::RectTransform* panel, Platform::UI::RectTransform* closeRect,
                                             float scale = 0);
    static void ApplyCloseButton(Platform::UI::RectTransform* panel, Platform::SceneObject* closeTransform);
    static void ApplySendButton(Platform::UI::Button* button, Platform::UI::TextLabel* label = nullptr,
                                const Platform::UI::RectTransform* context = nullptr,
                                std::optional<float> heightOverride = std::nullopt);

    // ---- content rectangles ----
    static float GetHeaderContentTopInset(float scale = 1) { return HeaderContentTopInset * scale; }
    static float GetHubContentTopInset(float scale = 1) { return HubContentTopInset * scale; }
    static float GetChatScreenContentTopInset(float scale = 1) {
        return HeaderContentTopInset * scale + ChatScreenContentTopGap * scale;
    }
    static void ApplyStretchInsets(Platform::UI::RectTransform* rect, float horizontalInset, float bottomInset,
                                   float topInset);
    static void ApplyHubContentRootRect(Platform::UI::RectTransform* rect, float scale = 1);
    static void ApplyChatScreenContentRect(Platform::UI::RectTransform* rect, float scale = 1);
    static void ApplyTabPanelContentRect(Platform::UI::RectTransform* rect);
    static void ApplyListWindowContentRect(Platform::UI::RectTransform* rect) { ApplyTabPanelContentRect(rect); }
    static void ApplyHubTabPanelChildRect(Platform::UI::RectTransform* rect);
    static void ApplyHubNavigationBandRect(Platform::UI::RectTransform* rect, float scale = 1);

    // The reset point: sprites, cached font and dot sprite are found again on next use.
    static void ResetStatics();
};

}  // namespace Quillmoor::Chat::Presentation
