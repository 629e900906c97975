#pragma once
// The records the home screen's chat calls answer with: the outcome of a chat operation and the
// friendship with a user. The home windows sit below the chat, so the chat's own domain uses these
// declarations from here.

#include <string>

namespace Quillmoor::Chat::Domain {

// Numbered as the server numbers friend states; the server's value is kept as it comes.
enum class ChatFriendState : int { Mutual = 0, InviteSent = 1, InviteReceived = 2, Blocked = 3 };

// The outcome of a chat operation that changes something. A failure carries the player's text.
struct ChatServiceResult {
    bool Success = false;
    std::string ErrorMessage;      // the player's text on failure
    std::string ChannelId;         // on success: the channel (or group) concerned
    std::string MessageId;         // on success: the message concerned
    std::string EconomyErrorCode;  // on failure of a paid call: the economy's error code
    bool InsufficientCoins = false;

    static ChatServiceResult Ok(std::string channelId = {}, std::string messageId = {}) {
        ChatServiceResult result;
        result.Success = true;
        result.ChannelId = std::move(channelId);
        result.MessageId = std::move(messageId);
        return result;
    }
    static ChatServiceResult Fail(std::string message, std::string economyErrorCode = {},
                                  bool insufficientCoins = false) {
        ChatServiceResult result;
        result.ErrorMessage = std::move(message);
        result.EconomyErrorCode = std::move(economyErrorCode);
        result.InsufficientCoins = insufficientCoins;
        return result;
    }
};

}  // namespace Quillmoor::Chat::Domain
