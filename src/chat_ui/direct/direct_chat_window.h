#pragma once
// DirectChatWindow: the conversation window of a direct chat, and the friend match challenge it
// carries under its input bar (direct_chat_challenge.cpp). The game server owns every challenge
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

#include "chat_ui/direct/chat_input_view.h"
#include "chat_ui/direct/chat_message_list_view.h"
#include "core/ui/window.h"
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

class DirectChatWindow : public Core::Modules::GUI::Window {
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

    // Sets the peer, forgets the last challenge and any entry, and opens the window.
    void OpenForUser(std::string userId);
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

    void RemapRefs(const Platform::RefRemapper& r) override;

protected:
    void OnOpened() override;
    void OnDisable() override;

private:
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
};

}  // namespace Quillmoor::ChatUi
