/*
 * Holds one group's page as two kinds of data: references into the scene, which a copy of the
 * window takes along, and run-time state, which a copy starts afresh. The hub route comes in
 * through OpenForGroup with the group id, and LastWork hands a caller the task to wait on. Small
 * static predicates turn a membership state into rights, so they can be asked without a window.
 * Rows and the event connections made on them sit in separate vectors, which have to be kept in
 * step.
 */
#pragma once
// GroupDetailsWindow: one group's page: name, description, members with the moderation buttons
// the player may use, the join requests for owners and admins, and a footer by membership.
// Loads are numbered: only the newest fills the window, and a failure shows only while its load
// is still the newest. The window never decides rights: the server refuses what it must.

#include <memory>
#include <string>
#include <vector>

#include "chat_ui/friends/friend_request_item_view.h"
#include "chat_ui/groups/chat_member_item_view.h"
#include "chat_ui/windows/chat_window_base.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"
#include "platform/util/event.h"

namespace Quillmoor::Chat::Presentation {

class GroupDetailsWindow : public ChatWindowBase {
public:
    using Member = ChatMemberItemView::Member;
    using Membership = Domain::ChatGroupMembershipState;
    using JoinRequest = FriendRequestItemView::Request;

    static constexpr std::string_view GroupJoinRequestItemResourcePath = "Ui/Widgets/Chat/GroupJoinRequestItem";
    static constexpr std::string_view FriendRequestItemResourcePath = "Ui/Widgets/Chat/FriendRequestItem";

    // Build fills only _memberItemTemplate among these references; the others are still empty when
    // it returns, so code that runs early has to check Get() before use.
    Platform::Ref<Platform::UI::Button> _backButton, _inviteButton, _openChatButton, _joinButton, _leaveButton,
        _deleteGroupButton;
    Platform::Ref<Platform::UI::TextLabel> _groupNameText, _groupNameTextStatic, _descriptionText;
    Platform::Ref<Platform::UI::RectTransform> _memberListRoot, _requestsListRoot;
    Platform::Ref<ChatMemberItemView> _memberItemTemplate;
    Platform::Ref<FriendRequestItemView> _requestItemTemplate;
    Platform::Ref<Platform::SceneObject> _adminActionsRoot;
    Platform::Ref<Platform::UI::TextLabel> _requestsHeader;
    Platform::Ref<Platform::UI::RectTransform> _footerDock, _requestsSection;

    GroupDetailsWindow() = default;
    // The copy takes the base and the scene references only. Group id, membership, load number,
    // rows, connections and the last task keep their defaults, so a copy of a window showing a
    // group starts with no group, Membership::None and load 0. A new reference field has to be
    // added to this list or it is empty in the copy.
    GroupDetailsWindow(const GroupDetailsWindow& o)
        : ChatWindowBase(o), _backButton(o._backButton), _inviteButton(o._inviteButton), _openChatButton(o._openChatButton), _joinButton(o._joinButton), _leaveButton(o._leaveButton), _deleteGroupButton(o._deleteGroupButton), _groupNameText(o._groupNameText), _groupNameTextStatic(o._groupNameTextStatic), _descriptionText(o._descriptionText), _memberListRoot(o._memberListRoot), _requestsListRoot(o._requestsListRoot), _memberItemTemplate(o._memberItemTemplate), _requestItemTemplate(o._requestItemTemplate), _adminActionsRoot(o._adminActionsRoot), _requestsHeader(o._requestsHeader), _footerDock(o._footerDock), _requestsSection(o._requestsSection) {}

    // The template in code (with its member row), inactive under parent.
    static GroupDetailsWindow& Build(Platform::SceneObject& parent);

    void OpenForGroup(const std::string& groupId);
    void Open() override;
    void Close() override;
    using ChatWindowBase::Close;
    void OnBackBtnPressed() override { Close(); }

    void OnInviteClicked();
    void OnOpenChatClicked();
    void OnJoinClicked();
    void OnLeaveClicked();
    void OnDeleteGroupClicked();
    void OnKick(const Member& member);
    void OnBan(const Member& member);
    void OnPromote(const Member& member);
    void OnDemote(const Member& member);
    void OnAcceptJoinRequest(const JoinRequest& request);
    void OnRejectJoinRequest(const JoinRequest& request);

    bool IsLayoutLocked();
    // A reference into the window: a coroutine that needs the id after a wait should keep its own
    // copy.
    const std::string& groupId() const { return _groupId; }
    Membership membership() const { return _membership; }
    int loadVersion() const { return _loadVersion; }
    const std::vector<Platform::Ref<ChatMemberItemView>>& members() const { return _members; }
    const std::vector<Platform::Ref<FriendRequestItemView>>& requestRows() const { return _requests; }
    // The newest load or action started, for callers that wait on it.
    const Platform::Task<void>& LastWork() const { return _lastWork; }

    // None and JoinRequestPending both give false: a player whose request is still waiting does
    // not count as a member.
    static bool IsMember(Membership m) { return m == Membership::Owner || m == Membership::Admin || m == Membership::Member; }
    static bool CanInvite(Membership m) { return m == Membership::Owner || m == Membership::Admin; }
    // Tied to CanInvite, so widening who may invite also widens who may handle join requests.
    // Owner and Admin pass, a plain Member does not.
    static bool CanManageJoinRequests(Membership m) { return CanInvite(m); }
    static bool CanModerateMember(const Member& member);

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct GroupDetailsFlow;
    void ResolveHierarchyRefs();
    void EnsureLayoutStructure();
    void ApplyPanelLayout();
    void WireLabels();
    void WireButtons();
    void UnwireButtons();
    void SubscribeService();
    void UnsubscribeService();
    void UpdatePrimaryActions();
    void ApplyDynamicLayout(bool showRequests, int requestCount);
    void ClearMembers();
    void ClearRequests();
    void AddRequestRow(const std::shared_ptr<Domain::ChatUserModel>& user);
    FriendRequestItemView* EnsureRequestItemTemplate();
    void StartLoad(int version);
    void OnUserPresenceChanged(const std::string& userId, Domain::ChatPresenceStatus status);

    // Pairs the accept and reject connections of a request row, so both are dropped with one
    // erase.
    struct RequestHandlers {
        Platform::ScopedConnection accept, reject;
    };

    std::vector<Platform::Ref<ChatMemberItemView>> _members;
    std::vector<Platform::Ref<FriendRequestItemView>> _requests;
    std::vector<RequestHandlers> _requestHandlers;
    std::vector<Platform::ScopedConnection> _memberHandlers;
    std::string _groupId;
    // With None, IsMember, CanInvite and CanManageJoinRequests are all false, so these tests grant
    // nothing before a membership has been set.
    Membership _membership = Membership::None;
    int _loadVersion = 0;
    bool _layoutStructureReady = false;
    Platform::ScopedConnection _groupsChanged, _presenceChanged;
    std::vector<Platform::ScopedConnection> _buttonClicks;
    Platform::Task<void> _lastWork;
};

}  // namespace Quillmoor::Chat::Presentation
