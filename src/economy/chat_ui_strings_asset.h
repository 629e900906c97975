#pragma once
// The one table of chat texts: every text the chat screens show and every error text the chat
// services return. An authored record "Ui/Theme/ChatUiStrings" replaces the built-in Persian
// defaults field by field; without it an in-memory table with the defaults is used (and logged).
// It lives below the chat because the home windows and the economy's error texts read it too.

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "economy/chat_group_role.h"

// Every text key in declaration order; the four role keys come last (they have no façade property).
#define QUILLMOOR_CHAT_UI_TEXT_KEYS(X)                                                              \
    X(HubTitle) X(DirectTab) X(GroupsTab) X(FriendsTab) X(NoConversations) X(NoGroups) X(NoFriends) \
    X(CreateGroup) X(AllGroups) X(AllFriends) X(AddFriend) X(FriendRequests)                      \
    X(FriendRequestsPageTitle) X(OpenGroupChat) X(OpenChat) X(Search)                             \
    X(AddFriendPrompt) X(AddFriendHint) X(FriendRequestSent) X(RequestAccepted) X(RequestRejected) \
    X(NoFriendRequests) X(FriendRequestRequesterLabel) X(FriendRequestItemMessage)                \
    X(NoSearchResults) X(UserNotFound) X(AlreadyFriends) X(RequestAlreadySent) X(CannotAddSelf)   \
    X(Accept) X(Reject) X(PendingRequest) X(IncomingRequest) X(UsernameLabel) X(DisplayNameLabel) \
    X(FriendsLabel) X(AcceptRequest) X(Blocked) X(Searching) X(SearchError)                       \
    X(SearchResultActionHint)                                                                     \
    X(JoinGroup) X(JoinRequestSent) X(LeaveGroup) X(DeleteGroup) X(GroupJoinRequests)             \
    X(NoDiscoverableGroups) X(GroupJoinRequestSent) X(GroupJoinAccepted) X(GroupLeft)             \
    X(NotGroupMember) X(GroupName) X(GroupDescription) X(Members) X(Invite) X(InviteToGroup)      \
    X(GroupInviteSent) X(Kick) X(Ban) X(Promote) X(Demote) X(MembersCountLabel)                   \
    X(Send) X(EmptyMessage) X(MessageDeleted) X(MessageEditedSuffix) X(Sending) X(SendFailed)     \
    X(UnreadMessages) X(JumpToLatest) X(SearchConversations) X(NoMatchingConversations) X(Pinned) \
    X(Muted) X(Copy) X(Edit) X(Delete) X(DeleteConfirm) X(Block)                                  \
    X(Loading) X(ErrorGeneric) X(Offline) X(NotConnected) X(Reconnecting) X(BackendNotWired)      \
    X(ChannelNotJoined) X(InvalidUser) X(InvalidGroup) X(InvalidChannel) X(EmptyGroupName)        \
    X(PermissionDenied) X(UserBlocked) X(RateLimited) X(ProfanityRejected) X(MessageTooLong)      \
    X(ValidationError) X(MessageNotFound) X(SessionExpired) X(InsufficientCoins) X(Retry)         \
    X(Cancel) X(Confirm)                                                                          \
    X(Online) X(OfflinePresence) X(MessageStatusPending) X(MessageStatusSent)                     \
    X(MessageStatusDelivered) X(MessageStatusRead)
#define QUILLMOOR_CHAT_UI_ROLE_KEYS(X) X(RoleOwner) X(RoleAdmin) X(RoleModerator) X(RoleMember)

namespace Quillmoor::Chat::Application {

class ChatUiStringsAsset {
public:
    static constexpr std::string_view ResourcePath = "Ui/Theme/ChatUiStrings";

#define QUILLMOOR_CHAT_UI_FIELD(name) std::string name;
    QUILLMOOR_CHAT_UI_TEXT_KEYS(QUILLMOOR_CHAT_UI_FIELD)
    QUILLMOOR_CHAT_UI_ROLE_KEYS(QUILLMOOR_CHAT_UI_FIELD)
#undef QUILLMOOR_CHAT_UI_FIELD

    // Every field at its built-in default.
    ChatUiStringsAsset();

    struct Key {
        std::string_view name;
        std::string ChatUiStringsAsset::*field;
    };
    static constexpr std::size_t KeyCount = 112;
    // Every key with its field, in declaration order.
    static const std::array<Key, KeyCount>& Keys();

    // The table in use, loaded (or built from the defaults) on first read. Main thread only.
    static const ChatUiStringsAsset& Instance();
    // An authored record read over the defaults. Missing or mistyped fields keep their default and
    // are named in one warning; nothing for a record that is not a JSON object.
    static std::unique_ptr<ChatUiStringsAsset> FromRecordText(std::string_view text);
    // The reset point: the next read resolves the table again.
    static void ResetForTests();

    // Owner, Admin and Moderator have their own text; every other value is a member.
    const std::string& GetRoleLabel(Domain::ChatGroupRole role) const;
};

}  // namespace Quillmoor::Chat::Application
