#pragma once
// DirectChatWindow: the one-to-one conversation: the peer's name and presence in the header, the
// direct channel joined through the chat service, the message list and the composer, paid sends,
// edit / delete / copy from a long press, read marks both ways and the connection state.
// The bubble of a send comes from the service's MessageReceived, never from the send's result.
// `sessionVersion` rises on every opening and every disable: an answer of an older one is dropped.
// Opening for another peer forgets the channel, the edit, the tracked and the context message, and
// the composer stays shut until the new channel is joined, so nothing goes to the old peer.
//
// The window also carries the friend match challenge under its input bar (direct_chat_challenge.cpp). The game server owns every challenge
// ("match3_invite"); the window polls it every 750 ms while open and acts on it:
//   OpenForUser(userId)        - shows the window for that peer: the invite controls, a new poll loop
//   EnsureInviteControls()     - the "Ui/Panels/MatchInviteControls" copy under the input bar, once
//   PollInvitationsAsync(gen)  - the poll loop of one opening
//   InviteRpcAsync(...)        - one "match3_invite" call, 12 s at most; a reply's "error" fails it
//   RefreshInviteControls()    - caption, decline button and interactivity from the state
//   OnInviteClicked()          - accept (through the arena panel), withdraw, or send a challenge
//   ChangeInviteAsync(action)  - one challenge action; the decline button's "cancel"
//   InviteError(text)          - the player's words for a failure
//   LaunchInvitationAsync(...) - leaves the chat for the private search of an accepted challenge
// Work of an earlier opening ends quietly (`invitePollGeneration`); a poll reply that an action
// overtook is dropped (`inviteRevision`). A challenge is entered at most once per run
// (`LaunchedInvites`).

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "chat/domain/chat_message_model.h"
#include "chat/domain/chat_user_model.h"
#include "chat_ui/direct/chat_input_view.h"
#include "chat_ui/direct/chat_message_list_view.h"
#include "chat_ui/windows/chat_window_base.h"
#include "online/online_json.h"
#include "online/online_match3_controller.h"
#include "platform/scene/ref.h"
#include "platform/tasks/task.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text_label.h"

namespace Quillmoor::OnlineUi {
class OnlineMatch3UiController;
}

namespace Quillmoor::ChatUi {

using Json = Online::Json;

class DirectChatWindow : public Chat::Presentation::ChatWindowBase {
public:
    using ChatWindowBase = Chat::Presentation::ChatWindowBase;

public:
    static constexpr std::string_view InviteControlsPrototype = "Ui/Panels/MatchInviteControls";
    static constexpr const char* RpcId = "match3_invite";
    static constexpr int CallTimeoutMs = 12000;
    static constexpr double PollPeriodSeconds = 0.75;
    static constexpr double ActionGapSeconds = 0.75;
    static constexpr std::size_t ObservedLimit = 128;
    static constexpr float ControlsHeight = 56;

    // A window with a header label, a message list and an input bar under `parent`.
    static DirectChatWindow& Build(Platform::SceneObject& parent);
    // The invite controls' prototype (a container with the buttons "Invite" and "Decline").
    static void RegisterPrototype();

    // ---- the window (the chat screens complete it) ----
    std::string targetUserId;
    Platform::Ref<ChatInputView> chatInput;
    Platform::Ref<ChatMessageListView> messageList;
    Platform::Ref<Platform::UI::TextLabel> usernameText;

    Platform::Ref<Platform::UI::Button> backButton;
    Platform::Ref<Platform::UI::TextLabel> presenceText;
    // The long-press menu and the delete confirmation; both optional.
    Platform::Ref<Platform::SceneObject> contextMenuRoot;
    Platform::Ref<Platform::UI::Button> contextEditButton, contextDeleteButton, contextCopyButton;
    Platform::Ref<Platform::SceneObject> deleteConfirmRoot;
    Platform::Ref<Platform::UI::Button> deleteConfirmButton, deleteCancelButton;

    using MessagePtr = std::shared_ptr<Chat::Domain::ChatMessageModel>;
    std::string channelId;
    std::string editingMessageId;
    MessagePtr contextMessage;
    MessagePtr latestVisibleMessage;
    std::uint32_t sessionVersion = 0;
    // Where a copied text goes (the system clipboard by default).
    std::function<void(const std::string&)> copyText;
    // Unix seconds for a read mark of a message without a time (the device clock by default).
    std::function<std::int64_t()> nowUnix;

    // Sets the peer, forgets the last challenge, the channel and any edit, and opens the window.
    void OpenForUser(std::string userId);
    void Open() override;
    void OnBackBtnPressed() override { Close(); }
    // The peer's name as the header shows it (before shaping); none without a header.
    std::optional<std::string> PeerName() const;

    // ---- the challenge ----
    Platform::Ref<Platform::UI::Button> inviteButton, declineInviteButton;
    Platform::Ref<Platform::UI::TextLabel> inviteLabel;
    std::optional<Json> invitation;
    bool inviteBusy = false;
    bool launchingInvite = false;
    bool choosingBoard = false;
    int invitePollGeneration = 0;
    int inviteRevision = 0;
    double nextInviteAction = 0;
    std::set<std::string> observedInvites;
    // Challenges whose match this run entered; never emptied.
    static std::set<std::string>& LaunchedInvites();

    // What the challenge reaches outside the window; an empty member does the real thing.
    struct InviteSteps {
        Online::OnlineMatch3Hub hub = Online::OnlineMatch3Hub::FromNakamaController();
        // The arena panel: none (back), 0 (declined) or the arena id.
        std::function<Platform::Task<std::optional<std::int32_t>>(Platform::SceneObject&, Platform::UI::TextLabel*,
                                                                  std::optional<Json>)>
            showBoards;
        std::function<Platform::Task<bool>()> openOnline;
        // The online screens' controller (default: the home screen's online menu's, else any).
        std::function<OnlineUi::OnlineMatch3UiController*()> findController;
        // The invited search (default: its StartInvitedMatch).
        std::function<void(OnlineUi::OnlineMatch3UiController&, const std::string& invitationId,
                           const std::string& peerId, const std::string& name)>
            startInvited;
    } inviteSteps;

    void EnsureInviteControls();
    Platform::Task<void> PollInvitationsAsync(int generation);
    Platform::Task<Json> InviteRpcAsync(std::string action, std::string peer, std::optional<std::string> id,
                                        std::optional<std::int32_t> boardId);
    void RefreshInviteControls();
    void OnInviteClicked();
    Platform::Task<void> ChangeInviteAsync(std::string action, std::optional<std::int32_t> boardId = std::nullopt);
    static std::string InviteError(std::string_view error);
    Platform::Task<void> LaunchInvitationAsync(Json record, int generation);

    // The payload of one call, compact, keys in the order action, peerId, id, boardId.
    static std::string InvitePayload(std::string_view action, std::string_view peer, const std::optional<std::string>& id,
                                     std::optional<std::int32_t> boardId);
    // The caption the invite button shows now.
    std::string InviteCaption() const;
    std::string LocalUserId() const;
    // The running click or poll loop (tests wait for them).
    const Platform::Task<void>& clickRun() const { return _clickRun; }
    const Platform::Task<void>& actionRun() const { return _actionRun; }

    // ---- the conversation's steps (tests call them as the events would) ----
    Platform::Task<void> LoadAsync(std::uint32_t version);
    void UpdatePresenceLabel(const std::shared_ptr<Chat::Domain::ChatUserModel>& user);
    void ApplyPresence(Chat::Domain::ChatPresenceStatus status);
    void ApplyConnectionState();
    Platform::Task<void> OnSendRequested(std::string text);
    void OnMessageLongPressed(const MessagePtr& message);
    void BeginEditFromContext();
    void ShowDeleteConfirm();
    Platform::Task<void> ConfirmDelete();
    void HideDeleteConfirm();
    void CopyFromContext();
    void TrackVisibleMessage(const MessagePtr& message);
    Platform::Task<void> MarkLatestReadAsync(MessagePtr message);
    Platform::Task<void> RefreshPeerReadMarkersAsync(std::uint32_t version);
    // The running load, send and delete (tests wait for them).
    const Platform::Task<void>& loadRun() const { return _loadRun; }
    const Platform::Task<void>& sendRun() const { return _sendRun; }

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static Platform::Task<void> LoadBody(Platform::Ref<DirectChatWindow> self, std::uint32_t version);
    static Platform::Task<void> SendBody(Platform::Ref<DirectChatWindow> self, std::string text);
    static Platform::Task<void> DeleteBody(Platform::Ref<DirectChatWindow> self);
    static Platform::Task<void> ReadStateBody(Platform::Ref<DirectChatWindow> self, std::uint32_t version);
    void OnMessageReceived(const MessagePtr& message);
    void OnInitialHistory(const MessagePtr& message);
    void CopyToClipboard(const std::string& text);
    void SetMenuShown(Platform::SceneObject* root, bool shown);
    void MarkVisibleMessagesRead();

    static Platform::Task<void> PollLoop(Platform::Ref<DirectChatWindow> self, int generation);
    static Platform::Task<Json> CallBody(InviteSteps steps, std::string payload, std::string local, std::string peer);
    static Platform::Task<void> ClickBody(Platform::Ref<DirectChatWindow> self, std::string action);
    static Platform::Task<void> ChangeBody(Platform::Ref<DirectChatWindow> self, std::string action,
                                           std::optional<std::int32_t> boardId);
    static Platform::Task<void> LaunchBody(Platform::Ref<DirectChatWindow> self, Json record, int generation);
    bool IsCurrent(int generation) const;
    void ShowInviteFailure(std::string_view message);

    Platform::Task<void> _pollRun, _clickRun, _actionRun;
    Platform::ScopedConnection _inviteClick, _declineClick;
    Platform::Task<void> _loadRun, _sendRun, _deleteRun;
    Platform::ConnectionBag _openConnections;
};

}  // namespace Quillmoor::ChatUi
