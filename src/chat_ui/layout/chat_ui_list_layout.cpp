// The scroll lists of the chat screens: vertical only, clipped to their viewport, rows stacked
// from the top with fixed spacing and margins, each kind of row at its fixed height, and the
// content height recomputed after the rows change.

#include <algorithm>

#include "chat_ui/layout/chat_list_part.h"
#include "chat_ui/layout/chat_ui_layout_driver.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/rows/group_item_view.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "platform/ui/graphic.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using LayoutWords::Ensure;
using LayoutWords::Locked;

// What differs between the lists' contents; ListContentRule sets the rest the same way for all of
// them.
struct ListContentSpec {
    UI::TextAnchor alignment;
    float spacing;
    UI::RectOffset margins;
};

constexpr ListContentSpec ListGeneralContent{UI::TextAnchor::UpperLeft, 10, {0, 0, 8, 8}};
constexpr ListContentSpec ListMemberContent{UI::TextAnchor::UpperLeft, 12, {4, 4, 8, 8}};
constexpr ListContentSpec ListMessageContent{UI::TextAnchor::UpperCenter, 10, {28, 28, 12, 12}};
constexpr float ListSearchResultHeight = 148;

// The set viewport, or nothing (the toolkit answers the scroll view's own rectangle without one).
UI::RectTransform* ListViewport(const UI::ScrollRect& scroll) {
    UI::RectTransform* viewport = scroll.viewport();
    return viewport == scroll.sceneObject().GetComponent<UI::RectTransform>() ? nullptr : viewport;
}

// Looks at the ancestors only, so a scroll object's own name does not count: a list named
// RequestScroll is auxiliary through the RequestsSection above it, not by itself.
bool ListIsAuxiliary(const UI::ScrollRect& scroll) {
    for (const Platform::SceneObject* o = scroll.sceneObject().parent(); o; o = o->parent()) {
        const std::string& name = o->name();
        if (name == "RequestsPanel" || name == "AddFriendPanel" || name == "RequestsSection" || name == "RequestScroll")
            return true;
    }
    return false;
}

// Gives the viewport its touch handling, colour and clipping. The Mask is switched off, not
// removed, and RectMask2D clips in its place; a viewport without an image is still clipped.
void ListViewportRule(UI::RectTransform& viewport) {
    Platform::SceneObject& object = viewport.sceneObject();
    if (auto* image = object.GetComponent<UI::Image>()) {
        image->raycastTarget = true;
        image->SetColor(ChatUiTheme::ViewportColor());
    }
    if (auto* mask = object.GetComponent<UI::Mask>()) mask->SetEnabled(false);
    Ensure<UI::RectMask2D>(object);
}

void ListVerticalOnly(UI::ScrollRect& scroll) {
    scroll.horizontal = false;
    scroll.vertical = true;
    scroll.movementType = UI::ScrollRect::MovementType::Clamped;
}

// Hangs the content from the viewport's top edge so that it grows downward. Its height comes from
// the rows: each LayoutElement gives a preferred height, the layout group adds them up, and the
// fitter takes the sum.
void ListContentRule(UI::RectTransform& content, const ListContentSpec& spec) {
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetAnchoredPosition({0, 0});
    // Both vertical anchors sit at the top, so a zero delta also means zero height until the
    // fitter or ApplyScrollContentHeight sets a new one.
    content.SetSizeDelta({0, 0});
    content.SetLocalScale({1, 1, 1});
    Platform::SceneObject& object = content.sceneObject();
    ChatUiLayoutUtility::DisableRaycastOnImage(&object);
    auto& fitter = Ensure<UI::ContentSizeFitter>(object);
    fitter.horizontalFit = UI::ContentSizeFitter::FitMode::Unconstrained;
    fitter.verticalFit = UI::ContentSizeFitter::FitMode::PreferredSize;
    fitter.SetDirty();
    auto& layout = Ensure<UI::VerticalLayoutGroup>(object);
    layout.childAlignment = spec.alignment;
    layout.spacing = spec.spacing;
    layout.padding = spec.margins;
    layout.childControlWidth = true;
    layout.childControlHeight = true;
    layout.childForceExpandWidth = true;
    // With this on, a content taller than its rows would stretch them past their fixed height.
    layout.childForceExpandHeight = false;
    layout.SetDirty();
}

// Minimum and preferred height are the same, so the layout group has no room to squeeze the row.
// The sizes go back to the caller for the settings only some rows need.
UI::LayoutElement& ListRowRule(UI::RectTransform& row, float height) {
    row.SetAnchors({0, 1}, {1, 1});
    row.SetPivot({0.5f, 1});
    row.SetLocalScale({1, 1, 1});
    auto& sizes = Ensure<UI::LayoutElement>(row.sceneObject());
    sizes.SetMinHeight(height);
    sizes.SetPreferredHeight(height);
    sizes.SetFlexibleWidth(1);
    row.SetSizeDelta({0, height});
    return sizes;
}

// Tells a row's kind by the parts it carries, not by its object name.
bool ListRowHas(const Platform::SceneObject& row, ChatListPartKind kind) {
    for (IChatListPart* part : row.GetComponents<IChatListPart>())
        if (part->ListPartKind() == kind) return true;
    return false;
}

// A child without a rectangle reaches the rule as null, so a rule passed here has to accept that.
void ListEachDirectRow(UI::RectTransform& content, void (*rule)(UI::RectTransform*, float), float height) {
    Platform::SceneObject& object = content.sceneObject();
    for (std::size_t i = 0; i < object.childCount(); ++i) rule(LayoutWords::RectOf(&object.GetChild(i)), height);
}

}  // namespace

// Both marks are needed: the content's name and a message-list part on the scroll object itself.
// Missing either, the list is treated as an ordinary one.
bool ChatUiLayoutUtility::IsChatMessageScroll(const UI::ScrollRect* scroll) {
    if (!scroll) return false;
    UI::RectTransform* content = scroll->content();
    return content && content->sceneObject().name() == "MessageContent" &&
           ListRowHas(scroll->sceneObject(), ChatListPartKind::MessageList);
}

// Sets up a list of either sort. A chat message list is recognised only at the end and then handed
// to its own rule, which repeats the viewport work, stretches the root whatever stretchScrollRoot
// says and uses 80-high rows.
void ChatUiLayoutUtility::ConfigureScrollList(UI::ScrollRect* scroll, bool stretchScrollRoot) {
    if (!scroll || Locked(&scroll->sceneObject())) return;
    Platform::SceneObject& object = scroll->sceneObject();
    if (stretchScrollRoot) StretchFullScreen(LayoutWords::RectOf(&object));
    DisableRaycastOnImage(&object);
    ListVerticalOnly(*scroll);
    if (UI::RectTransform* viewport = ListViewport(*scroll)) {
        StretchFullScreen(viewport);
        ListViewportRule(*viewport);
        // Lists inside the request and search panels leave their touches to the rows.
        if (auto* image = viewport->sceneObject().GetComponent<UI::Image>()) {
            // Has to follow ListViewportRule, which has just turned touches on for the same image.
            image->raycastTarget = !ListIsAuxiliary(*scroll);
            image->SetColor(ChatUiTheme::ViewportColor());
        }
    }
    UI::RectTransform* content = scroll->content();
    if (!content) return;
    if (IsChatMessageScroll(scroll)) {
        ConfigureChatMessageScrollList(scroll);
        return;
    }
    ConfigureScrollListContent(content);
    // The 100 reaches only rows without a known part; a friend row, for instance, still becomes
    // 104.
    ListEachDirectRow(*content, &ChatUiLayoutUtility::ConfigureVerticalListItem, DefaultListItemHeight);
}

void ChatUiLayoutUtility::ConfigureChatMessageScrollList(UI::ScrollRect* scroll) {
    if (!scroll || Locked(&scroll->sceneObject())) return;
    Platform::SceneObject& object = scroll->sceneObject();
    StretchFullScreen(LayoutWords::RectOf(&object));
    DisableRaycastOnImage(&object);
    ListVerticalOnly(*scroll);
    if (UI::RectTransform* viewport = ListViewport(*scroll)) {
        StretchFullScreen(viewport);
        ListViewportRule(*viewport);
    }
    if (UI::RectTransform* content = scroll->content()) {
        ConfigureChatMessageListContent(content);
        Platform::SceneObject& contentObject = content->sceneObject();
        for (std::size_t i = 0; i < contentObject.childCount(); ++i)
            ConfigureChatMessageItem(LayoutWords::RectOf(&contentObject.GetChild(i)));
    }
}

void ChatUiLayoutUtility::ConfigureScrollListContent(UI::RectTransform* content) {
    if (content) ListContentRule(*content, ListGeneralContent);
}

void ChatUiLayoutUtility::ConfigureChatMessageListContent(UI::RectTransform* content) {
    if (content) ListContentRule(*content, ListMessageContent);
}

// Lays down the general rule first and then replaces alignment, spacing and margins with the
// member list's, so rows end up 12 apart instead of 10.
void ChatUiLayoutUtility::ConfigureMemberScrollContent(UI::RectTransform* content) {
    if (!content) return;
    ListContentRule(*content, ListGeneralContent);
    if (auto* layout = content->sceneObject().GetComponent<UI::VerticalLayoutGroup>()) {
        layout->childAlignment = ListMemberContent.alignment;
        layout->spacing = ListMemberContent.spacing;
        layout->padding = ListMemberContent.margins;
        layout->SetDirty();
    }
    Platform::SceneObject& object = content->sceneObject();
    for (std::size_t i = 0; i < object.childCount(); ++i)
        ConfigureMemberListItem(LayoutWords::RectOf(&object.GetChild(i)));
}

// Wakes a list as well as laying it out: scroll view, viewport and content are switched on. The
// scroll view's lock is not asked here, though conversation, friend and group rows still ask their
// own.
void ChatUiLayoutUtility::PrepareDynamicScrollList(UI::ScrollRect* scroll, float rowHeight) {
    if (!scroll) return;
    scroll->sceneObject().SetActive(true);
    ListVerticalOnly(*scroll);
    if (UI::RectTransform* viewport = ListViewport(*scroll)) {
        viewport->sceneObject().SetActive(true);
        Ensure<UI::RectMask2D>(viewport->sceneObject());
    }
    if (UI::RectTransform* content = scroll->content()) {
        content->sceneObject().SetActive(true);
        ListContentRule(*content, ListGeneralContent);
        ListEachDirectRow(*content, &ChatUiLayoutUtility::ConfigureVerticalListItem, rowHeight);
    }
}

// The first matching part picks the rule, in the order below, and brings its own height. The
// passed height counts only for a row with none of these parts: with 120, a plain row becomes 120
// but a member row 104.
void ChatUiLayoutUtility::ConfigureVerticalListItem(UI::RectTransform* row, float height) {
    if (!row) return;
    const Platform::SceneObject& object = row->sceneObject();
    if (ListRowHas(object, ChatListPartKind::Conversation)) return ConfigureConversationListItem(row);
    if (ListRowHas(object, ChatListPartKind::Friend)) return ConfigureFriendListItem(row);
    if (ListRowHas(object, ChatListPartKind::Group)) return ConfigureGroupListItem(row);
    if (ListRowHas(object, ChatListPartKind::Member)) return ConfigureMemberListItem(row);
    if (ListRowHas(object, ChatListPartKind::FriendRequest)) return ConfigureFriendRequestListItem(row);
    if (ListRowHas(object, ChatListPartKind::SearchResult))
        return ConfigureUserSearchResultListItem(row, ListSearchResultHeight);
    ListRowRule(*row, height);
}

void ChatUiLayoutUtility::ConfigureConversationListItem(UI::RectTransform* row) {
    if (!row || Locked(&row->sceneObject())) return;
    ListRowRule(*row, 88);
}

void ChatUiLayoutUtility::ConfigureFriendListItem(UI::RectTransform* row) {
    if (!row || Locked(&row->sceneObject())) return;
    ListRowRule(*row, 104);
}

void ChatUiLayoutUtility::ConfigureGroupListItem(UI::RectTransform* row) {
    if (!row || Locked(&row->sceneObject())) return;
    ListRowRule(*row, GroupListItemHeight);
    // Comes after the row rule, so the view is refreshed with the new height already set.
    if (auto* view = row->sceneObject().GetComponent<GroupItemView>()) view->RefreshLayout();
}

void ChatUiLayoutUtility::ConfigureMemberListItem(UI::RectTransform* row) {
    if (!row) return;
    UI::LayoutElement& sizes = ListRowRule(*row, 104);
    // A row flagged to be ignored would drop out of the stacking and lie over its neighbours, so
    // the flag is cleared each time.
    sizes.SetIgnoreLayout(false);
    sizes.SetFlexibleHeight(0);
}

void ChatUiLayoutUtility::ConfigureFriendRequestListItem(UI::RectTransform* row) {
    if (!row) return;
    ListRowRule(*row, 112);
    if (auto* image = row->sceneObject().GetComponent<UI::Image>()) ChatUiTheme::ApplyListRowBackground(image);
}

void ChatUiLayoutUtility::ConfigureUserSearchResultListItem(UI::RectTransform* row, float height) {
    if (!row) return;
    ListRowRule(*row, height);
    if (auto* image = row->sceneObject().GetComponent<UI::Image>()) ChatUiTheme::ApplyListRowBackground(image);
}

// Puts a message row back to 80 high on each pass, whatever height it had before; zero flexible
// height keeps the group from adding to it.
void ChatUiLayoutUtility::ConfigureChatMessageItem(UI::RectTransform* row) {
    if (!row || Locked(&row->sceneObject())) return;
    UI::LayoutElement& sizes = ListRowRule(*row, 80);
    row->SetAnchoredPosition({0, 0});
    sizes.SetMinWidth(0);
    sizes.SetPreferredWidth(-1);
    sizes.SetFlexibleHeight(0);
}

// Adds the height up directly, without waiting for a rebuild. Three active member rows of 104 give
// 16 for the margins, 312 for the rows and 2 × 12 for the gaps, 352 in all.
float ChatUiLayoutUtility::ApplyScrollContentHeight(UI::RectTransform* content) {
    if (!content) return 0;
    Platform::SceneObject& object = content->sceneObject();
    auto* layout = object.GetComponent<UI::VerticalLayoutGroup>();
    // Without a layout group or rows the present height is reported and left unchanged.
    if (!layout || object.childCount() == 0) return content->size().y;
    float height = layout->padding.top + layout->padding.bottom;
    bool first = true;
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        Platform::SceneObject& child = object.GetChild(i);
        if (!child.activeSelf()) continue;
        // Gaps go between active rows only, hence a flag instead of the index: if row 0 is hidden,
        // row 1 adds no gap.
        if (!first) height += layout->spacing;
        first = false;
        auto* sizes = child.GetComponent<UI::LayoutElement>();
        height += sizes && sizes->preferredHeight() > 0 ? sizes->preferredHeight() : DefaultListItemHeight;
    }
    content->SetSizeWithCurrentAnchors(UI::Axis::Vertical, height);
    return height;
}

// Rows are switched on first because ApplyScrollContentHeight skips inactive ones. The height and
// the immediate rebuild come before the scroll position, which depends on the content's height.
void ChatUiLayoutUtility::RebuildScrollContent(UI::RectTransform* content) {
    if (!content) return;
    Platform::SceneObject& object = content->sceneObject();
    if (!object.activeInHierarchy()) object.SetActive(true);
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    content->SetAnchoredPosition({0, 0});
    for (std::size_t i = 0; i < object.childCount(); ++i)
        if (!object.GetChild(i).activeSelf()) object.GetChild(i).SetActive(true);
    ApplyScrollContentHeight(content);
    UI::LayoutRebuilder::ForceRebuildLayoutImmediate(*content);
    // Set after the immediate rebuild, so it takes effect with the one requested below; a message
    // list's centred alignment is replaced here.
    if (auto* layout = object.GetComponent<UI::VerticalLayoutGroup>()) layout->childAlignment = UI::TextAnchor::UpperLeft;
    if (auto* scroll = object.GetComponentInParent<UI::ScrollRect>(true)) scroll->SetVerticalNormalizedPosition(1);
    // Picks up what still changes after this call in the same frame.
    ChatUiLayoutDriver::RequestLayoutRebuild(content);
}

}  // namespace Quillmoor::Chat::Presentation
