// The geometric half of the chat theme: panel scale, panel, header band and title, close and send
// buttons, and the standard content rectangles.

#include <algorithm>

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "home_ui/windows/window_text.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;

// The root canvas's size above the object, or (0, 0) without one.
Platform::Vector2 ChatGeometryCanvasSize(const Platform::SceneObject* context) {
    if (!context) return {};
    UI::Canvas* canvas = context->GetComponentInParent<UI::Canvas>(true);
    if (!canvas) return {};
    // A nested canvas may cover only part of the view, so the size is read from the root; a canvas
    // that reports no root stands in for it.
    UI::Canvas* root = canvas->rootCanvas();
    if (!root) root = canvas;
    auto* rect = root->sceneObject().GetComponent<UI::RectTransform>();
    if (!rect) return {};
    return rect->size();
}

// A locked object keeps its authored rectangle. The panel, header and send button methods return
// before changing anything, while ApplyCloseButton first settles the parent and the drawing order.
bool ChatGeometryLocked(const Platform::SceneObject* object) {
    return ChatUiInspectorLayout::ShouldLockLayout(object);
}

// An object without a LayoutElement is left as it is; none is added.
void ChatGeometryIgnoreLayout(Platform::SceneObject& object) {
    if (auto* element = object.GetComponent<UI::LayoutElement>()) element->SetIgnoreLayout(true);
}

// Reuses the object's own image or adds one, so the caller has an image to style either way.
UI::Image& ChatGeometryImage(Platform::SceneObject& object) {
    if (auto* image = object.GetComponent<UI::Image>()) return *image;
    return object.AddComponent<UI::Image>();
}

// Sizes here are multiplied by the scale before they are set, so a leftover local scale would
// enlarge the object twice: 1.2 on top of 1.2 gives 1.44.
void ChatGeometryUnitScale(UI::RectTransform& rect) { rect.SetLocalScale({1, 1, 1}); }

// Anchors on the parent's corners with zero offsets make the two rectangles coincide at whatever
// size the parent takes. The pivot is left to the caller.
void ChatGeometryStretch(UI::RectTransform& rect) {
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetOffsetMin({0, 0});
    rect.SetOffsetMax({0, 0});
}

}  // namespace

// ---- panel scale and panel ----

float ChatUiTheme::GetPanelScale(const Platform::SceneObject* context) {
    Platform::Vector2 size = ChatGeometryCanvasSize(context);
    // One unusable dimension replaces both, so the scale does not mix canvas and screen. The
    // negated tests also catch NaN, which a plain "<= 0" would let through.
    if (!(size.x > 0) || !(size.y > 0)) size = UI::UiScreen::Size();
    // The smaller ratio wins, so content laid out for the reference fits on both axes. A canvas 2
    // times the reference width but 1.5 times its height gives 1.5 before the limits apply.
    const float scale = std::min(size.x / ReferenceResolution.x, size.y / ReferenceResolution.y);
    // Written as a negated test so that a NaN scale ends at the minimum as well.
    if (!(scale >= MinPanelScale)) return MinPanelScale;
    return std::min(scale, MaxPanelScale);
}

float ChatUiTheme::GetChromeLayoutScale(const Platform::SceneObject* context) {
    // Locked layouts hold reference sizes, so their chrome is measured at 1. A null context goes
    // on to GetPanelScale, which then works from the screen size.
    if (context && ChatGeometryLocked(context)) return 1;
    return GetPanelScale(context);
}

void ChatUiTheme::ApplyResponsivePanel(UI::RectTransform* panel, bool tall) {
    // The null test must come first, because the lock test reads the panel's object.
    if (!panel || ChatGeometryLocked(&panel->sceneObject())) return;
    // Each dimension falls back to the safe area on its own.
    const Platform::Vector2 canvas = ChatGeometryCanvasSize(&panel->sceneObject());
    const Platform::Vector2 screen = UI::UiScreen::Size();
    const float availableWidth = canvas.x > 0 ? canvas.x : screen.x;
    const float availableHeight = canvas.y > 0 ? canvas.y : screen.y;
    const Platform::Vector2 reference = tall ? TallPanelReferenceSize : PanelReferenceSize;
    const float share = tall ? TallPanelHeightScreenRatio : PanelHeightScreenRatio;
    // The scale affects only the offset below. The panel's size comes straight from the available
    // space, so the scale's minimum and maximum do not limit it.
    const float s = GetPanelScale(&panel->sceneObject());
    panel->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    panel->SetPivot({0.5f, 0.5f});
    // Height is settled first and width follows as the smaller of two limits: a share of the
    // available width, and the reference aspect at this height plus 8 percent. With an aspect of
    // 0.75 and a height of 1000 the second limit is 810. A narrower screen reduces the width
    // alone; the height is not lowered to match.
    const float height = availableHeight * share;
    const float width =
        std::min(availableWidth * PanelWidthScreenRatio, height * (reference.x / reference.y) * 1.08f);
    panel->SetSizeDelta({width, height});
    panel->SetAnchoredPosition({PanelReferenceOffset.x * s, PanelReferenceOffset.y * s});
    ChatGeometryUnitScale(*panel);
}

// Reads neither the screen nor the lock, so the result depends on the tall flag alone and comes
// out the same on every display.
void ChatUiTheme::ApplyReferencePanelForEditorBake(UI::RectTransform* panel, bool tall) {
    if (!panel) return;
    panel->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    panel->SetPivot({0.5f, 0.5f});
    panel->SetSizeDelta(tall ? TallPanelReferenceSize : PanelReferenceSize);
    panel->SetAnchoredPosition(PanelReferenceOffset);
    ChatGeometryUnitScale(*panel);
}

void ChatUiTheme::ApplyPanelBackground(UI::Image* image) {
    if (!image) return;
    const ChatUiSprites* sprites = Sprites();
    // Both the sprite set and the single sprite may be absent, and either case leads to the flat
    // colour.
    if (sprites && sprites->MainCadr) {
        image->SetSprite(sprites->MainCadr);
        image->SetType(UI::Image::Type::Simple);
        // The colour tints the sprite, so white shows the art unchanged and also removes a
        // fallback colour set by an earlier call.
        image->SetColor(Platform::Color::White());
    } else {
        image->SetSprite(nullptr);
        image->SetColor(Palette().PanelFallback);
    }
    image->raycastTarget = true;
}

// ---- header band ----

void ChatUiTheme::ApplyStandardHeaderRect(UI::RectTransform* header, float scale) {
    if (!header) return;
    // A zero, negative or NaN scale means "work it out from the header itself".
    const float s = scale > 0 ? scale : GetChromeLayoutScale(&header->sceneObject());
    // Anchored to the middle of the parent's top edge, so the offsets below are measured from
    // there and the band stays at the top when the panel's height changes.
    header->SetAnchors({0.5f, 1}, {0.5f, 1});
    header->SetPivot(HeaderBandReferencePivot);
    header->SetSizeDelta({HeaderBandReferenceWidth * s, HeaderBandReferenceHeight * s});
    header->SetAnchoredPosition({HeaderBandReferenceOffsetX * s, HeaderBandReferenceOffsetY * s});
    ChatGeometryUnitScale(*header);
}

void ChatUiTheme::ApplyHeaderBand(UI::RectTransform* header) {
    // The lock is tested here because ApplyStandardHeaderRect does not test it: a direct call to
    // that method moves a locked header too.
    if (!header || ChatGeometryLocked(&header->sceneObject())) return;
    Platform::SceneObject& object = header->sceneObject();
    ApplyStandardHeaderRect(header, GetChromeLayoutScale(&object));
    UI::Image& image = ChatGeometryImage(object);
    const ChatUiSprites* sprites = Sprites();
    if (sprites && sprites->Header) {
        image.SetSprite(sprites->Header);
        // Sliced drawing keeps the art's borders at their own size while the middle stretches to
        // the band's width.
        image.SetType(UI::Image::Type::Sliced);
        image.SetColor(Platform::Color::White());
    } else {
        image.SetSprite(nullptr);
        image.SetColor(Palette().HeaderFallback);
    }
    // The band is decoration, so pointer hits pass through it.
    image.raycastTarget = false;
    // Looks at direct children only and stops at the first one named "Title", even if it has no
    // label, since the styling method accepts null.
    for (std::size_t i = 0; i < object.childCount(); ++i)
        if (Platform::SceneObject& child = object.GetChild(i); child.name() == "Title") {
            StylePanelHeaderTitle(child.GetComponent<UI::TextLabel>());
            break;
        }
}

void ChatUiTheme::StylePanelHeaderTitle(UI::TextLabel* text, const UI::TextLabel* fontReference) {
    if (!text) return;
    ApplyBodyFont(text, fontReference);
    // Tags typed into a name stay visible as plain characters instead of restyling the title.
    text->SetRichText(false);
    // CanTheme guards the colour alone; weight, alignment and sizing are set on the title
    // regardless.
    if (CanTheme(text)) text->SetColor(RibbonTitleColor());
    text->SetBold(true);
    text->SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    // The title stays on one line. Auto sizing shrinks it from the maximum towards the minimum,
    // and text still too long at the minimum runs past the rectangle instead of being cut.
    text->SetWrap(false);
    text->SetOverflow(UI::TextOverflow::Overflow);
    text->SetAutoSize(true);
    text->SetAutoSizeRange(HeaderTitleFontSizeMin, HeaderTitleFontSizeMax);
    text->SetFontSize(HeaderTitleFontSizeMax);
    text->raycastTarget = false;
    if (auto* rect = text->sceneObject().GetComponent<UI::RectTransform>()) {
        // The anchors are fractions of the header, so the title follows the band's size without a
        // scale of its own. It takes 90 percent of the width and 54 percent of the height: in a
        // band 100 high it spans 28 to 82 from the bottom.
        rect->SetAnchors({0.05f, 0.28f}, {0.95f, 0.82f});
        rect->SetOffsetMin({0, 0});
        rect->SetOffsetMax({0, 0});
        rect->SetPivot({0.5f, 0.5f});
    }
}

void ChatUiTheme::ApplyPanelHeaderTitle(UI::TextLabel* label, std::string_view value,
                                        const UI::TextLabel* fontReference) {
    if (!label) return;
    // Styling comes before the text, so rich text is already off when the value arrives.
    StylePanelHeaderTitle(label, fontReference);
    // A group's name is another player's text.
    label->SetText(HomeDesign::Ui_Menus::WindowText::StripBidiControls(value));
}

void ChatUiTheme::StyleTitle(Platform::SceneObject* titleTransform) {
    if (!titleTransform) return;
    StylePanelHeaderTitle(titleTransform->GetComponent<UI::TextLabel>());
}

// ---- close button ----

void ChatUiTheme::ApplyStandardCloseButtonRect(UI::RectTransform* panel, UI::RectTransform* closeRect, float scale) {
    if (!panel || !closeRect) return;
    // The fallback scale is taken from the panel, because the button may not be under it yet.
    const float s = scale > 0 ? scale : GetChromeLayoutScale(&panel->sceneObject());
    Platform::SceneObject& button = closeRect->sceneObject();
    // Otherwise a layout group on the panel would line the button up with its other children and
    // override the corner position.
    ChatGeometryIgnoreLayout(button);
    // Reparenting precedes the anchors, which are measured against the parent.
    if (button.parent() != &panel->sceneObject()) button.SetParent(&panel->sceneObject(), false);
    closeRect->SetAnchors({1, 1}, {1, 1});
    // Pivot and anchor share the top right corner, so a positive inset pushes the button out past
    // the corner and a negative one pulls it in. A size of 80 and an inset of -10 at scale 1.5
    // give a square of 120, 15 inside both edges.
    closeRect->SetPivot({1, 1});
    closeRect->SetSizeDelta({CloseButtonReferenceSize * s, CloseButtonReferenceSize * s});
    closeRect->SetAnchoredPosition({CloseButtonReferenceInset * s, CloseButtonReferenceInset * s});
    ChatGeometryUnitScale(*closeRect);
}

void ChatUiTheme::ApplyCloseButton(UI::RectTransform* panel, Platform::SceneObject* closeTransform) {
    if (!panel || !closeTransform) return;
    auto* closeRect = closeTransform->GetComponent<UI::RectTransform>();
    if (!closeRect) return;
    // Drawn on top of everything in the panel, locked or not.
    if (closeTransform->parent() != &panel->sceneObject()) closeTransform->SetParent(&panel->sceneObject(), false);
    closeTransform->SetAsLastSibling();
    // The lock is asked of the panel, not the button. Past this point a locked panel keeps the
    // button's authored rectangle, image and label.
    if (ChatGeometryLocked(&panel->sceneObject())) return;
    ApplyStandardCloseButtonRect(panel, closeRect, GetChromeLayoutScale(&panel->sceneObject()));
    UI::Image& image = ChatGeometryImage(*closeTransform);
    const ChatUiSprites* sprites = Sprites();
    if (sprites && sprites->Close) {
        image.SetSprite(sprites->Close);
        image.SetType(UI::Image::Type::Simple);
        image.SetPreserveAspect(true);
        image.SetColor(Platform::Color::White());
    } else {
        image.SetSprite(nullptr);
        // Undoes the setting left by an earlier call that had art, so the plain square fills the
        // whole rectangle.
        image.SetPreserveAspect(false);
        image.SetColor(Palette().CloseButtonFallback);
    }
    image.raycastTarget = true;
    // The art (or the plain square) is the mark; an authored "x" text would draw over it.
    if (auto* label = closeTransform->GetComponentInChildren<UI::TextLabel>(true)) label->SetEnabled(false);
}

// ---- send button ----

void ChatUiTheme::ApplySendButton(UI::Button* button, UI::TextLabel* label, const UI::RectTransform* context,
                                  std::optional<float> heightOverride) {
    if (!button || ChatGeometryLocked(&button->sceneObject())) return;
    Platform::SceneObject& object = button->sceneObject();
    auto* own = object.GetComponent<UI::RectTransform>();
    // A caller can have the button measured against another object's canvas; without one the
    // button's own place in the scene decides.
    const Platform::SceneObject* scaleContext = context ? &context->sceneObject() : &object;
    const float s = GetPanelScale(scaleContext);
    if (own) {
        own->SetAnchors({1, 0.5f}, {1, 0.5f});
        own->SetPivot({1, 0.5f});
        // The override is in reference units and is scaled here, so callers pass it unscaled. An
        // override of 50 at scale 1.2 gives a height of 60, and the width follows in the reference
        // proportions.
        const float h = heightOverride.value_or(SendButtonReferenceHeight) * s;
        own->SetSizeDelta({h * (SendButtonReferenceWidth / SendButtonReferenceHeight), h});
        // Anchor and pivot are at the middle of the right edge, so this leaves a gap of 4
        // reference units, or 6 at scale 1.5.
        own->SetAnchoredPosition({-4 * s, 0});
        ChatGeometryUnitScale(*own);
    }
    ChatGeometryIgnoreLayout(object);
    UI::Image& image = ChatGeometryImage(object);
    const ChatUiSprites* sprites = Sprites();
    if (sprites && sprites->SendButton) {
        image.SetSprite(sprites->SendButton);
        image.SetType(UI::Image::Type::Simple);
        image.SetPreserveAspect(true);
        image.SetColor(Platform::Color::White());
    } else {
        image.SetSprite(nullptr);
        // Unlike the panel and close button fallbacks, this colour is set only when CanTheme
        // allows it.
        if (CanTheme(&image)) image.SetColor(PrimaryActionColor());
    }
    image.raycastTarget = true;
    // The image may have been added just above, so the button is pointed at it to show its pressed
    // and disabled states there.
    button->SetTargetGraphic(&image);
    if (!label) return;
    // An inactive object and a disabled label each hide the text, so both are switched on.
    label->sceneObject().SetActive(true);
    label->SetEnabled(true);
    label->SetRichText(false);
    label->SetText(Application::ChatUiStrings::Send());
    if (CanTheme(label)) {
        label->SetColor(Palette().ActionButtonText);
        label->SetBold(true);
    }
    label->SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    // The label covers the whole button, so hits must pass through it to the image.
    label->raycastTarget = false;
    if (auto* rect = label->sceneObject().GetComponent<UI::RectTransform>()) {
        ChatGeometryStretch(*rect);
        rect->SetPivot({0.5f, 0.5f});
    }
}

// ---- content rectangles ----

void ChatUiTheme::ApplyStretchInsets(UI::RectTransform* rect, float horizontalInset, float bottomInset,
                                     float topInset) {
    // Offsets are measured from the matching corner of the parent, so the right and top insets are
    // negated to move inwards. Insets of 20 at the sides, 30 below and 100 above turn a parent of
    // 400 by 800 into 360 by 670.
    if (!rect) return;
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetOffsetMin({horizontalInset, bottomInset});
    rect->SetOffsetMax({-horizontalInset, -topInset});
    ChatGeometryUnitScale(*rect);
}

// The top inset method receives the scale itself, so its result is not multiplied again. A scale
// of zero is not replaced here as it is for the header; it simply removes the side and bottom
// insets.
void ChatUiTheme::ApplyHubContentRootRect(UI::RectTransform* rect, float scale) {
    ApplyStretchInsets(rect, HubContentHorizontalInset * scale, HubContentBottomInset * scale,
                       GetHubContentTopInset(scale));
}

void ChatUiTheme::ApplyChatScreenContentRect(UI::RectTransform* rect, float scale) {
    ApplyStretchInsets(rect, ChatScreenContentHorizontalInset * scale, ChatScreenContentBottomInset * scale,
                       GetChatScreenContentTopInset(scale));
}

void ChatUiTheme::ApplyTabPanelContentRect(UI::RectTransform* rect) {
    if (!rect) return;
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({HubTabPanelReferenceOffsetX, HubTabPanelOnPanelOffsetY});
    // With stretched anchors this is the difference from the parent's size, not a size: -40 makes
    // the rectangle 40 narrower than the parent. These values are used without a scale.
    rect->SetSizeDelta({HubContentRootReferenceSizeDeltaX, HubContentRootReferenceSizeDeltaY});
    ChatGeometryUnitScale(*rect);
}

void ChatUiTheme::ApplyHubTabPanelChildRect(UI::RectTransform* rect) {
    if (!rect) return;
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({HubTabPanelReferenceOffsetX, HubTabPanelReferenceOffsetY});
    // Zero keeps the child exactly as large as its parent, so the offset above only shifts it.
    rect->SetSizeDelta({0, 0});
    ChatGeometryUnitScale(*rect);
}

void ChatUiTheme::ApplyHubNavigationBandRect(UI::RectTransform* rect, float scale) {
    if (!rect) return;
    rect->SetAnchors({0, 1}, {1, 1});
    rect->SetPivot({0.5f, 1});
    // The anchors already span the parent's width, so x adds nothing and only the height is a real
    // size.
    rect->SetSizeDelta({0, HubNavigationBandHeight * scale});
    // Upwards is positive, so the sum is negated to go down from the top edge. An offset of 10 and
    // a gap of 90 at scale 1.2 put the band 120 below it.
    rect->SetAnchoredPosition({0, -(HeaderBandReferenceOffsetY + HubNavigationTopGap) * scale});
    ChatGeometryUnitScale(*rect);
}

}  // namespace Quillmoor::Chat::Presentation
