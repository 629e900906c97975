// The hub's three tab lists: what each shows while loading, on an answer, an empty answer or a
// failure, and how the service's change events keep them current.

#include <exception>
#include <map>

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/theme/chat_ui_standard.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/scroll_rect.h"

namespace Quillmoor::Chat::Presentation {

namespace {
namespace UI = Platform::UI;
using Application::ChatUiStrings;
using HubTabsService = Application::IChatApplicationService;

// An empty string counts as blank too, because the search finds no character in it.
bool HubTabsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// A panel without a state view is skipped quietly, so loading and rendering go on without it.
void HubTabsState(const Platform::Ref<ChatScreenStateView>& view, ChatUiState state, const std::string& message = {}) {
    if (ChatScreenStateView* v = view.Get()) v->SetState(state, message);
}

// The caller must have checked both pointers. The copy is activated because it takes over the
// template's own active state, and the result is null if the copy has no such view, so callers
// test it for each row.
template <typename View>
View* HubTabsCloneRow(View* rowTemplate, UI::RectTransform* root) {
    Platform::SceneObject& made = Platform::Instantiate(rowTemplate->sceneObject(), &root->sceneObject(), false);
    made.SetActive(true);
    return made.GetComponent<View>();
}

// A row destroyed elsewhere resolves to null and is skipped, and its entry is dropped with the
// rest.
template <typename View>
void HubTabsClear(std::vector<Platform::Ref<View>>& rows) {
    for (auto& row : rows)
        if (View* view = row.Get()) Platform::Destroy(view->sceneObject());
    rows.clear();
}

}  // namespace

// Coroutine bodies: named functions that take their state by value and check after each wait
// that the hub still exists.
struct ChatHubTabs {
    using Self = Platform::Ref<ChatHubWindow>;

    // The number n is the load version this refresh was started under. The loaders compare it with
    // _loadVersion after waiting and drop an answer whose number is no longer current.
    static Platform::Task<void> Refresh(Self self, int n) {
        ChatHubWindow* hub = self.Get();
        if (!hub) co_return;
        HubTabsService* service = hub->ChatService();
        // No service or no connection concerns the hub as a whole, so all three tabs get the
        // message, and cached rows are not tried.
        if (!service) {
            hub->SetAllTabError(ChatUiStrings::NotConnected());
            co_return;
        }
        if (!service->IsAvailable()) {
            hub->SetAllTabError(ChatUiStrings::Offline());
            co_return;
        }
        switch (hub->_activeTab) {
            case ChatHubTab::Direct: co_await LoadDirect(self, n); break;
            case ChatHubTab::Groups: co_await LoadGroups(self, n); break;
            case ChatHubTab::Friends: co_await LoadFriends(self, n); break;
        }
    }

    static Platform::Task<void> LoadDirect(Self self, int n) {
        ChatHubWindow* hub = self.Get();
        if (!hub) co_return;
        // Raised before the wait, so that a change event arriving meanwhile does not start a
        // second load of the same list.
        hub->_directTabLoadInFlight = true;
        // The cached rows below are cloned from this template, so it has to be in place first.
        hub->EnsureConversationItemTemplate();
        // Cached rows stay up while the fresh list is fetched. The result is remembered because it
        // also decides what a failure may show.
        const bool showedCache = hub->TryRenderCachedDirectConversations();
        if (!showedCache) {
            HubTabsState(hub->_directPanelState, ChatUiState::Loading);
            hub->ClearDirectItems();
        }
        bool failed = false;
        try {
            HubTabsService* service = hub->ChatService();
            // Thrown so that a missing service ends in the same handler as a failed call.
            if (!service) throw std::runtime_error("no chat service");
            std::vector<HubTabsService::Conversation> fresh = co_await service->LoadDirectConversationsAsync();
            hub = self.Get();
            // If this load began as 4 and the version is now 5, the answer belongs to an older
            // request and is dropped. The list is passed by address only for the length of this
            // call.
            if (hub && n == hub->_loadVersion) hub->RenderDirectConversations(&fresh, n);
        } catch (...) {
            // The handler only records the failure, because the hub must be looked up again before
            // anything on it is touched.
            failed = true;
        }
        hub = self.Get();
        if (!hub) co_return;
        // Older rows are more useful than an error message, so a failure is shown only when no
        // cached rows were on screen.
        if (failed && n == hub->_loadVersion && !showedCache)
            HubTabsState(hub->_directPanelState, ChatUiState::Error, ChatUiStrings::ErrorGeneric());
        // Reached after an answer, a failure or an outdated load alike, so that later change
        // events are not turned away.
        hub->_directTabLoadInFlight = false;
    }

    static Platform::Task<void> LoadGroups(Self self, int n) {
        ChatHubWindow* hub = self.Get();
        if (!hub) co_return;
        hub->_groupsTabLoadInFlight = true;
        // This tab does not draw from a cache, so it starts from an empty list each time and a
        // failure always replaces the loading state.
        HubTabsState(hub->_groupsPanelState, ChatUiState::Loading);
        hub->ClearGroupItems();
        bool failed = false;
        try {
            HubTabsService* service = hub->ChatService();
            if (!service) throw std::runtime_error("no chat service");
            std::vector<HubTabsService::Group> groups = co_await service->LoadGroupsAsync();
            hub = self.Get();
            if (hub && n == hub->_loadVersion) {
                // Nulls go before the empty test, so a list holding nothing else shows the empty
                // message. RenderGroups relies on this, as it reads each group without checking
                // it.
                std::erase(groups, nullptr);
                if (groups.empty())
                    HubTabsState(hub->_groupsPanelState, ChatUiState::Empty, ChatUiStrings::NoGroups());
                else
                    hub->RenderGroups(groups);
            }
        } catch (...) {
            failed = true;
        }
        hub = self.Get();
        if (!hub) co_return;
        if (failed && n == hub->_loadVersion)
            HubTabsState(hub->_groupsPanelState, ChatUiState::Error, ChatUiStrings::ErrorGeneric());
        hub->_groupsTabLoadInFlight = false;
    }

    static Platform::Task<void> LoadFriends(Self self, int n) {
        ChatHubWindow* hub = self.Get();
        if (!hub) co_return;
        hub->_friendsTabLoadInFlight = true;
        // Works as in LoadDirect: rows drawn from the cache rule out both the loading state and a
        // later error state.
        const bool showedCache = hub->TryRenderCachedFriends();
        if (!showedCache) {
            HubTabsState(hub->_friendsPanelState, ChatUiState::Loading);
            hub->ClearFriendItems();
        }
        bool failed = false;
        try {
            HubTabsService* service = hub->ChatService();
            if (!service) throw std::runtime_error("no chat service");
            std::vector<HubTabsService::Friend> fresh = co_await service->LoadFriendsAsync();
            hub = self.Get();
            if (hub && n == hub->_loadVersion) {
                hub->RenderFriends(&fresh, n);
                // The count is awaited inside the load, so the in-flight flag stays up until it
                // has been written, and friend changes on this tab are ignored until then.
                co_await UpdateRequestsCount(self);
            }
        } catch (...) {
            failed = true;
        }
        // The hub may have gone during either of the two waits.
        hub = self.Get();
        if (!hub) co_return;
        if (failed && n == hub->_loadVersion && !showedCache)
            HubTabsState(hub->_friendsPanelState, ChatUiState::Error, ChatUiStrings::ErrorGeneric());
        hub->_friendsTabLoadInFlight = false;
    }

    // No load number: a late answer still writes the button.
    static Platform::Task<void> UpdateRequestsCount(Self self) {
        ChatHubWindow* hub = self.Get();
        if (!hub || !hub->_friendRequestsButton || !hub->ChatService()) co_return;
        std::string label = ChatUiStrings::FriendRequests();
        try {
            std::vector<HubTabsService::Friend> requests =
                co_await hub->ChatService()->LoadIncomingFriendRequestsAsync();
            // Null entries are not counted: three entries with one null give " (2)", and a list of
            // nulls leaves the plain label.
            std::erase(requests, nullptr);
            if (!requests.empty()) label += " (" + std::to_string(requests.size()) + ")";
        } catch (...) {
            // The plain label stays.
        }
        hub = self.Get();
        if (!hub) co_return;
        ChatUiStandard::StyleAction(hub->_friendRequestsButton.Get(), ChatUiStandard::ActionRole::Secondary, label,
                                    hub->FontReference(), ChatUiStandard::HubActionRowLabelFontSize);
    }

    // The result is not read: the list shows what the server now holds either way.
    static Platform::Task<void> Block(Self self, std::string userId) {
        ChatHubWindow* hub = self.Get();
        if (!hub || !hub->ChatService()) co_return;
        try {
            (void)co_await hub->ChatService()->BlockUserAsync(userId);
        } catch (...) {
            // If the call throws, the list stays as it is and no reload follows.
            co_return;
        }
        hub = self.Get();
        if (!hub) co_return;
        // Raising the version makes loads already under way outdated. With one running as 7 this
        // becomes 8, so the answer to 7, which may still contain the blocked user, is not drawn.
        const int n = ++hub->_loadVersion;
        co_await LoadFriends(self, n);
    }
};

// Uses the current version without raising it, so a caller that wants earlier answers dropped must
// raise it first.
void ChatHubWindow::StartActiveTabRefresh() { _lastLoad = ChatHubTabs::Refresh(Platform::Ref<ChatHubWindow>(this), _loadVersion); }

void ChatHubWindow::StartUpdateFriendRequestsButton() {
    _lastRequestsCount = ChatHubTabs::UpdateRequestsCount(Platform::Ref<ChatHubWindow>(this));
}

// Only the state views change; rows already in the lists are not removed here.
void ChatHubWindow::SetAllTabError(const std::string& message) {
    HubTabsState(_directPanelState, ChatUiState::Error, message);
    HubTabsState(_groupsPanelState, ChatUiState::Error, message);
    HubTabsState(_friendsPanelState, ChatUiState::Error, message);
}

void ChatHubWindow::ClearDirectItems() { HubTabsClear(_directItems); }
void ChatHubWindow::ClearGroupItems() { HubTabsClear(_groupItems); }
void ChatHubWindow::ClearFriendItems() { HubTabsClear(_friendItems); }

// The search includes inactive parents, because the list may sit in a tab that is hidden. A list
// outside a scroll view is left alone.
void ChatHubWindow::ConfigureListScroll(UI::RectTransform* root) {
    if (!root) return;
    if (auto* scroll = root->sceneObject().GetComponentInParent<UI::ScrollRect>(true))
        ChatUiLayoutUtility::ConfigureScrollList(scroll, true);
}

bool ChatHubWindow::TryRenderCachedDirectConversations() {
    HubTabsService* service = ChatService();
    if (!service) return false;
    std::vector<HubTabsService::Conversation> cached = service->GetCachedDirectConversations();
    std::erase(cached, nullptr);
    // An empty cache says nothing about the server, so the panel is left untouched and the caller
    // shows loading instead of "no conversations".
    if (cached.empty()) return false;
    RenderDirectConversations(&cached, _loadVersion);
    // Rendering can end without rows, for instance when the template is missing, so the answer
    // comes from the rows that were made.
    return !_directItems.empty();
}

bool ChatHubWindow::TryRenderCachedFriends() {
    HubTabsService* service = ChatService();
    if (!service) return false;
    std::vector<HubTabsService::Friend> cached = service->GetCachedFriends();
    std::erase(cached, nullptr);
    if (cached.empty()) return false;
    RenderFriends(&cached, _loadVersion);
    // Also false when the cached entries all lack a user, since RenderFriends drops those.
    return !_friendItems.empty();
}

// A null list counts as an empty one here, whereas RenderFriends reports it as an error. The old
// rows are removed before the new list is examined, so every later exit starts from an empty tab.
void ChatHubWindow::RenderDirectConversations(const std::vector<HubTabsService::Conversation>* list, int n) {
    if (n != _loadVersion) return;
    ClearDirectItems();
    std::vector<HubTabsService::Conversation> conversations;
    if (list)
        for (const auto& conversation : *list)
            if (conversation) conversations.push_back(conversation);
    if (conversations.empty()) {
        HubTabsState(_directPanelState, ChatUiState::Empty, ChatUiStrings::NoConversations());
        return;
    }
    ConversationItemView* rowTemplate = _conversationItemTemplate.Get();
    UI::RectTransform* root = _directListRoot.Get();
    // Cloning reads both objects directly, so neither may be null beyond this point.
    if (!rowTemplate || !root) {
        HubTabsState(_directPanelState, ChatUiState::Error, ChatUiStrings::ErrorGeneric());
        return;
    }
    HubTabsState(_directPanelState, ChatUiState::Content);
    ConfigureListScroll(root);
    Platform::Ref<ChatHubWindow> self(this);
    for (const auto& conversation : conversations) {
        ConversationItemView* row = HubTabsCloneRow(rowTemplate, root);
        // A copy without the view is passed over, and the remaining conversations are still shown.
        if (!row) continue;
        row->Bind(conversation);
        ChatUiLayoutUtility::ConfigureConversationListItem(row->sceneObject().GetComponent<UI::RectTransform>());
        // The id as rendered: a later change of the record does not redirect the tap.
        std::string userId = conversation->TargetUserId;
        // The handler holds a Ref instead of this, so a tap that arrives after the hub is gone
        // does nothing.
        row->ConversationClicked.Subscribe([self, userId](const ConversationItemView::Conversation&) {
            if (ChatHubWindow* hub = self.Get()) hub->OpenDirectChat(userId);
        });
        _directItems.emplace_back(row);
    }
    // Conversations existed but not one produced a row, so this is reported as an error, not as an
    // empty list.
    if (!_directItems.empty())
        ChatUiLayoutUtility::RebuildScrollContent(root);
    else
        HubTabsState(_directPanelState, ChatUiState::Error, ChatUiStrings::ErrorGeneric());
}

// Expects a list without nulls and adds to whatever rows exist; LoadGroups clears the old ones
// before it waits for the answer.
void ChatHubWindow::RenderGroups(const std::vector<HubTabsService::Group>& groups) {
    HubTabsState(_groupsPanelState, ChatUiState::Content);
    UI::RectTransform* root = _groupsListRoot.Get();
    ConfigureListScroll(root);
    GroupItemView* rowTemplate = _groupItemTemplate.Get();
    if (!rowTemplate || !root) return;
    Platform::Ref<ChatHubWindow> self(this);
    for (const auto& group : groups) {
        GroupItemView* row = HubTabsCloneRow(rowTemplate, root);
        if (!row) continue;
        ChatUiLayoutUtility::ConfigureGroupListItem(row->sceneObject().GetComponent<UI::RectTransform>());
        row->Bind(group);
        // Opening details uses the id copied at render time, while the action button below passes
        // on the record it is given, because the outcome depends on the membership in it.
        std::string groupId = group->GroupId;
        row->Clicked.Subscribe([self, groupId](const GroupItemView::Group&) {
            if (ChatHubWindow* hub = self.Get()) hub->OpenGroupDetails(groupId);
        });
        row->ActionRequested.Subscribe([self](const GroupItemView::Group& tapped) {
            if (ChatHubWindow* hub = self.Get()) hub->OnHubGroupAction(tapped);
        });
        _groupItems.emplace_back(row);
    }
    ChatUiLayoutUtility::RebuildScrollContent(root);
}

void ChatHubWindow::RenderFriends(const std::vector<HubTabsService::Friend>* list, int n) {
    if (n != _loadVersion) return;
    ClearFriendItems();
    // A null list means there was no answer, which is kept apart from an answer with no friends in
    // it.
    if (!list) {
        HubTabsState(_friendsPanelState, ChatUiState::Error, ChatUiStrings::NotConnected());
        return;
    }
    std::vector<HubTabsService::Friend> friends;
    // Opening a chat and blocking both need the user's id, so an entry without a user gets no row.
    for (const auto& entry : *list)
        if (entry && entry->User) friends.push_back(entry);
    if (friends.empty()) {
        HubTabsState(_friendsPanelState, ChatUiState::Empty, ChatUiStrings::NoFriends());
        return;
    }
    FriendItemView* rowTemplate = _friendItemTemplate.Get();
    UI::RectTransform* root = _friendsListRoot.Get();
    if (!rowTemplate || !root) {
        HubTabsState(_friendsPanelState, ChatUiState::Error, ChatUiStrings::ErrorGeneric());
        return;
    }
    HubTabsState(_friendsPanelState, ChatUiState::Content);
    ConfigureListScroll(root);
    Platform::Ref<ChatHubWindow> self(this);
    for (const auto& entry : friends) {
        FriendItemView* row = HubTabsCloneRow(rowTemplate, root);
        if (!row) continue;
        ChatUiLayoutUtility::ConfigureFriendListItem(row->sceneObject().GetComponent<UI::RectTransform>());
        row->Bind(entry);
        // The id is read from the record at the tap, not copied at render time as for
        // conversations, so the record and its user are checked again.
        row->OpenChatRequested.Subscribe([self](const FriendItemView::Friend& tapped) {
            if (ChatHubWindow* hub = self.Get(); hub && tapped && tapped->User) hub->OpenDirectChat(tapped->User->UserId);
        });
        row->BlockRequested.Subscribe([self](const FriendItemView::Friend& tapped) {
            if (ChatHubWindow* hub = self.Get()) hub->OnBlockFriend(tapped);
        });
        _friendItems.emplace_back(row);
    }
    ChatUiLayoutUtility::RebuildScrollContent(root);
}

// Updates the visible rows in place, which avoids a reload. False means the rows and the cache
// could not be matched and the caller should load the list again.
bool ChatHubWindow::TryRefreshDirectUnreadCounts() {
    HubTabsService* service = ChatService();
    if (_directItems.empty() || !service) return false;
    const std::vector<HubTabsService::Conversation> cached = service->GetCachedDirectConversations();
    std::map<std::string, int, std::less<>> unread;
    std::map<std::string, Domain::ChatPresenceStatus, std::less<>> presence;
    for (const auto& conversation : cached) {
        if (!conversation || HubTabsBlank(conversation->TargetUserId)) continue;
        // A negative count is shown as 0. If an id occurs twice in the cache, the later entry
        // wins.
        unread[conversation->TargetUserId] = std::max(0, conversation->UnreadCount);
        presence[conversation->TargetUserId] =
            conversation->TargetUser ? conversation->TargetUser->Presence : Domain::ChatPresenceStatus::Unknown;
    }
    if (unread.empty()) return false;
    // The first row that cannot be matched ends the attempt. With rows for A and B and only A in
    // the cache, A is updated and B returns false; A keeps its new values until a reload replaces
    // the rows.
    for (const auto& ref : _directItems) {
        ConversationItemView* row = ref.Get();
        if (!row) return false;
        const std::string* id = row->TargetUserId();
        if (!id || HubTabsBlank(*id)) return false;
        auto found = unread.find(*id);
        if (found == unread.end()) return false;
        // Copied because the pointer refers to a string obtained from the row, and the row is
        // about to be updated.
        const std::string userId = *id;
        row->UpdateUnread(found->second);
        // Both maps were filled with the same keys, so this lookup finds an entry and does not
        // insert a default one.
        row->TryUpdatePresence(userId, presence[userId]);
    }
    return true;
}

void ChatHubWindow::OnConversationsChanged() {
    if (_activeTab != ChatHubTab::Direct) return;
    // Tried before the in-flight test, so unread counts keep moving while a load is still waiting
    // for its answer.
    if (TryRefreshDirectUnreadCounts()) return;
    if (_directTabLoadInFlight) return;
    // The raised version goes to the new load, and answers to earlier ones no longer match it.
    ++_loadVersion;
    _lastLoad = ChatHubTabs::LoadDirect(Platform::Ref<ChatHubWindow>(this), _loadVersion);
}

void ChatHubWindow::OnFriendsChanged() {
    // With another tab open the friend list is not reloaded; only the request count on the button
    // is brought up to date.
    if (_activeTab != ChatHubTab::Friends) {
        StartUpdateFriendRequestsButton();
        return;
    }
    if (_friendsTabLoadInFlight) return;
    ++_loadVersion;
    _lastLoad = ChatHubTabs::LoadFriends(Platform::Ref<ChatHubWindow>(this), _loadVersion);
}

void ChatHubWindow::OnGroupsChanged() {
    // Changes made while another tab is open are not remembered here.
    if (_activeTab != ChatHubTab::Groups || _groupsTabLoadInFlight) return;
    ++_loadVersion;
    _lastLoad = ChatHubTabs::LoadGroups(Platform::Ref<ChatHubWindow>(this), _loadVersion);
}

// Rows that do not accept the id return false, and the search ends at the first one that does. On
// the Groups tab the event has no effect.
void ChatHubWindow::OnUserPresenceChanged(const std::string& userId, Domain::ChatPresenceStatus status) {
    if (HubTabsBlank(userId)) return;
    if (_activeTab == ChatHubTab::Friends) {
        for (const auto& ref : _friendItems)
            if (FriendItemView* row = ref.Get(); row && row->TryUpdatePresence(userId, status)) return;
    } else if (_activeTab == ChatHubTab::Direct) {
        for (const auto& ref : _directItems)
            if (ConversationItemView* row = ref.Get(); row && row->TryUpdatePresence(userId, status)) return;
    }
}

void ChatHubWindow::OnHubGroupAction(const GroupItemView::Group& group) {
    if (!group) return;
    using State = Domain::ChatGroupMembershipState;
    // Only people already in the group are taken to its chat. For other membership states the tap
    // does nothing here.
    if (group->Membership == State::Owner || group->Membership == State::Admin || group->Membership == State::Member)
        OpenGroupChat(group->GroupId);
}

void ChatHubWindow::OnBlockFriend(const FriendItemView::Friend& friendModel) {
    if (!friendModel || !friendModel->User || !ChatService()) return;
    // The id is handed over as a string of its own, so the coroutine does not depend on the friend
    // record during its wait.
    _lastBlock = ChatHubTabs::Block(Platform::Ref<ChatHubWindow>(this), friendModel->User->UserId);
}

}  // namespace Quillmoor::Chat::Presentation
