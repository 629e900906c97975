#pragma once
// ChatUiLayoutUtility: the run-time layout rules the chat screens share: the lock test the rules
// ask first, the finding of a panel's close button, the safe destroy, and the window-level rules
// (chat_ui_window_layout.cpp): full-screen overlay windows, the modal backdrop and input blocking,
// drawing order, the modal panel and its chrome, decorative surfaces and the chat hub's layout.
// Every rule skips what a template lacks, without a message.

#include <optional>

#include "platform/scene/math_types.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"

namespace Quillmoor::Chat::Presentation {

class ChatUiLayoutUtility {
public:
    static constexpr float DefaultListItemHeight = 100;
    static constexpr float GroupListItemHeight = 128;
    static constexpr float GroupDetailsTopInset = 196;
    static constexpr float GroupDetailsFooterHeight = 80;
    static constexpr float GroupDetailsRequestsHeaderHeight = 40;
    static constexpr float GroupDetailsRequestItemHeight = 112;
    static constexpr float GroupDetailsRequestsMaxHeight = 240;
    static constexpr Platform::Color ModalBackdropColor{0, 0, 0, 0.55f};

    static bool ShouldApplyRuntimeLayout(const Platform::SceneObject* context);
    // The direct child "CloseBtn", else the object of the first button on or below the panel
    // (inactive ones too, in hierarchy order) that looks like a close button; nothing without one.
    static Platform::SceneObject* FindPanelCloseButton(Platform::SceneObject* panel);
    // Whether a button counts as a close button: by its name, or by its only text being a close mark.
    static bool IsCloseButton(const Platform::UI::Button& button);
    // Destroyed at the end of the frame; nothing for none.
    static void DestroySafe(Platform::SceneObject* object);

    // ---- windows ----
    static void StretchFullScreen(Platform::UI::RectTransform* element);
    static void ConfigureOverlayWindow(Platform::UI::RectTransform* root, Platform::UI::Canvas* canvas,
                                       Platform::UI::GraphicRaycaster* receiver, int sortingOrder);
    static void SuppressOverlayWindow(Platform::UI::Canvas* canvas, Platform::UI::GraphicRaycaster* receiver);
    static void EnsureWindowBlocksInput(Platform::SceneObject* window);
    static void EnsureModalBackdrop(Platform::SceneObject* window);
    static void EnsureModalLayerOrder(Platform::SceneObject* window);
    static void SetModalBackdropRaycast(Platform::SceneObject* window, bool block);
    static void EnsureOverlayInputEnabled(Platform::SceneObject* window);
    static void ConfigureModalPanel(Platform::SceneObject* panel, std::optional<Platform::Color> color = std::nullopt,
                                    bool tall = false);
    static void ApplyLuxuryWindowChrome(Platform::SceneObject* panel, bool tall = false);
    static void ClearDecorativeSurfaces(Platform::SceneObject* panel);
    static void DisableRaycastOnImage(Platform::SceneObject* element);
    // Every screen-state view below the panel, inactive ones too, loses its "InputBlocker".
    static void DisableScreenStateInputBlockers(Platform::SceneObject* panel);
    static void DisableRaycastsInSubtree(Platform::SceneObject* root, bool keepButtons);
    static void ApplyTopBand(Platform::UI::RectTransform* element, float height, float topOffset);
    static void ApplyFillArea(Platform::UI::RectTransform* element, float top, float bottom, float horizontal);
    static void ApplyHubLayout(Platform::SceneObject* hubWindow);
    // The chat hub's tab bar: a horizontal row of equal tabs that take touches on their buttons only.
    static void ApplyNavigationBar(Platform::SceneObject* bar);
    // Re-apply close button: the panel's close button placed and styled, when both are there.
    static void ReapplyCloseButton(Platform::SceneObject* panel);

    // ---- scroll lists and rows (chat_ui_list_layout.cpp) ----
    static void ConfigureScrollList(Platform::UI::ScrollRect* scroll, bool stretchScrollRoot);
    static void ConfigureChatMessageScrollList(Platform::UI::ScrollRect* scroll);
    static bool IsChatMessageScroll(const Platform::UI::ScrollRect* scroll);
    static void ConfigureScrollListContent(Platform::UI::RectTransform* content);
    static void ConfigureChatMessageListContent(Platform::UI::RectTransform* content);
    static void ConfigureMemberScrollContent(Platform::UI::RectTransform* content);
    static void PrepareDynamicScrollList(Platform::UI::ScrollRect* scroll, float rowHeight);
    static void ConfigureVerticalListItem(Platform::UI::RectTransform* row, float height);
    static void ConfigureConversationListItem(Platform::UI::RectTransform* row);
    static void ConfigureFriendListItem(Platform::UI::RectTransform* row);
    static void ConfigureGroupListItem(Platform::UI::RectTransform* row);
    static void ConfigureMemberListItem(Platform::UI::RectTransform* row);
    static void ConfigureFriendRequestListItem(Platform::UI::RectTransform* row);
    static void ConfigureUserSearchResultListItem(Platform::UI::RectTransform* row, float height);
    static void ConfigureChatMessageItem(Platform::UI::RectTransform* row);
    // Shows every row, recomputes the height, scrolls to the top and asks for a rebuild next frame.
    static void RebuildScrollContent(Platform::UI::RectTransform* content);
    // Margins, spacing and each active row's preferred height (100 without one); 0 without content.
    static float ApplyScrollContentHeight(Platform::UI::RectTransform* content);

    // ---- screen layouts (chat_ui_screen_layout.cpp), on a window's "Panel" ----
    static bool HasChatInput(Platform::SceneObject* panel);
    static void ApplyChatScreenLayout(Platform::SceneObject* panel);
    static void ConfigureChatInputWidget(Platform::SceneObject* inputBar);
    static void ReapplyChatHeaderLabels(Platform::SceneObject* panel);
    static void ApplyListScreenLayout(Platform::SceneObject* panel);
    static void ApplyGroupListScreenLayout(Platform::SceneObject* panel);
    static void ApplyGroupDetailsHeaderButton(Platform::SceneObject* button, float top, Platform::Color color);
    static void ApplyGroupDetailsLayout(Platform::SceneObject* panel);
    static void ApplyGroupDetailsFooterDock(Platform::SceneObject* panel);
    static void ApplyGroupDetailsRequestsSection(Platform::SceneObject* panel, float height, bool visible);
    // The members area's bottom inset (100 for a missing or locked panel).
    static float ApplyGroupDetailsDynamicInsets(Platform::SceneObject* panel, bool showRequests, int count);
    static Platform::UI::RectTransform* EnsureGroupDetailsRequestsScroll(Platform::SceneObject* section);
    static void ConfigureRequestsListContent(Platform::UI::RectTransform* content);

private:
    static bool GuardLayout(const Platform::SceneObject* context) { return !ShouldApplyRuntimeLayout(context); }
};

}  // namespace Quillmoor::Chat::Presentation
