/*
 * Drives the chat hub: a window with three tabs that also acts as navigator for the chat windows
 * opened on top of it. The Open… calls go through Navigate, which looks up a route in childRoutes,
 * has PrepareChatModal swap the hub panel for the child window, and then lets the route open the
 * child on its argument. When the child closes, OnChildClosed brings the panel back unless the
 * player is leaving for a match. Buttons, labels and the item template are taken from the scene
 * where present and built in code otherwise, except that a locked layout gets no added buttons or
 * repositioning. Service and click subscriptions live in handler lists that are cleared before
 * being filled again, so setup may run repeatedly.
 */
#include "chat_ui/windows/chat_hub_window.h"

#include <algorithm>

#include "chat_ui/conversation/group_chat_window.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "chat_ui/friends/friends_list_window.h"
#include "chat_ui/groups/group_hub_routes.h"
#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_standard.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "home_ui/standin_online_overlay_host.h"
#include "platform/resources/resources.h"
#include "platform/scene/prototypes.h"
#include "platform/ui/canvas.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using Core::Modules::GUI::Window;
using Application::ChatUiStrings;
using Role = ChatUiStandard::ActionRole;

// An empty string counts as blank too, because find_first_not_of returns npos when there is
// nothing to find.
bool HubBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// The role comes from the object's name, so renaming a button can change its look:
// "AddFriendButton" and "CreateGroupButton" give Primary, while "BrowseFriendsButton" gives
// Secondary.
Role HubActionRole(std::string_view objectName) {
    return objectName.find("AddFriend") != std::string_view::npos || objectName.find("Create") != std::string_view::npos
               ? Role::Primary
               : Role::Secondary;
}

// Builds a bare button with a stretched, empty label. The caller still has to set the text,
// styling and rect. Both new objects take the parent's layer.
UI::Button& HubMakeButton(Platform::SceneObject& parent, const char* name) {
    Platform::SceneObject& object = parent.CreateChild(name);
    object.SetLayer(parent.layer());
    UI::EnsureRectTransform(object);
    auto& image = object.AddComponent<UI::Image>();
    image.raycastTarget = true;
    auto& button = object.AddComponent<UI::Button>();
    button.SetTargetGraphic(&image);
    Platform::SceneObject& label = object.CreateChild("Label");
    label.SetLayer(parent.layer());
    LayoutWords::Stretch(UI::EnsureRectTransform(label));
    label.AddComponent<UI::TextLabel>();
    return button;
}

UI::Button* HubChildButton(Platform::SceneObject* parent, std::string_view name) {
    Platform::SceneObject* child = LayoutWords::DirectChild(parent, name);
    return child ? child->GetComponent<UI::Button>() : nullptr;
}

// Accepts null so that callers can pass optional panels without a check of their own.
void HubShow(Platform::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

void HubStretchOverParent(Platform::SceneObject* object) {
    if (UI::RectTransform* rect = LayoutWords::RectOf(object)) LayoutWords::Stretch(*rect);
}

}  // namespace

// Fills the route table, indexed by ChatHubChild. In each route, find locates the child window and
// open points it at its argument. PrepareChatModal and Navigate test both for being set before
// calling them.
ChatHubWindow::ChatHubWindow() {
    _sortingOrder = HubSortingOrder;
    // The lambdas capture nothing and receive the hub as a parameter. That matters because the
    // copy constructor copies childRoutes: a captured this would leave the copy's routes working
    // on the source hub.
    childRoutes[static_cast<std::size_t>(ChatHubChild::DirectChat)] = ChildRoute{
        [](ChatHubWindow& hub) -> Window* {
            ChatUi::DirectChatWindow* direct = nullptr;
            return hub.TryGetModal(direct) ? direct : nullptr;
        },
        [](Window& window, const std::string& userId, int) {
            if (auto* direct = dynamic_cast<ChatUi::DirectChatWindow*>(&window)) direct->OpenForUser(userId);
        }};
    childRoutes[static_cast<std::size_t>(ChatHubChild::GroupChat)] = ChildRoute{
        [](ChatHubWindow& hub) -> Window* {
            GroupChatWindow* group = nullptr;
            return hub.TryGetModal(group) ? group : nullptr;
        },
        [](Window& window, const std::string& groupId, int) {
            if (auto* group = dynamic_cast<GroupChatWindow*>(&window)) group->OpenForGroup(groupId);
        }};
    RegisterGroupHubRoutes(*this);
    childRoutes[static_cast<std::size_t>(ChatHubChild::FriendsList)] = ChildRoute{
        [](ChatHubWindow& hub) -> Window* {
            FriendsListWindow* friends = nullptr;
            return hub.TryGetModal(friends) ? friends : nullptr;
        },
        [](Window& window, const std::string& groupId, int mode) {
            auto* friends = dynamic_cast<FriendsListWindow*>(&window);
            if (!friends) return;
            // One window serves four uses, chosen by mode. The group id is used for an invite
            // alone, and a mode matching none of the three tests, such as FriendsListPlain, shows
            // the ordinary list.
            if (mode == FriendsListGroupInvite) friends->OpenGroupInvite(groupId);
            else if (mode == FriendsListAddFriend) friends->OpenAddFriend();
            else if (mode == FriendsListRequests) friends->OpenRequests();
            else friends->OpenList();
        }};
}

// Copies the scene references and the routes, but not the service, button and child subscriptions,
// nor _activeTab, _loadVersion and _leavingForGameplay. The copied references still point at the
// source's objects until RemapRefs runs.
ChatHubWindow::ChatHubWindow(const ChatHubWindow& o)
    : ChatHubWindowBase(o), IChatNavigator(), _closeButton(o._closeButton), _titleText(o._titleText),
      _directTabButton(o._directTabButton), _groupsTabButton(o._groupsTabButton), _friendsTabButton(o._friendsTabButton),
      _directTabLabel(o._directTabLabel), _groupsTabLabel(o._groupsTabLabel), _friendsTabLabel(o._friendsTabLabel),
      _directPanel(o._directPanel), _groupsPanel(o._groupsPanel), _friendsPanel(o._friendsPanel),
      _directPanelState(o._directPanelState), _groupsPanelState(o._groupsPanelState),
      _friendsPanelState(o._friendsPanelState), _directListRoot(o._directListRoot), _groupsListRoot(o._groupsListRoot),
      _friendsListRoot(o._friendsListRoot), _conversationItemTemplate(o._conversationItemTemplate),
      _groupItemTemplate(o._groupItemTemplate), _friendItemTemplate(o._friendItemTemplate),
      _openGroupListButton(o._openGroupListButton), _openFriendsListButton(o._openFriendsListButton),
      _addFriendButton(o._addFriendButton), _friendRequestsButton(o._friendRequestsButton),
      _createGroupButton(o._createGroupButton), childRoutes(o.childRoutes) {}

// Has one line for each reference taken over in the copy constructor. A new reference field must
// be added in both places, or a copied hub would keep pointing at the source hub's object.
void ChatHubWindow::RemapRefs(const Platform::RefRemapper& r) {
    ChatHubWindowBase::RemapRefs(r);
    r.Remap(_closeButton);
    r.Remap(_titleText);
    r.Remap(_directTabButton);
    r.Remap(_groupsTabButton);
    r.Remap(_friendsTabButton);
    r.Remap(_directTabLabel);
    r.Remap(_groupsTabLabel);
    r.Remap(_friendsTabLabel);
    r.Remap(_directPanel);
    r.Remap(_groupsPanel);
    r.Remap(_friendsPanel);
    r.Remap(_directPanelState);
    r.Remap(_groupsPanelState);
    r.Remap(_friendsPanelState);
    r.Remap(_directListRoot);
    r.Remap(_groupsListRoot);
    r.Remap(_friendsListRoot);
    r.Remap(_conversationItemTemplate);
    r.Remap(_groupItemTemplate);
    r.Remap(_friendItemTemplate);
    r.Remap(_openGroupListButton);
    r.Remap(_openFriendsListButton);
    r.Remap(_addFriendButton);
    r.Remap(_friendRequestsButton);
    r.Remap(_createGroupButton);
}

// Looked up on each call rather than cached. The result is null when the hub has no direct child
// of that name, so callers check it.
Platform::SceneObject* ChatHubWindow::Panel() const { return LayoutWords::DirectChild(&sceneObject(), "Panel"); }

// ---- service ----

void ChatHubWindow::BindService(HomeDesign::Ui_Menus::IChatApplicationService* service) {
    // The home screen holds the narrow view; the hub needs the whole service behind it.
    BindService(dynamic_cast<Application::IChatApplicationService*>(service));
}

void ChatHubWindow::BindService(Application::IChatApplicationService* service) {
    // The old subscriptions go first, so binding again does not make one service event run a
    // handler twice. Binding null therefore leaves the hub subscribed to nothing, after both bases
    // have been told. The overload above also ends here with null if its argument does not
    // implement the full service.
    _serviceHandlers.clear();
    ChatHubWindowBase::BindService(service);
    HomeDesign::Ui_Menus::ChatHubWindow::BindService(service);
    if (!service) return;
    // Handlers hold a Ref instead of a raw this and test it on each event, so an event arriving
    // after the hub is gone does nothing.
    Platform::Ref<ChatHubWindow> self(this);
    _serviceHandlers.emplace_back(service->FriendsChanged.Subscribe([self] {
        if (ChatHubWindow* hub = self.Get()) hub->OnFriendsChanged();
    }));
    _serviceHandlers.emplace_back(service->ConversationsChanged.Subscribe([self] {
        if (ChatHubWindow* hub = self.Get()) hub->OnConversationsChanged();
    }));
    _serviceHandlers.emplace_back(service->GroupsChanged.Subscribe([self] {
        if (ChatHubWindow* hub = self.Get()) hub->OnGroupsChanged();
    }));
    _serviceHandlers.emplace_back(
        service->UserPresenceChanged.Subscribe([self](const std::string& userId, Domain::ChatPresenceStatus status) {
            if (ChatHubWindow* hub = self.Get()) hub->OnUserPresenceChanged(userId, status);
        }));
}

void ChatHubWindow::OnDestroy() {
    _serviceHandlers.clear();
    ChatHubWindowBase::OnDestroy();
}

// ---- opening and closing ----

void ChatHubWindow::Init() {
    _sortingOrder = HubSortingOrder;
    // The template has to exist before the base initialisation runs; Open keeps the same order.
    EnsureConversationItemTemplate();
    ChatHubWindowBase::Init();
    ApplyHubTheme();
    const bool locked = LayoutWords::Locked(&sceneObject());
    // A locked layout keeps its authored arrangement: no buttons are created and nothing is moved.
    // Theme and click wiring still apply to the buttons it already has.
    if (!locked) EnsureTabActionButtons();
    WireButtons();
    if (!locked) {
        NormalizeTabPanels();
        ChatUiLayoutUtility::ApplyHubLayout(&sceneObject());
    }
    CloseAllModals();
}

void ChatHubWindow::Open() {
    // Must be reset before children are closed and shown again. CloseForGameplay leaves it true,
    // and while it is true OnChildClosed would not bring the hub panel back.
    _leavingForGameplay = false;
    CloseAllModals();
    ShowHubPanel(true);
    _sortingOrder = HubSortingOrder;
    EnsureConversationItemTemplate();
    ChatHubWindowBase::Open();
    const bool locked = LayoutWords::Locked(&sceneObject());
    if (!locked) {
        ChatUiLayoutUtility::EnsureWindowBlocksInput(&sceneObject());
        ChatUiLayoutUtility::ApplyHubLayout(&sceneObject());
    }
    ApplyHubTheme();
    if (!locked) EnsureTabActionButtons();
    // EnsureTabActionButtons has already wired the buttons when the layout is unlocked, so this
    // call is what covers a locked one. Repeating it is harmless because WireButtons starts by
    // clearing.
    WireButtons();
    // The number changes before the refresh starts, so loads begun under an earlier number can be
    // told apart from this one. OnTabClicked does the same, and CloseForGameplay changes it
    // without starting a new load.
    ++_loadVersion;
    ShowTab(ChatHubTab::Direct);
    StartActiveTabRefresh();
}

void ChatHubWindow::OnBackBtnPressed() { ClosedByPlayer(); }

void ChatHubWindow::ClosedByPlayer() {
    // Listeners are told before the hub closes, so they run while it is still open. The back
    // button and the close button both come through here, whereas CloseForGameplay calls Close
    // directly and skips this notification.
    Closed.Raise();
    Close();
}

// Takes down the children and then the hub without letting the hub panel reappear. The flag set
// here stays on until the next Open.
void ChatHubWindow::CloseForGameplay() {
    ++_loadVersion;
    _leavingForGameplay = true;
    for (Window* child : ChildWindows()) {
        // The subscription is dropped before Close, so a Closed event raised by the child cannot
        // reach OnChildClosed. Together with the flag above, this keeps the hub from showing
        // itself halfway through the exit.
        std::erase_if(_childClosed, [child](const auto& entry) { return entry.first.Get() == child; });
        child->Close();
        // Chat windows do their own input suppression. For other windows it is done from outside,
        // on their canvas and raycaster.
        if (auto* chat = dynamic_cast<IChatWindow*>(child))
            chat->SuppressOverlayInput();
        else
            ChatUiLayoutUtility::SuppressOverlayWindow(child->sceneObject().GetComponent<UI::Canvas>(),
                                                       child->sceneObject().GetComponent<UI::GraphicRaycaster>());
        child->sceneObject().SetActive(false);
    }
    ShowHubPanel(false);
    Close();
    SuppressOverlayInput();
    sceneObject().SetActive(false);
}

void ChatHubWindow::OnEnable() {
    ChatHubWindowBase::OnEnable();
    // Click handlers follow the enabled state: they are attached after the base has enabled and
    // dropped before it disables, so a disabled hub holds no click subscriptions.
    WireButtons();
}

void ChatHubWindow::OnDisable() {
    UnwireButtons();
    ChatHubWindowBase::OnDisable();
}

// ---- children ----

std::vector<Window*> ChatHubWindow::ChildWindows() {
    // Merges two sources, chat windows in the hierarchy (inactive ones included) and the
    // registered modals. A window found in both is listed once and the hub itself is left out. The
    // result is a separate vector, so callers can close windows while looping without walking
    // modalWindows itself.
    std::vector<Window*> children;
    auto add = [&](Window* window) {
        if (window && window != this && std::find(children.begin(), children.end(), window) == children.end())
            children.push_back(window);
    };
    for (IChatWindow* chat : sceneObject().GetComponentsInChildren<IChatWindow>(true)) add(&chat->AsWindow());
    for (const auto& modal : modalWindows) add(modal.Get());
    return children;
}

void ChatHubWindow::CloseAllModals() {
    for (Window* child : ChildWindows()) {
        if (auto* chat = dynamic_cast<IChatWindow*>(child))
            chat->SuppressOverlayInput();
        else
            ChatUiLayoutUtility::SuppressOverlayWindow(child->sceneObject().GetComponent<UI::Canvas>(),
                                                       child->sceneObject().GetComponent<UI::GraphicRaycaster>());
        // Input is suppressed for every child, but Close runs just for those whose own active flag
        // is set. A child hidden merely by an inactive parent still counts as active here.
        if (child->sceneObject().activeSelf()) child->Close();
    }
}

// Panel and backdrop change together. If the panel were hidden alone, the hub's backdrop would go
// on catching input meant for the child window.
void ChatHubWindow::ShowHubPanel(bool shown) {
    HubShow(Panel(), shown);
    ChatUiLayoutUtility::SetModalBackdropRaycast(&sceneObject(), shown);
}

Window* ChatHubWindow::PrepareChatModal(ChatHubChild kind) {
    const ChildRoute& route = childRoutes[static_cast<std::size_t>(kind)];
    Window* child = route.find ? route.find(*this) : nullptr;
    if (!child) {
        // With no window to open, the hub panel is shown so the player is not left without a
        // screen. Returning null makes Navigate stop.
        ShowHubPanel(true);
        return nullptr;
    }
    // Children are closed before the panel is hidden. A closing child can lead to OnChildClosed,
    // which shows the panel, so the opposite order could leave the hub visible behind the new
    // window.
    CloseAllModals();
    ShowHubPanel(false);
    // Service, navigator and sorting order are set here, before Navigate calls the route's open,
    // so the child has them by the time it loads its content.
    if (auto* chat = dynamic_cast<IChatWindow*>(child)) {
        chat->BindService(ChatService());
        chat->BindNavigator(this);
        chat->SetSortingOrder(ChildSortingOrder);
        chat->EnsureVisibleLayout();
    }
    child->sceneObject().SetAsLastSibling();
    HubShow(LayoutWords::DirectChild(&child->sceneObject(), "Panel"), true);
    // Removes this child's earlier entry as well as entries whose window no longer exists. Opening
    // the same chat twice therefore leaves one entry, and one close gives one OnChildClosed call.
    std::erase_if(_childClosed, [child](const auto& entry) { return entry.first.Get() == child || !entry.first; });
    Platform::Ref<ChatHubWindow> self(this);
    Platform::Ref<Window> childRef(child);
    _childClosed.emplace_back(childRef, child->Closed.Subscribe([self, childRef](Core::Modules::GUI::UiWidget&) {
        ChatHubWindow* hub = self.Get();
        Window* closed = childRef.Get();
        if (hub && closed) hub->OnChildClosed(*closed);
    }));
    return child;
}

void ChatHubWindow::OnChildClosed(Window& child) {
    // Once per opening: the handler goes before anything else runs.
    std::erase_if(_childClosed, [&child](const auto& entry) { return entry.first.Get() == &child; });
    // In two cases the panel stays hidden after a child closes: the hub is being left for
    // gameplay, or the online match overlay is open and the hub would appear over it.
    if (_leavingForGameplay) return;
    if (HomeDesign::Ui_Menus::OnlineMatch3OverlayHost::IsOpen()) return;
    ShowHubPanel(true);
    if (!LayoutWords::Locked(&sceneObject())) ChatUiLayoutUtility::ApplyHubLayout(&sceneObject());
}

void ChatHubWindow::Navigate(ChatHubChild kind, const std::string& argument, int mode, bool needsId) {
    // A blank id is refused before anything is touched, so OpenDirectChat("  ") leaves the current
    // window as it was. OpenGroupList also passes an empty argument, but with needsId false it
    // goes on.
    if (needsId && HubBlank(argument)) return;
    Window* child = PrepareChatModal(kind);
    if (!child) return;
    const ChildRoute& route = childRoutes[static_cast<std::size_t>(kind)];
    if (route.open) route.open(*child, argument, mode);
}

void ChatHubWindow::OpenDirectChat(const std::string& userId) { Navigate(ChatHubChild::DirectChat, userId, 0, true); }
void ChatHubWindow::OpenGroupList() { Navigate(ChatHubChild::GroupList, {}, 0, false); }
void ChatHubWindow::OpenCreateGroup() { Navigate(ChatHubChild::CreateGroup, {}, 0, false); }
void ChatHubWindow::OpenGroupDetails(const std::string& groupId) {
    Navigate(ChatHubChild::GroupDetails, groupId, 0, true);
}
void ChatHubWindow::OpenGroupChat(const std::string& groupId) { Navigate(ChatHubChild::GroupChat, groupId, 0, true); }
// The friends list, group invite, add friend and requests calls all open the same child window and
// differ in the mode they pass. Just the invite needs an id.
void ChatHubWindow::OpenFriendsList() { Navigate(ChatHubChild::FriendsList, {}, FriendsListPlain, false); }
void ChatHubWindow::OpenGroupInvite(const std::string& groupId) {
    Navigate(ChatHubChild::FriendsList, groupId, FriendsListGroupInvite, true);
}
void ChatHubWindow::OpenAddFriend() { Navigate(ChatHubChild::FriendsList, {}, FriendsListAddFriend, false); }
void ChatHubWindow::OpenFriendRequests() { Navigate(ChatHubChild::FriendsList, {}, FriendsListRequests, false); }

// ---- the shell's look ----

const UI::TextLabel* ChatHubWindow::FontReference() {
    // The title label doubles as the font source for the other texts. A successful lookup is
    // cached in _titleText. If a step of the path is missing the result is null and the next call
    // tries again.
    if (!_titleText)
        if (Platform::SceneObject* panel = Panel())
            if (Platform::SceneObject* header = LayoutWords::DirectChild(panel, "Header"))
                if (Platform::SceneObject* title = LayoutWords::DirectChild(header, "Title"))
                    _titleText = title->GetComponent<UI::TextLabel>();
    return _titleText.Get();
}

void ChatHubWindow::ApplyHubTheme() {
    if (Platform::SceneObject* panel = Panel()) {
        Platform::SceneObject* row = LayoutWords::DirectChild(panel, "TabActionRow");
        // The row may also sit inside the direct tab's panel. Buttons found there are adopted
        // here, and EnsureTabActionButtons later moves them to the row under the main panel.
        if (!row) row = LayoutWords::DirectChild(_directPanel.Get(), "TabActionRow");
        if (!_friendRequestsButton) _friendRequestsButton = HubChildButton(row, "FriendRequestsButton");
        if (!_openFriendsListButton) _openFriendsListButton = HubChildButton(row, "BrowseFriendsButton");
        if (!_addFriendButton) _addFriendButton = HubChildButton(row, "AddFriendButton");
        if (!_createGroupButton) _createGroupButton = HubChildButton(_groupsPanel.Get(), "CreateGroupButton");
        if (!_openGroupListButton) _openGroupListButton = HubChildButton(_groupsPanel.Get(), "BrowseGroupsButton");
    }
    // Has to run before the header is styled, since this call may be what fills _titleText.
    const UI::TextLabel* font = FontReference();
    ChatUiStandard::StylePanelHeader(_titleText.Get(), ChatUiStrings::HubTitle(), font);
    ChatUiTheme::SetRtlText(_directTabLabel.Get(), ChatUiStrings::DirectTab(), font);
    ChatUiTheme::SetRtlText(_groupsTabLabel.Get(), ChatUiStrings::GroupsTab(), font);
    ChatUiTheme::SetRtlText(_friendsTabLabel.Get(), ChatUiStrings::FriendsTab(), font);
    ChatUiStandard::StyleTab(_directTabButton.Get(), _activeTab == ChatHubTab::Direct, font);
    ChatUiStandard::StyleTab(_groupsTabButton.Get(), _activeTab == ChatHubTab::Groups, font);
    ChatUiStandard::StyleTab(_friendsTabButton.Get(), _activeTab == ChatHubTab::Friends, font);
    ChatUiStandard::StyleHubActionRow(_friendRequestsButton.Get(), _openFriendsListButton.Get(), _addFriendButton.Get(),
                                      font);
    ChatUiStandard::StyleHubGroupsActions(_openGroupListButton.Get(), _createGroupButton.Get(), font);
}

void ChatHubWindow::ApplyLiveThemeColors() { ApplyHubTheme(); }

// Makes sure the action buttons exist, sit under the right parent and are laid out. Running it
// again reuses what is there, so Init and Open can both call it.
void ChatHubWindow::EnsureTabActionButtons() {
    Platform::SceneObject* panel = Panel();
    if (!panel || LayoutWords::Locked(&sceneObject())) return;
    const UI::TextLabel* font = FontReference();

    Platform::SceneObject* row = LayoutWords::DirectChild(panel, "TabActionRow");
    if (!row) {
        row = &panel->CreateChild("TabActionRow");
        row->SetLayer(panel->layer());
        UI::EnsureRectTransform(*row);
    }
    const float s = ChatUiTheme::GetPanelScale(panel);
    if (UI::RectTransform* rect = LayoutWords::RectOf(row)) {
        // Spans the panel's width from its top edge, with sizes scaled by s. At s = 1 in a panel
        // 1000 wide, the row starts 162 below the top, is 52 high and 936 wide, leaving 32 free on
        // each side. At s = 0.5 these become 81, 26 and 16.
        rect->SetAnchors({0, 1}, {1, 1});
        rect->SetPivot({0.5f, 1});
        rect->SetAnchoredPosition({0, -162 * s});
        rect->SetSizeDelta({-64 * s, 52 * s});
        rect->SetLocalScale({1, 1, 1});
    }
    if (Platform::SceneObject* navigation = LayoutWords::DirectChild(panel, "Navigation"))
        row->SetSiblingIndex(navigation->GetSiblingIndex() + 1);

    struct Column {
        // Points at the hub's own reference field, so a button found or created in the loops below
        // is stored back into the hub for wiring and styling.
        Platform::Ref<UI::Button>* field;
        const char* name;
        std::string label;
    };
    const Column columns[] = {
        {&_friendRequestsButton, "FriendRequestsButton", ChatUiStrings::FriendRequests()},
        {&_openFriendsListButton, "BrowseFriendsButton", ChatUiStrings::AllFriends()},
        {&_addFriendButton, "AddFriendButton", ChatUiStrings::AddFriend()},
    };
    for (int c = 0; c < 3; ++c) {
        const Column& column = columns[c];
        // The order of preference is the reference already held, then a child of that name in the
        // row, then a new button. Creating first would put a duplicate beside an existing one.
        if (!*column.field) *column.field = HubChildButton(row, column.name);
        if (!*column.field) *column.field = &HubMakeButton(*row, column.name);
        UI::Button* button = column.field->Get();
        if (button->sceneObject().parent() != row) button->sceneObject().SetParent(row, false);
        ChatUiStandard::StyleAction(button, HubActionRole(column.name), column.label, font,
                                    ChatUiStandard::HubActionRowLabelFontSize);
        UI::RectTransform& rect = UI::EnsureRectTransform(button->sceneObject());
        // Each button takes a third of the row, inset by 8 at the sides and 4 above and below. For
        // c = 1 the anchors run from 1/3 to 2/3; in a row of 936 by 52 that is a 312 wide column
        // holding a button of 296 by 44.
        rect.SetAnchors({c / 3.0f, 0}, {(c + 1) / 3.0f, 1});
        rect.SetOffsetMin({8, 4});
        rect.SetOffsetMax({-8, -4});
        rect.SetPivot({0.5f, 0.5f});
        rect.SetLocalScale({1, 1, 1});
    }

    if (Platform::SceneObject* groups = _groupsPanel.Get()) {
        const Column groupButtons[] = {
            {&_createGroupButton, "CreateGroupButton", ChatUiStrings::CreateGroup()},
            {&_openGroupListButton, "BrowseGroupsButton", ChatUiStrings::AllGroups()},
        };
        for (int i = 0; i < 2; ++i) {
            const Column& column = groupButtons[i];
            if (!*column.field) *column.field = HubChildButton(groups, column.name);
            if (!*column.field) *column.field = &HubMakeButton(*groups, column.name);
            UI::Button* button = column.field->Get();
            if (button->sceneObject().parent() != groups) button->sceneObject().SetParent(groups, false);
            UI::RectTransform& rect = UI::EnsureRectTransform(button->sceneObject());
            rect.SetAnchors({1, 1}, {1, 1});
            rect.SetPivot({1, 1});
            rect.SetSizeDelta({220, 52});
            // Stacks the two buttons down from the top right corner in steps of 60. The first
            // covers 12 to 64 below the top and the second 72 to 124, leaving a gap of 8.
            rect.SetAnchoredPosition({-16, -12.0f - 60.0f * static_cast<float>(i)});
            ChatUiStandard::StyleAction(button, HubActionRole(column.name), column.label, font,
                                        ChatUiStandard::PanelActionLabelFontSize);
        }
    }
    // The buttons' clicks are the wiring's, so each is present once.
    WireButtons();
    // Runs again because buttons created above did not exist when the theme was last applied, so
    // the shared row and group styling has not reached them yet.
    ApplyHubTheme();

    // The groups panel's state view starts lower, which leaves space above it for the stacked
    // buttons. The other two fill their panels.
    const std::pair<Platform::SceneObject*, float> insets[] = {
        {_directPanel.Get(), 0.0f}, {_groupsPanel.Get(), GroupsPanelTopInset}, {_friendsPanel.Get(), 0.0f}};
    for (const auto& [tabPanel, top] : insets) {
        if (!tabPanel) continue;
        // Inactive objects are searched as well, since the panels of the unselected tabs are
        // hidden.
        auto* view = tabPanel->GetComponentInChildren<ChatScreenStateView>(true);
        if (!view) continue;
        if (UI::RectTransform* rect = LayoutWords::RectOf(&view->sceneObject())) {
            rect->SetAnchors({0, 0}, {1, 1});
            rect->SetOffsetMin({0, 0});
            rect->SetOffsetMax({0, -top});
        }
    }
}

void ChatHubWindow::WireButtons() {
    // Clearing first keeps one handler per button. Init, Open, OnEnable and EnsureTabActionButtons
    // all come here, and without this a single click would run its action several times.
    UnwireButtons();
    Platform::Ref<ChatHubWindow> self(this);
    auto wire = [&](UI::Button* button, auto action) {
        if (!button) return;
        // Subscribes to the button held at this moment. If a reference is filled or replaced
        // later, WireButtons must run again before that button responds.
        _buttonHandlers.emplace_back(button->onClick.Subscribe([self, action] {
            if (ChatHubWindow* hub = self.Get()) action(*hub);
        }));
    };
    wire(_closeButton.Get(), [](ChatHubWindow& hub) { hub.ClosedByPlayer(); });
    wire(_directTabButton.Get(), [](ChatHubWindow& hub) { hub.OnTabClicked(ChatHubTab::Direct); });
    wire(_groupsTabButton.Get(), [](ChatHubWindow& hub) { hub.OnTabClicked(ChatHubTab::Groups); });
    wire(_friendsTabButton.Get(), [](ChatHubWindow& hub) { hub.OnTabClicked(ChatHubTab::Friends); });
    wire(_openGroupListButton.Get(), [](ChatHubWindow& hub) { hub.OpenGroupList(); });
    wire(_openFriendsListButton.Get(), [](ChatHubWindow& hub) { hub.OpenFriendsList(); });
    wire(_addFriendButton.Get(), [](ChatHubWindow& hub) { hub.OpenAddFriend(); });
    wire(_friendRequestsButton.Get(), [](ChatHubWindow& hub) { hub.OpenFriendRequests(); });
    wire(_createGroupButton.Get(), [](ChatHubWindow& hub) { hub.OpenCreateGroup(); });
}

void ChatHubWindow::UnwireButtons() { _buttonHandlers.clear(); }

void ChatHubWindow::NormalizeTabPanels() {
    // Stretches each state view over its tab panel, and its content, loading, empty and error
    // parts over the view, so the states share the same area.
    for (ChatScreenStateView* view : {_directPanelState.Get(), _groupsPanelState.Get(), _friendsPanelState.Get()}) {
        if (!view) continue;
        HubStretchOverParent(&view->sceneObject());
        for (std::string_view name : {"Content", "Loading", "Empty", "Error"})
            HubStretchOverParent(LayoutWords::DirectChild(&view->sceneObject(), name));
    }
}

// Switches panels and tab highlighting but loads nothing; Open and OnTabClicked start the refresh
// afterwards. _activeTab is stored because ApplyHubTheme reads it when restyling the tabs.
void ChatHubWindow::ShowTab(ChatHubTab tab) {
    _activeTab = tab;
    HubShow(_directPanel.Get(), tab == ChatHubTab::Direct);
    HubShow(_groupsPanel.Get(), tab == ChatHubTab::Groups);
    HubShow(_friendsPanel.Get(), tab == ChatHubTab::Friends);
    const UI::TextLabel* font = FontReference();
    ChatUiStandard::StyleTab(_directTabButton.Get(), tab == ChatHubTab::Direct, font);
    ChatUiStandard::StyleTab(_groupsTabButton.Get(), tab == ChatHubTab::Groups, font);
    ChatUiStandard::StyleTab(_friendsTabButton.Get(), tab == ChatHubTab::Friends, font);
}

void ChatHubWindow::OnTabClicked(ChatHubTab tab) {
    ShowTab(tab);
    // There is no check for the tab already being active, so clicking the current tab reloads it.
    ++_loadVersion;
    StartActiveTabRefresh();
}

void ChatHubWindow::EnsureConversationItemTemplate() {
    // Tries four sources in turn: the reference already held, the registered prototype, a child of
    // the expected name, and finally a minimal item built in code. After the first success, later
    // calls return here.
    if (_conversationItemTemplate) return;
    if (Platform::Prototypes::Has(ConversationItemResource)) {
        Platform::SceneObject& made = Platform::Instantiate(ConversationItemResource, &sceneObject());
        // A template is a pattern for list items, so it is kept inactive and does not show up in
        // the hub itself.
        made.SetActive(false);
        if (auto* view = made.GetComponent<ConversationItemView>()) {
            _conversationItemTemplate = view;
            return;
        }
        // The prototype lacked the item view, so the instance is discarded rather than left behind
        // as an unused child, and the search goes on.
        Platform::Destroy(made);
    }
    if (Platform::SceneObject* child = LayoutWords::DirectChild(&sceneObject(), "ConversationItemTemplate"))
        if (auto* view = child->GetComponent<ConversationItemView>()) {
            _conversationItemTemplate = view;
            return;
        }
    // The last resort has an image, a button and the view component, but no child objects for text
    // or pictures.
    Platform::SceneObject& made = sceneObject().CreateChild("ConversationItemTemplate");
    made.SetLayer(sceneObject().layer());
    made.SetActive(false);
    UI::EnsureRectTransform(made);
    auto& image = made.AddComponent<UI::Image>();
    image.SetColor(ConversationTemplateColor);
    made.AddComponent<UI::Button>().SetTargetGraphic(&image);
    _conversationItemTemplate = &made.AddComponent<ConversationItemView>();
}

}  // namespace Quillmoor::Chat::Presentation
