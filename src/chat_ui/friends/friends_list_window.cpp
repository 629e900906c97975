/*
 * Runs one window in four modes: the friends list, the same list used to invite to a group, the
 * add-friend search and the incoming requests. Opening finds the mode panels by child name, builds
 * missing ones unless the layout is locked, shows the one in use and starts a load coroutine.
 * Coroutines hold a Ref to the window and fetch it again after a wait. Loads also carry
 * _loadVersion and searches _searchGeneration, so an answer overtaken by a newer start is dropped.
 * Rows raise events, and the window's handlers turn them into service calls or navigation.
 */
#include "chat_ui/friends/friends_list_window.h"

#include <utility>

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "home_ui/windows/window_text.h"
#include "platform/scene/prototypes.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/scroll_rect.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using Application::ChatUiStrings;
using FriendsWindowFriend = std::shared_ptr<Domain::ChatFriendModel>;

// Accepts null, so callers can pass the result of a failed lookup straight in.
void FriendsWindowShow(Platform::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

// Climbs from a list's content to the scroll that moves it. A null root gives null, so an
// unresolved reference can be passed without a check at the call.
UI::ScrollRect* FriendsWindowScrollOf(UI::RectTransform* root) {
    return root ? root->sceneObject().GetComponentInParent<UI::ScrollRect>(true) : nullptr;
}

// Goes down one level for each name: {"RequestScroll", "Viewport"} ends at the viewport. There is
// no early exit, so a miss hands null to the next DirectChild call as its start.
Platform::SceneObject* FriendsWindowPath(Platform::SceneObject* from, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) from = LayoutWords::DirectChild(from, name);
    return from;
}

// A vertical scroll list under `parent`, stretched with a top inset: scroll, clipping viewport, and
// a content that grows with its rows.
UI::ScrollRect& FriendsWindowScrollArea(Platform::SceneObject& parent, const char* name, float topInset) {
    Platform::SceneObject& scroll = parent.CreateChild(name);
    scroll.SetLayer(parent.layer());
    // The top inset leaves room for controls that sit above the list. The requests panel passes 0
    // and its list fills the panel; the search results pass an inset that clears the search
    // controls.
    LayoutWords::StretchWithInsets(UI::EnsureRectTransform(scroll), 0, 0, 0, topInset);
    auto& scrollRect = scroll.AddComponent<UI::ScrollRect>();
    scrollRect.horizontal = false;
    scrollRect.vertical = true;
    Platform::SceneObject& viewport = scroll.CreateChild("Viewport");
    viewport.SetLayer(parent.layer());
    LayoutWords::Stretch(UI::EnsureRectTransform(viewport));
    auto& viewportImage = viewport.AddComponent<UI::Image>();
    // The image is fully transparent and takes no raycasts, so it neither shows nor catches
    // touches. The clipping comes from the RectMask2D added below.
    viewportImage.SetColor({0, 0, 0, 0});
    viewportImage.raycastTarget = false;
    viewport.AddComponent<UI::RectMask2D>();
    Platform::SceneObject& content = viewport.CreateChild("Content");
    content.SetLayer(parent.layer());
    UI::RectTransform& contentRect = UI::EnsureRectTransform(content);
    ChatUiLayoutUtility::ConfigureScrollListContent(&contentRect);
    scrollRect.SetViewport(viewport.GetComponent<UI::RectTransform>());
    scrollRect.SetContent(&contentRect);
    return scrollRect;
}

// Sets the look but no text; SetRequestsStatus writes that. The label is stretched over the whole
// requests panel, so with raycastTarget left on it would take the touches meant for what lies
// beneath it.
void FriendsWindowStyleRequestsStatus(UI::TextLabel& label) {
    label.SetFontSize(28);
    label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    label.SetColor({0.45f, 0.32f, 0.28f, 1});
    label.raycastTarget = false;
}

}  // namespace

// Coroutine bodies take the window by reference-handle and check after each wait that it still exists.
struct FriendsListWindowTasks {
    using Self = Platform::Ref<FriendsListWindow>;

    // Picks the load for the current mode. The version is the _loadVersion at the time of starting
    // and is passed on, so the inner coroutine can tell whether it is still the latest. Add-friend
    // fetches nothing when opened: it starts from no rows, no pending user and an empty status
    // line.
    static Platform::Task<void> Load(Self self, std::int32_t version) {
        FriendsListWindow* window = self.Get();
        if (!window || !window->EnsureServiceAvailable()) co_return;
        switch (window->_mode) {
            case FriendsWindowMode::Requests: co_await LoadRequests(self, version); break;
            case FriendsWindowMode::AddFriend:
                if (window->_screenState) window->_screenState->HideAll();
                window->ClearSearchItems();
                window->SetAddFriendStatus({});
                break;
            case FriendsWindowMode::List:
            case FriendsWindowMode::InviteToGroup: co_await LoadFriends(self, version); break;
        }
    }

    // Draws the cached friends first, then replaces them with the service's answer. The loading
    // state appears only when the cache gave no rows, and then rows left from an earlier load are
    // cleared too.
    static Platform::Task<void> LoadFriends(Self self, std::int32_t version) {
        FriendsListWindow* window = self.Get();
        if (!window) co_return;
        const bool showedCache = window->TryRenderCachedFriends();
        if (!showedCache) {
            window->SetScreenState(ChatUiState::Loading);
            window->ClearFriendItems();
        }
        bool failed = false;
        try {
            Application::IChatApplicationService* service = window->ChatService();
            // Throwing here sends a missing service down the same path as a failed call, so both
            // end in the error state below.
            if (!service) throw std::runtime_error("no chat service");
            std::vector<FriendsWindowFriend> fresh = co_await service->LoadFriendsAsync();
            // The window may have been destroyed during the wait, so the pointer is taken again
            // from the Ref. No version check is needed here, because RenderFriendsList makes it
            // before it touches a row.
            window = self.Get();
            if (window) window->RenderFriendsList(fresh, version);
        } catch (...) {
            failed = true;
        }
        // After an exception the local pointer is still the one from before the wait, so it must
        // be fetched again before use.
        window = self.Get();
        // A failure is shown only if this load is still the latest and no cached rows are on
        // screen; otherwise the rows stay as they are. If a load with version 3 fails after a
        // reopening has raised _loadVersion to 4, it writes nothing.
        if (window && failed && version == window->_loadVersion && !showedCache)
            window->SetScreenState(ChatUiState::Error, ChatUiStrings::ErrorGeneric());
    }

    // Clears the old rows before the wait, so the list is empty while the service is asked.
    // RenderRequests appends and relies on this clearing.
    static Platform::Task<void> LoadRequests(Self self, std::int32_t version) {
        FriendsListWindow* window = self.Get();
        if (!window) co_return;
        window->SetRequestsStatus(ChatUiState::Loading);
        window->ClearRequestItems();
        try {
            Application::IChatApplicationService* service = window->ChatService();
            if (!service) throw std::runtime_error("no chat service");
            std::vector<FriendsWindowFriend> requests = co_await service->LoadIncomingFriendRequestsAsync();
            window = self.Get();
            // RenderRequests takes no version, so the check has to be made here. A stale answer
            // let through would add its rows to those of the newer load.
            if (!window || version != window->_loadVersion) co_return;
            window->RenderRequests(requests);
        } catch (...) {
            window = self.Get();
            if (window && version == window->_loadVersion)
                window->SetRequestsStatus(ChatUiState::Error, ChatUiStrings::ErrorGeneric());
        }
        window = self.Get();
        // Reached after both a successful and a failed load, since either can change what the
        // panel shows. A stale load has left by now or fails this check.
        if (window && version == window->_loadVersion) window->FinalizeOverlayLayout();
    }

    // Takes the request by value: the coroutine keeps its own shared_ptr, so the record outlives
    // the row that raised the event, which the reload below destroys.
    static Platform::Task<void> AnswerRequest(Self self, FriendsWindowFriend request, bool accept) {
        FriendsListWindow* window = self.Get();
        if (!window || !request || !request->User || !window->ChatService()) co_return;
        Application::IChatApplicationService* service = window->ChatService();
        Domain::ChatServiceResult result;
        try {
            // Two statements: a co_await inside a conditional expression miscompiles on some compilers.
            if (accept)
                result = co_await service->AcceptFriendRequestAsync(request->User->UserId);
            else
                result = co_await service->RejectFriendRequestAsync(request->User->UserId);
        } catch (...) {
            // An exception becomes a failed result, so refusals and errors share one path below.
            // That path also contains a co_await, which C++ does not allow inside a catch handler.
            result = Domain::ChatServiceResult::Fail(ChatUiStrings::ErrorGeneric());
        }
        window = self.Get();
        if (!window) co_return;
        if (!result.Success) {
            // The window's error overlay is hidden in this mode: the refusal goes to the panel's own line.
            window->SetRequestsStatus(ChatUiState::Error, result.ErrorMessage);
            co_return;
        }
        // The answered row is not removed by hand. Raising the version retires a load that is
        // still waiting, and LoadRequests then clears the list and rebuilds it from the service.
        const std::int32_t version = ++window->_loadVersion;
        co_await LoadRequests(self, version);
    }

    // Shows results as they become known: first the send button for one user, then a row per user
    // once that user's relationship has been answered.
    static Platform::Task<void> Search(Self self, std::int32_t generation, std::string query) {
        FriendsListWindow* window = self.Get();
        if (!window) co_return;
        // Gives the window only while it exists and no newer search has begun. If search 4 is
        // waiting when the user searches again, _searchGeneration becomes 5, current() gives null
        // to search 4, and it ends without touching the new results.
        const auto current = [&self, generation]() -> FriendsListWindow* {
            FriendsListWindow* w = self.Get();
            return w && w->_searchGeneration == generation ? w : nullptr;
        };
        try {
            std::vector<std::shared_ptr<Domain::ChatUserModel>> users =
                co_await window->ChatService()->SearchUsersAsync(query);
            window = current();
            if (!window) co_return;
            if (users.empty()) {
                window->SetAddFriendStatus(ChatUiStrings::NoSearchResults());
                co_return;
            }
            // The first result with an id gets the large send button at once, without waiting for
            // the relationship lookups below. AddFriend asks for the relationship itself when the
            // button is pressed.
            for (const auto& user : users)
                if (user && !user->UserId.empty()) {
                    window->ShowPendingFriendRequest(user);
                    break;
                }
            for (const auto& user : users) {
                // A result without a user or an id cannot be asked about or added.
                if (!user || user->UserId.empty()) continue;
                // The lookups run one after another, so rows appear in the order of the results.
                // Every lookup is a wait during which a new search can start, hence the check
                // before a row is made.
                std::optional<Domain::ChatFriendState> relation =
                    co_await window->ChatService()->GetFriendRelationshipAsync(user->UserId);
                window = current();
                if (!window) co_return;
                UserSearchResultItemView* row = window->CreateSearchItem();
                // No row can be made without a results root. The user is then skipped, but the
                // pending send button set above still stands.
                if (!row) continue;
                row->Bind(user, relation);
                FriendsListWindow::SearchRow entry;
                entry.view = row;
                // The handler captures the Ref, not the pointer, so an event raised after the
                // window is gone does nothing. The connection is stored beside its row, where
                // ClearSearchItems can cut it before destroying the row.
                entry.add = row->AddFriendRequested.Subscribe([self](const std::shared_ptr<Domain::ChatUserModel>& u) {
                    if (FriendsListWindow* w = self.Get()) w->OnAddFriendFromSearch(u);
                });
                window->_searchItems.push_back(std::move(entry));
            }
            // The result list was not empty, yet it may have held nothing usable. Two results that
            // both lack an id give no pending user and no rows, and the error text is shown in
            // place of the hint.
            if (window->_pendingSearchUser || !window->_searchItems.empty()) {
                window->SetAddFriendStatus(ChatUiStrings::SearchResultActionHint());
                window->RefreshSearchResultsLayout();
                UI::Canvas::ForceUpdateCanvases();
                window->FinalizeOverlayLayout();
            } else {
                window->SetAddFriendStatus(ChatUiStrings::SearchError());
            }
        } catch (...) {
            // Rows made before the failure stay.
            if (FriendsListWindow* w = current()) w->SetAddFriendStatus(ChatUiStrings::SearchError());
        }
    }

    // Handles both the large send button and the buttons in the rows. The relationship is asked
    // for again at the time of the press, because the other user may have sent an invitation since
    // the search.
    static Platform::Task<void> AddFriend(Self self, std::shared_ptr<Domain::ChatUserModel> user) {
        FriendsListWindow* window = self.Get();
        if (!window || !user || !window->ChatService()) co_return;
        window->SetAddFriendStatus(ChatUiStrings::Loading());
        window->FinalizeOverlayLayout();
        Domain::ChatServiceResult result;
        bool accepted = false;
        try {
            std::optional<Domain::ChatFriendState> relation =
                co_await window->ChatService()->GetFriendRelationshipAsync(user->UserId);
            window = self.Get();
            // The window is fetched and the service checked once more, since either may have gone
            // during the wait and the next statement calls the service.
            if (!window || !window->ChatService()) co_return;
            // An invitation already received is accepted instead of answered with a second one. An
            // empty optional compares unequal to a value, so an unknown relationship leads to
            // sending a request.
            accepted = relation == Domain::ChatFriendState::InviteReceived;
            if (accepted)
                result = co_await window->ChatService()->AcceptFriendRequestAsync(user->UserId);
            else
                result = co_await window->ChatService()->SendFriendRequestAsync(user->UserId);
        } catch (...) {
            result = Domain::ChatServiceResult::Fail(ChatUiStrings::ErrorGeneric());
        }
        window = self.Get();
        if (!window) co_return;
        UI::Button* pending = window->_sendFriendRequestButton.Get();
        if (!result.Success) {
            window->SetAddFriendStatus(result.ErrorMessage);
            // After a refusal the button can be pressed again, so the user can retry.
            if (pending) pending->SetInteractable(true);
            co_return;
        }
        window->SetAddFriendStatus(ChatUiStrings::FriendRequestSent());
        if (pending) {
            pending->SetInteractable(false);
            ChatUiTheme::SetRtlText(window->_sendFriendRequestLabel.Get(), ChatUiStrings::FriendRequestSent(),
                                    window->FontReference());
        }
        // Updates the matching row in place, without a new search. Accepting makes the two users
        // mutual friends at once, while a sent request only marks the row as sent. Rows whose view
        // is gone are passed over, and a search that has since replaced the rows may leave no
        // match.
        for (const FriendsListWindow::SearchRow& row : window->_searchItems) {
            UserSearchResultItemView* view = row.view.Get();
            if (!view || view->UserId() != user->UserId) continue;
            if (accepted)
                view->RefreshRelationship(Domain::ChatFriendState::Mutual);
            else
                view->SetSentState();
            break;
        }
    }

    // The service's result is discarded and an exception swallowed, so a failed block shows no
    // message of its own; the user sees the outcome in the list that is loaded next.
    static Platform::Task<void> Block(Self self, FriendsWindowFriend friendModel) {
        FriendsListWindow* window = self.Get();
        if (!window || !friendModel || !friendModel->User || !window->ChatService()) co_return;
        try {
            (void)co_await window->ChatService()->BlockUserAsync(friendModel->User->UserId);
        } catch (...) {
        }
        window = self.Get();
        if (!window) co_return;
        // Refused or not, the list is rebuilt from the service.
        const std::int32_t version = ++window->_loadVersion;
        // LoadFriends begins with the cache again, so the rows can be drawn twice: once from
        // GetCachedFriends and once from the fresh answer.
        co_await LoadFriends(self, version);
    }

    // Invites the tapped friend to the group the window was opened for. Success closes the window
    // and opens the group's details; failure leaves the window open with the error on its screen
    // state.
    static Platform::Task<void> Invite(Self self, FriendsWindowFriend friendModel) {
        FriendsListWindow* window = self.Get();
        if (!window || !friendModel || !friendModel->User || !window->ChatService()) co_return;
        // Copied before the wait, because OpenInMode can put another group in _inviteGroupId
        // meanwhile. The invitation and the navigation afterwards then speak of the same group.
        const std::string groupId = window->_inviteGroupId;
        if (HomeDesign::Ui_Menus::WindowText::Trim(groupId).empty()) co_return;
        Domain::ChatServiceResult result;
        try {
            result = co_await window->ChatService()->InviteToGroupAsync(groupId, friendModel->User->UserId);
        } catch (...) {
            result = Domain::ChatServiceResult::Fail(ChatUiStrings::ErrorGeneric());
        }
        window = self.Get();
        if (!window) co_return;
        if (!result.Success) {
            window->SetScreenState(ChatUiState::Error, result.ErrorMessage);
            co_return;
        }
        // The navigator is taken before Close, so opening the details does not depend on what the
        // window can still provide once closed. The details open after the close, not beneath a
        // window that is still up.
        IChatNavigator* navigator = window->Navigator();
        window->Close();
        if (navigator) navigator->OpenGroupDetails(groupId);
    }
};

// Points a clone's references at its own parts instead of those of the source. A part that a
// template supplies by reference needs a line here. The mode panels, the results list and the
// status labels have none: they are found by child name when the window opens.
void FriendsListWindow::RemapRefs(const Platform::RefRemapper& r) {
    ChatWindowBase::RemapRefs(r);
    r.Remap(_backButton);
    r.Remap(_listRoot);
    r.Remap(_itemTemplate);
    r.Remap(_requestItemTemplate);
    r.Remap(_searchItemTemplate);
    r.Remap(_searchInput);
    r.Remap(_searchButton);
    r.Remap(_headerTitle);
}

// When this is true the template's arrangement is kept: CompleteModePanels builds nothing, and the
// list code leaves out its scroll and row sizing.
bool FriendsListWindow::IsLayoutLocked() const { return LayoutWords::Locked(&sceneObject()); }

// A blank group id is ignored and the window stays as it was, since an invitation needs a group to
// go to.
void FriendsListWindow::OpenGroupInvite(const std::string& groupId) {
    if (HomeDesign::Ui_Menus::WindowText::Trim(groupId).empty()) return;
    OpenInMode(FriendsWindowMode::InviteToGroup, groupId);
}

// The mode, group and version must be set before Open, which reads the mode and hands the version
// to the load. Raising the version also retires the previous mode's load: if the friends list was
// loading as 7, opening the requests makes it 8, and the late friends answer is dropped by
// RenderFriendsList.
void FriendsListWindow::OpenInMode(FriendsWindowMode mode, std::string groupId) {
    _mode = mode;
    _inviteGroupId = std::move(groupId);
    ++_loadVersion;
    Open();
}

Platform::SceneObject* FriendsListWindow::Panel() const { return LayoutWords::DirectChild(&sceneObject(), "Panel"); }

// The order matters: panels are found, then missing ones are built, then one is shown, and only
// then is the load started, because it writes into those panels. The loading state is set before
// the load starts, so cached rows can replace it with content.
void FriendsListWindow::Open() {
    if (!_screenState) _screenState = sceneObject().GetComponentInChildren<ChatScreenStateView>(true);
    ChatWindowBase::Open();
    ResolveModePanels();
    CompleteModePanels();
    ShowModePanel();
    if (_mode == FriendsWindowMode::AddFriend) RestoreAddFriendPanelLayout(false);
    UpdateHeaderTitle();
    FinalizeOverlayLayout();
    if (_mode == FriendsWindowMode::List || _mode == FriendsWindowMode::InviteToGroup)
        SetScreenState(ChatUiState::Loading);
    SubscribePresence();
    if (_mode == FriendsWindowMode::List && !IsLayoutLocked())
        ChatUiLayoutUtility::ConfigureScrollList(FriendsWindowScrollOf(_friendsListRoot.Get()), true);
    _lastLoad = FriendsListWindowTasks::Load(Platform::Ref<FriendsListWindow>(this), _loadVersion);
    // OnEnable wires the controls too, but on a first opening they may not have existed then:
    // CompleteModePanels can have built them just now.
    WireSearchControls();
}

// Status lines are reset on the way out, so old text does not greet the next opening. Setting the
// requests status to Content hides its label and shows the list again.
void FriendsListWindow::Close() {
    _presence.Disconnect();
    if (_mode == FriendsWindowMode::AddFriend) {
        if (_screenState) _screenState->HideAll();
        SetAddFriendStatus({});
    }
    if (_mode == FriendsWindowMode::Requests) SetRequestsStatus(ChatUiState::Content);
    ChatWindowBase::Close();
}

void FriendsListWindow::OnEnable() {
    ChatWindowBase::OnEnable();
    Platform::Ref<FriendsListWindow> self(this);
    if (UI::Button* back = _backButton.Get())
        _backClick = back->onClick.Subscribe([self] {
            if (FriendsListWindow* window = self.Get()) window->Close();
        });
    // Presence and search controls are connected here as well as in Open, so a window that is
    // disabled and enabled again without being reopened works as before.
    SubscribePresence();
    WireSearchControls();
}

// Drops the connections that OnEnable makes, directly or through WireSearchControls. A connection
// added there belongs here too. The rows' own connections are not touched; they are cut when the
// rows are cleared.
void FriendsListWindow::OnDisable() {
    _backClick.Disconnect();
    _presence.Disconnect();
    _searchClick.Disconnect();
    _searchSubmit.Disconnect();
    _sendClick.Disconnect();
    ChatWindowBase::OnDisable();
}

// Called from both OnEnable and Open. Assigning to _presence replaces the earlier connection, so a
// change is handled once. Without a service nothing is subscribed, and the next call tries again.
void FriendsListWindow::SubscribePresence() {
    Application::IChatApplicationService* service = ChatService();
    if (!service) return;
    Platform::Ref<FriendsListWindow> self(this);
    _presence = service->UserPresenceChanged.Subscribe([self](const std::string& userId, Domain::ChatPresenceStatus status) {
        if (FriendsListWindow* window = self.Get()) window->OnFriendPresenceChanged(userId, status);
    });
}

// ---- mode panels ----

Platform::SceneObject* FriendsListWindow::NamedPanel(std::string_view name) {
    // Chooses the first active child of that name, or else the first inactive one, and switches
    // the others off. With three children of the name that are off, on and on, the second is
    // chosen and the first and third end up inactive.
    Platform::SceneObject* panel = Panel();
    if (!panel) return nullptr;
    Platform::SceneObject* active = nullptr;
    Platform::SceneObject* inactive = nullptr;
    for (std::size_t i = 0; i < panel->childCount(); ++i) {
        Platform::SceneObject& child = panel->GetChild(i);
        if (child.name() != name) continue;
        if (child.activeSelf() && !active) active = &child;
        if (!child.activeSelf() && !inactive) inactive = &child;
    }
    Platform::SceneObject* chosen = active ? active : inactive;
    if (!chosen) return LayoutWords::DirectChild(panel, name);
    // Duplicates of an outdated template are put away, never destroyed.
    for (std::size_t i = 0; i < panel->childCount(); ++i) {
        Platform::SceneObject& child = panel->GetChild(i);
        if (&child != chosen && child.name() == name) child.SetActive(false);
    }
    return chosen;
}

// Fills in only what is still empty, so a repeated opening keeps the panels already found. The
// add-friend controls are looked up inside _addFriendPanel and the requests list inside
// _requestsPanel, so each panel must be set before its resolver runs.
void FriendsListWindow::ResolveModePanels() {
    Platform::SceneObject* panel = Panel();
    // Without a Panel child there are no mode panels, but the friends list can still be drawn into
    // the list root.
    if (!panel) {
        if (!_friendsListRoot) _friendsListRoot = _listRoot;
        return;
    }
    if (!_listPanel) _listPanel = LayoutWords::DirectChild(panel, "ScreenState");
    // With no ScreenState child, the parent of the list root counts as the list panel, so
    // ShowModePanel has something to switch.
    if (!_listPanel)
        if (UI::RectTransform* list = _listRoot.Get()) _listPanel = list->sceneObject().parent();
    if (!_friendsListRoot) _friendsListRoot = _listRoot;
    if (!_addFriendPanel) _addFriendPanel = NamedPanel("AddFriendPanel");
    ResolveAddFriendControls();
    if (!_requestsPanel) _requestsPanel = NamedPanel("RequestsPanel");
    ResolveRequestsStatus();
}

// Accepts two arrangements: a RequestScroll around the viewport, or a viewport directly under the
// panel. The content is looked up on every call, so a panel built a moment ago is picked up, while
// a status label once found is kept.
void FriendsListWindow::ResolveRequestsStatus() {
    Platform::SceneObject* panel = _requestsPanel.Get();
    if (!panel) return;
    Platform::SceneObject* content = FriendsWindowPath(panel, {"RequestScroll", "Viewport", "Content"});
    if (!content) content = FriendsWindowPath(panel, {"Viewport", "Content"});
    if (content)
        if (UI::RectTransform* rect = content->GetComponent<UI::RectTransform>()) _requestsListRoot = rect;
    if (_requestsStatusText) return;
    if (Platform::SceneObject* status = LayoutWords::DirectChild(panel, "RequestsStatus"))
        _requestsStatusText = status->GetComponent<UI::TextLabel>();
}

// A template's requests panel may carry a backdrop of its own and a viewport that catches touches;
// the status label is made when the template has none.
void FriendsListWindow::NormalizeRequestsPanel(Platform::SceneObject& panel) {
    // FinalizeOverlayLayout and CompleteModePanels both come through here, so this runs many times
    // on the same panel. Each step has to do nothing when its work is already done, as here when
    // the backdrop is gone.
    if (Platform::SceneObject* backdrop = LayoutWords::DirectChild(&panel, "ModalBackdrop"))
        ChatUiLayoutUtility::DestroySafe(backdrop);
    Platform::SceneObject* viewport = FriendsWindowPath(&panel, {"RequestScroll", "Viewport"});
    if (!viewport) viewport = LayoutWords::DirectChild(&panel, "Viewport");
    if (viewport)
        if (auto* image = viewport->GetComponent<UI::Image>()) image->raycastTarget = false;
    if (_requestsStatusText) return;
    if (Platform::SceneObject* existing = LayoutWords::DirectChild(&panel, "RequestsStatus"))
        _requestsStatusText = existing->GetComponent<UI::TextLabel>();
    if (_requestsStatusText) return;
    Platform::SceneObject& status = panel.CreateChild("RequestsStatus");
    status.SetLayer(panel.layer());
    LayoutWords::Stretch(UI::EnsureRectTransform(status));
    auto& label = status.AddComponent<UI::TextLabel>();
    FriendsWindowStyleRequestsStatus(label);
    // Starts hidden; SetRequestsStatus switches it on when there is something to say.
    status.SetActive(false);
    _requestsStatusText = &label;
}

// Builds the panels a template lacks and tidies those it has. New panels start inactive, because
// ShowModePanel decides afterwards which one is seen.
void FriendsListWindow::CompleteModePanels() {
    if (IsLayoutLocked()) return;
    Platform::SceneObject* panel = Panel();
    if (!panel) return;
    if (!_addFriendPanel) {
        Platform::SceneObject& add = panel->CreateChild("AddFriendPanel");
        add.SetLayer(panel->layer());
        ChatUiTheme::ApplyTabPanelContentRect(&UI::EnsureRectTransform(add));
        // Must be set before the calls below: ResolveAddFriendControls starts from this reference
        // and would return at once without it. The results area is made before that call too, so
        // that its content and scroll are found.
        _addFriendPanel = &add;
        BuildAddFriendControls(add);
        EnsureSearchResultsArea(add);
        ResolveAddFriendControls();
        StyleAddFriendPanel(add);
        add.SetActive(false);
    } else {
        ResolveSearchResultsRoot(*_addFriendPanel);
    }
    if (!_requestsPanel) {
        Platform::SceneObject& requests = panel->CreateChild("RequestsPanel");
        requests.SetLayer(panel->layer());
        ChatUiTheme::ApplyTabPanelContentRect(&UI::EnsureRectTransform(requests));
        FriendsWindowScrollArea(requests, "RequestScroll", 0);
        _requestsPanel = &requests;
        NormalizeRequestsPanel(requests);
        requests.SetActive(false);
    } else {
        NormalizeRequestsPanel(*_requestsPanel);
    }
    // Picks up the list content of a panel built just above, which the earlier call from
    // ResolveModePanels could not have found.
    ResolveRequestsStatus();
}

// Inviting to a group shares the list panel with the friends list; the rows differ only in their
// actions. Outside those two modes the screen-state overlay is hidden, so a loading or error state
// left from the list does not cover another panel.
void FriendsListWindow::ShowModePanel() {
    const bool list = _mode == FriendsWindowMode::List || _mode == FriendsWindowMode::InviteToGroup;
    FriendsWindowShow(_listPanel.Get(), list);
    if (!list && _screenState) _screenState->HideAll();
    FriendsWindowShow(_addFriendPanel.Get(), _mode == FriendsWindowMode::AddFriend);
    FriendsWindowShow(_requestsPanel.Get(), _mode == FriendsWindowMode::Requests);
    if (_mode == FriendsWindowMode::Requests)
        SetRequestScrollActive(true);
    else
        SetRequestsStatus(ChatUiState::Content);
    // The list root is switched separately from the list panel, since it need not lie inside the
    // ScreenState child chosen as that panel.
    if (UI::RectTransform* root = _friendsListRoot.Get()) root->sceneObject().SetActive(list);
    ApplyChromeOrder();
}

// Puts the header last among its siblings and then the close button after it. Whatever moves a
// panel to the end, as OnSearchClicked does, has to call this afterwards. The close button is
// accepted under either of two names.
void FriendsListWindow::ApplyChromeOrder() {
    Platform::SceneObject* panel = Panel();
    if (!panel) return;
    if (Platform::SceneObject* header = LayoutWords::DirectChild(panel, "Header")) header->SetAsLastSibling();
    Platform::SceneObject* close = LayoutWords::DirectChild(panel, "×Button");
    if (!close) close = LayoutWords::DirectChild(panel, "XButton");
    if (close) close->SetAsLastSibling();
}

// The header title doubles as the font source for texts written elsewhere in the window. It is
// looked up once and then kept; the result is null when there is no such title.
UI::TextLabel* FriendsListWindow::FontReference() {
    if (!_headerTitle)
        if (Platform::SceneObject* header = LayoutWords::DirectChild(Panel(), "Header"))
            if (Platform::SceneObject* title = LayoutWords::DirectChild(header, "Title"))
                _headerTitle = title->GetComponent<UI::TextLabel>();
    return _headerTitle.Get();
}

void FriendsListWindow::UpdateHeaderTitle() {
    UI::TextLabel* title = FontReference();
    // Covers a layout with no title under Panel and Header: the one beside the back button is
    // used. It is stored in _headerTitle, so later FontReference calls return it as well.
    if (!title)
        if (UI::Button* back = _backButton.Get())
            if (Platform::SceneObject* parent = back->sceneObject().parent())
                if (Platform::SceneObject* near = LayoutWords::DirectChild(parent, "Title")) {
                    _headerTitle = near->GetComponent<UI::TextLabel>();
                    title = _headerTitle.Get();
                }
    if (!title) return;
    std::string text;
    switch (_mode) {
        case FriendsWindowMode::List: text = ChatUiStrings::FriendsTab(); break;
        case FriendsWindowMode::AddFriend: text = ChatUiStrings::AddFriend(); break;
        case FriendsWindowMode::Requests: text = ChatUiStrings::FriendRequestsPageTitle(); break;
        case FriendsWindowMode::InviteToGroup: text = ChatUiStrings::InviteToGroup(); break;
    }
    ChatUiTheme::ApplyPanelHeaderTitle(title, text, title);
}

// Run after steps that add or move content, to restore the order of the layers and the input.
// Those steps apply to a locked layout too; the panel clean-up and restyling after them change
// template parts and are skipped for it.
void FriendsListWindow::FinalizeOverlayLayout() {
    ChatUiLayoutUtility::EnsureModalLayerOrder(&sceneObject());
    ChatUiLayoutUtility::DisableScreenStateInputBlockers(Panel());
    ChatUiLayoutUtility::EnsureOverlayInputEnabled(&sceneObject());
    ApplyChromeOrder();
    if (IsLayoutLocked()) return;
    if (Platform::SceneObject* requests = _requestsPanel.Get()) NormalizeRequestsPanel(*requests);
    if (_mode == FriendsWindowMode::AddFriend)
        if (Platform::SceneObject* add = _addFriendPanel.Get()) StyleAddFriendPanel(*add);
}

// ---- the friends list ----

bool FriendsListWindow::TryRenderCachedFriends() {
    // True means cached rows are now on screen. An empty cache gives false without showing the
    // empty state, because it does not prove that the user has no friends; LoadFriends then shows
    // loading and waits for the service.
    Application::IChatApplicationService* service = ChatService();
    if (!service) return false;
    const std::vector<FriendsWindowFriend>& cached = service->GetCachedFriends();
    if (cached.empty()) return false;
    return RenderFriendsList(cached, _loadVersion);
}

// Connections are cut before the rows are destroyed, so a row on its way out can no longer call
// the window. Rows already gone give null and are passed over.
void FriendsListWindow::ClearFriendItems() {
    _itemConnections.DisconnectAll();
    for (auto& row : _items)
        if (FriendItemView* view = row.Get()) Platform::Destroy(view->sceneObject());
    _items.clear();
}

bool FriendsListWindow::RenderFriendsList(const std::vector<FriendsWindowFriend>& friends, std::int32_t version) {
    // Comes before the clearing: a late answer must not wipe the rows of a newer load.
    if (version != _loadVersion) return false;
    ClearFriendItems();
    if (friends.empty()) {
        SetScreenState(ChatUiState::Empty, ChatUiStrings::NoFriends());
        return false;
    }
    SetScreenState(ChatUiState::Content);
    UI::RectTransform* parent = _friendsListRoot ? _friendsListRoot.Get() : _listRoot.Get();
    if (!parent) {
        SetScreenState(ChatUiState::Error, ChatUiStrings::ErrorGeneric());
        return false;
    }
    const bool locked = IsLayoutLocked();
    if (!locked) ChatUiLayoutUtility::ConfigureScrollList(FriendsWindowScrollOf(parent), true);
    const FriendsWindowMode mode = _mode;
    Platform::Ref<FriendsListWindow> self(this);
    for (const FriendsWindowFriend& friendModel : friends) {
        Platform::SceneObject* made = nullptr;
        // Row sources in order of preference: the template set on the window, the manual resource,
        // the standard resource, and last a row built in code.
        if (FriendItemView* rowTemplate = _itemTemplate.Get()) {
            made = &Platform::Instantiate(rowTemplate->sceneObject(), &parent->sceneObject(), false);
        } else if (Platform::Prototypes::Has(FriendItemManualResourcePath)) {
            made = &Platform::Instantiate(FriendItemManualResourcePath, &parent->sceneObject());
        } else if (Platform::Prototypes::Has(FriendItemResourcePath)) {
            made = &Platform::Instantiate(FriendItemResourcePath, &parent->sceneObject());
        } else {
            // No template anywhere: the row builds itself in code.
            made = &parent->sceneObject().CreateChild("FriendItem");
            made->SetLayer(parent->sceneObject().layer());
            UI::EnsureRectTransform(*made);
            made->AddComponent<UI::Image>();
            made->AddComponent<FriendItemView>();
        }
        made->SetActive(true);
        FriendItemView* row = made->GetComponent<FriendItemView>();
        // A prototype without the view component cannot show a friend, so the copy is destroyed
        // and that friend left out; the remaining rows are still made.
        if (!row) {
            Platform::Destroy(*made);
            continue;
        }
        if (!locked) ChatUiLayoutUtility::ConfigureFriendListItem(made->GetComponent<UI::RectTransform>());
        row->Bind(friendModel);
        // In invite mode the row's main action is given another meaning: OpenChatRequested sends
        // the invitation instead of opening a chat. Blocking is not connected in this mode.
        if (mode == FriendsWindowMode::InviteToGroup) {
            row->ConfigureInviteAction();
            _itemConnections += row->OpenChatRequested.Subscribe([self](const FriendsWindowFriend& tapped) {
                if (FriendsListWindow* window = self.Get())
                    window->_lastAction = FriendsListWindowTasks::Invite(self, tapped);
            });
        } else {
            _itemConnections += row->OpenChatRequested.Subscribe([self](const FriendsWindowFriend& tapped) {
                if (FriendsListWindow* window = self.Get()) window->OnOpenChat(tapped);
            });
            _itemConnections += row->BlockRequested.Subscribe([self](const FriendsWindowFriend& tapped) {
                if (FriendsListWindow* window = self.Get())
                    window->_lastAction = FriendsListWindowTasks::Block(self, tapped);
            });
        }
        _items.emplace_back(row);
    }
    ChatUiLayoutUtility::RebuildScrollContent(parent);
    // The rows' heights settle in the coming layout pass: the list goes to its top after it.
    if (sceneObject().activeInHierarchy())
        StartRoutine(ScrollFriendsListToTopNextFrame(self, Platform::Ref<UI::RectTransform>(parent)));
    // False when friends were given but no row could be made, so LoadFriends does not take the
    // cache for shown.
    return !_items.empty();
}

// Takes Refs because the window or the list may be destroyed before the next frame; both are
// checked after the wait. The content is rebuilt before scrolling, so that position 1, the top, is
// measured against the final height.
Platform::Routine FriendsListWindow::ScrollFriendsListToTopNextFrame(Platform::Ref<FriendsListWindow> self,
                                                                     Platform::Ref<UI::RectTransform> parent) {
    co_await Platform::NextFrame();
    if (!self.Get()) co_return;
    UI::RectTransform* root = parent.Get();
    if (!root) co_return;
    ChatUiLayoutUtility::RebuildScrollContent(root);
    if (UI::ScrollRect* scroll = FriendsWindowScrollOf(root)) scroll->SetVerticalNormalizedPosition(1);
}

// Only the plain friends list follows presence; invite rows keep what they were bound with. The
// search stops at the first row that reports taking the change.
void FriendsListWindow::OnFriendPresenceChanged(const std::string& userId, Domain::ChatPresenceStatus status) {
    if (_mode != FriendsWindowMode::List) return;
    for (auto& row : _items)
        if (FriendItemView* view = row.Get())
            if (view->TryUpdatePresence(userId, status)) return;
}

void FriendsListWindow::OnOpenChat(const FriendsWindowFriend& friendModel) {
    if (!friendModel || !friendModel->User) return;
    if (IChatNavigator* navigator = Navigator()) navigator->OpenDirectChat(friendModel->User->UserId);
}

// ---- the requests panel ----

std::vector<FriendRequestItemView*> FriendsListWindow::requestItems() const {
    // Rows whose view has been destroyed are left out, so the result can be shorter than the
    // stored list.
    std::vector<FriendRequestItemView*> rows;
    for (const RequestRow& row : _requestItems)
        if (FriendRequestItemView* view = row.view.Get()) rows.push_back(view);
    return rows;
}

// Prefers the scroll found by climbing from the list content, which works whatever that object is
// called, and falls back to the child named RequestScroll. The result can be null, and
// SetRequestsStatus relies on that to choose how loading is shown.
Platform::SceneObject* FriendsListWindow::RequestScrollRoot() const {
    if (UI::ScrollRect* scroll = FriendsWindowScrollOf(_requestsListRoot.Get())) return &scroll->sceneObject();
    return LayoutWords::DirectChild(_requestsPanel.Get(), "RequestScroll");
}

void FriendsListWindow::SetRequestScrollActive(bool active) { FriendsWindowShow(RequestScrollRoot(), active); }

// Shows either the list or a line of text. Loading and Content show the list; Empty and Error hide
// it and write the message, or a standard text when the message is empty.
void FriendsListWindow::SetRequestsStatus(ChatUiState state, std::string_view message) {
    ResolveRequestsStatus();
    Platform::SceneObject* scroll = RequestScrollRoot();
    const bool listed = state == ChatUiState::Loading || state == ChatUiState::Content;
    FriendsWindowShow(scroll, listed);
    UI::TextLabel* label = _requestsStatusText.Get();
    if (!label) return;
    std::string text;
    bool shown = true;
    switch (state) {
        case ChatUiState::Loading:
            // While loading, the emptied list itself is shown. The text appears only when there is
            // no scroll to show.
            shown = scroll == nullptr;
            text = ChatUiStrings::Loading();
            break;
        case ChatUiState::Content: shown = false; break;
        case ChatUiState::Empty: text = message.empty() ? ChatUiStrings::NoFriendRequests() : std::string(message); break;
        case ChatUiState::Error: text = message.empty() ? ChatUiStrings::ErrorGeneric() : std::string(message); break;
    }
    label->sceneObject().SetActive(shown);
    if (!shown) return;
    ChatUiTheme::SetRtlText(label, text, FontReference());
    label->SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
}

// Both connections of a row are cut before it is destroyed, so a press can no longer reach the
// window from a row that is being removed.
void FriendsListWindow::ClearRequestItems() {
    for (RequestRow& row : _requestItems) {
        row.accept.Disconnect();
        row.reject.Disconnect();
        if (FriendRequestItemView* view = row.view.Get()) Platform::Destroy(view->sceneObject());
    }
    _requestItems.clear();
}

// Adds to _requestItems without clearing it, so the caller must have emptied the list, as
// LoadRequests does before its wait.
void FriendsListWindow::RenderRequests(const std::vector<FriendsWindowFriend>& requests) {
    if (requests.empty()) {
        SetRequestsStatus(ChatUiState::Empty, ChatUiStrings::NoFriendRequests());
        return;
    }
    SetRequestsStatus(ChatUiState::Content);
    UI::RectTransform* root = _requestsListRoot.Get();
    if (!IsLayoutLocked() && root) ChatUiLayoutUtility::ConfigureScrollList(FriendsWindowScrollOf(root), true);
    // Makes one copy of the resource under the window, keeps it inactive and uses it as the
    // template from then on, so later renders do not instantiate the resource again.
    if (!_requestItemTemplate && Platform::Prototypes::Has(FriendRequestItemView::TemplateResource)) {
        Platform::SceneObject& made = Platform::Instantiate(FriendRequestItemView::TemplateResource, &sceneObject());
        made.SetActive(false);
        _requestItemTemplate = made.GetComponent<FriendRequestItemView>();
    }
    Platform::Ref<FriendsListWindow> self(this);
    for (const FriendsWindowFriend& request : requests) {
        FriendRequestItemView* row =
            FriendRequestItemView::Create(root ? &root->sceneObject() : nullptr, _requestItemTemplate.Get());
        if (!row) continue;
        row->Bind(request, true);
        row->ApplyTheme(FontReference());
        RequestRow entry;
        entry.view = row;
        entry.accept = row->AcceptRequested.Subscribe([self](const FriendsWindowFriend& r) {
            if (FriendsListWindow* window = self.Get()) window->OnAnswerRequest(r, true);
        });
        entry.reject = row->RejectRequested.Subscribe([self](const FriendsWindowFriend& r) {
            if (FriendsListWindow* window = self.Get()) window->OnAnswerRequest(r, false);
        });
        _requestItems.push_back(std::move(entry));
    }
    if (root) ChatUiLayoutUtility::RebuildScrollContent(root);
}

void FriendsListWindow::OnAnswerRequest(const FriendsWindowFriend& request, bool accept) {
    _lastAction = FriendsListWindowTasks::AnswerRequest(Platform::Ref<FriendsListWindow>(this), request, accept);
}

// ---- the add-friend panel ----

namespace {

// Anchors a full-width strip to the panel's top edge. With the pivot at the top, the last argument
// is the distance from the panel's top to the strip's top. The search field at 8 with height 64
// ends at 72, and the button at 88 with height 56 ends at 144.
Platform::SceneObject& AddFriendTopChild(Platform::SceneObject& panel, const char* name, float height, float top) {
    Platform::SceneObject& child = panel.CreateChild(name);
    child.SetLayer(panel.layer());
    UI::RectTransform& rect = UI::EnsureRectTransform(child);
    rect.SetAnchors({0, 1}, {1, 1});
    rect.SetPivot({0.5f, 1});
    rect.SetSizeDelta({0, height});
    rect.SetAnchoredPosition({0, -top});
    return child;
}

UI::TextLabel& AddFriendButtonLabel(Platform::SceneObject& button, const std::string& text,
                                    const UI::TextLabel* fontReference) {
    Platform::SceneObject& child = button.CreateChild("Label");
    LayoutWords::Stretch(UI::EnsureRectTransform(child));
    auto& label = child.AddComponent<UI::TextLabel>();
    ChatUiTheme::SetRtlText(&label, text, fontReference);
    label.SetFontSize(26);
    label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
    // The label covers the whole button, so it must let touches through to the button behind it.
    label.raycastTarget = false;
    label.SetColor({0.451f, 0.322f, 0.278f, 1});
    label.SetBold(true);
    return label;
}

}  // namespace

// Stacks the field, button, hint and status line from the top. The child names are a contract:
// ResolveAddFriendControls and StyleAddFriendPanel look the parts up by them. The numbers depend
// on each other: the hint runs from 152 to 224, where the status line begins, so a taller hint
// needs the status line moved.
void FriendsListWindow::BuildAddFriendControls(Platform::SceneObject& panel) {
    UI::TextLabel* reference = FontReference();
    Platform::SceneObject& inputObject = AddFriendTopChild(panel, "SearchInput", 64, 8);
    inputObject.AddComponent<UI::Image>().SetColor(ChatUiTheme::InputFieldBackgroundColor());
    auto& input = inputObject.AddComponent<UI::InputField>();
    Platform::SceneObject& area = inputObject.CreateChild("Text Area");
    LayoutWords::StretchWithInsets(UI::EnsureRectTransform(area), 12, 8, 12, 8);
    Platform::SceneObject& placeholderObject = area.CreateChild("Placeholder");
    LayoutWords::Stretch(UI::EnsureRectTransform(placeholderObject));
    auto& placeholder = placeholderObject.AddComponent<UI::TextLabel>();
    ChatUiTheme::SetRtlText(&placeholder, ChatUiStrings::AddFriendPrompt(), reference);
    Platform::SceneObject& textObject = area.CreateChild("Text");
    LayoutWords::Stretch(UI::EnsureRectTransform(textObject));
    auto& text = textObject.AddComponent<UI::TextLabel>();
    ChatUiTheme::ApplyBodyFont(&text, reference);
    // The field is given both labels here; StyleAddFriendPanel later reaches the placeholder
    // through the field, not by name.
    input.SetTextComponent(&text);
    input.SetPlaceholder(&placeholder);
    _searchInput = &input;

    Platform::SceneObject& buttonObject = AddFriendTopChild(panel, "SearchButton", 56, 88);
    auto& buttonImage = buttonObject.AddComponent<UI::Image>();
    auto& button = buttonObject.AddComponent<UI::Button>();
    button.SetTargetGraphic(&buttonImage);
    UI::TextLabel& buttonLabel = AddFriendButtonLabel(buttonObject, ChatUiStrings::Search(), reference);
    ChatUiTheme::StyleSecondaryButton(&buttonImage, &buttonLabel, true, reference);
    _searchButton = &button;

    auto& hint = AddFriendTopChild(panel, "Hint", 72, 152).AddComponent<UI::TextLabel>();
    hint.SetWrap(true);
    ChatUiTheme::StyleHintLabel(&hint, reference, UI::HorizontalAlign::Right);
    ChatUiTheme::SetRtlText(&hint, ChatUiStrings::AddFriendHint(), reference);

    auto& status = AddFriendTopChild(panel, "SearchStatus", 40, 224).AddComponent<UI::TextLabel>();
    ChatUiTheme::StyleStatusLabel(&status, reference);
    // Hidden until SetAddFriendStatus has a text that is not blank, so no empty line is shown.
    status.sceneObject().SetActive(false);
    _searchStatusText = &status;
}

void FriendsListWindow::EnsureSearchResultsArea(Platform::SceneObject& panel) {
    // Makes the area at most once: an existing child of that name, from a template or an earlier
    // call, is left as it is.
    if (LayoutWords::DirectChild(&panel, "SearchResults")) return;
    UI::ScrollRect& scroll = FriendsWindowScrollArea(panel, "SearchResults", AddFriendSearchResultsTopInset);
    _searchResultsScroll = &scroll;
    if (Platform::SceneObject* send = LayoutWords::DirectChild(&panel, "SendFriendRequestButton"))
        send->SetSiblingIndex(scroll.sceneObject().GetSiblingIndex() + 1);
}

// The path for an add-friend panel that already exists. The controls are resolved last, so that a
// results area made just above is found.
void FriendsListWindow::ResolveSearchResultsRoot(Platform::SceneObject& panel) {
    if (!IsLayoutLocked()) {
        EnsureSearchResultsArea(panel);
        StyleAddFriendPanel(panel);
    }
    ResolveAddFriendControls();
}

// Runs again whenever FinalizeOverlayLayout is called in add-friend mode, so it sets looks and
// standard texts but creates no parts. The status line gets its style only, because its text
// belongs to the search in progress.
void FriendsListWindow::StyleAddFriendPanel(Platform::SceneObject& panel) {
    UI::TextLabel* reference = FontReference();
    if (!_searchInput) _searchInput = panel.GetComponentInChildren<UI::InputField>(true);
    if (UI::InputField* input = _searchInput.Get()) {
        ChatUiTheme::ApplyInputFieldStyle(input, reference);
        if (auto* placeholder = dynamic_cast<UI::TextLabel*>(input->placeholder()))
            ChatUiTheme::SetRtlText(placeholder, ChatUiStrings::AddFriendPrompt(), reference);
    }
    if (!_searchButton)
        if (Platform::SceneObject* object = LayoutWords::DirectChild(&panel, "SearchButton"))
            _searchButton = object->GetComponent<UI::Button>();
    if (UI::Button* button = _searchButton.Get()) {
        UI::TextLabel* label = button->sceneObject().GetComponentInChildren<UI::TextLabel>(true);
        ChatUiTheme::StyleSecondaryButton(dynamic_cast<UI::Image*>(button->targetGraphic()), label, true, reference);
        if (label) ChatUiTheme::SetRtlText(label, ChatUiStrings::Search(), reference);
    }
    if (!_searchStatusText)
        if (Platform::SceneObject* object = LayoutWords::DirectChild(&panel, "SearchStatus"))
            _searchStatusText = object->GetComponent<UI::TextLabel>();
    if (UI::TextLabel* status = _searchStatusText.Get()) ChatUiTheme::StyleStatusLabel(status, reference);
    if (Platform::SceneObject* object = LayoutWords::DirectChild(&panel, "Hint"))
        if (auto* hint = object->GetComponent<UI::TextLabel>()) {
            // Keeps the width and gives the hint the same height of 72 that a hint built in code
            // has. A locked layout keeps its own size.
            if (!IsLayoutLocked())
                if (UI::RectTransform* rect = LayoutWords::RectOf(object)) rect->SetSizeDelta({rect->sizeDelta().x, 72});
            hint->SetWrap(true);
            ChatUiTheme::StyleHintLabel(hint, reference, UI::HorizontalAlign::Right);
            ChatUiTheme::SetRtlText(hint, ChatUiStrings::AddFriendHint(), reference);
        }
    if (Platform::SceneObject* viewport = FriendsWindowPath(&panel, {"SearchResults", "Viewport"}))
        if (auto* image = viewport->GetComponent<UI::Image>()) image->raycastTarget = false;
    for (UserSearchResultItemView* row : panel.GetComponentsInChildren<UserSearchResultItemView>(true))
        row->ApplyTheme(reference);
}

// The pending user decides whether the list leaves room for the send button. The content is
// rebuilt before the list goes to its top, so the position refers to the new rows.
void FriendsListWindow::RefreshSearchResultsLayout() {
    ResolveAddFriendControls();
    RestoreAddFriendPanelLayout(_pendingSearchUser != nullptr);
    UI::RectTransform* root = _searchResultsRoot.Get();
    if (!_searchResultsScroll) _searchResultsScroll = FriendsWindowScrollOf(root);
    UI::ScrollRect* scroll = _searchResultsScroll.Get();
    ChatUiLayoutUtility::PrepareDynamicScrollList(scroll, 100);
    if (!root) return;
    ChatUiLayoutUtility::RebuildScrollContent(root);
    if (scroll) scroll->SetVerticalNormalizedPosition(1);
}

// Called from many places as a cheap refresh: controls already found are kept, while the results
// content and scroll are looked up again on each call. With an unlocked layout it can also create
// the send button, so it is more than a lookup.
void FriendsListWindow::ResolveAddFriendControls() {
    Platform::SceneObject* panel = _addFriendPanel.Get();
    if (!panel) return;
    if (!_searchInput)
        if (Platform::SceneObject* input = LayoutWords::DirectChild(panel, "SearchInput"))
            _searchInput = input->GetComponent<UI::InputField>();
    if (!_searchInput) _searchInput = panel->GetComponentInChildren<UI::InputField>(true);
    if (!_searchButton)
        if (Platform::SceneObject* button = LayoutWords::DirectChild(panel, "SearchButton"))
            _searchButton = button->GetComponent<UI::Button>();
    if (Platform::SceneObject* results = LayoutWords::DirectChild(panel, "SearchResults")) {
        if (Platform::SceneObject* content = FriendsWindowPath(results, {"Viewport", "Content"}))
            if (UI::RectTransform* rect = content->GetComponent<UI::RectTransform>()) _searchResultsRoot = rect;
        if (auto* scroll = results->GetComponent<UI::ScrollRect>()) _searchResultsScroll = scroll;
    }
    if (!_searchStatusText)
        if (Platform::SceneObject* status = LayoutWords::DirectChild(panel, "SearchStatus"))
            _searchStatusText = status->GetComponent<UI::TextLabel>();
    if (!_sendFriendRequestButton) {
        if (Platform::SceneObject* existing = LayoutWords::DirectChild(panel, "SendFriendRequestButton")) {
            _sendFriendRequestButton = existing->GetComponent<UI::Button>();
            _sendFriendRequestLabel = existing->GetComponentInChildren<UI::TextLabel>(true);
        } else if (!IsLayoutLocked()) {
            Platform::SceneObject& made = AddFriendTopChild(*panel, "SendFriendRequestButton",
                                                            SendFriendRequestButtonHeight, SendFriendRequestButtonTop);
            auto& image = made.AddComponent<UI::Image>();
            auto& button = made.AddComponent<UI::Button>();
            button.SetTargetGraphic(&image);
            UI::TextLabel& label = AddFriendButtonLabel(made, ChatUiStrings::AddFriend(), FontReference());
            ChatUiTheme::StylePrimaryButton(&image, &label, true, FontReference());
            // Places the button directly after the results. In a panel built in code the order is
            // field 0, search button 1, hint 2, status 3 and results 4, so the button goes to 5.
            if (Platform::SceneObject* results = LayoutWords::DirectChild(panel, "SearchResults"))
                made.SetSiblingIndex(results->GetSiblingIndex() + 1);
            made.SetActive(false);
            _sendFriendRequestButton = &button;
            _sendFriendRequestLabel = &label;
        }
    }
}

void FriendsListWindow::WireSearchControls() {
    ResolveAddFriendControls();
    Platform::Ref<FriendsListWindow> self(this);
    // Reassigning a connection drops the earlier one: each press starts one search.
    if (UI::Button* send = _sendFriendRequestButton.Get())
        _sendClick = send->onClick.Subscribe([self] {
            // The pending user is read at the time of the press, not when the button is wired, so
            // one connection serves successive searches. With no pending user the press does
            // nothing.
            if (FriendsListWindow* w = self.Get())
                if (w->_pendingSearchUser) w->OnAddFriendFromSearch(w->_pendingSearchUser);
        });
    if (UI::Button* search = _searchButton.Get())
        _searchClick = search->onClick.Subscribe([self] {
            if (FriendsListWindow* w = self.Get()) w->OnSearchClicked();
        });
    if (UI::InputField* input = _searchInput.Get())
        _searchSubmit = input->onSubmit.Subscribe([self](const std::string&) {
            if (FriendsListWindow* w = self.Get()) w->OnSearchClicked();
        });
}

UI::RectTransform* FriendsListWindow::searchResultsArea() const {
    return LayoutWords::RectOf(LayoutWords::DirectChild(_addFriendPanel.Get(), "SearchResults"));
}

// Fits the results area below the search controls, and below the send button as well when that is
// shown. In other modes it does nothing, so ClearSearchItems can be called without disturbing
// them.
void FriendsListWindow::RestoreAddFriendPanelLayout(bool includeSendButton) {
    if (_mode != FriendsWindowMode::AddFriend) return;
    UI::RectTransform* area = searchResultsArea();
    if (!area) return;
    area->sceneObject().SetActive(true);
    area->SetAnchors({0, 0}, {1, 1});
    area->SetPivot({0.5f, 0.5f});
    area->SetAnchoredPosition({0, 0});
    const float top = includeSendButton ? SendFriendRequestButtonTop + SendFriendRequestResultsExtraInset
                                        : AddFriendSearchResultsTopInset;
    area->SetOffsetMin({0, 0});
    // The offsets are set after the anchors and the position, because setting the position later
    // would shift the edges again. The negative value lowers the top edge: in a panel 1000 high,
    // an inset of 300 leaves 700 for the list.
    area->SetOffsetMax({0, -top});
    UI::Button* send = _sendFriendRequestButton.Get();
    if (includeSendButton && send)
        send->sceneObject().SetAsLastSibling();
    else
        area->sceneObject().SetAsLastSibling();
}

// Blank text hides the line, so passing {} is the way to clear it. A panel without a status label
// is left alone.
void FriendsListWindow::SetAddFriendStatus(std::string_view text) {
    ResolveAddFriendControls();
    UI::TextLabel* label = _searchStatusText.Get();
    if (!label) return;
    const bool shown = !HomeDesign::Ui_Menus::WindowText::Trim(text).empty();
    label->sceneObject().SetActive(shown);
    ChatUiTheme::SetRtlText(label, text, FontReference());
}

std::vector<UserSearchResultItemView*> FriendsListWindow::searchItems() const {
    std::vector<UserSearchResultItemView*> rows;
    for (const SearchRow& row : _searchItems)
        if (UserSearchResultItemView* view = row.view.Get()) rows.push_back(view);
    return rows;
}

void FriendsListWindow::ClearSearchItems() {
    // The send button belongs to the same search as the rows, so its user is dropped with them and
    // the list takes back the button's space.
    HidePendingFriendRequest();
    for (SearchRow& row : _searchItems) {
        row.add.Disconnect();
        if (UserSearchResultItemView* view = row.view.Get()) Platform::Destroy(view->sceneObject());
    }
    _searchItems.clear();
}

void FriendsListWindow::ShowPendingFriendRequest(const std::shared_ptr<Domain::ChatUserModel>& user) {
    if (!user) return;
    // Recorded before the button is looked up: even with no button, Search then counts the result
    // as found and shows the hint instead of the error.
    _pendingSearchUser = user;
    ResolveAddFriendControls();
    UI::Button* button = _sendFriendRequestButton.Get();
    if (!button) return;
    std::string name = user->GetDisplayLabel();
    // Falls back to the username when the display label is blank: an empty label with the username
    // "mira" puts "mira" after the colon.
    if (HomeDesign::Ui_Menus::WindowText::Trim(name).empty() || name == user->Username) name = user->Username;
    ChatUiTheme::SetRtlText(_sendFriendRequestLabel.Get(), ChatUiStrings::AddFriend() + ": " + name, FontReference());
    ChatUiTheme::StylePrimaryButton(dynamic_cast<UI::Image*>(button->targetGraphic()), _sendFriendRequestLabel.Get(),
                                    true, FontReference());
    button->sceneObject().SetActive(true);
    // An earlier successful request leaves this button disabled with the sent text, so both the
    // state and the label have to be set again for a new user.
    button->SetInteractable(true);
    RestoreAddFriendPanelLayout(true);
    button->sceneObject().SetAsLastSibling();
    ApplyChromeOrder();
}

void FriendsListWindow::HidePendingFriendRequest() {
    _pendingSearchUser.reset();
    if (UI::Button* button = _sendFriendRequestButton.Get()) button->sceneObject().SetActive(false);
    RestoreAddFriendPanelLayout(false);
}

UserSearchResultItemView* FriendsListWindow::CreateSearchItem() {
    UI::RectTransform* root = _searchResultsRoot.Get();
    if (!root) return nullptr;
    return UserSearchResultItemView::Create(&root->sceneObject(), _searchItemTemplate.Get(), FontReference());
}

// Serves both the search button and submitting the field. The checks come before the generation is
// raised, so a press with no connection or an empty field leaves a running search and its rows in
// place, changing only the status line.
void FriendsListWindow::OnSearchClicked() {
    Application::IChatApplicationService* service = ChatService();
    if (!service || !service->IsAvailable()) {
        SetAddFriendStatus(ChatUiStrings::NotConnected());
        return;
    }
    ResolveAddFriendControls();
    const std::string query =
        HomeDesign::Ui_Menus::WindowText::Trim(_searchInput ? _searchInput->text() : std::string());
    if (query.empty()) {
        SetAddFriendStatus(ChatUiStrings::AddFriendPrompt());
        return;
    }
    // From here on an earlier search finds its generation outdated and stops at its next check, so
    // it cannot add rows to the list cleared below.
    const std::int32_t generation = ++_searchGeneration;
    if (_screenState) _screenState->HideAll();
    SetAddFriendStatus(ChatUiStrings::Searching());
    ClearSearchItems();
    if (Platform::SceneObject* add = _addFriendPanel.Get()) add->SetAsLastSibling();
    ApplyChromeOrder();
    // With nowhere to put rows the service is not asked, and the error replaces the searching
    // text.
    if (!_searchResultsRoot) {
        SetAddFriendStatus(ChatUiStrings::SearchError());
        return;
    }
    _lastSearch = FriendsListWindowTasks::Search(Platform::Ref<FriendsListWindow>(this), generation, query);
}

void FriendsListWindow::OnAddFriendFromSearch(const std::shared_ptr<Domain::ChatUserModel>& user) {
    if (!user || !ChatService()) return;
    // The coroutine takes its own copy of the shared_ptr. The argument may be _pendingSearchUser
    // itself, which a new search resets while the request is still waiting.
    _lastAction = FriendsListWindowTasks::AddFriend(Platform::Ref<FriendsListWindow>(this), user);
}

}  // namespace Quillmoor::Chat::Presentation
