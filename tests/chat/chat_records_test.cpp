// The chat records: what a builder that forgets a field leaves, the label a user is shown by, and
// the two result factories.
#include <gtest/gtest.h>

#include "chat/domain/chat_records.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace Domain;

TEST(ChatRecords, FreshRecordsAreEmptyAndStartAtTheFirstMembers) {
    const ChatUserModel user;
    EXPECT_TRUE(user.UserId.empty() && user.Username.empty() && user.DisplayName.empty());
    EXPECT_EQ(user.Presence, ChatPresenceStatus::Unknown);
    EXPECT_FALSE(user.IsBlocked);
    EXPECT_EQ(user.AvatarId, 0);

    const ChatMessageModel message;
    EXPECT_TRUE(message.MessageId.empty() && message.Text.empty() && message.SenderDisplayName.empty());
    EXPECT_EQ(message.CreateTimeUnix, 0);
    EXPECT_EQ(message.State, ChatMessageState::Normal);
    EXPECT_EQ(message.DeliveryStatus, ChatMessageDeliveryStatus::None);
    EXPECT_FALSE(message.IsOutgoing);

    const ChatConversationModel conversation;
    EXPECT_FALSE(conversation.TargetUser || conversation.LastMessage);
    EXPECT_EQ(conversation.UnreadCount, 0);
    EXPECT_EQ(conversation.LastActivityUnix + conversation.LastReadCreateTimeUnix, 0);
    EXPECT_FALSE(conversation.IsPinned || conversation.IsMuted);

    const ChatGroupModel group;
    EXPECT_EQ(group.Membership, ChatGroupMembershipState::None);
    EXPECT_FALSE(group.OpenMembership || group.CanManageJoinRequests || group.LastMessage);
    EXPECT_EQ(group.MemberCount, 0);

    const ChatGroupMemberModel member;
    EXPECT_EQ(member.Role, ChatGroupRole::Owner);
    EXPECT_EQ(member.Presence, ChatPresenceStatus::Unknown);
    EXPECT_FALSE(member.User || member.CanKick || member.CanBan || member.CanPromote || member.CanDemote);

    const ChatFriendModel friendEntry;
    EXPECT_EQ(friendEntry.State, ChatFriendState::Mutual);
    EXPECT_FALSE(friendEntry.User || friendEntry.IsOnline || friendEntry.HasPendingInvite || friendEntry.IsBlocked);

    const ChatHistoryPage page;
    EXPECT_TRUE(page.Messages.empty() && page.NextCursor.empty());
    EXPECT_FALSE(page.HasMore);

    const ChatNotificationModel notification;
    EXPECT_EQ(notification.Code, 0);
    EXPECT_EQ(notification.CreateTimeUnix, 0);
    EXPECT_FALSE(notification.Persistent);
    EXPECT_FALSE(ChatGroupJoinRequestModel{}.User);

    const ChatServiceResult result;
    EXPECT_FALSE(result.Success || result.InsufficientCoins);
    EXPECT_TRUE(result.ErrorMessage.empty() && result.ChannelId.empty() && result.MessageId.empty() &&
                result.EconomyErrorCode.empty());
}

TEST(ChatRecords, AUserIsLabelledByTheFirstNameThatIsNotBlank) {
    struct Row {
        const char* userId;
        const char* username;
        const char* displayName;
        const char* label;
    };
    for (const Row& row : {Row{"u1", " reza ", "  Reza R. ", "Reza R."}, Row{"u1", "  reza  ", "   ", "reza"},
                           Row{" u1 ", " ", "\t", " u1 "}, Row{"", "", "  ", ""}}) {
        SCOPED_TRACE(row.label);
        ChatUserModel user;
        user.UserId = row.userId;
        user.Username = row.username;
        user.DisplayName = row.displayName;
        EXPECT_EQ(user.GetDisplayLabel(), row.label);
    }
}

TEST(ChatRecords, OkAndFailFillOnlyTheirOwnFields) {
    const auto bare = ChatServiceResult::Ok();
    EXPECT_TRUE(bare.Success);
    EXPECT_TRUE(bare.ChannelId.empty() && bare.MessageId.empty() && bare.ErrorMessage.empty());

    const auto sent = ChatServiceResult::Ok("2...room1", "m1");
    EXPECT_EQ(sent.ChannelId, "2...room1");
    EXPECT_EQ(sent.MessageId, "m1");
    EXPECT_TRUE(sent.ErrorMessage.empty() && sent.EconomyErrorCode.empty());
    EXPECT_FALSE(sent.InsufficientCoins);

    const auto failed = ChatServiceResult::Fail("x");
    EXPECT_FALSE(failed.Success);
    EXPECT_EQ(failed.ErrorMessage, "x");
    EXPECT_TRUE(failed.EconomyErrorCode.empty() && failed.ChannelId.empty() && failed.MessageId.empty());
    EXPECT_FALSE(failed.InsufficientCoins);

    const auto poor = ChatServiceResult::Fail("y", "INSUFFICIENT_COINS", true);
    EXPECT_EQ(poor.EconomyErrorCode, "INSUFFICIENT_COINS");
    EXPECT_TRUE(poor.InsufficientCoins);
    EXPECT_TRUE(poor.ChannelId.empty() && poor.MessageId.empty());
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
