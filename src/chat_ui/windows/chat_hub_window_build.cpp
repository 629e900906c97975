// The hub's template in code: the named objects the hub and the run-time layout look for. The
// run-time layout places and styles them on the first opening.

#include "chat_ui/windows/chat_hub_window.h"

#include "platform/ui/canvas.h"
#include "platform/ui/scroll_rect.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;

// The new node takes its parent's layer and a rect stretched over the parent, so a node that
// nobody places later simply fills it. Creation order is also sibling order, and later UI siblings
// draw over earlier ones, so the order of calls to this helper matters.
Platform::SceneObject& HubBuildNode(Platform::SceneObject& parent, const char* name) {
    Platform::SceneObject& object = parent.CreateChild(name);
    object.SetLayer(parent.layer());
    UI::EnsureRectTransform(object).Stretch();
    return object;
}

UI::TextLabel& HubBuildLabel(Platform::SceneObject& parent, const char* name) {
    auto& label = HubBuildNode(parent, name).AddComponent<UI::TextLabel>();
    // Touches have to go through the caption to the button image behind it.
    label.raycastTarget = false;
    return label;
}

// The image serves both as the graphic the button tints and as the surface touches hit, since the
// caption takes none. A caller that needs the caption passes label; the close button passes
// nothing and its caption is left unreferenced.
UI::Button& HubBuildButton(Platform::SceneObject& parent, const char* name, UI::TextLabel** label = nullptr) {
    Platform::SceneObject& object = HubBuildNode(parent, name);
    auto& image = object.AddComponent<UI::Image>();
    auto& button = object.AddComponent<UI::Button>();
    button.SetTargetGraphic(&image);
    UI::TextLabel& text = HubBuildLabel(object, "Label");
    if (label) *label = &text;
    return button;
}

// Plain pointers to objects that live in the scene tree. They only carry one tab's parts back to
// Build, which copies them into the hub's refs.
struct HubBuildTab {
    Platform::SceneObject* panel;
    ChatScreenStateView* state;
    UI::RectTransform* listRoot;
};

// Nests State under the panel, and under State the four overlays plus InputBlocker. Rows belong in
// the innermost node of Content > Scroll > Viewport > List, which is returned as listRoot. The
// names are part of the contract: the state view finds InputBlocker by name among its direct
// children.
HubBuildTab HubBuildTabPanel(Platform::SceneObject& content, const char* name) {
    Platform::SceneObject& panel = HubBuildNode(content, name);
    Platform::SceneObject& stateObject = HubBuildNode(panel, "State");
    // The view is added before its overlays exist. Its Awake copes with that, because it skips
    // empty refs and a missing blocker.
    auto& state = stateObject.AddComponent<ChatScreenStateView>();
    Platform::SceneObject& contentRoot = HubBuildNode(stateObject, "Content");
    Platform::SceneObject& scrollObject = HubBuildNode(contentRoot, "Scroll");
    auto& scroll = scrollObject.AddComponent<UI::ScrollRect>();
    Platform::SceneObject& viewport = HubBuildNode(scrollObject, "Viewport");
    viewport.AddComponent<UI::Image>();
    // Clips the rows to the viewport while the scroll rect moves List behind it.
    viewport.AddComponent<UI::RectMask2D>();
    Platform::SceneObject& list = HubBuildNode(viewport, "List");
    scroll.SetViewport(viewport.GetComponent<UI::RectTransform>());
    scroll.SetContent(list.GetComponent<UI::RectTransform>());
    Platform::SceneObject& loading = HubBuildNode(stateObject, "Loading");
    HubBuildLabel(loading, "Text").SetText("...");
    Platform::SceneObject& empty = HubBuildNode(stateObject, "Empty");
    Platform::SceneObject& error = HubBuildNode(stateObject, "Error");
    Platform::SceneObject& blocker = HubBuildNode(stateObject, "InputBlocker");
    // Fully transparent, yet still able to take touches: whether it does is decided by
    // raycastTarget and the active flag, which the state view sets, not by its alpha.
    blocker.AddComponent<UI::Image>().SetColor({0, 0, 0, 0});
    // The view reaches its overlays through these refs and not by name, so an overlay left out
    // here would never be shown or hidden.
    state._loadingRoot = &loading;
    state._contentRoot = &contentRoot;
    state._emptyRoot = &empty;
    state._errorRoot = &error;
    state._emptyText = &HubBuildLabel(empty, "Text");
    state._errorText = &HubBuildLabel(error, "Text");
    return {&panel, &state, list.GetComponent<UI::RectTransform>()};
}

}  // namespace

// The hub component goes onto the root before the rest is built, so each part can be stored in its
// ref as soon as it exists. The conversation row template is not among the objects made here.
ChatHubWindow& ChatHubWindow::Build(Platform::SceneObject& parent) {
    Platform::SceneObject& root = HubBuildNode(parent, "ChatHubWindow");
    root.AddComponent<UI::Canvas>();
    root.AddComponent<UI::GraphicRaycaster>();
    auto& hub = root.AddComponent<ChatHubWindow>();
    // Made before Panel, so that as the earlier sibling it draws behind it.
    HubBuildNode(root, "ModalBackdrop").AddComponent<UI::Image>();
    // Must stay a direct child of the root under this name: EnsureVisibleLayout looks it up that
    // way and skips the panel's chrome and layout when it finds nothing.
    Platform::SceneObject& panel = HubBuildNode(root, "Panel");
    panel.AddComponent<UI::Image>();
    Platform::SceneObject& header = HubBuildNode(panel, "Header");
    hub._titleText = &HubBuildLabel(header, "Title");
    hub._closeButton = &HubBuildButton(panel, "CloseBtn");
    Platform::SceneObject& navigation = HubBuildNode(panel, "Navigation");
    // One variable serves all three tabs. Each HubBuildButton call overwrites it, so it has to be
    // copied into the hub before the next call.
    UI::TextLabel* label = nullptr;
    hub._directTabButton = &HubBuildButton(navigation, "DirectTab", &label);
    hub._directTabLabel = label;
    hub._groupsTabButton = &HubBuildButton(navigation, "GroupsTab", &label);
    hub._groupsTabLabel = label;
    hub._friendsTabButton = &HubBuildButton(navigation, "FriendsTab", &label);
    hub._friendsTabLabel = label;
    Platform::SceneObject& content = HubBuildNode(panel, "ContentRoot");
    // All three panels fill the same ContentRoot and are left active here, so until a tab is
    // chosen the last one made, FriendsPanel, lies on top.
    const HubBuildTab direct = HubBuildTabPanel(content, "DirectPanel");
    const HubBuildTab groups = HubBuildTabPanel(content, "GroupsPanel");
    const HubBuildTab friends = HubBuildTabPanel(content, "FriendsPanel");
    hub._directPanel = direct.panel;
    hub._directPanelState = direct.state;
    hub._directListRoot = direct.listRoot;
    hub._groupsPanel = groups.panel;
    hub._groupsPanelState = groups.state;
    hub._groupsListRoot = groups.listRoot;
    hub._friendsPanel = friends.panel;
    hub._friendsPanelState = friends.state;
    hub._friendsListRoot = friends.listRoot;

    // Row templates, kept inactive under the hub.
    Platform::SceneObject& groupRow = HubBuildNode(root, "GroupItemTemplate");
    groupRow.AddComponent<UI::Image>();
    groupRow.AddComponent<UI::Button>();
    hub._groupItemTemplate = &groupRow.AddComponent<GroupItemView>();
    groupRow.SetActive(false);
    Platform::SceneObject& friendRow = HubBuildNode(root, "FriendItemTemplate");
    friendRow.AddComponent<UI::Image>();
    hub._friendItemTemplate = &friendRow.AddComponent<FriendItemView>();
    friendRow.SetActive(false);
    // Switched off last, with the refs set, so the caller receives a complete but hidden window.
    root.SetActive(false);
    return hub;
}

}  // namespace Quillmoor::Chat::Presentation
