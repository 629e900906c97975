#pragma once
// ChatHubWindow: the entry screen of chat and the only chat window the home screen knows: a title,
// three tabs (direct conversations, the player's groups, friends), three friend actions and two
// group actions. It is the navigator of every chat window: a child window opens through the hub,
// which hides its own panel while the child shows and shows it again when the child closes.
//
// Tab loads (chat_hub_tabs.cpp) show what the service has cached at once, then the fresh answer.
// Every load carries the load number current when it started; an answer whose number is no
// longer current is dropped. Change events of the service update badges and dots in place or
// reload the active tab.
//
// The child windows are registered in the hub's own modal list. Each navigation goes through a
// route (find the child, then open it); the direct chat's route is built in, the other children
// fill theirs when they are built.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "chat_ui/rows/conversation_item_view.h"
#include "chat_ui/rows/friend_item_view.h"
#include "chat_ui/rows/group_item_view.h"
#include "chat_ui/windows/chat_window_base.h"
#include "platform/tasks/task.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

enum class ChatHubTab { Direct = 0, Groups = 1, Friends = 2 };

enum class ChatHubChild { DirectChat = 0, GroupList, CreateGroup, GroupDetails, GroupChat, FriendsList, Count };

class ChatHubWindow : public ChatHubWindowBase, public IChatNavigator {
public:
    static constexpr std::string_view ConversationItemResource = "Ui/Widgets/Chat/ConversationItem";
    static constexpr Platform::Color ConversationTemplateColor{0.11f, 0.12f, 0.16f, 0.98f};
    static constexpr float GroupsPanelTopInset = 140;

    // How the hub reaches one kind of child window: its instance in the hub's modal list, and the
    // child's own opening with the navigation's argument (modes of the friends list included).
    struct ChildRoute {
        std::function<Core::Modules::GUI::Window*(ChatHubWindow&)> find;
        std::function<void(Core::Modules::GUI::Window&, const std::string& argument, int mode)> open;
    };
    // The friends list's modes.
    enum FriendsListMode { FriendsListPlain = 0, FriendsListGroupInvite, FriendsListAddFriend, FriendsListRequests };

    // The hub's template: panel, header title, close button, tab bar, the three tab panels with
    // their state views and scroll lists, the backdrop and the group and friend row templates.
    static ChatHubWindow& Build(Platform::SceneObject& parent);

    ChatHubWindow();
    ChatHubWindow(const ChatHubWindow& o);

    // Raised when the player closes the hub (close button, back key); never by CloseForGameplay.
    Platform::Event<> Closed;

    Platform::Ref<Platform::UI::Button> _closeButton;
    Platform::Ref<Platform::UI::TextLabel> _titleText;
    Platform::Ref<Platform::UI::Button> _directTabButton, _groupsTabButton, _friendsTabButton;
    Platform::Ref<Platform::UI::TextLabel> _directTabLabel, _groupsTabLabel, _friendsTabLabel;
    Platform::Ref<Platform::SceneObject> _directPanel, _groupsPanel, _friendsPanel;
    Platform::Ref<ChatScreenStateView> _directPanelState, _groupsPanelState, _friendsPanelState;
    Platform::Ref<Platform::UI::RectTransform> _directListRoot, _groupsListRoot, _friendsListRoot;
    Platform::Ref<ConversationItemView> _conversationItemTemplate;
    Platform::Ref<GroupItemView> _groupItemTemplate;
    Platform::Ref<FriendItemView> _friendItemTemplate;
    Platform::Ref<Platform::UI::Button> _openGroupListButton, _openFriendsListButton, _addFriendButton,
        _friendRequestsButton, _createGroupButton;

    std::array<ChildRoute, static_cast<std::size_t>(ChatHubChild::Count)> childRoutes;

    // ---- the window ----
    void Init() override;
    void Open() override;
    void OnBackBtnPressed() override;
    void BindService(Application::IChatApplicationService* service) override;
    void BindService(HomeDesign::Ui_Menus::IChatApplicationService* service) override;
    void CloseForGameplay() override;
    void ApplyLiveThemeColors();

    // ---- navigation ----
    void OpenDirectChat(const std::string& userId) override;
    void OpenGroupList() override;
    void OpenCreateGroup() override;
    void OpenGroupDetails(const std::string& groupId) override;
    void OpenGroupChat(const std::string& groupId) override;
    void OpenFriendsList() override;
    void OpenGroupInvite(const std::string& groupId) override;
    void OpenAddFriend() override;
    void OpenFriendRequests() override;

    // A tab click: show it and load it with a new number.
    void OnTabClicked(ChatHubTab tab);

    // ---- what tests and the live theme read ----
    ChatHubTab activeTab() const { return _activeTab; }
    int loadVersion() const { return _loadVersion; }
    bool leavingForGameplay() const { return _leavingForGameplay; }
    bool directLoadInFlight() const { return _directTabLoadInFlight; }
    const std::vector<Platform::Ref<ConversationItemView>>& directItems() const { return _directItems; }
    const std::vector<Platform::Ref<GroupItemView>>& groupItems() const { return _groupItems; }
    const std::vector<Platform::Ref<FriendItemView>>& friendItems() const { return _friendItems; }
    // The last tab loads started (they end on their own; tests await them).
    const Platform::Task<void>& lastLoad() const { return _lastLoad; }
    const Platform::Task<void>& lastRequestsCount() const { return _lastRequestsCount; }
    const Platform::Task<void>& lastBlock() const { return _lastBlock; }
    Platform::SceneObject* Panel() const;

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend struct ChatHubTabs;

    // Shell
    void ApplyHubTheme();
    void EnsureTabActionButtons();
    void WireButtons();
    void UnwireButtons();
    void NormalizeTabPanels();
    void ShowTab(ChatHubTab tab);
    void ShowHubPanel(bool shown);
    void CloseAllModals();
    std::vector<Core::Modules::GUI::Window*> ChildWindows();
    Core::Modules::GUI::Window* PrepareChatModal(ChatHubChild child);
    void Navigate(ChatHubChild child, const std::string& argument, int mode, bool needsId);
    void OnChildClosed(Core::Modules::GUI::Window& child);
    void EnsureConversationItemTemplate();
    void ClosedByPlayer();
    const Platform::UI::TextLabel* FontReference();

    // Tabs (chat_hub_tabs.cpp)
    void StartActiveTabRefresh();
    void SetAllTabError(const std::string& message);
    bool TryRenderCachedDirectConversations();
    bool TryRenderCachedFriends();
    void RenderDirectConversations(const std::vector<Application::IChatApplicationService::Conversation>* list,
                                   int loadNumber);
    void RenderFriends(const std::vector<Application::IChatApplicationService::Friend>* list, int loadNumber);
    void RenderGroups(const std::vector<Application::IChatApplicationService::Group>& list);
    bool TryRefreshDirectUnreadCounts();
    void ClearDirectItems();
    void ClearGroupItems();
    void ClearFriendItems();
    void OnConversationsChanged();
    void OnFriendsChanged();
    void OnGroupsChanged();
    void OnUserPresenceChanged(const std::string& userId, Domain::ChatPresenceStatus status);
    void OnHubGroupAction(const GroupItemView::Group& group);
    void OnBlockFriend(const FriendItemView::Friend& friendModel);
    void StartUpdateFriendRequestsButton();
    void ConfigureListScroll(Platform::UI::RectTransform* root);

    std::vector<Platform::Ref<ConversationItemView>> _directItems;
    std::vector<Platform::Ref<GroupItemView>> _groupItems;
    std::vector<Platform::Ref<FriendItemView>> _friendItems;
    ChatHubTab _activeTab = ChatHubTab::Direct;
    int _loadVersion = 0;
    bool _directTabLoadInFlight = false, _groupsTabLoadInFlight = false, _friendsTabLoadInFlight = false;
    bool _leavingForGameplay = false;

    std::vector<Platform::ScopedConnection> _serviceHandlers, _buttonHandlers;
    std::vector<std::pair<Platform::Ref<Core::Modules::GUI::Window>, Platform::ScopedConnection>> _childClosed;
    Platform::Task<void> _lastLoad, _lastRequestsCount, _lastBlock;
};

}  // namespace Quillmoor::Chat::Presentation
