#pragma once
// PlayerMessageService: the operators' messages to this player, fetched after every login right
// after the access check ("player_message_check"). Informational messages show one at a time and
// start-up waits until the last is confirmed; a message may ask to be shown once per account
// (remembered in the preferences). A message of type "blocked" stops the game like a restriction:
// OK shows it again. When no answer can be had nothing blocks, and a failure leaves a block as it is.
// Main thread only; static state with one reset point for tests.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tasks/task.h"

namespace Quillmoor::Nakama {

class NakamaController;
class PlayerMessagePopup;

struct PlayerMessageData {
    std::string type, title, message, createdAt, expireAt, action;
    bool showOnce = false;

    bool IsBlockedType() const;
    std::string DisplayTitle() const;  // "Message" for a blank title
    const std::string& DisplayBody() const { return message; }
    std::string DedupeKey() const { return createdAt + "|" + title + "|" + message; }
};

struct PlayerMessageCheckResponse {
    bool success = false;
    std::vector<std::optional<PlayerMessageData>> messages;  // a null entry stays empty
    std::optional<std::string> error;
};

class PlayerMessageService {
public:
    enum class CheckState { Pending = 0, Ready = 1, Unavailable = 2 };

    static constexpr std::string_view RpcCheck = "player_message_check";
    static constexpr std::string_view ShownPrefPrefix = "player_msg_shown_";
    static constexpr std::string_view OkLabel = "OK";

    static CheckState State();
    static bool IsCheckComplete() { return State() != CheckState::Pending; }
    static bool IsBlockingGameplay();
    static bool IsAwaitingDismiss();
    static const std::string& UnavailableReason();

    static void EnsureResolvedForStartup();
    static Platform::Task<void> RefreshAfterConnectAsync(NakamaController& hub);
    static void MarkUnavailable(const std::string& reason);
    static void PresentBlockingUiOnce();
    static void ShowBlockingUiIfNeeded();
    static void PresentNonBlockingIfNeeded();

    // Reads a reply (also one encoded twice as a JSON string); nothing for what is not an object.
    static std::optional<PlayerMessageCheckResponse> ParseResponse(std::string_view payload);
    // FNV-1a over the UTF-8 bytes, as a signed 32-bit number.
    static std::int32_t StableHash(std::string_view text);
    static std::string ShownPrefKey(const std::string& userId, const PlayerMessageData& message);
    static bool IsBenignReason(std::string_view reason);

    static const std::vector<PlayerMessageData>& ActiveMessages();
    static std::size_t QueuedCount();
    static PlayerMessagePopup* Popup();

    static void ResetForTests();
};

}  // namespace Quillmoor::Nakama
