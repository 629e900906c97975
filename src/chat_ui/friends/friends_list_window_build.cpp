// The friends window's template in code: the named objects the window and the run-time layout look
// for. The add-friend and requests panels are left out: the window builds them at its first opening.

#include "chat_ui/friends/friends_list_window.h"

#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_rect.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;

// Gives the child its parent's layer and stretches it over the parent, so this template carries no
// sizes of its own. It also guarantees the RectTransform that Build later fetches from the
// viewport and the list.
Platform::SceneObject& FriendsBuildNode(Platform::SceneObject& parent, const char* name) {
    Platform::SceneObject& object = parent.CreateChild(name);
    object.SetLayer(parent.layer());
    UI::EnsureRectTransform(object).Stretch();
    return object;
}

// Labels ignore raycasts, so a tap on a caption such as the one in the close button reaches the
// graphic beneath it.
UI::TextLabel& FriendsBuildLabel(Platform::SceneObject& parent, const char* name) {
    auto& label = FriendsBuildNode(parent, name).AddComponent<UI::TextLabel>();
    label.raycastTarget = false;
    return label;
}

}  // namespace

// Returns the window component on the new root. The root is left inactive, so it has to be
// activated before anything shows. Creation order matters throughout, because later siblings are
// drawn over earlier ones: the backdrop comes before the panel for that reason.
FriendsListWindow& FriendsListWindow::Build(Platform::SceneObject& parent) {
    Platform::SceneObject& root = FriendsBuildNode(parent, "FriendsListWindow");
    root.AddComponent<UI::Canvas>();
    root.AddComponent<UI::GraphicRaycaster>();
    auto& window = root.AddComponent<FriendsListWindow>();
    FriendsBuildNode(root, "ModalBackdrop").AddComponent<UI::Image>();
    Platform::SceneObject& panel = FriendsBuildNode(root, "Panel");
    panel.AddComponent<UI::Image>();
    Platform::SceneObject& header = FriendsBuildNode(panel, "Header");
    window._headerTitle = &FriendsBuildLabel(header, "Title");

    Platform::SceneObject& stateObject = FriendsBuildNode(panel, "ScreenState");
    auto& state = stateObject.AddComponent<ChatScreenStateView>();
    Platform::SceneObject& content = FriendsBuildNode(stateObject, "Content");
    Platform::SceneObject& scrollObject = FriendsBuildNode(content, "Scroll");
    auto& scroll = scrollObject.AddComponent<UI::ScrollRect>();
    // The viewport clips and the list moves inside it. The same list object becomes the window's
    // _listRoot, so whatever is parented there scrolls and is cut off at the viewport's edge.
    Platform::SceneObject& viewport = FriendsBuildNode(scrollObject, "Viewport");
    viewport.AddComponent<UI::Image>();
    viewport.AddComponent<UI::RectMask2D>();
    Platform::SceneObject& list = FriendsBuildNode(viewport, "List");
    scroll.SetViewport(viewport.GetComponent<UI::RectTransform>());
    scroll.SetContent(list.GetComponent<UI::RectTransform>());
    window._listRoot = list.GetComponent<UI::RectTransform>();
    // Loading, Empty and Error are siblings of Content, not children, so hiding Content does not
    // hide them.
    Platform::SceneObject& loading = FriendsBuildNode(stateObject, "Loading");
    FriendsBuildLabel(loading, "Text").SetText("...");
    Platform::SceneObject& empty = FriendsBuildNode(stateObject, "Empty");
    Platform::SceneObject& error = FriendsBuildNode(stateObject, "Error");
    // Alpha 0 keeps this image invisible. Being created after the four state roots, it lies above
    // them.
    FriendsBuildNode(stateObject, "InputBlocker").AddComponent<UI::Image>().SetColor({0, 0, 0, 0});
    state._loadingRoot = &loading;
    state._contentRoot = &content;
    state._emptyRoot = &empty;
    state._errorRoot = &error;
    state._emptyText = &FriendsBuildLabel(empty, "Text");
    state._errorText = &FriendsBuildLabel(error, "Text");
    window._screenState = &state;

    // The close mark is drawn last, above the panels built at run time.
    Platform::SceneObject& close = FriendsBuildNode(panel, "\u00d7Button");
    auto& closeImage = close.AddComponent<UI::Image>();
    auto& closeButton = close.AddComponent<UI::Button>();
    closeButton.SetTargetGraphic(&closeImage);
    FriendsBuildLabel(close, "Label").SetText("\u00d7");
    window._backButton = &closeButton;
    root.SetActive(false);
    return window;
}

}  // namespace Quillmoor::Chat::Presentation
