/*
 * Applies the chat palette, sprites and body font to labels, buttons, rows, inputs, avatars and
 * presence dots. The style methods work directly on the components passed in: CanTheme decides
 * whether palette colours may be written, and Sprites supplies the art where there is some. The
 * sprite record, the fallback font and the dot sprite are made on first need, live in one shared
 * ChatThemeCaches and are dropped together by ResetStatics. Font choice runs through GetBodyFont,
 * which ApplyBodyFont uses for every label that needs the chat font.
 */
#include "chat_ui/theme/chat_ui_theme.h"

#include <algorithm>
#include <cctype>

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "home_ui/windows/window_text.h"
#include "platform/render/image.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "server/player_profiles/player_avatars.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;

struct ChatThemeCaches {
    std::unique_ptr<ChatUiSprites> sprites;
    // The first usable font met, used when neither a reference label nor the sprite record offers
    // one; empty means none has been found yet.
    std::string bodyFont;
    std::shared_ptr<UI::UiSprite> presenceDot;
};

// A function-local static, so the caches are built on first use and do not depend on the
// initialisation order of other files.
ChatThemeCaches& ChatThemeState() {
    static ChatThemeCaches caches;
    return caches;
}

bool ChatThemeContains(std::string_view haystack, std::string_view needle) {
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), [](char a, char b) {
        // The casts matter: std::tolower is undefined for negative values, which plain char can
        // hold for the bytes of non-ASCII font names.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    return it != haystack.end();
}

// Labels of the chat take what they are given as plain text unless they hold our own markup.
void ChatThemePlain(UI::TextLabel& label) { label.SetRichText(false); }

void ChatThemeCentre(UI::TextLabel& label) {
    label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
}

// Shows a sprite as a single undistorted picture. White replaces any tint left from an earlier
// colour fallback, and this happens without asking CanTheme.
void ChatThemeWhole(UI::Image& image, std::shared_ptr<UI::UiSprite> sprite) {
    image.SetSprite(std::move(sprite));
    image.SetType(UI::Image::Type::Simple);
    image.SetPreserveAspect(true);
    image.SetColor(Platform::Color::White());
}

}  // namespace

// ---- assets ----

const ChatUiSprites* ChatUiTheme::Sprites() {
    auto& state = ChatThemeState();
    if (!state.sprites)
        if (auto text = Platform::Resources::TryLoadText(ChatUiSprites::ResourcePath))
            state.sprites = ChatUiSprites::FromRecordText(*text);
    // The cache owns the record, so the pointer is good only until ResetStatics; fetch it again
    // instead of storing it.
    return state.sprites.get();
}

bool ChatUiTheme::CanTheme(const Platform::SceneObject* object) {
    return ChatUiInspectorLayout::ShouldApplyRuntimeColors(object);
}

// An absent component answers false, so callers can use this as both the null check and the
// permission check.
bool ChatUiTheme::CanTheme(const Platform::Component* component) {
    return component && ChatUiInspectorLayout::ShouldApplyRuntimeColors(&component->sceneObject());
}

void ChatUiTheme::ResetStatics() {
    auto& state = ChatThemeState();
    state.sprites.reset();
    state.bodyFont.clear();
    state.presenceDot.reset();
}

// ---- body font and right-to-left text ----

bool ChatUiTheme::IsDefaultFont(std::string_view font) {
    // The match is by substring, so a family such as "Arial Black" counts as default too.
    return font.empty() || ChatThemeContains(font, "Liberation Sans") || ChatThemeContains(font, "Arial");
}

// Tries the sources in a fixed order and ends with the costly one. The cache is a fallback and
// never overrides a usable reference: if the first call has a reference with font A and a later
// one has font B, the later call returns B while the cache stays A.
std::string ChatUiTheme::GetBodyFont(const UI::TextLabel* reference) {
    auto& cached = ChatThemeState().bodyFont;
    const auto take = [&](const std::string& font) {
        // Filled only once, so later reference fonts do not change what calls without a reference
        // get.
        if (cached.empty()) cached = font;
        return font;
    };
    if (reference && !IsDefaultFont(reference->font())) return take(reference->font());
    if (const ChatUiSprites* sprites = Sprites(); sprites && !IsDefaultFont(sprites->BodyFont))
        return take(sprites->BodyFont);
    if (!IsDefaultFont(cached)) return cached;
    // Only while nothing usable is cached: a walk over every label of the loaded scenes.
    for (UI::TextLabel* label : Platform::SceneObject::FindObjectsOfType<UI::TextLabel>(true))
        if (!IsDefaultFont(label->font())) {
            cached = label->font();
            return cached;
        }
    return {};
}

void ChatUiTheme::ApplyBodyFont(UI::TextLabel* text, const UI::TextLabel* fontReference) {
    if (!text) return;
    // With no usable font the label keeps its own, but direction and refresh below still apply.
    if (std::string font = GetBodyFont(fontReference); !font.empty()) text->SetFont(std::move(font));
    // Persian shaping: the text stack shapes and orders the paragraph right to left.
    text->SetDirection(Platform::TextDirection::RightToLeft);
    RefreshRtlText(text);
}

void ChatUiTheme::RefreshRtlText(UI::TextLabel* label) {
    // A label lays itself out again whenever a shaping setting changes, so only its mesh is
    // asked for again here.
    if (!label || label->text().empty()) return;
    label->SetVerticesDirty();
}

void ChatUiTheme::SetRtlText(UI::TextLabel* label, std::string_view value, const UI::TextLabel* fontReference,
                             ChatTextOptions options) {
    if (!label) return;
    // The font and direction come first, then the markup mode, then the text, so that the new text
    // is never set while the label still has the markup mode of its previous use.
    ApplyBodyFont(label, fontReference);
    label->SetRichText(options.markup);
    // Line breaks survive only when the caller asks for them, as the options say.
    label->SetText(HomeDesign::Ui_Menus::WindowText::StripBidiControls(value, options.keepLineBreaks));
}

// ---- label styles ----

void ChatUiTheme::StyleBodyLabel(UI::TextLabel* text, bool subtitle) {
    if (!text) return;
    ChatThemePlain(*text);
    if (CanTheme(text)) text->SetColor(subtitle ? SubtitleColor() : BodyTextColor());
    text->raycastTarget = false;
}

void ChatUiTheme::StyleChatHeaderLabel(UI::TextLabel* text, bool subtitle, bool title) {
    if (!text) return;
    // The title flag wins: with title set, the subtitle flag is not looked at.
    if (!title) {
        StyleBodyLabel(text, subtitle);
        return;
    }
    ChatThemePlain(*text);
    if (CanTheme(text)) text->SetColor(RibbonTitleColor());
    text->SetBold(true);
    text->raycastTarget = false;
}

void ChatUiTheme::StyleMetaLabel(UI::TextLabel* text) {
    if (!text) return;
    ChatThemePlain(*text);
    if (CanTheme(text)) text->SetColor(MetaColor());
    text->raycastTarget = false;
}

void ChatUiTheme::StyleTimestampLabel(UI::TextLabel* text) {
    if (!text) return;
    ChatThemePlain(*text);
    if (CanTheme(text)) text->SetColor(TimestampColor());
    // Bold is cleared explicitly because the label may have been bold before.
    text->SetBold(false);
    text->raycastTarget = false;
}

void ChatUiTheme::StyleRibbonTitle(UI::TextLabel* text, float fontSize) {
    if (!text) return;
    ChatThemePlain(*text);
    if (CanTheme(text)) {
        // Colour and size are both held back when theming is not allowed; weight, alignment and
        // plain-text mode are applied regardless.
        text->SetColor(RibbonTitleColor());
        text->SetFontSize(fontSize);
    }
    text->SetBold(true);
    ChatThemeCentre(*text);
    text->raycastTarget = false;
}

void ChatUiTheme::StyleRibbonSubtitle(UI::TextLabel* text, float fontSize) {
    if (!text) return;
    ChatThemePlain(*text);
    if (CanTheme(text)) {
        text->SetColor(RibbonSubtitleColor());
        text->SetFontSize(fontSize);
    }
    text->SetBold(false);
    ChatThemeCentre(*text);
    text->raycastTarget = false;
}

void ChatUiTheme::StyleHintLabel(UI::TextLabel* text, const UI::TextLabel* fontReference,
                                 UI::HorizontalAlign alignment) {
    if (!text) return;
    ApplyBodyFont(text, fontReference);
    // Repeats for the hint what the other label styles do, because ApplyBodyFont does not touch
    // the markup mode.
    ChatThemePlain(*text);
    if (CanTheme(text)) {
        text->SetColor(SubtitleColor());
        text->SetFontSize(22);
    }
    text->SetAlignment(alignment, UI::VerticalAlign::Middle);
    text->raycastTarget = false;
}

void ChatUiTheme::StyleStatusLabel(UI::TextLabel* text, const UI::TextLabel* fontReference) {
    if (!text) return;
    ApplyBodyFont(text, fontReference);
    ChatThemePlain(*text);
    if (CanTheme(text)) {
        text->SetColor(MetaColor());
        text->SetFontSize(24);
    }
    ChatThemeCentre(*text);
    text->raycastTarget = false;
}

void ChatUiTheme::StyleTabLabel(UI::TextLabel* text, bool active, const UI::TextLabel* fontReference) {
    if (!text) return;
    ApplyBodyFont(text, fontReference);
    ChatThemePlain(*text);
    if (CanTheme(text)) text->SetColor(active ? TabActiveTextColor() : TabInactiveTextColor());
    // Both states are bold, so switching tabs changes the colour but not the weight of the text.
    text->SetBold(true);
}

// Styles the three texts of a search result from one table, in falling size: 26, 24, 22. Any of
// them may be absent without affecting the others.
void ChatUiTheme::StyleSearchResultTexts(UI::TextLabel* username, UI::TextLabel* displayName,
                                         UI::TextLabel* relationship, const UI::TextLabel* fontReference) {
    struct Part {
        UI::TextLabel* label;
        Platform::Color color;
        float size;
    };
    const Part parts[] = {{username, BodyTextColor(), 26}, {displayName, SubtitleColor(), 24},
                          {relationship, MetaColor(), 22}};
    for (const Part& part : parts) {
        if (!part.label) continue;
        ApplyBodyFont(part.label, fontReference);
        ChatThemePlain(*part.label);
        // CanTheme holds back only the colour here; size and right alignment are set in any case.
        if (CanTheme(part.label)) part.label->SetColor(part.color);
        part.label->SetFontSize(part.size);
        part.label->SetAlignment(UI::HorizontalAlign::Right, UI::VerticalAlign::Middle);
        part.label->raycastTarget = false;
    }
    // Weight is outside the table because only the username is bold.
    if (username) username->SetBold(true);
}

// ---- buttons and tabs ----

void ChatUiTheme::StyleActionButton(UI::Image* image, bool primary, bool destructive) {
    if (!image) return;
    if (image->sprite()) {
        image->SetColor(Platform::Color::White());
        return;
    }
    if (!CanTheme(image)) return;
    if (destructive)
        image->SetColor(DestructiveActionColor());
    else if (primary)
        image->SetColor(PrimaryActionColor());
    else
        image->SetColor(Platform::Color::White());
}

namespace {

// Shared body of the primary and secondary styles, which differ only in the flag passed to
// StyleActionButton. A button whose image has a sprite therefore looks the same in both roles.
void ChatThemeStyleButton(UI::Image* image, UI::TextLabel* label, bool primary, bool enabled,
                          const UI::TextLabel* fontReference) {
    ChatUiTheme::StyleActionButton(image, primary, false);
    // Has to follow StyleActionButton, which would otherwise overwrite the disabled colour. It
    // also tints a button that has a sprite.
    if (!enabled && image && ChatUiTheme::CanTheme(image)) image->SetColor(ChatUiTheme::DisabledActionColor());
    if (!label) return;
    ChatUiTheme::ApplyBodyFont(label, fontReference);
    ChatThemePlain(*label);
    if (ChatUiTheme::CanTheme(label)) {
        label->SetColor(ChatUiTheme::Palette().ActionButtonText);
        label->SetBold(true);
    }
    ChatThemeCentre(*label);
}

}  // namespace

void ChatUiTheme::StylePrimaryButton(UI::Image* image, UI::TextLabel* label, bool enabled,
                                     const UI::TextLabel* fontReference) {
    ChatThemeStyleButton(image, label, true, enabled, fontReference);
}

void ChatUiTheme::StyleSecondaryButton(UI::Image* image, UI::TextLabel* label, bool enabled,
                                       const UI::TextLabel* fontReference) {
    ChatThemeStyleButton(image, label, false, enabled, fontReference);
}

void ChatUiTheme::StyleTabButton(UI::Image* image, bool active) {
    if (!image) return;
    const ChatUiSprites* sprites = Sprites();
    // Each state is looked up by itself, so a record with only the active art still leaves
    // inactive tabs on the colour fallback. The local pointer is a copy, and moving it on leaves
    // the record's sprite in place.
    if (auto sprite = sprites ? (active ? sprites->NavTabActive : sprites->NavTabInactive) : nullptr) {
        ChatThemeWhole(*image, std::move(sprite));
        return;
    }
    if (CanTheme(image)) image->SetColor(active ? TabActiveColor() : TabInactiveColor());
}

// ---- rows, inputs, avatars, presence and badges ----

void ChatUiTheme::ApplyListRowBackground(UI::Image* image) {
    if (!image) return;
    const ChatUiSprites* sprites = Sprites();
    // Read once for both branches: it guards the colours only, while the sprite is set or cleared
    // either way.
    const bool colors = CanTheme(image);
    if (sprites && sprites->RowBackground) {
        image->SetSprite(sprites->RowBackground);
        image->SetType(UI::Image::Type::Sliced);
        if (colors) image->SetColor(ListRowTintColor());
    } else {
        // Clearing the sprite lets the fallback colour fill the row instead of tinting older art.
        image->SetSprite(nullptr);
        if (colors) image->SetColor(Palette().ListRowFallback);
    }
    // The row background has to receive pointer hits with or without art.
    image->raycastTarget = true;
}

void ChatUiTheme::ApplyInputFieldStyle(UI::InputField* field, const UI::TextLabel* fontReference) {
    if (!field) return;
    if (auto* image = field->sceneObject().GetComponent<UI::Image>()) {
        if (CanTheme(image)) image->SetColor(InputFieldBackgroundColor());
        image->raycastTarget = true;
    }
    // Shared by the typed text and the placeholder. Font and direction are applied first; colour
    // and right alignment need CanTheme, and the vertical alignment is read back so that it stays
    // unchanged.
    const auto style = [&](UI::TextLabel* label, Platform::Color color) {
        if (!label) return;
        ApplyBodyFont(label, fontReference);
        if (!CanTheme(label)) return;
        label->SetColor(color);
        label->SetAlignment(UI::HorizontalAlign::Right, label->verticalAlignment());
    };
    style(field->textComponent(), InputTextColor());
    // A placeholder need not be a label; the cast then gives null, which the lambda skips.
    style(dynamic_cast<UI::TextLabel*>(field->placeholder()), MetaColor());
}

// Without a default avatar in the record the image stays as it is.
void ChatUiTheme::ApplyDefaultAvatar(UI::Image* image) {
    if (!image) return;
    if (const ChatUiSprites* sprites = Sprites(); sprites && sprites->DefaultAvatar)
        ChatThemeWhole(*image, sprites->DefaultAvatar);
}

void ChatUiTheme::ApplyPlayerAvatar(UI::Image* image, std::int32_t avatarId) {
    if (!image) return;
    // A player whose avatar id yields no sprite gets the default avatar.
    if (auto sprite = Server::PlayerAvatarService::GetAvatarSprite(avatarId))
        ChatThemeWhole(*image, std::move(sprite));
    else
        ApplyDefaultAvatar(image);
}

std::shared_ptr<UI::UiSprite> ChatUiTheme::GetPresenceDotSprite() {
    auto& dot = ChatThemeState().presenceDot;
    if (dot) return dot;
    constexpr int edge = 32;
    Platform::Image pixels(edge, edge);
    for (int y = 0; y < edge; ++y)
        for (int x = 0; x < edge; ++x) {
            // The centre 15.5 is the middle of indices 0 to 31, which keeps the disc symmetric.
            // With radius 15, pixel (15, 1) gives 0.25 + 210.25 = 210.5, within 225, and is white;
            // pixel (15, 0) gives 240.5 and stays clear.
            const float dx = x - 15.5f, dy = y - 15.5f;
            pixels.SetPixel(x, y, dx * dx + dy * dy <= 15.0f * 15.0f ? Platform::Color(1, 1, 1, 1)
                                                                      : Platform::Color(0, 0, 0, 0));
        }
    dot = UI::UiSprite::FromImage(std::move(pixels));
    dot->pixelsPerUnit = 100;
    return dot;
}

// Sets the shape only; the disc is white, so the caller chooses the colour through the image's
// tint.
void ChatUiTheme::ApplyCountBadge(UI::Image* image) {
    if (!image) return;
    image->SetSprite(GetPresenceDotSprite());
    image->SetType(UI::Image::Type::Simple);
    image->SetPreserveAspect(true);
}

void ChatUiTheme::LayoutPresenceDotOnAvatar(UI::RectTransform* dotRect, float size, float gapBelowAvatar) {
    if (!dotRect || ChatUiInspectorLayout::ShouldLockLayout(&dotRect->sceneObject())) return;
    dotRect->SetAnchors({0.5f, 0}, {0.5f, 0});
    dotRect->SetPivot({0.5f, 0.5f});
    // Measured from the middle of the parent's bottom edge to the dot's centre. With size 14 and
    // gap 4 the centre is at 7 + 2 = 9, so the dot reaches from 2 to 16 above that edge.
    dotRect->SetAnchoredPosition({0, size * 0.5f + gapBelowAvatar * 0.5f});
    dotRect->SetSizeDelta({size, size});
    dotRect->SetLocalScale({1, 1, 1});
}

void ChatUiTheme::ApplyPresenceDot(UI::Image* image, bool isOnline, float size, bool visible) {
    if (!image) return;
    // Activity is set first in both directions, so a dot hidden earlier comes back when visible is
    // true again; a hidden one needs no styling.
    image->sceneObject().SetActive(visible);
    if (!visible) return;
    ApplyCountBadge(image);
    // Follows ApplyCountBadge, which supplies the white disc this colour tints.
    if (CanTheme(image)) image->SetColor(isOnline ? OnlinePresenceDotColor() : OfflinePresenceDotColor());
    image->raycastTarget = false;
    // Passes a gap of 2 in place of the default 4, so a dot of size 14 is centred 8 above the
    // bottom edge.
    LayoutPresenceDotOnAvatar(image->sceneObject().GetComponent<UI::RectTransform>(), size, 2);
}

}  // namespace Quillmoor::Chat::Presentation
