/*
 * Gathers compile-time constants that the chat shares with its server and its stored messages.
 * Nothing here runs or holds state, so the values can be used at any point, static initialisation
 * included.
 */
#pragma once
// The chat's fixed values: page sizes, the message content keys, server call names and the
// notification codes the chat reacts to.

#include <cstdint>
#include <string_view>

namespace Quillmoor::Chat {

// Static constexpr members are implicitly inline, so they need no definition in a source file. The
// texts are views of string literals and stay valid for the whole run, but need an explicit
// conversion to become a std::string.
struct ChatConstants {
    static constexpr int HistoryPageSize = 30;
    static constexpr int MaxMessageLength = 500;
    static constexpr int PayloadVersion = 1;
    static constexpr int DefaultListPageSize = 100;

    // These keys name fields inside the message JSON. Renaming one would stop the chat from
    // finding that field in messages written with the old name.
    static constexpr std::string_view MessageTextKey = "text";
    static constexpr std::string_view MessageEditedKey = "edited";
    static constexpr std::string_view MessageDeletedKey = "deleted";
    static constexpr std::string_view MessageVersionKey = "v";
    static constexpr std::string_view MessageReplyToKey = "replyTo";

    // Call names must match the server's registered names exactly, so change them only together
    // with the server.
    static constexpr std::string_view RpcGetGroupPermissions = "chat_get_group_permissions";
    static constexpr std::string_view RpcModeratorKick = "chat_moderator_kick";
    static constexpr std::string_view RpcModeratorBan = "chat_moderator_ban";
    static constexpr std::string_view RpcAssignModerator = "chat_assign_moderator";
    static constexpr std::string_view RpcRemoveModerator = "chat_remove_moderator";
    static constexpr std::string_view RpcListConversations = "chat_list_conversations";
    static constexpr std::string_view RpcUpsertConversation = "chat_upsert_conversation";
    static constexpr std::string_view RpcMarkRead = "chat_mark_read";
    static constexpr std::string_view RpcGetPeerReadState = "chat_get_peer_read_state";
    // Paid calls, made through the economy service.
    static constexpr std::string_view RpcSendMessage = "chat_send_message";
    static constexpr std::string_view RpcCreateGroup = "chat_create_group";
    static constexpr std::string_view RpcProfileApplyEdit = "profile_apply_edit";

    static constexpr std::string_view ConversationTypeDirect = "dm";
    static constexpr std::string_view ConversationTypeGroup = "group";

    // Has the same type as ChatNotificationModel::Code, whose default of 0 equals none of these
    // four codes.
    static constexpr std::int32_t NotificationCodeGroupInvite = 101;
    static constexpr std::int32_t NotificationCodeDmInvite = 102;
    static constexpr std::int32_t NotificationCodeFriendRequest = 103;
    static constexpr std::int32_t NotificationCodeReadReceipt = 104;

    static constexpr std::string_view OnlineStatusMessage = "online";
};

}  // namespace Quillmoor::Chat
