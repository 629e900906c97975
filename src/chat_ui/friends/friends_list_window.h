#pragma once
// FriendsListWindow: one chat window with four modes, chosen at each opening: the friends list
// (chat with a friend, block), the add-friend search, the incoming friend requests, and a friends
// list from which one friend is invited into a group. The window takes its mode panels from its
// template by name, builds the missing ones, shows cached friends at once and then the fresh list,
// and follows presence. Every opening, block and answered request bumps `_loadVersion`; a load's
// result is used only while its version is current.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chat_ui/friends/friend_request_item_view.h"
#include "chat_ui/friends/user_search_result_item_view.h"
#include "chat_ui/rows/friend_item_view.h"
#include "chat_ui/windows/chat_window_base.h"
#include "platform/scene/ref.h"
#include "platform/tasks/routine.h"
#include "platform/tasks/task.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

enum class FriendsWindowMode { List = 0, AddFriend = 1, Requests = 2, InviteToGroup = 3 };

class FriendsListWindow : public ChatWindowBase {
public:
    static constexpr std::string_view FriendItemManualResourcePath = "Ui/Widgets/Chat/FriendItem_Manual";
    static constexpr std::string_view FriendItemResourcePath = "Ui/Widgets/Chat/FriendItem";

    FriendsListWindow() { _sortingOrder = ChildSortingOrder; }
    // The window's template in code (under `parent`, inactive): the named objects the window and
    // the run-time layout look for; the mode panels are built at the first opening.
    static FriendsListWindow& Build(Platform::SceneObject& parent);
    FriendsListWindow(const FriendsListWindow& o)
        : ChatWindowBase(o), _backButton(o._backButton), _listRoot(o._listRoot), _itemTemplate(o._itemTemplate), _requestItemTemplate(o._requestItemTemplate), _searchItemTemplate(o._searchItemTemplate), _searchInput(o._searchInput), _searchButton(o._searchButton), _headerTitle(o._headerTitle) {}

    // ---- template fields (each may be missing) ----
    Platform::Ref<Platform::UI::Button> _backButton;
    Platform::Ref<Platform::UI::RectTransform> _listRoot;
    Platform::Ref<FriendItemView> _itemTemplate;
    Platform::Ref<FriendRequestItemView> _requestItemTemplate;
    Platform::Ref<UserSearchResultItemView> _searchItemTemplate;
    Platform::Ref<Platform::UI::InputField> _searchInput;
    Platform::Ref<Platform::UI::Button> _searchButton;
    Platform::Ref<Platform::UI::TextLabel> _headerTitle;

    // ---- opening ----
    void OpenList() { OpenInMode(FriendsWindowMode::List, {}); }
    void OpenAddFriend() { OpenInMode(FriendsWindowMode::AddFriend, {}); }
    void OpenRequests() { OpenInMode(FriendsWindowMode::Requests, {}); }
    // A missing or blank group id does nothing at all.
    void OpenGroupInvite(const std::string& groupId);
    void Open() override;
    void Close() override;
    using ChatWindowBase::Close;
    void OnBackBtnPressed() override { Close(); }
    bool IsLayoutLocked() const;

    FriendsWindowMode mode() const { return _mode; }
    std::int32_t loadVersion() const { return _loadVersion; }
    const std::string& inviteGroupId() const { return _inviteGroupId; }
    const std::vector<Platform::Ref<FriendItemView>>& items() const { return _items; }
    Platform::SceneObject* addFriendPanel() const { return _addFriendPanel.Get(); }
    Platform::SceneObject* requestsPanel() const { return _requestsPanel.Get(); }
    Platform::SceneObject* listPanel() const { return _listPanel.Get(); }
    std::vector<FriendRequestItemView*> requestItems() const;
    Platform::UI::TextLabel* requestsStatusText() const { return _requestsStatusText.Get(); }
    Platform::SceneObject* RequestScrollRoot() const;
    std::vector<UserSearchResultItemView*> searchItems() const;
    Platform::UI::TextLabel* searchStatusText() const { return _searchStatusText.Get(); }
    Platform::UI::Button* sendFriendRequestButton() const { return _sendFriendRequestButton.Get(); }
    Platform::UI::TextLabel* sendFriendRequestLabel() const { return _sendFriendRequestLabel.Get(); }
    Platform::UI::RectTransform* searchResultsArea() const;
    const Platform::Task<void>& lastSearch() const { return _lastSearch; }

    static constexpr float AddFriendSearchResultsTopInset = 228;
    static constexpr float SendFriendRequestButtonTop = 268;
    static constexpr float SendFriendRequestButtonHeight = 56;
    static constexpr float SendFriendRequestResultsExtraInset = 64;

    void OnSearchClicked();
    // The last started load, block or invite (tests await them).
    const Platform::Task<void>& lastLoad() const { return _lastLoad; }
    const Platform::Task<void>& lastAction() const { return _lastAction; }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct FriendsListWindowTasks;

    void OpenInMode(FriendsWindowMode mode, std::string groupId);
    Platform::SceneObject* Panel() const;
    Platform::SceneObject* NamedPanel(std::string_view name);
    void ResolveModePanels();
    void CompleteModePanels();
    void ShowModePanel();
    void ApplyChromeOrder();
    void UpdateHeaderTitle();
    Platform::UI::TextLabel* FontReference();
    void FinalizeOverlayLayout();
    static Platform::Routine ScrollFriendsListToTopNextFrame(Platform::Ref<FriendsListWindow> self,
                                                             Platform::Ref<Platform::UI::RectTransform> parent);

    bool TryRenderCachedFriends();
    bool RenderFriendsList(const std::vector<std::shared_ptr<Domain::ChatFriendModel>>& friends, std::int32_t version);
    void ClearFriendItems();
    void OnFriendPresenceChanged(const std::string& userId, Domain::ChatPresenceStatus status);
    void OnOpenChat(const std::shared_ptr<Domain::ChatFriendModel>& friendModel);
    void SubscribePresence();

    // ---- the requests panel ----
    // ---- the add-friend panel ----
    void BuildAddFriendControls(Platform::SceneObject& panel);
    void EnsureSearchResultsArea(Platform::SceneObject& panel);
    void ResolveSearchResultsRoot(Platform::SceneObject& panel);
    void StyleAddFriendPanel(Platform::SceneObject& panel);
    void RefreshSearchResultsLayout();
    void ResolveAddFriendControls();
    void WireSearchControls();
    void RestoreAddFriendPanelLayout(bool includeSendButton);
    void SetAddFriendStatus(std::string_view text);
    void ClearSearchItems();
    void ShowPendingFriendRequest(const std::shared_ptr<Domain::ChatUserModel>& user);
    void HidePendingFriendRequest();
    UserSearchResultItemView* CreateSearchItem();
    void OnAddFriendFromSearch(const std::shared_ptr<Domain::ChatUserModel>& user);

    void ResolveRequestsStatus();
    void NormalizeRequestsPanel(Platform::SceneObject& panel);
    void SetRequestScrollActive(bool active);
    void SetRequestsStatus(ChatUiState state, std::string_view message = {});
    void ClearRequestItems();
    void RenderRequests(const std::vector<std::shared_ptr<Domain::ChatFriendModel>>& requests);
    void OnAnswerRequest(const std::shared_ptr<Domain::ChatFriendModel>& request, bool accept);

    std::vector<Platform::Ref<FriendItemView>> _items;
    Platform::ConnectionBag _itemConnections;
    struct RequestRow {
        Platform::Ref<FriendRequestItemView> view;
        Platform::ScopedConnection accept, reject;
    };
    std::vector<RequestRow> _requestItems;
    Platform::Ref<Platform::UI::TextLabel> _requestsStatusText;
    struct SearchRow {
        Platform::Ref<UserSearchResultItemView> view;
        Platform::ScopedConnection add;
    };
    std::vector<SearchRow> _searchItems;
    Platform::Ref<Platform::UI::TextLabel> _searchStatusText, _sendFriendRequestLabel;
    Platform::Ref<Platform::UI::Button> _sendFriendRequestButton;
    Platform::Ref<Platform::UI::ScrollRect> _searchResultsScroll;
    std::shared_ptr<Domain::ChatUserModel> _pendingSearchUser;
    // A newer search outdates an older one: its late answers add no rows and set no status.
    std::int32_t _searchGeneration = 0;
    Platform::Task<void> _lastSearch;
    Platform::ScopedConnection _searchClick, _searchSubmit, _sendClick;
    FriendsWindowMode _mode = FriendsWindowMode::List;
    std::string _inviteGroupId;
    std::int32_t _loadVersion = 0;
    Platform::Ref<Platform::SceneObject> _addFriendPanel, _requestsPanel, _listPanel;
    Platform::Ref<Platform::UI::RectTransform> _friendsListRoot, _searchResultsRoot, _requestsListRoot;
    Platform::Task<void> _lastLoad, _lastAction;
    Platform::ScopedConnection _presence, _backClick;
};

}  // namespace Quillmoor::Chat::Presentation
