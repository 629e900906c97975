// The window-level layout rules of the chat screens: overlay windows, the modal backdrop, input
// blocking, drawing order, the modal panel and its chrome, decorative surfaces and the hub layout.

#include <vector>

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "chat_ui/windows/chat_screen_state_view.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using LayoutWords::DirectChild;
using LayoutWords::Ensure;
using LayoutWords::Locked;
using LayoutWords::RectOf;

// The hub is told apart by its ChatHubWindow component, not by its object name. The answer decides
// two things below: whether the backdrop keeps catching touches, and whether the window's
// CanvasGroup ignores its parent groups.
bool WindowLayoutIsHub(const Platform::SceneObject& window) { return window.GetComponent<ChatHubWindow>() != nullptr; }

// Both parts are looked up by these exact names among the window's direct children.
// ClearDecorativeSurfaces spells the same names out as literals, so a rename has to be made there
// too.
constexpr std::string_view WindowLayoutBackdropName = "ModalBackdrop";
constexpr std::string_view WindowLayoutPanelName = "Panel";

}  // namespace

// A null or locked element is left as it is, so a locked object keeps its own rectangle.
void ChatUiLayoutUtility::StretchFullScreen(UI::RectTransform* element) {
    if (!element || Locked(&element->sceneObject())) return;
    LayoutWords::Stretch(*element);
}

// Each argument may be null and is then skipped. The lock only guards the stretch: a locked root
// keeps its rectangle but still has its scale reset to 1.
void ChatUiLayoutUtility::ConfigureOverlayWindow(UI::RectTransform* root, UI::Canvas* canvas,
                                                 UI::GraphicRaycaster* receiver, int sortingOrder) {
    if (root) {
        StretchFullScreen(root);
        root->SetLocalScale({1, 1, 1});
    }
    if (canvas) {
        canvas->SetEnabled(true);
        canvas->SetRenderMode(UI::RenderMode::ScreenSpaceOverlay);
        // A canvas nested under another one follows its parent's sorting unless it overrides it,
        // so the order set next depends on this flag.
        canvas->SetOverrideSorting(true);
        canvas->SetSortingOrder(sortingOrder);
    }
    if (receiver) receiver->SetEnabled(true);
}

// Hides the window and stops its input by switching off components, while the object itself stays
// active. EnsureOverlayInputEnabled or ConfigureOverlayWindow switches both back on.
void ChatUiLayoutUtility::SuppressOverlayWindow(UI::Canvas* canvas, UI::GraphicRaycaster* receiver) {
    if (canvas) canvas->SetEnabled(false);
    if (receiver) receiver->SetEnabled(false);
}

// Brings a window into its modal state and can be called repeatedly, since each step sets absolute
// values. A locked window is left untouched, backdrop and panel included.
void ChatUiLayoutUtility::EnsureWindowBlocksInput(Platform::SceneObject* window) {
    if (!window || Locked(window)) return;
    if (UI::RectTransform* rect = RectOf(window)) {
        LayoutWords::Stretch(*rect);
        rect->SetLocalScale({1, 1, 1});
    }
    EnsureModalBackdrop(window);
    // EnsureModalBackdrop has just turned the backdrop's raycastTarget on, so for windows other
    // than the hub it is turned off again here. Run the other way round, the backdrop would end up
    // catching touches in every window.
    if (!WindowLayoutIsHub(*window))
        if (Platform::SceneObject* backdrop = DirectChild(window, WindowLayoutBackdropName))
            if (auto* image = backdrop->GetComponent<UI::Image>()) image->raycastTarget = false;
    auto& group = Ensure<UI::CanvasGroup>(*window);
    group.blocksRaycasts = true;
    group.interactable = true;
    if (Platform::SceneObject* panel = DirectChild(window, WindowLayoutPanelName)) ConfigureModalPanel(panel);
    // Must come after EnsureModalBackdrop, which puts the panel directly above the backdrop and so
    // below any other children. This call moves the panel to the top.
    EnsureModalLayerOrder(window);
}

// Leaves the window with one backdrop: the first match is kept and reused, and one is created only
// when none is found. Its sprite, colour and raycastTarget are overwritten on every call, so
// changes made elsewhere to these do not last.
void ChatUiLayoutUtility::EnsureModalBackdrop(Platform::SceneObject* window) {
    if (!window) return;
    Platform::SceneObject* backdrop = DirectChild(window, WindowLayoutBackdropName);
    if (!backdrop) {
        backdrop = &LayoutWords::EnsureChild<UI::Image>(*window, WindowLayoutBackdropName);
    } else {
        // Surplus backdrops go at the end of the frame, from the last child to the first.
        for (std::size_t i = window->childCount(); i-- > 0;) {
            Platform::SceneObject& child = window->GetChild(i);
            if (&child != backdrop && child.name() == WindowLayoutBackdropName) DestroySafe(&child);
        }
    }
    // Later siblings draw over earlier ones, so index 0 puts the backdrop behind everything else
    // in the window.
    backdrop->SetAsFirstSibling();
    if (UI::RectTransform* rect = RectOf(backdrop)) StretchFullScreen(rect);
    auto& image = Ensure<UI::Image>(*backdrop);
    image.SetSprite(nullptr);
    image.SetColor(ModalBackdropColor);
    image.raycastTarget = true;
    // With children A, Panel, ModalBackdrop, the step above gives ModalBackdrop, A, Panel, and
    // this one gives ModalBackdrop, Panel, A. EnsureModalLayerOrder would then turn that into
    // ModalBackdrop, A, Panel.
    if (Platform::SceneObject* panel = DirectChild(window, WindowLayoutPanelName))
        panel->SetSiblingIndex(backdrop->GetSiblingIndex() + 1);
}

void ChatUiLayoutUtility::EnsureModalLayerOrder(Platform::SceneObject* window) {
    if (!window) return;
    if (Platform::SceneObject* backdrop = DirectChild(window, WindowLayoutBackdropName)) backdrop->SetAsFirstSibling();
    if (Platform::SceneObject* panel = DirectChild(window, WindowLayoutPanelName)) panel->SetAsLastSibling();
}

// Passing false also deactivates the backdrop object, so the dimming disappears together with the
// blocking. A later call with true restores both.
void ChatUiLayoutUtility::SetModalBackdropRaycast(Platform::SceneObject* window, bool block) {
    Platform::SceneObject* backdrop = DirectChild(window, WindowLayoutBackdropName);
    if (!backdrop) return;
    if (auto* image = backdrop->GetComponent<UI::Image>()) image->raycastTarget = block;
    backdrop->SetActive(block);
}

// Only switches on components the window already has and adds none, unlike
// EnsureWindowBlocksInput, which ensures a CanvasGroup.
void ChatUiLayoutUtility::EnsureOverlayInputEnabled(Platform::SceneObject* window) {
    if (!window) return;
    if (auto* canvas = window->GetComponent<UI::Canvas>()) canvas->SetEnabled(true);
    if (auto* receiver = window->GetComponent<UI::GraphicRaycaster>()) receiver->SetEnabled(true);
    if (auto* group = window->GetComponent<UI::CanvasGroup>()) {
        group->blocksRaycasts = true;
        group->interactable = true;
        // With this set, a parent group that is not interactable or does not block raycasts no
        // longer affects the window. The hub's flag is left as it was.
        if (!WindowLayoutIsHub(*window)) group->ignoreParentGroups = true;
    }
}

// A given colour produces a flat panel without a sprite, even if that colour is fully transparent.
// Only an empty optional selects the theme's background.
void ChatUiLayoutUtility::ConfigureModalPanel(Platform::SceneObject* panel, std::optional<Platform::Color> color,
                                              bool tall) {
    if (!panel || Locked(panel)) return;
    if (UI::RectTransform* rect = RectOf(panel)) ChatUiTheme::ApplyResponsivePanel(rect, tall);
    auto& image = Ensure<UI::Image>(*panel);
    if (color) {
        image.SetSprite(nullptr);
        image.SetColor(*color);
    } else {
        ChatUiTheme::ApplyPanelBackground(&image);
    }
    // Touches on the panel never reach the backdrop.
    image.raycastTarget = true;
}

void ChatUiLayoutUtility::ReapplyCloseButton(Platform::SceneObject* panel) {
    UI::RectTransform* rect = RectOf(panel);
    if (!rect) return;
    if (Platform::SceneObject* close = FindPanelCloseButton(panel)) ChatUiTheme::ApplyCloseButton(rect, close);
}

void ChatUiLayoutUtility::ApplyLuxuryWindowChrome(Platform::SceneObject* panel, bool tall) {
    if (!panel || Locked(panel)) return;
    // The empty colour means the theme background replaces any flat colour an earlier
    // ConfigureModalPanel call gave this panel.
    ConfigureModalPanel(panel, std::nullopt, tall);
    if (UI::RectTransform* header = RectOf(DirectChild(panel, "Header"))) ChatUiTheme::ApplyHeaderBand(header);
    ReapplyCloseButton(panel);
}

// Makes placeholder images invisible by setting alpha to 0. Red, green and blue are kept, and so
// is raycastTarget, so touch handling has to be changed separately.
void ChatUiLayoutUtility::ClearDecorativeSurfaces(Platform::SceneObject* panel) {
    if (!panel) return;
    for (UI::Image* image : panel->GetComponentsInChildren<UI::Image>(true)) {
        Platform::SceneObject& object = image->sceneObject();
        const std::string& name = object.name();
        // These three carry the visible look of the window and are skipped at any depth, not just
        // directly under the panel.
        if (name == "Panel" || name == "ModalBackdrop" || name == "Header") continue;
        // A button with a sprite keeps its look even if its name is on the list below.
        if (image->sprite() && object.GetComponent<UI::Button>()) continue;
        // Apart from the listed names, an image directly under a ScreenState object counts as
        // decorative when it has no sprite, so icons there stay visible.
        const bool decorative = name == "Viewport" || name == "Content" || name == "ScreenState" || name == "Loading" ||
                                name == "Empty" || name == "Error" || name == "MessageContent" ||
                                name == "InputBlocker" ||
                                (object.parent() && object.parent()->name() == "ScreenState" && !image->sprite());
        if (!decorative) continue;
        Platform::Color color = image->color();
        color.a = 0;
        image->SetColor(color);
    }
    // The state overlays' texts read as body text, centred.
    if (ChatScreenStateView* view = panel->GetComponentInChildren<ChatScreenStateView>(true))
        for (UI::TextLabel* text : view->sceneObject().GetComponentsInChildren<UI::TextLabel>(true)) {
            ChatUiTheme::StyleBodyLabel(text, false);
            text->SetAlignment(UI::HorizontalAlign::Center, text->verticalAlignment());
        }
}

void ChatUiLayoutUtility::DisableRaycastOnImage(Platform::SceneObject* element) {
    if (!element) return;
    if (auto* image = element->GetComponent<UI::Image>()) image->raycastTarget = false;
}

// Handles every state view under the panel, whereas ClearDecorativeSurfaces restyles the texts of
// just one.
void ChatUiLayoutUtility::DisableScreenStateInputBlockers(Platform::SceneObject* panel) {
    if (!panel) return;
    for (ChatScreenStateView* view : panel->GetComponentsInChildren<ChatScreenStateView>(true))
        if (Platform::SceneObject* blocker = DirectChild(&view->sceneObject(), "InputBlocker")) {
            blocker->SetActive(false);
            DisableRaycastOnImage(blocker);
        }
}

// Works in two passes: everything is switched off, then each button's target graphic is switched
// back on. For a button with a target image and a separate label, the image takes touches again
// and the label stays off.
void ChatUiLayoutUtility::DisableRaycastsInSubtree(Platform::SceneObject* root, bool keepButtons) {
    if (!root) return;
    for (UI::Graphic* graphic : root->GetComponentsInChildren<UI::Graphic>(true)) graphic->raycastTarget = false;
    if (!keepButtons) return;
    for (UI::Button* button : root->GetComponentsInChildren<UI::Button>(true))
        if (UI::Graphic* target = button->targetGraphic()) target->raycastTarget = true;
}

// Anchors and pivot sit on the parent's top edge, so the band spans the full parent width and a
// positive topOffset moves it down. A height of 80 with an offset of 100 covers 100 to 180 units
// below the top.
void ChatUiLayoutUtility::ApplyTopBand(UI::RectTransform* element, float height, float topOffset) {
    if (!element || Locked(&element->sceneObject())) return;
    element->SetAnchors({0, 1}, {1, 1});
    element->SetPivot({0.5f, 1});
    element->SetSizeDelta({0, height});
    element->SetAnchoredPosition({0, -topOffset});
    element->SetLocalScale({1, 1, 1});
    DisableRaycastOnImage(&element->sceneObject());
}

// The arguments are insets from the parent's edges, and the maximum offsets are negated because
// they are measured from the top right corner. In a 1000 by 1600 parent, top 200, bottom 40 and
// horizontal 24 leave an area of 952 by 1360.
void ChatUiLayoutUtility::ApplyFillArea(UI::RectTransform* element, float top, float bottom, float horizontal) {
    if (!element || Locked(&element->sceneObject())) return;
    element->SetAnchors({0, 0}, {1, 1});
    element->SetOffsetMin({horizontal, bottom});
    element->SetOffsetMax({-horizontal, -top});
    element->SetLocalScale({1, 1, 1});
    DisableRaycastOnImage(&element->sceneObject());
}

void ChatUiLayoutUtility::ApplyNavigationBar(Platform::SceneObject* bar) {
    if (!bar) return;
    DisableRaycastOnImage(bar);
    auto& group = Ensure<UI::CanvasGroup>(*bar);
    group.blocksRaycasts = true;
    group.interactable = true;
    // The row controls the size of its tabs and shares out the width. Three tabs need at least 3 *
    // 160 for themselves, 2 * 12 for spacing and 48 for padding, which is 552 units.
    auto& row = Ensure<UI::HorizontalLayoutGroup>(*bar);
    row.childAlignment = UI::TextAnchor::MiddleCenter;
    row.spacing = 12;
    row.padding = {24, 24, 8, 8};
    row.childControlWidth = true;
    row.childControlHeight = true;
    row.childForceExpandWidth = true;
    row.childForceExpandHeight = true;
    row.SetDirty();
    for (std::size_t i = 0; i < bar->childCount(); ++i) {
        Platform::SceneObject& tab = bar->GetChild(i);
        UI::RectTransform* rect = RectOf(&tab);
        if (!rect) continue;
        auto& sizes = Ensure<UI::LayoutElement>(tab);
        sizes.SetMinHeight(64);
        sizes.SetPreferredHeight(64);
        sizes.SetFlexibleWidth(1);
        sizes.SetMinWidth(160);
        rect->SetAnchors({0, 0}, {0, 1});
        rect->SetPivot({0.5f, 0.5f});
        rect->SetSizeDelta({0, 0});
        auto* button = tab.GetComponent<UI::Button>();
        UI::Graphic* target = button ? button->targetGraphic() : nullptr;
        // Only the button's target graphic may take touches, so icons and labels in the tab cannot
        // intercept them. In a tab without a button the target is null and all its graphics are
        // switched off.
        for (UI::Graphic* graphic : tab.GetComponentsInChildren<UI::Graphic>(true))
            if (graphic != target) graphic->raycastTarget = false;
        if (button) {
            button->SetInteractable(true);
            if (target) target->raycastTarget = true;
        }
    }
    if (UI::RectTransform* rect = RectOf(bar)) UI::LayoutRebuilder::MarkLayoutForRebuild(*rect);
}

// Needs a direct child named Panel, otherwise nothing is laid out. Navigation and ContentRoot are
// each optional in the steps that follow.
void ChatUiLayoutUtility::ApplyHubLayout(Platform::SceneObject* hubWindow) {
    if (!hubWindow || Locked(hubWindow)) return;
    Platform::SceneObject* panel = DirectChild(hubWindow, WindowLayoutPanelName);
    if (!panel) return;
    ApplyLuxuryWindowChrome(panel, false);
    // Read after the chrome pass, which applies the responsive panel layout. All the theme
    // distances below are multiplied by it, so at 0.5 the bands and insets are half their
    // reference size.
    const float s = ChatUiTheme::GetPanelScale(panel);
    Platform::SceneObject* navigation = DirectChild(panel, "Navigation");
    Platform::SceneObject* content = DirectChild(panel, "ContentRoot");
    ApplyTopBand(RectOf(navigation), ChatUiTheme::HubNavigationBandHeight * s,
                 (ChatUiTheme::HeaderBandReferenceOffsetY + ChatUiTheme::HubNavigationTopGap) * s);
    ApplyFillArea(RectOf(content), ChatUiTheme::HubContentTopInset * s, ChatUiTheme::HubContentBottomInset * s,
                  ChatUiTheme::HubContentHorizontalInset * s);
    if (navigation) {
        ApplyNavigationBar(navigation);
        if (auto* image = navigation->GetComponent<UI::Image>()) {
            image->SetSprite(nullptr);
            image->SetColor(Platform::Color{1, 1, 1, 0});
            image->raycastTarget = false;
        }
    }
    DisableRaycastsInSubtree(content, true);
    // Content goes to the back, navigation right above it, or at index 0 when there is no content.
    // The header then moves to the end, in front of both.
    if (content) content->SetSiblingIndex(0);
    if (navigation) navigation->SetSiblingIndex(content ? 1 : 0);
    if (Platform::SceneObject* header = DirectChild(panel, "Header")) header->SetAsLastSibling();
    // ApplyLuxuryWindowChrome already applied the close button, but the siblings have been
    // reordered since, so it is applied again.
    ReapplyCloseButton(panel);
    if (Platform::SceneObject* overlay = DirectChild(panel, "OverlayRoot")) overlay->SetActive(false);
    ClearDecorativeSurfaces(panel);
}

}  // namespace Quillmoor::Chat::Presentation
