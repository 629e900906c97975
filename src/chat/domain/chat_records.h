#pragma once
// The chat's records: plain data filled field by field by the service that builds them. Records
// that hold other records share them (the state store's objects reach the screens uncopied, so a
// change to a cached record is seen by every holder); an empty pointer is an absent record.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/domain/chat_enums.h"
#include "chat/domain/chat_message_model.h"
#include "chat/domain/chat_user_model.h"
#include "home_ui/chat_application_service.h"

namespace Quillmoor::Chat::Domain {

// One direct conversation, keyed by the peer's user id.
struct ChatConversationModel {
    std::string ChannelId;  // empty until the channel id is learned
    std::string TargetUserId;
    std::shared_ptr<ChatUserModel> TargetUser;
    std::shared_ptr<ChatMessageModel> LastMessage;
    std::int32_t UnreadCount = 0;
    std::int64_t LastActivityUnix = 0;
    std::string LastReadMessageId;
    std::int64_t LastReadCreateTimeUnix = 0;
    bool IsPinned = false;
    bool IsMuted = false;
};

struct ChatGroupModel {
    std::string GroupId;
    std::string Name;
    std::string Description;
    std::int32_t MemberCount = 0;
    std::string AvatarUrl;
    std::shared_ptr<ChatMessageModel> LastMessage;
    bool OpenMembership = false;
    ChatGroupMembershipState Membership = ChatGroupMembershipState::None;
    bool CanManageJoinRequests = false;
};

struct ChatGroupJoinRequestModel {
    std::shared_ptr<ChatUserModel> User;
};

struct ChatGroupMemberModel {
    std::shared_ptr<ChatUserModel> User;
    ChatGroupRole Role = ChatGroupRole::Owner;
    ChatPresenceStatus Presence = ChatPresenceStatus::Unknown;
    bool CanKick = false;
    bool CanBan = false;
    bool CanPromote = false;
    bool CanDemote = false;
};

struct ChatFriendModel {
    std::shared_ptr<ChatUserModel> User;
    bool IsOnline = false;
    ChatFriendState State = ChatFriendState::Mutual;
    bool HasPendingInvite = false;
    bool IsBlocked = false;
};

struct ChatHistoryPage {
    std::vector<std::shared_ptr<ChatMessageModel>> Messages;
    std::string NextCursor;  // asks for the next, older page
    bool HasMore = false;
};

struct ChatNotificationModel {
    std::string Id;
    std::int32_t Code = 0;
    std::string Subject;
    std::string Content;  // JSON as the server sent it
    std::string SenderId;
    std::int64_t CreateTimeUnix = 0;  // 0: no readable time
    bool Persistent = false;
};

}  // namespace Quillmoor::Chat::Domain
