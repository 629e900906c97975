#include "chat_ui/friends/friends_list_window.h"

#include <utility>

#include "chat_ui/layout/chat_ui_inspector_layout.h"
#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "home_ui/windows/window_text.h"
#include "platform/scene/prototypes.h"
#include "platform/ui/scroll_rect.h"

namespace Quillmoor::Chat::Presentation {

namespace {

namespace UI = Platform::UI;
using Application::ChatUiStrings;
using FriendsWindowFriend = std::shared_ptr<Domain::ChatFriendModel>;

void FriendsWindowShow(Platform::SceneObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

UI::ScrollRect* FriendsWindowScrollOf(UI::RectTransform* root) {
    return root ? root->sceneObject().GetComponentInParent<UI::ScrollRect>(true) : nullptr;
}

}  // namespace

// Coroutine bodies take the window by reference-handle and check after each wait that it still exists.
struct FriendsListWindowTasks {
    using Self = Platform::Ref<FriendsListWindow>;

    static Platform::Task<void> Load(Self self, std::int32_t version) {
        FriendsListWindow* window = self.Get();
        if (!window || !window->EnsureServiceAvailable()) co_return;
        switch (window->_mode) {
            case FriendsWindowMode::Requests: co_await LoadRequests(self, version); break;
            case FriendsWindowMode::AddFriend:
                if (window->_screenState) window->_screenState->HideAll();
                break;
            case FriendsWindowMode::List:
            case FriendsWindowMode::InviteToGroup: co_await LoadFriends(self, version); break;
        }
    }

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
            if (!service) throw std::runtime_error("no chat service");
            std::vector<FriendsWindowFriend> fresh = co_await service->LoadFriendsAsync();
            window = self.Get();
            if (window) window->RenderFriendsList(fresh, version);
        } catch (...) {
            failed = true;
        }
        window = self.Get();
        if (window && failed && version == window->_loadVersion && !showedCache)
            window->SetScreenState(ChatUiState::Error, ChatUiStrings::ErrorGeneric());
    }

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
            if (!window || version != window->_loadVersion) co_return;
            window->RenderRequests(requests);
        } catch (...) {
            window = self.Get();
            if (window && version == window->_loadVersion)
                window->SetRequestsStatus(ChatUiState::Error, ChatUiStrings::ErrorGeneric());
        }
        window = self.Get();
        if (window && version == window->_loadVersion) window->FinalizeOverlayLayout();
    }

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
            result = Domain::ChatServiceResult::Fail(ChatUiStrings::ErrorGeneric());
        }
        window = self.Get();
        if (!window) co_return;
        if (!result.Success) {
            // The window's error overlay is hidden in this mode: the refusal goes to the panel's own line.
            window->SetRequestsStatus(ChatUiState::Error, result.ErrorMessage);
            co_return;
        }
        const std::int32_t version = ++window->_loadVersion;
        co_await LoadRequests(self, version);
    }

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
        co_await LoadFriends(self, version);
    }

    static Platform::Task<void> Invite(Self self, FriendsWindowFriend friendModel) {
        FriendsListWindow* window = self.Get();
        if (!window || !friendModel || !friendModel->User || !window->ChatService()) co_return;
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
        IChatNavigator* navigator = window->Navigator();
        window->Close();
        if (navigator) navigator->OpenGroupDetails(groupId);
    }
};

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

bool FriendsListWindow::IsLayoutLocked() const { return LayoutWords::Locked(&sceneObject()); }

void FriendsListWindow::OpenGroupInvite(const std::string& groupId) {
    if (HomeDesign::Ui_Menus::WindowText::Trim(groupId).empty()) return;
    OpenInMode(FriendsWindowMode::InviteToGroup, groupId);
}

void FriendsListWindow::OpenInMode(FriendsWindowMode mode, std::string groupId) {
    _mode = mode;
    _inviteGroupId = std::move(groupId);
    ++_loadVersion;
    Open();
}

Platform::SceneObject* FriendsListWindow::Panel() const { return LayoutWords::DirectChild(&sceneObject(), "Panel"); }

void FriendsListWindow::Open() {
    if (!_screenState) _screenState = sceneObject().GetComponentInChildren<ChatScreenStateView>(true);
    ChatWindowBase::Open();
    ResolveModePanels();
    CompleteModePanels();
    ShowModePanel();
    UpdateHeaderTitle();
    FinalizeOverlayLayout();
    if (_mode == FriendsWindowMode::List || _mode == FriendsWindowMode::InviteToGroup)
        SetScreenState(ChatUiState::Loading);
    SubscribePresence();
    if (_mode == FriendsWindowMode::List && !IsLayoutLocked())
        ChatUiLayoutUtility::ConfigureScrollList(FriendsWindowScrollOf(_friendsListRoot.Get()), true);
    _lastLoad = FriendsListWindowTasks::Load(Platform::Ref<FriendsListWindow>(this), _loadVersion);
}

void FriendsListWindow::Close() {
    _presence.Disconnect();
    if (_mode == FriendsWindowMode::AddFriend && _screenState) _screenState->HideAll();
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
    SubscribePresence();
}

void FriendsListWindow::OnDisable() {
    _backClick.Disconnect();
    _presence.Disconnect();
    ChatWindowBase::OnDisable();
}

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

void FriendsListWindow::ResolveModePanels() {
    Platform::SceneObject* panel = Panel();
    if (!panel) {
        if (!_friendsListRoot) _friendsListRoot = _listRoot;
        return;
    }
    if (!_listPanel) _listPanel = LayoutWords::DirectChild(panel, "ScreenState");
    if (!_listPanel)
        if (UI::RectTransform* list = _listRoot.Get()) _listPanel = list->sceneObject().parent();
    if (!_friendsListRoot) _friendsListRoot = _listRoot;
    if (!_addFriendPanel) _addFriendPanel = NamedPanel("AddFriendPanel");
    if (!_requestsPanel) _requestsPanel = NamedPanel("RequestsPanel");
    ResolveRequestsStatus();
}

void FriendsListWindow::ResolveRequestsStatus() {
    if (_requestsStatusText) return;
    if (Platform::SceneObject* status = LayoutWords::DirectChild(_requestsPanel.Get(), "RequestsStatus"))
        _requestsStatusText = status->GetComponent<UI::TextLabel>();
}

Platform::SceneObject& FriendsListWindow::BuildEmptyPanel(Platform::SceneObject& panel, const char* name,
                                                          const char* scrollName) {
    Platform::SceneObject& made = panel.CreateChild(name);
    made.SetLayer(panel.layer());
    ChatUiTheme::ApplyTabPanelContentRect(&UI::EnsureRectTransform(made));
    Platform::SceneObject& scroll = made.CreateChild(scrollName);
    LayoutWords::Stretch(UI::EnsureRectTransform(scroll));
    auto& scrollRect = scroll.AddComponent<UI::ScrollRect>();
    scrollRect.horizontal = false;
    scrollRect.vertical = true;
    scroll.SetLayer(panel.layer());
    Platform::SceneObject& viewport = scroll.CreateChild("Viewport");
    LayoutWords::Stretch(UI::EnsureRectTransform(viewport));
    auto& viewportImage = viewport.AddComponent<UI::Image>();
    viewportImage.SetColor({0, 0, 0, 0});
    viewportImage.raycastTarget = false;
    Platform::SceneObject& content = viewport.CreateChild("Content");
    UI::RectTransform& contentRect = UI::EnsureRectTransform(content);
    ChatUiLayoutUtility::ConfigureScrollListContent(&contentRect);
    scrollRect.SetViewport(&UI::EnsureRectTransform(viewport));
    scrollRect.SetContent(&contentRect);
    made.SetActive(false);
    return made;
}

void FriendsListWindow::CompleteModePanels() {
    if (IsLayoutLocked()) return;
    Platform::SceneObject* panel = Panel();
    if (!panel) return;
    if (!_addFriendPanel) _addFriendPanel = &BuildEmptyPanel(*panel, "AddFriendPanel", "SearchResults");
    if (!_requestsPanel) {
        Platform::SceneObject& requests = BuildEmptyPanel(*panel, "RequestsPanel", "RequestScroll");
        Platform::SceneObject& status = requests.CreateChild("RequestsStatus");
        LayoutWords::Stretch(UI::EnsureRectTransform(status));
        auto& label = status.AddComponent<UI::TextLabel>();
        label.SetFontSize(28);
        label.SetAlignment(UI::HorizontalAlign::Center, UI::VerticalAlign::Middle);
        label.SetColor({0.45f, 0.32f, 0.28f, 1});
        label.raycastTarget = false;
        status.SetActive(false);
        _requestsPanel = &requests;
    }
    if (Platform::SceneObject* add = _addFriendPanel.Get())
        if (Platform::SceneObject* content = LayoutWords::DirectChild(LayoutWords::DirectChild(LayoutWords::DirectChild(add, "SearchResults"), "Viewport"), "Content"))
            _searchResultsRoot = content->GetComponent<UI::RectTransform>();
    if (Platform::SceneObject* requests = _requestsPanel.Get())
        if (Platform::SceneObject* content = LayoutWords::DirectChild(LayoutWords::DirectChild(LayoutWords::DirectChild(requests, "RequestScroll"), "Viewport"), "Content"))
            _requestsListRoot = content->GetComponent<UI::RectTransform>();
    ResolveRequestsStatus();
}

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
    if (UI::RectTransform* root = _friendsListRoot.Get()) root->sceneObject().SetActive(list);
    ApplyChromeOrder();
}

void FriendsListWindow::ApplyChromeOrder() {
    Platform::SceneObject* panel = Panel();
    if (!panel) return;
    if (Platform::SceneObject* header = LayoutWords::DirectChild(panel, "Header")) header->SetAsLastSibling();
    Platform::SceneObject* close = LayoutWords::DirectChild(panel, "×Button");
    if (!close) close = LayoutWords::DirectChild(panel, "XButton");
    if (close) close->SetAsLastSibling();
}

UI::TextLabel* FriendsListWindow::FontReference() {
    if (!_headerTitle)
        if (Platform::SceneObject* header = LayoutWords::DirectChild(Panel(), "Header"))
            if (Platform::SceneObject* title = LayoutWords::DirectChild(header, "Title"))
                _headerTitle = title->GetComponent<UI::TextLabel>();
    return _headerTitle.Get();
}

void FriendsListWindow::UpdateHeaderTitle() {
    UI::TextLabel* title = FontReference();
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

void FriendsListWindow::FinalizeOverlayLayout() {
    ChatUiLayoutUtility::EnsureModalLayerOrder(&sceneObject());
    ChatUiLayoutUtility::DisableScreenStateInputBlockers(Panel());
    ChatUiLayoutUtility::EnsureOverlayInputEnabled(&sceneObject());
    ApplyChromeOrder();
}

// ---- the friends list ----

bool FriendsListWindow::TryRenderCachedFriends() {
    Application::IChatApplicationService* service = ChatService();
    if (!service) return false;
    const std::vector<FriendsWindowFriend>& cached = service->GetCachedFriends();
    if (cached.empty()) return false;
    return RenderFriendsList(cached, _loadVersion);
}

void FriendsListWindow::ClearFriendItems() {
    for (auto& row : _items)
        if (FriendItemView* view = row.Get()) Platform::Destroy(view->sceneObject());
    _items.clear();
}

bool FriendsListWindow::RenderFriendsList(const std::vector<FriendsWindowFriend>& friends, std::int32_t version) {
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
        if (!row) {
            Platform::Destroy(*made);
            continue;
        }
        if (!locked) ChatUiLayoutUtility::ConfigureFriendListItem(made->GetComponent<UI::RectTransform>());
        row->Bind(friendModel);
        if (mode == FriendsWindowMode::InviteToGroup) {
            row->ConfigureInviteAction();
            row->OpenChatRequested.Subscribe([self](const FriendsWindowFriend& tapped) {
                if (FriendsListWindow* window = self.Get())
                    window->_lastAction = FriendsListWindowTasks::Invite(self, tapped);
            });
        } else {
            row->OpenChatRequested.Subscribe([self](const FriendsWindowFriend& tapped) {
                if (FriendsListWindow* window = self.Get()) window->OnOpenChat(tapped);
            });
            row->BlockRequested.Subscribe([self](const FriendsWindowFriend& tapped) {
                if (FriendsListWindow* window = self.Get())
                    window->_lastAction = FriendsListWindowTasks::Block(self, tapped);
            });
        }
        _items.emplace_back(row);
    }
    ChatUiLayoutUtility::RebuildScrollContent(parent);
    if (UI::ScrollRect* scroll = FriendsWindowScrollOf(parent)) scroll->SetVerticalNormalizedPosition(1);
    return !_items.empty();
}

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
    std::vector<FriendRequestItemView*> rows;
    for (const RequestRow& row : _requestItems)
        if (FriendRequestItemView* view = row.view.Get()) rows.push_back(view);
    return rows;
}

Platform::SceneObject* FriendsListWindow::RequestScrollRoot() const {
    if (UI::ScrollRect* scroll = FriendsWindowScrollOf(_requestsListRoot.Get())) return &scroll->sceneObject();
    return LayoutWords::DirectChild(_requestsPanel.Get(), "RequestScroll");
}

void FriendsListWindow::SetRequestScrollActive(bool active) { FriendsWindowShow(RequestScrollRoot(), active); }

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

void FriendsListWindow::ClearRequestItems() {
    for (RequestRow& row : _requestItems) {
        row.accept.Disconnect();
        row.reject.Disconnect();
        if (FriendRequestItemView* view = row.view.Get()) Platform::Destroy(view->sceneObject());
    }
    _requestItems.clear();
}

void FriendsListWindow::RenderRequests(const std::vector<FriendsWindowFriend>& requests) {
    if (requests.empty()) {
        SetRequestsStatus(ChatUiState::Empty, ChatUiStrings::NoFriendRequests());
        return;
    }
    SetRequestsStatus(ChatUiState::Content);
    UI::RectTransform* root = _requestsListRoot.Get();
    if (!IsLayoutLocked() && root) ChatUiLayoutUtility::ConfigureScrollList(FriendsWindowScrollOf(root), true);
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

}  // namespace Quillmoor::Chat::Presentation
