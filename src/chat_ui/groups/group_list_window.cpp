/*
 * Runs the group list: an opening or a GroupsChanged event starts a numbered load, which clears
 * the rows, waits for the service and hands the groups to Render if its number is still current.
 * Render clones the row template for each group and connects the row's events back to the window,
 * where a tap leads to the details and the action button to the chat or to Join. A successful Join
 * starts another load. _loadVersion ties these together: whoever wants older loads ignored raises
 * it before starting a new one.
 */
#include "chat_ui/groups/group_list_window.h"

#include <exception>
#include <stdexcept>

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "platform/ui/scroll_rect.h"

namespace Quillmoor::Chat::Presentation {

namespace {
namespace UI = Platform::UI;
using Application::ChatUiStrings;
using GroupListService = Application::IChatApplicationService;
}  // namespace

// Coroutine bodies: they take the window by reference-checked handle and look again after each wait.
struct GroupListFlow {
    using Self = Platform::Ref<GroupListWindow>;

    // The arguments come by value because the coroutine can outlive the call: a reference to a
    // caller's local would dangle after the first wait.
    static Platform::Task<void> Load(Self self, int version) {
        GroupListWindow* window = self.Get();
        if (!window || !window->EnsureServiceAvailable()) co_return;
        bool failed = false;
        try {
            window->SetScreenState(ChatUiState::Loading);
            window->ClearItems();
            GroupListService* service = window->ChatService();
            if (!service) throw std::runtime_error("no chat service");
            std::vector<GroupListWindow::Group> groups = co_await service->LoadDiscoverableGroupsAsync();
            // The window may be gone or a newer load started during the wait, so the pointer is
            // fetched again before use. With loads 4 and 5 both waiting, _loadVersion is 5 and
            // load 4 leaves here without touching the screen.
            window = self.Get();
            if (!window || version != window->_loadVersion) co_return;
            // Nulls go before the empty check, so a reply holding nothing but nulls shows the
            // empty message rather than a blank list.
            std::erase(groups, nullptr);
            if (groups.empty()) {
                window->SetScreenState(ChatUiState::Empty, ChatUiStrings::NoDiscoverableGroups());
                co_return;
            }
            window->SetScreenState(ChatUiState::Content);
            window->Render(groups);
        } catch (...) {
            failed = true;
        }
        window = self.Get();
        // A failure of a load that is no longer the newest must not cover fresher content.
        if (failed && window && version == window->_loadVersion)
            window->SetScreenState(ChatUiState::Error, ChatUiStrings::ErrorGeneric());
    }

    static Platform::Task<void> Join(Self self, GroupListWindow::Group group) {
        GroupListWindow* window = self.Get();
        if (!window || !window->ChatService()) co_return;
        bool failed = false;
        try {
            Domain::ChatServiceResult result = co_await window->ChatService()->JoinGroupAsync(group->GroupId);
            window = self.Get();
            if (!window) co_return;
            if (!result.Success) {
                window->SetScreenState(ChatUiState::Error, result.ErrorMessage);
                co_return;
            }
            co_await Load(self, ++window->_loadVersion);
        } catch (...) {
            failed = true;
        }
        window = self.Get();
        if (failed && window) window->SetScreenState(ChatUiState::Error, ChatUiStrings::ErrorGeneric());
    }
};

// The same four references the copy constructor takes along; a new one has to be added in both
// places.
void GroupListWindow::RemapRefs(const Platform::RefRemapper& r) {
    ChatWindowBase::RemapRefs(r);
    r.Remap(backButton);
    r.Remap(createGroupButton);
    r.Remap(listRoot);
    r.Remap(itemTemplate);
}

void GroupListWindow::OpenList() {
    // Raised before Open, which starts its load with the number as it stands: from 3, the new load
    // carries 4 and a waiting load 3 is dropped.
    ++_loadVersion;
    Open();
}

void GroupListWindow::Open() {
    ChatWindowBase::Open();
    ApplyPanelLayout();
    if (UI::Button* create = createGroupButton.Get())
        ChatUiTheme::SetRtlText(create->sceneObject().GetComponentInChildren<UI::TextLabel>(), ChatUiStrings::CreateGroup());
    if (GroupListService* service = ChatService()) {
        // The callback holds a Ref instead of this, so an event that arrives after the window is
        // destroyed does nothing.
        Platform::Ref<GroupListWindow> self(this);
        _groupsChanged = service->GroupsChanged.Subscribe([self] {
            if (GroupListWindow* w = self.Get()) w->OnGroupsChanged();
        });
    }
    _lastWork = GroupListFlow::Load(Platform::Ref<GroupListWindow>(this), _loadVersion);
}

void GroupListWindow::Close() {
    // Without this a closed window would go on reloading whenever the groups change.
    _groupsChanged.Disconnect();
    ChatWindowBase::Close();
}

void GroupListWindow::ApplyPanelLayout() {
    if (LayoutWords::Locked(&sceneObject())) return;
    Platform::SceneObject* panel = LayoutWords::DirectChild(&sceneObject(), "Panel");
    if (!panel) return;
    ChatUiLayoutUtility::ApplyGroupListScreenLayout(panel);
    if (UI::Button* create = createGroupButton.Get())
        ChatUiLayoutUtility::ApplyGroupDetailsHeaderButton(&create->sceneObject(), 24, {0.16f, 0.5f, 0.36f, 1});
}

// Rows are added to what is there, so ClearItems has to run first, as Load does. No row appears
// without both the template and the list root.
void GroupListWindow::Render(const std::vector<Group>& groups) {
    UI::RectTransform* root = listRoot.Get();
    if (root)
        ChatUiLayoutUtility::ConfigureScrollList(root->sceneObject().GetComponentInParent<UI::ScrollRect>(true), true);
    GroupItemView* rowTemplate = itemTemplate.Get();
    if (!rowTemplate || !root) return;
    Platform::Ref<GroupListWindow> self(this);
    for (const Group& group : groups) {
        Platform::SceneObject& made = Platform::Instantiate(rowTemplate->sceneObject(), &root->sceneObject(), false);
        made.SetActive(true);
        GroupItemView* row = made.GetComponent<GroupItemView>();
        if (!row) continue;
        ChatUiLayoutUtility::ConfigureGroupListItem(made.GetComponent<UI::RectTransform>());
        row->Bind(group);
        Row handlers{row, {}, {}};
        handlers.clicked = row->Clicked.Subscribe([self](const Group& g) {
            if (GroupListWindow* w = self.Get()) w->OnGroupClicked(g);
        });
        handlers.action = row->ActionRequested.Subscribe([self](const Group& g) {
            if (GroupListWindow* w = self.Get()) w->OnGroupAction(g);
        });
        _rowHandlers.push_back(std::move(handlers));
        _items.emplace_back(row);
    }
    ChatUiLayoutUtility::RebuildScrollContent(root);
}

void GroupListWindow::ClearItems() {
    // Connections go first, so a row being destroyed can no longer call into the window.
    _rowHandlers.clear();
    for (auto& row : _items)
        if (GroupItemView* view = row.Get()) Platform::Destroy(view->sceneObject());
    _items.clear();
}

void GroupListWindow::OnGroupsChanged() {
    _lastWork = GroupListFlow::Load(Platform::Ref<GroupListWindow>(this), ++_loadVersion);
}

void GroupListWindow::OnGroupClicked(const Group& group) {
    if (!group) return;
    GroupSelected.Raise(group->GroupId);
    if (IChatNavigator* navigator = Navigator()) navigator->OpenGroupDetails(group->GroupId);
}

void GroupListWindow::OnGroupAction(const Group& group) {
    if (!group || !ChatService()) return;
    // Owner, Admin and Member open the chat, a pending request does nothing, and every other state
    // joins. A new membership state would therefore fall into joining unless it gets a case here.
    switch (group->Membership) {
        case Domain::ChatGroupMembershipState::Owner:
        case Domain::ChatGroupMembershipState::Admin:
        case Domain::ChatGroupMembershipState::Member:
            if (IChatNavigator* navigator = Navigator()) navigator->OpenGroupChat(group->GroupId);
            return;
        case Domain::ChatGroupMembershipState::JoinRequestPending: return;
        default: _lastWork = GroupListFlow::Join(Platform::Ref<GroupListWindow>(this), group); return;
    }
}

void GroupListWindow::OnCreateClicked() {
    CreateGroupRequested.Raise();
    if (IChatNavigator* navigator = Navigator()) navigator->OpenCreateGroup();
}

void GroupListWindow::OnEnable() {
    // Clicks are connected while the window is enabled, whereas GroupsChanged is connected from
    // Open to Close.
    ChatWindowBase::OnEnable();
    Platform::Ref<GroupListWindow> self(this);
    if (UI::Button* back = backButton.Get())
        _backClick = back->onClick.Subscribe([self] {
            if (GroupListWindow* w = self.Get()) w->Close();
        });
    if (UI::Button* create = createGroupButton.Get())
        _createClick = create->onClick.Subscribe([self] {
            if (GroupListWindow* w = self.Get()) w->OnCreateClicked();
        });
}

void GroupListWindow::OnDisable() {
    _backClick.Disconnect();
    _createClick.Disconnect();
    ChatWindowBase::OnDisable();
}

}  // namespace Quillmoor::Chat::Presentation
