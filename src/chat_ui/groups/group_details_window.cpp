/*
 * Shows one group with its members and, for those who may manage them, its join requests, and
 * carries out the actions offered on it. OpenForGroup stores the id and raises _loadVersion; Open
 * then builds or finds the layout, wires buttons, subscribes to the service and starts Load. A
 * press or row event goes through Run, which calls the service and then reloads, closes or shows
 * the refusal. Loads overlap freely: after a wait, a load goes on only while its version still
 * equals _loadVersion, so the newest one decides what is shown.
 */
#include "chat_ui/groups/group_details_window.h"

#include <exception>
#include <functional>
#include <stdexcept>

#include "chat_ui/layout/chat_ui_layout_utility.h"
#include "chat_ui/layout/chat_ui_layout_vocabulary.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "platform/scene/prototypes.h"
#include "platform/ui/scroll_rect.h"

namespace Quillmoor::Chat::Presentation {

namespace {
namespace UI = Platform::UI;
using Application::ChatUiStrings;
using DetailsService = Application::IChatApplicationService;
using DetailsMembership = Domain::ChatGroupMembershipState;

// These colours are used when a footer button is built and again when WireLabels styles it, so a
// change here reaches both places.
constexpr Platform::Color DetailsGreen{0.16f, 0.5f, 0.36f, 1};
constexpr Platform::Color DetailsLeaveRed{0.55f, 0.22f, 0.24f, 1};
constexpr Platform::Color DetailsDeleteRed{0.62f, 0.16f, 0.18f, 1};

// Depth-first search below root; root's own name is not compared. A child's whole subtree is
// searched before its next sibling: if A holds an X and another X follows A, the nested X is
// returned.
Platform::SceneObject* DetailsFindDeep(Platform::SceneObject& root, std::string_view name) {
    for (std::size_t i = 0; i < root.childCount(); ++i) {
        Platform::SceneObject& child = root.GetChild(i);
        if (child.name() == name) return &child;
        if (Platform::SceneObject* found = DetailsFindDeep(child, name)) return found;
    }
    return nullptr;
}

// The order of names is a priority: the first name whose object carries a Button wins, wherever it
// sits in the tree. If the first object found under a name has no Button, the search moves on to
// the next name.
UI::Button* DetailsFindButton(Platform::SceneObject& root, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names)
        if (Platform::SceneObject* object = DetailsFindDeep(root, name))
            if (auto* button = object->GetComponent<UI::Button>()) return button;
    return nullptr;
}

Platform::SceneObject* DetailsAtPath(Platform::SceneObject* root, std::initializer_list<std::string_view> path) {
    for (std::string_view step : path) {
        // A missing step ends the walk with null, so callers can pass a long path and test only
        // the result.
        if (!root) return nullptr;
        root = LayoutWords::DirectChild(root, step);
    }
    return root;
}

// Passes null through, so a lookup that found nothing can be chained straight into this one.
template <typename T>
T* DetailsComponentOf(Platform::SceneObject* object) {
    return object ? object->GetComponent<T>() : nullptr;
}

// New objects take the parent's layer and get a RectTransform at once, ready for the UI components
// that callers add.
Platform::SceneObject& DetailsNode(Platform::SceneObject& parent, std::string_view name) {
    Platform::SceneObject& object = parent.CreateChild(std::string(name));
    object.SetLayer(parent.layer());
    UI::EnsureRectTransform(object);
    return object;
}

// Keeps the text on one line and cuts it with an ellipsis when it is too long. Null labels are
// accepted because several callers pass references that may not have been found.
void DetailsStyleLabel(UI::TextLabel* label, float size, bool bold, UI::HorizontalAlign align,
                       Platform::Color color = {1, 1, 1, 1}) {
    if (!label) return;
    label->SetFontSize(size);
    label->SetBold(bold);
    label->SetAlignment(align, UI::VerticalAlign::Middle);
    label->SetColor(color);
    label->SetWrap(false);
    label->SetOverflow(UI::TextOverflow::Ellipsis);
    // The label must not take pointer hits, since it lies over the graphic of the button that
    // should receive them.
    label->raycastTarget = false;
}

UI::Button& DetailsMakeButton(Platform::SceneObject& parent, std::string_view name, const std::string& text,
                              Platform::Color color) {
    Platform::SceneObject& object = DetailsNode(parent, name);
    auto& image = object.AddComponent<UI::Image>();
    image.SetColor(color);
    auto& button = object.AddComponent<UI::Button>();
    // The image becomes the button's target graphic, and that is where DetailsStyleFooterButton
    // later looks for the thing to recolour.
    button.SetTargetGraphic(&image);
    Platform::SceneObject& labelObject = DetailsNode(object, "Label");
    LayoutWords::Stretch(UI::EnsureRectTransform(labelObject));
    auto& label = labelObject.AddComponent<UI::TextLabel>();
    DetailsStyleLabel(&label, 26, false, UI::HorizontalAlign::Center);
    ChatUiTheme::SetRtlText(&label, text);
    return button;
}

UI::TextLabel* DetailsButtonLabel(UI::Button* button, bool includeInactive = true) {
    return button ? button->sceneObject().GetComponentInChildren<UI::TextLabel>(includeInactive) : nullptr;
}

void DetailsStyleFooterButton(UI::Button* button, Platform::Color color, const std::string& text) {
    if (!button) return;
    // The cast gives null when there is no target graphic or it is not an Image; the colour is
    // then left alone, but the label below is still styled.
    if (auto* image = dynamic_cast<UI::Image*>(button->targetGraphic())) image->SetColor(color);
    if (UI::TextLabel* label = DetailsButtonLabel(button)) {
        ChatUiTheme::SetRtlText(label, text);
        DetailsStyleLabel(label, 26, false, UI::HorizontalAlign::Center);
    }
}

void DetailsShow(UI::Button* button, bool shown) {
    if (button) button->sceneObject().SetActive(shown);
}

// A normalized position of 1 is the top of the list and 0 the bottom. Nothing happens when the
// content has no ScrollRect above it.
void DetailsScrollToTop(UI::RectTransform* content) {
    if (!content) return;
    if (auto* scroll = content->sceneObject().GetComponentInParent<UI::ScrollRect>(true))
        scroll->SetVerticalNormalizedPosition(1);
}

}  // namespace

// Coroutine bodies: they hold the window by a checked handle and look again after each wait.
struct GroupDetailsFlow {
    using Self = Platform::Ref<GroupDetailsWindow>;

    // Fills the window in stages: group and membership, then members, then join requests. Each
    // stage waits on the service, and after each wait the window is fetched again from the handle
    // and the version compared, because the window may have been destroyed or a newer load begun
    // meanwhile.
    static Platform::Task<void> Load(Self self, int version) {
        GroupDetailsWindow* window = self.Get();
        if (!window || !window->EnsureServiceAvailable()) co_return;
        bool failed = false;
        try {
            window->SetScreenState(ChatUiState::Loading);
            // Old rows go before the first wait, so the rows of a previous group or load are not
            // left standing while the new data is on its way.
            window->ClearMembers();
            window->ClearRequests();
            // A copy is kept because OpenForGroup can change _groupId during a wait; the calls in
            // this load must all ask about the same group.
            const std::string groupId = window->_groupId;
            DetailsService* service = window->ChatService();
            std::shared_ptr<Domain::ChatGroupModel> group = co_await service->LoadGroupAsync(groupId);
            DetailsMembership membership = DetailsMembership::None;
            if (group) {
                // A loaded group already carries the membership, which saves the separate call
                // made below when no group came back.
                membership = group->Membership;
            } else {
                // This check comes before the second call, so a load that has been overtaken does
                // not ask the service for anything more.
                window = self.Get();
                if (!window || version != window->_loadVersion) co_return;
                membership = co_await window->ChatService()->GetGroupMembershipAsync(groupId);
            }
            // Both branches meet here, and the second may have waited again, so the check is
            // repeated before the window is written to.
            window = self.Get();
            if (!window || version != window->_loadVersion) co_return;
            window->_membership = membership;
            // Without a group the id stands in for the name and the description is emptied, which
            // also removes the texts of the group shown before.
            ChatUiTheme::SetRtlText(window->_groupNameText.Get(), group ? group->Name : groupId);
            ChatUiTheme::SetRtlText(window->_descriptionText.Get(), group ? group->Description : std::string());
            // Needs _membership set just above. The buttons are right from here on, before the
            // member list has arrived.
            window->UpdatePrimaryActions();
            // Outsiders get name, description and buttons only: the member list is not requested,
            // and the admin area and requests section are hidden in case an earlier load had shown
            // them.
            if (!GroupDetailsWindow::IsMember(membership)) {
                if (Platform::SceneObject* admin = window->_adminActionsRoot.Get()) admin->SetActive(false);
                window->ApplyDynamicLayout(false, 0);
                window->SetScreenState(ChatUiState::Content);
                co_return;
            }
            std::vector<GroupDetailsWindow::Member> members =
                co_await window->ChatService()->LoadGroupMembersAsync(groupId);
            window = self.Get();
            if (!window || version != window->_loadVersion) co_return;
            bool anyAction = false;
            ChatMemberItemView* rowTemplate = window->_memberItemTemplate.Get();
            UI::RectTransform* root = window->_memberListRoot.Get();
            if (rowTemplate && root) {
                for (const GroupDetailsWindow::Member& member : members) {
                    Platform::SceneObject& made =
                        Platform::Instantiate(rowTemplate->sceneObject(), &root->sceneObject(), false);
                    // The copy is activated explicitly, so a template kept inactive still gives
                    // visible rows.
                    made.SetActive(true);
                    ChatMemberItemView* row = made.GetComponent<ChatMemberItemView>();
                    if (!row) continue;
                    ChatUiLayoutUtility::ConfigureMemberListItem(made.GetComponent<UI::RectTransform>());
                    row->Bind(member);
                    Self handle = self;
                    // Turns a member function into a row event handler. The handler keeps the
                    // checked handle and not a plain pointer, so an event that arrives after the
                    // window is gone does nothing.
                    auto route = [handle](void (GroupDetailsWindow::*action)(const GroupDetailsWindow::Member&)) {
                        return [handle, action](const GroupDetailsWindow::Member& m) {
                            if (GroupDetailsWindow* w = handle.Get()) (w->*action)(m);
                        };
                    };
                    // The subscriptions are kept in _memberHandlers so that ClearMembers can drop
                    // them together with the rows.
                    window->_memberHandlers.emplace_back(row->KickRequested.Subscribe(route(&GroupDetailsWindow::OnKick)));
                    window->_memberHandlers.emplace_back(row->BanRequested.Subscribe(route(&GroupDetailsWindow::OnBan)));
                    window->_memberHandlers.emplace_back(
                        row->PromoteRequested.Subscribe(route(&GroupDetailsWindow::OnPromote)));
                    window->_memberHandlers.emplace_back(
                        row->DemoteRequested.Subscribe(route(&GroupDetailsWindow::OnDemote)));
                    window->_members.emplace_back(row);
                    // One member with one permitted action is enough to show the admin area. With
                    // three members of whom only the second has CanKick, anyAction ends up true;
                    // with no rights on any of them it stays false.
                    if (member && (member->CanKick || member->CanBan || member->CanPromote || member->CanDemote))
                        anyAction = true;
                }
            }
            if (Platform::SceneObject* admin = window->_adminActionsRoot.Get()) admin->SetActive(anyAction);
            if (GroupDetailsWindow::CanManageJoinRequests(membership)) {
                // The nested load sets the requests layout itself. A false result means this load
                // no longer counts, so it leaves without touching the screen state, which by then
                // belongs to the newer load.
                const bool current = co_await LoadJoinRequests(self, version);
                window = self.Get();
                if (!window || !current) co_return;
            } else {
                // A plain member sees no section left over from a group with requests.
                window->ApplyDynamicLayout(false, 0);
            }
            // Comes after the rows are in place: the content is rebuilt to its new size first, and
            // only then scrolled, because the normalized position is relative to that size.
            if (UI::RectTransform* list = window->_memberListRoot.Get()) {
                ChatUiLayoutUtility::ConfigureMemberScrollContent(list);
                ChatUiLayoutUtility::RebuildScrollContent(list);
                DetailsScrollToTop(list);
            }
            window->SetScreenState(ChatUiState::Content);
        } catch (...) {
            failed = true;
        }
        // The handle is read again because the exception may have come out of a wait. An overtaken
        // load keeps its failure to itself, so it cannot put an error over the newer load's
        // content.
        window = self.Get();
        if (failed && window && version == window->_loadVersion)
            window->SetScreenState(ChatUiState::Error, ChatUiStrings::ErrorGeneric());
    }

    // False when a newer load took over.
    static Platform::Task<bool> LoadJoinRequests(Self self, int version) {
        // A destroyed window gives false as well, so the caller stops in both cases.
        GroupDetailsWindow* window = self.Get();
        if (!window) co_return false;
        auto requests = co_await window->ChatService()->LoadGroupJoinRequestsAsync(window->_groupId);
        window = self.Get();
        if (!window || version != window->_loadVersion) co_return false;
        const int count = static_cast<int>(requests.size());
        // With 3 requests this is (true, 3) and the section appears; with none it is (false, 0)
        // and the section is hidden. It must run before the rows are added, since it may replace
        // _requestsListRoot.
        window->ApplyDynamicLayout(count > 0, count);
        // Having nothing to draw is still a valid, current load, so the answer is true and the
        // caller goes on to show the content.
        if (count == 0 || !window->_requestsListRoot) co_return true;
        for (const auto& request : requests)
            if (request && request->User) window->AddRequestRow(request->User);
        if (UI::RectTransform* list = window->_requestsListRoot.Get()) {
            ChatUiLayoutUtility::RebuildScrollContent(list);
            if (auto* scroll = list->sceneObject().GetComponentInParent<UI::ScrollRect>(true)) {
                // A locked layout keeps its own scroll settings; the return to the top applies to
                // both kinds.
                if (!window->IsLayoutLocked()) ChatUiLayoutUtility::ConfigureScrollList(scroll, false);
                scroll->SetVerticalNormalizedPosition(1);
            }
        }
        co_return true;
    }

    // A call whose success reloads and whose refusal shows the service's text.
    static Platform::Task<void> Run(Self self, std::function<DetailsService::Result(DetailsService&)> call,
                                    bool closeOnSuccess) {
        // The button and row handlers all come through here. The service is needed right away to
        // make the call, so without a window or a service nothing is started.
        GroupDetailsWindow* window = self.Get();
        if (!window || !window->ChatService()) co_return;
        bool failed = false;
        try {
            Domain::ChatServiceResult result = co_await call(*window->ChatService());
            window = self.Get();
            if (!window) co_return;
            // A refusal ends here with no reload, so the version stays as it was and the loaded
            // data is kept behind the error.
            if (!result.Success) {
                window->SetScreenState(ChatUiState::Error, result.ErrorMessage);
                co_return;
            }
            // Used for leaving and deleting, after which there is no reason to load the group
            // again.
            if (closeOnSuccess) {
                window->Close();
                co_return;
            }
            // The version is raised before it is passed on. If it was 4, the new load runs as 5,
            // and a load still waiting as 4 stops at its next check.
            co_await Load(self, ++window->_loadVersion);
        } catch (...) {
            // Refusals were handled above; this is for exceptions, which get the generic text.
            failed = true;
        }
        window = self.Get();
        if (failed && window) window->SetScreenState(ChatUiState::Error, ChatUiStrings::ErrorGeneric());
    }
};

// The base class remaps its own references first. A new Ref field that points at a part of the
// window needs a line here as well.
void GroupDetailsWindow::RemapRefs(const Platform::RefRemapper& r) {
    ChatWindowBase::RemapRefs(r);
    r.Remap(_backButton);
    r.Remap(_inviteButton);
    r.Remap(_openChatButton);
    r.Remap(_joinButton);
    r.Remap(_leaveButton);
    r.Remap(_deleteGroupButton);
    r.Remap(_groupNameText);
    r.Remap(_groupNameTextStatic);
    r.Remap(_descriptionText);
    r.Remap(_memberListRoot);
    r.Remap(_requestsListRoot);
    r.Remap(_memberItemTemplate);
    r.Remap(_requestItemTemplate);
    r.Remap(_adminActionsRoot);
    r.Remap(_requestsHeader);
    r.Remap(_footerDock);
    r.Remap(_requestsSection);
}

// A locked layout keeps its own structure, sizes and styling. The code still looks up its parts,
// sets texts and shows or hides things, but skips creating, restyling and resizing.
bool GroupDetailsWindow::IsLayoutLocked() { return LayoutWords::Locked(&sceneObject()); }

// Any one of the four rights is enough. The user must be present because the handlers that rely on
// this check read UserId from it.
bool GroupDetailsWindow::CanModerateMember(const Member& member) {
    return member && member->User && (member->CanKick || member->CanBan || member->CanPromote || member->CanDemote);
}

void GroupDetailsWindow::OpenForGroup(const std::string& groupId) {
    _groupId = groupId;
    // Makes loads for the earlier group outdated before Open starts one for the new group with the
    // raised number.
    ++_loadVersion;
    Open();
}

void GroupDetailsWindow::Open() {
    // The order below matters: the structure step finds or makes the labels and buttons that the
    // layout step styles and that the wiring step connects.
    ChatWindowBase::Open();
    EnsureLayoutStructure();
    ApplyPanelLayout();
    // The structure step may have made the buttons after the window became active.
    WireButtons();
    // Subscribing before the load means that a change announced while the load is waiting is not
    // missed; it starts a newer load.
    SubscribeService();
    StartLoad(_loadVersion);
}

void GroupDetailsWindow::Close() {
    UnsubscribeService();
    ChatWindowBase::Close();
}

void GroupDetailsWindow::StartLoad(int version) {
    _lastWork = GroupDetailsFlow::Load(Platform::Ref<GroupDetailsWindow>(this), version);
}

void GroupDetailsWindow::SubscribeService() {
    // Open can run again on a window that is already subscribed. Dropping the old connections
    // first also leaves none behind when there is no service.
    UnsubscribeService();
    DetailsService* service = ChatService();
    if (!service) return;
    Platform::Ref<GroupDetailsWindow> self(this);
    // A change to the groups reloads everything under a new version, while a presence change below
    // only updates the row concerned.
    _groupsChanged = service->GroupsChanged.Subscribe([self] {
        if (GroupDetailsWindow* w = self.Get()) w->StartLoad(++w->_loadVersion);
    });
    _presenceChanged = service->UserPresenceChanged.Subscribe(
        [self](const std::string& userId, Domain::ChatPresenceStatus status) {
            if (GroupDetailsWindow* w = self.Get()) w->OnUserPresenceChanged(userId, status);
        });
}

void GroupDetailsWindow::UnsubscribeService() {
    _groupsChanged.Disconnect();
    _presenceChanged.Disconnect();
}

void GroupDetailsWindow::OnEnable() {
    ChatWindowBase::OnEnable();
    WireButtons();
}

// A disabled window gives up both its button handlers and its service events. OnEnable restores
// only the buttons; the service is subscribed again by Open.
void GroupDetailsWindow::OnDisable() {
    UnwireButtons();
    UnsubscribeService();
    ChatWindowBase::OnDisable();
}

void GroupDetailsWindow::WireButtons() {
    // OnEnable and Open both wire the buttons. Without clearing first, a button would hold two
    // handlers and one press would act twice.
    UnwireButtons();
    Platform::Ref<GroupDetailsWindow> self(this);
    auto wire = [&](UI::Button* button, void (GroupDetailsWindow::*handler)()) {
        // Buttons that were neither assigned nor found are skipped; the others still work.
        if (!button) return;
        _buttonClicks.emplace_back(button->onClick.Subscribe([self, handler] {
            if (GroupDetailsWindow* w = self.Get()) (w->*handler)();
        }));
    };
    wire(_backButton.Get(), &GroupDetailsWindow::OnBackBtnPressed);
    wire(_inviteButton.Get(), &GroupDetailsWindow::OnInviteClicked);
    wire(_openChatButton.Get(), &GroupDetailsWindow::OnOpenChatClicked);
    wire(_joinButton.Get(), &GroupDetailsWindow::OnJoinClicked);
    wire(_leaveButton.Get(), &GroupDetailsWindow::OnLeaveClicked);
    wire(_deleteGroupButton.Get(), &GroupDetailsWindow::OnDeleteGroupClicked);
}

void GroupDetailsWindow::UnwireButtons() { _buttonClicks.clear(); }

// Fills only the references that are still empty, so those already assigned are kept. Where
// several names or places are listed, they are tried in order and the first hit is used.
void GroupDetailsWindow::ResolveHierarchyRefs() {
    Platform::SceneObject* panel = LayoutWords::DirectChild(&sceneObject(), "Panel");
    if (!panel) return;
    if (!_footerDock) _footerDock = LayoutWords::RectOf(LayoutWords::DirectChild(panel, "FooterDock"));
    if (!_requestsSection) _requestsSection = LayoutWords::RectOf(LayoutWords::DirectChild(panel, "RequestsSection"));
    if (!_backButton) _backButton = DetailsFindButton(*panel, {"×Button", "XButton", "CloseBtn", "BackButton"});
    if (!_inviteButton) _inviteButton = DetailsFindButton(*panel, {"InviteButton", "دعوتButton"});
    if (!_openChatButton) _openChatButton = DetailsFindButton(*panel, {"OpenChatButton", "گفتگوButton"});
    if (!_joinButton) _joinButton = DetailsFindButton(*panel, {"JoinButton"});
    if (!_leaveButton) _leaveButton = DetailsFindButton(*panel, {"LeaveButton"});
    if (!_deleteGroupButton) _deleteGroupButton = DetailsFindButton(*panel, {"DeleteGroupButton"});
    if (!_groupNameText) _groupNameText = DetailsComponentOf<UI::TextLabel>(LayoutWords::DirectChild(panel, "GroupName"));
    if (!_groupNameTextStatic) {
        UI::TextLabel* label = DetailsComponentOf<UI::TextLabel>(LayoutWords::DirectChild(panel, "GroupName_Name"));
        if (!label) label = DetailsComponentOf<UI::TextLabel>(LayoutWords::DirectChild(panel, "GroupNameStatic"));
        if (!label) label = DetailsComponentOf<UI::TextLabel>(DetailsFindDeep(*panel, "GroupName_Name"));
        _groupNameTextStatic = label;
    }
    if (!_descriptionText)
        _descriptionText = DetailsComponentOf<UI::TextLabel>(LayoutWords::DirectChild(panel, "Description"));
    // The header and the list are looked for inside the section, so the section has to be resolved
    // before this point.
    if (UI::RectTransform* section = _requestsSection.Get()) {
        if (!_requestsHeader)
            _requestsHeader =
                DetailsComponentOf<UI::TextLabel>(LayoutWords::DirectChild(&section->sceneObject(), "RequestsHeader"));
        if (!_requestsListRoot) {
            Platform::SceneObject* list = DetailsFindDeep(section->sceneObject(), "RequestsList");
            if (!list) list = DetailsAtPath(&section->sceneObject(), {"RequestScroll", "Viewport", "RequestsList"});
            _requestsListRoot = LayoutWords::RectOf(list);
        }
    }
    if (!_memberListRoot) {
        // The exact path is tried first; the search through the whole panel is for a hierarchy
        // arranged differently.
        Platform::SceneObject* list =
            DetailsAtPath(panel, {"ScreenState", "Content", "MessageScrollView", "Viewport", "MessageContent"});
        if (!list) list = DetailsFindDeep(*panel, "MessageContent");
        _memberListRoot = LayoutWords::RectOf(list);
    }
}

// Does its work once per window, however often it is opened. Existing parts are found first, so
// only what is absent gets created.
void GroupDetailsWindow::EnsureLayoutStructure() {
    if (_layoutStructureReady) return;
    _layoutStructureReady = true;
    ResolveHierarchyRefs();
    // A locked layout makes do with the parts found above; nothing is added to it.
    if (IsLayoutLocked()) return;
    Platform::SceneObject* panel = LayoutWords::DirectChild(&sceneObject(), "Panel");
    if (!panel) return;
    _footerDock = &UI::EnsureRectTransform(LayoutWords::EnsureChild(*panel, "FooterDock"));
    _requestsSection = &UI::EnsureRectTransform(LayoutWords::EnsureChild(*panel, "RequestsSection"));
    Platform::SceneObject& section = _requestsSection->sceneObject();
    if (!_requestsHeader)
        _requestsHeader = DetailsComponentOf<UI::TextLabel>(LayoutWords::DirectChild(&section, "RequestsHeader"));
    if (!_requestsHeader) _requestsHeader = &DetailsNode(section, "RequestsHeader").AddComponent<UI::TextLabel>();
    // The list from the utility takes precedence over one found earlier. If it returns none, the
    // earlier one stays, and a bare list is made only when there is neither.
    if (UI::RectTransform* list = ChatUiLayoutUtility::EnsureGroupDetailsRequestsScroll(&section)) _requestsListRoot = list;
    if (!_requestsListRoot) _requestsListRoot = &UI::EnsureRectTransform(DetailsNode(section, "RequestsList"));
    Platform::SceneObject& footer = _footerDock->sceneObject();
    // Three steps for each footer button: keep the reference if set, else take over a child of the
    // footer with that name, else build a new one.
    auto footerButton = [&](Platform::Ref<UI::Button>& field, const char* name, const std::string& text,
                            Platform::Color color) {
        if (field) return;
        if (Platform::SceneObject* existing = LayoutWords::DirectChild(&footer, name))
            field = existing->GetComponent<UI::Button>();
        else
            field = &DetailsMakeButton(footer, name, text, color);
    };
    footerButton(_joinButton, "JoinButton", ChatUiStrings::JoinGroup(), DetailsGreen);
    footerButton(_leaveButton, "LeaveButton", ChatUiStrings::LeaveGroup(), DetailsLeaveRed);
    footerButton(_deleteGroupButton, "DeleteGroupButton", ChatUiStrings::DeleteGroup(), DetailsDeleteRed);
    // Stays hidden until a load finds requests and ApplyDynamicLayout shows it.
    section.SetActive(false);
    DetailsStyleLabel(_requestsHeader.Get(), 24, true, UI::HorizontalAlign::Right);
    ChatUiTheme::SetRtlText(_requestsHeader.Get(), ChatUiStrings::GroupJoinRequests());
    _requestsHeader->SetColor(ChatUiTheme::BodyTextColor());
}

void GroupDetailsWindow::ApplyPanelLayout() {
    Platform::SceneObject* panel = LayoutWords::DirectChild(&sceneObject(), "Panel");
    if (!panel) return;
    if (!IsLayoutLocked()) ChatUiLayoutUtility::ApplyGroupDetailsLayout(panel);
    WireLabels();
}

// Runs on each opening. Texts are set for every layout, colours and sizes only for one that is not
// locked. _groupNameTextStatic gets the fixed caption here, while the group's own name is written
// to _groupNameText by Load.
void GroupDetailsWindow::WireLabels() {
    ChatUiTheme::SetRtlText(_requestsHeader.Get(), ChatUiStrings::GroupJoinRequests());
    ChatUiTheme::SetRtlText(_groupNameTextStatic.Get(), ChatUiStrings::GroupName());
    ChatUiTheme::SetRtlText(DetailsButtonLabel(_inviteButton.Get()), ChatUiStrings::Invite());
    ChatUiTheme::SetRtlText(DetailsButtonLabel(_openChatButton.Get()), ChatUiStrings::OpenChat());
    ChatUiTheme::SetRtlText(DetailsButtonLabel(_joinButton.Get()), ChatUiStrings::JoinGroup());
    ChatUiTheme::SetRtlText(DetailsButtonLabel(_leaveButton.Get()), ChatUiStrings::LeaveGroup());
    ChatUiTheme::SetRtlText(DetailsButtonLabel(_deleteGroupButton.Get()), ChatUiStrings::DeleteGroup());
    if (IsLayoutLocked()) return;
    const auto right = UI::HorizontalAlign::Right;
    DetailsStyleLabel(_groupNameTextStatic.Get(), 28, true, right, ChatUiTheme::SubtitleColor());
    DetailsStyleLabel(_groupNameText.Get(), 36, true, right, ChatUiTheme::BodyTextColor());
    DetailsStyleLabel(_descriptionText.Get(), 26, false, right, ChatUiTheme::SubtitleColor());
    DetailsStyleLabel(_requestsHeader.Get(), 24, true, right, ChatUiTheme::BodyTextColor());
    DetailsStyleFooterButton(_inviteButton.Get(), DetailsGreen, ChatUiStrings::Invite());
    DetailsStyleFooterButton(_openChatButton.Get(), DetailsGreen, ChatUiStrings::OpenChat());
    DetailsStyleFooterButton(_joinButton.Get(), DetailsGreen, ChatUiStrings::JoinGroup());
    DetailsStyleFooterButton(_leaveButton.Get(), DetailsLeaveRed, ChatUiStrings::LeaveGroup());
    DetailsStyleFooterButton(_deleteGroupButton.Get(), DetailsDeleteRed, ChatUiStrings::DeleteGroup());
}

// Derives all the footer buttons from _membership, so it has to run after that field changes. An
// Owner gets delete and no leave button; an Admin or Member gets leave and no delete.
void GroupDetailsWindow::UpdatePrimaryActions() {
    const Membership m = _membership;
    DetailsShow(_openChatButton.Get(), IsMember(m));
    DetailsShow(_inviteButton.Get(), CanInvite(m));
    DetailsShow(_leaveButton.Get(), m == Membership::Admin || m == Membership::Member);
    DetailsShow(_deleteGroupButton.Get(), m == Membership::Owner);
    const bool mayJoin = m == Membership::None || m == Membership::JoinRequestPending;
    DetailsShow(_joinButton.Get(), mayJoin);
    if (UI::Button* join = _joinButton.Get(); join && mayJoin) {
        // With None the button is active and offers joining. With JoinRequestPending it stays
        // visible but cannot be pressed, and its text says that the request was sent.
        join->SetInteractable(m == Membership::None);
        ChatUiTheme::SetRtlText(DetailsButtonLabel(join, false),
                                m == Membership::None ? ChatUiStrings::JoinGroup() : ChatUiStrings::JoinRequestSent());
    }
}

void GroupDetailsWindow::ApplyDynamicLayout(bool showRequests, int requestCount) {
    Platform::SceneObject* panel = LayoutWords::DirectChild(&sceneObject(), "Panel");
    if (!panel) return;
    if (!_requestsSection) _requestsSection = LayoutWords::RectOf(LayoutWords::DirectChild(panel, "RequestsSection"));
    // Both conditions are needed: (true, 0) hides the section just as (false, 0) does, so an empty
    // section with only a header never appears.
    const bool visible = showRequests && requestCount > 0;
    if (UI::RectTransform* section = _requestsSection.Get()) {
        // The list root is refreshed only when the section is about to be shown, so that
        // AddRequestRow puts its rows into the scroll list in use.
        if (visible)
            if (UI::RectTransform* list = ChatUiLayoutUtility::EnsureGroupDetailsRequestsScroll(&section->sceneObject()))
                _requestsListRoot = list;
        section->sceneObject().SetActive(visible);
    }
    if (UI::TextLabel* header = _requestsHeader.Get()) header->sceneObject().SetActive(visible);
    if (!IsLayoutLocked()) ChatUiLayoutUtility::ApplyGroupDetailsDynamicInsets(panel, showRequests, requestCount);
}

void GroupDetailsWindow::ClearMembers() {
    // The handlers go first, so that a row being destroyed can no longer call into the window.
    // Rows that are already gone give null and are skipped.
    _memberHandlers.clear();
    for (auto& row : _members)
        if (ChatMemberItemView* view = row.Get()) Platform::Destroy(view->sceneObject());
    _members.clear();
}

void GroupDetailsWindow::ClearRequests() {
    _requestHandlers.clear();
    for (auto& row : _requests)
        if (FriendRequestItemView* view = row.Get()) Platform::Destroy(view->sceneObject());
    _requests.clear();
}

// Looks for a template once and keeps it. The group request prototype is preferred, and the
// friends' one is used when the first is not registered or lacks the view. The result can be null
// when neither fits.
FriendRequestItemView* GroupDetailsWindow::EnsureRequestItemTemplate() {
    if (_requestItemTemplate) return _requestItemTemplate.Get();
    for (std::string_view path : {GroupJoinRequestItemResourcePath, FriendRequestItemResourcePath}) {
        if (!Platform::Prototypes::Has(path)) continue;
        Platform::SceneObject& made = Platform::Instantiate(path, &sceneObject());
        // The template hangs under the window as a source for copies and must not be visible
        // itself.
        made.SetActive(false);
        if (auto* view = made.GetComponent<FriendRequestItemView>()) {
            _requestItemTemplate = view;
            break;
        }
        // Reached only when the prototype has no FriendRequestItemView; the useless copy is
        // removed before the next path is tried.
        Platform::Destroy(made);
    }
    return _requestItemTemplate.Get();
}

// The friends' request row, bound to the requester alone (one line of text).
void GroupDetailsWindow::AddRequestRow(const std::shared_ptr<Domain::ChatUserModel>& user) {
    UI::RectTransform* root = _requestsListRoot.Get();
    if (!root) return;
    FriendRequestItemView* row = FriendRequestItemView::Create(&root->sceneObject(), EnsureRequestItemTemplate());
    if (!row) return;
    // The row binds to a friend model, so the requester is wrapped in one. Only User is filled in,
    // and the accept and reject handlers read nothing else from it.
    auto request = std::make_shared<Domain::ChatFriendModel>();
    request->User = user;
    row->Bind(request, false);
    row->ApplyTheme();
    Platform::Ref<GroupDetailsWindow> self(this);
    RequestHandlers handlers;
    handlers.accept = row->AcceptRequested.Subscribe([self](const JoinRequest& r) {
        if (GroupDetailsWindow* w = self.Get()) w->OnAcceptJoinRequest(r);
    });
    handlers.reject = row->RejectRequested.Subscribe([self](const JoinRequest& r) {
        if (GroupDetailsWindow* w = self.Get()) w->OnRejectJoinRequest(r);
    });
    // Keeps the row's two connections alive until ClearRequests drops them.
    _requestHandlers.push_back(std::move(handlers));
    _requests.emplace_back(row);
}

// Updates the row in place without a reload. The first row that accepts the id ends the search; an
// id that belongs to no member shown changes nothing.
void GroupDetailsWindow::OnUserPresenceChanged(const std::string& userId, Domain::ChatPresenceStatus status) {
    if (userId.empty()) return;
    for (auto& row : _members)
        if (ChatMemberItemView* view = row.Get())
            if (view->TryUpdatePresence(userId, status)) return;
}

void GroupDetailsWindow::OnInviteClicked() {
    // Checks the membership again at the press and quietly does nothing without the right, unlike
    // the chat button below, which shows an error.
    if (!CanInvite(_membership)) return;
    if (IChatNavigator* navigator = Navigator()) navigator->OpenGroupInvite(_groupId);
}

void GroupDetailsWindow::OnOpenChatClicked() {
    if (!IsMember(_membership)) {
        SetScreenState(ChatUiState::Error, ChatUiStrings::NotGroupMember());
        return;
    }
    if (IChatNavigator* navigator = Navigator()) navigator->OpenGroupChat(_groupId);
}

void GroupDetailsWindow::OnJoinClicked() {
    // The id is copied into the call, so it keeps naming the group that was shown at the press
    // even if the window is opened for another one.
    const std::string id = _groupId;
    _lastWork = GroupDetailsFlow::Run(Platform::Ref<GroupDetailsWindow>(this),
                                      [id](DetailsService& s) { return s.JoinGroupAsync(id); }, false);
}

void GroupDetailsWindow::OnLeaveClicked() {
    const std::string id = _groupId;
    // The final true closes the window on success; a refusal keeps it open with the service's
    // text.
    _lastWork = GroupDetailsFlow::Run(Platform::Ref<GroupDetailsWindow>(this),
                                      [id](DetailsService& s) { return s.LeaveGroupAsync(id); }, true);
}

void GroupDetailsWindow::OnDeleteGroupClicked() {
    // The button is shown to owners only, and the same condition is tested again here before the
    // call is made.
    if (_membership != Membership::Owner) return;
    const std::string id = _groupId;
    _lastWork = GroupDetailsFlow::Run(Platform::Ref<GroupDetailsWindow>(this),
                                      [id](DetailsService& s) { return s.DeleteGroupAsync(id); }, true);
}

void GroupDetailsWindow::OnAcceptJoinRequest(const JoinRequest& request) {
    if (!request || !request->User || !ChatService()) return;
    // Both ids are copied out of the request, so the call does not depend on the row or its model,
    // which the reload after success clears away.
    const std::string id = _groupId, userId = request->User->UserId;
    _lastWork = GroupDetailsFlow::Run(Platform::Ref<GroupDetailsWindow>(this),
                                      [id, userId](DetailsService& s) { return s.AcceptGroupJoinRequestAsync(id, userId); },
                                      false);
}

void GroupDetailsWindow::OnRejectJoinRequest(const JoinRequest& request) {
    if (!request || !request->User || !ChatService()) return;
    const std::string id = _groupId, userId = request->User->UserId;
    _lastWork = GroupDetailsFlow::Run(Platform::Ref<GroupDetailsWindow>(this),
                                      [id, userId](DetailsService& s) { return s.RejectGroupJoinRequestAsync(id, userId); },
                                      false);
}

// Defines one handler per member action. They differ only in the service method called; each
// checks the member, copies the ids and reloads on success, so the rows then show the new roles
// and rights.
#define QUILLMOOR_GROUP_DETAILS_MEMBER_ACTION(Name, Call)                                                      \
    void GroupDetailsWindow::Name(const Member& member) {                                                      \
        if (!CanModerateMember(member)) return;                                                                \
        const std::string id = _groupId, userId = member->User->UserId;                                        \
        _lastWork = GroupDetailsFlow::Run(Platform::Ref<GroupDetailsWindow>(this),                             \
                                          [id, userId](DetailsService& s) { return s.Call(id, userId); }, false); \
    }
// These four are the targets that Load connects to the row events, so a further action needs a
// line here and a subscription there.
QUILLMOOR_GROUP_DETAILS_MEMBER_ACTION(OnKick, KickGroupMemberAsync)
QUILLMOOR_GROUP_DETAILS_MEMBER_ACTION(OnBan, BanGroupMemberAsync)
QUILLMOOR_GROUP_DETAILS_MEMBER_ACTION(OnPromote, PromoteGroupMemberAsync)
QUILLMOOR_GROUP_DETAILS_MEMBER_ACTION(OnDemote, DemoteGroupMemberAsync)
#undef QUILLMOOR_GROUP_DETAILS_MEMBER_ACTION

}  // namespace Quillmoor::Chat::Presentation
