// The friend match challenge of DirectChatWindow: the invite controls, the poll loop, one server
// call, the click and action flows, the failure texts and the entry into the match.
#include <exception>
#include <stdexcept>
#include <utility>

#include "chat_ui/challenge/challenge_texts.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "match3_view/windows/online_match3_menu.h"
#include "online/names/online_match3_rtl_label.h"
#include "online_ui/arenas/online_board_selection_panel.h"
#include "online_ui/arenas/online_visual_board_catalog.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/overlay/online_match3_overlay.h"
#include "platform/scene/prototypes.h"
#include "platform/scene/scene_object.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/when_all.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/diag.h"
#include "server/analytics/player_activity_telemetry.h"

namespace Quillmoor::ChatUi {

namespace {

namespace ChallengeText = ChallengeTexts;
using ChallengeRef = Platform::Ref<DirectChatWindow>;

constexpr const char* kChallengeLog = "DirectChatWindow";

// Reads one string field without throwing: a missing record, a non-object, a missing key, null and
// a number all give nullopt. A plain Json argument is converted to a temporary optional, so the
// whole record is copied for the call; the result is a copy too and does not depend on it.
std::optional<std::string> ChallengeString(const std::optional<Json>& record, const char* key) {
    if (!record || !record->is_object()) return std::nullopt;
    const auto it = record->find(key);
    if (it == record->end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// No status reads as "", which matches neither "pending" nor "accepted", so callers fall through
// to the case without an invite.
std::string ChallengeStatus(const std::optional<Json>& record) { return ChallengeString(record, "status").value_or(""); }

// Only a JSON integer counts: 3 gives 3, while 3.0, "3" and null give nullopt.
std::optional<std::int32_t> ChallengeBoard(const Json& record) {
    const auto it = record.find("boardId");
    if (it == record.end() || !it->is_number_integer()) return std::nullopt;
    return static_cast<std::int32_t>(it->get<std::int64_t>());
}

// A missing, null or non-string boardError counts as blank, and so does one made only of spaces,
// tabs and line ends.
bool ChallengeBoardErrorBlank(const Json& record) {
    const auto error = ChallengeString(record, "boardError");
    if (!error) return true;
    for (char c : *error)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

// The single test for entering a match, used by both the poll loop and the action flow. An
// accepted invite whose boardError has visible text is shown but not launched.
bool ChallengeAcceptedAndPlayable(const Json& record) {
    return ChallengeStatus(record) == "accepted" && ChallengeBoardErrorBlank(record);
}

// An exception_ptr can only be read by throwing it again. A null pointer or an exception not
// derived from std::exception gives "", which InviteError turns into the generic text.
std::string ChallengeFailureText(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return {};
}

Platform::UI::Button& ChallengeButton(Platform::SceneObject& parent, const std::string& name, std::string caption,
                                      Platform::Vector2 position, Platform::Color color) {
    auto& o = parent.CreateChild(name);
    auto& rt = Platform::UI::EnsureRectTransform(o);
    rt.SetSizeDelta({300, 48});
    rt.SetAnchoredPosition(position);
    auto& image = o.AddComponent<Platform::UI::Image>();
    image.SetSprite(Platform::UI::UiSprite::White());
    image.SetColor(color);
    auto& button = o.AddComponent<Platform::UI::Button>();
    button.SetTargetGraphic(&image);
    auto& text = o.CreateChild("Label");
    Platform::UI::EnsureRectTransform(text).Stretch();
    auto& label = text.AddComponent<Platform::UI::TextLabel>();
    label.SetFontSize(22);
    label.SetColor(Platform::Color::White());
    label.SetAlignment(Platform::UI::HorizontalAlign::Center, Platform::UI::VerticalAlign::Middle);
    label.raycastTarget = false;
    label.SetText(std::move(caption));
    return button;
}

// The child names "Invite" and "Decline" are what EnsureInviteControls looks up, so they must
// change together. The buttons are 300 wide and their positions 340 apart, which leaves a gap of
// 40.
void BuildInviteControls(Platform::SceneObject& root) {
    auto& rt = Platform::UI::EnsureRectTransform(root);
    rt.SetSizeDelta({720, DirectChatWindow::ControlsHeight});
    rt.SetAnchoredPosition({0, 120});
    ChallengeButton(root, "Invite", std::string(ChallengeText::SendInvite), {170, 0}, {0.12f, 0.48f, 0.40f, 1});
    ChallengeButton(root, "Decline", std::string(ChallengeText::Decline), {-170, 0}, {0.70f, 0.25f, 0.25f, 1});
}

// A coroutine of its own, holding the client, session and payload by value, so the request can go
// on after CallBody has given up on it.
Platform::Task<std::string> ChallengeHubCall(std::shared_ptr<Platform::Nakama::Client> client,
                                             Platform::Nakama::Session session, std::string payload) {
    auto call = client->RpcAsync(session, DirectChatWindow::RpcId, std::move(payload));
    auto reply = co_await call;
    co_return reply.payload;
}

// Prefers the controller that a menu actually uses as its Ui and falls back to a search of the
// scene only when no menu has one.
OnlineUi::OnlineMatch3UiController* ChallengeFindController() {
    for (auto* menu : Platform::SceneObject::FindObjectsOfType<Match3::View::Drawn::OnlineMatch3Menu>(true))
        if (auto* ui = dynamic_cast<OnlineUi::OnlineMatch3UiController*>(menu->Ui())) return ui;
    return Platform::SceneObject::FindObjectOfType<OnlineUi::OnlineMatch3UiController>(true);
}

}  // namespace

// One set for the whole process, shared by all chat windows, so an invite launched from one window
// is not launched again by another or after a reopen. Nothing here removes ids.
std::set<std::string>& DirectChatWindow::LaunchedInvites() {
    static std::set<std::string> launched;
    return launched;
}

void DirectChatWindow::RegisterPrototype() {
    Platform::Prototypes::Register(std::string(InviteControlsPrototype), BuildInviteControls);
}

// The live session wins over the hub's stored id. An empty result means the player is unknown, and
// callers must test for that before comparing it with a recipient.
std::string DirectChatWindow::LocalUserId() const {
    const auto& hub = inviteSteps.hub;
    if (hub.session)
        if (auto session = hub.session()) return session->UserId();
    return hub.localUserId ? hub.localUserId() : std::string();
}

// Flows take the generation when they start and compare it after a wait; once the window has moved
// on, their results are dropped.
bool DirectChatWindow::IsCurrent(int generation) const { return invitePollGeneration == generation; }

// ---- A. the controls ----

void DirectChatWindow::EnsureInviteControls() {
    // Makes repeated calls harmless: a second run would subscribe the clicks again and raise the
    // message list once more.
    if (inviteButton || !chatInput) return;
    if (!Platform::Prototypes::Has(InviteControlsPrototype)) {
        Platform::Diag::Error(kChallengeLog, "The invite controls asset is missing: " + std::string(InviteControlsPrototype));
        return;
    }
    auto& controls = Platform::Instantiate(InviteControlsPrototype, &chatInput->sceneObject());
    controls.SetLayer(chatInput->sceneObject().layer());
    auto* invite = controls.FindChild("Invite");
    auto* decline = controls.FindChild("Decline");
    inviteButton = invite ? invite->GetComponent<Platform::UI::Button>() : nullptr;
    declineInviteButton = decline ? decline->GetComponent<Platform::UI::Button>() : nullptr;
    inviteLabel = invite ? invite->GetComponentInChildren<Platform::UI::TextLabel>(true) : nullptr;
    Online::OnlineMatch3RtlLabel::PrepareHierarchy(controls);
    // The click handlers hold a Ref, not this, so a click that arrives after the window is gone
    // finds null and does nothing.
    ChallengeRef self(this);
    if (auto* button = inviteButton.Get())
        _inviteClick = button->onClick.Subscribe([self] {
            if (auto* w = self.Get()) w->OnInviteClicked();
        });
    if (auto* button = declineInviteButton.Get()) {
        _declineClick = button->onClick.Subscribe([self] {
            // Declining sends the same "cancel" as withdrawing one's own invite; ChangeBody tells
            // the two apart by the recipient.
            if (auto* w = self.Get()) w->_actionRun = w->ChangeInviteAsync("cancel");
        });
        button->sceneObject().SetActive(false);
    }
    if (auto* list = messageList.Get())
        if (auto* rect = list->GetComponent<Platform::UI::RectTransform>()) {
            auto low = rect->offsetMin();
            // Lifts the bottom edge of the list by the height of the controls so that messages do
            // not run under them.
            low.y += ControlsHeight;
            rect->SetOffsetMin(low);
        }
    RefreshInviteControls();
}

// ---- D. what the controls show ----

std::string DirectChatWindow::InviteCaption() const {
    // Tested before inviteBusy because a launch started by an action runs while that action still
    // holds inviteBusy; in the other order the entering text would not show.
    if (launchingInvite) return std::string(ChallengeText::Entering);
    if (inviteBusy) return std::string(ChallengeText::PleaseWait);
    if (ChallengeStatus(invitation) == "pending") {
        const auto recipient = ChallengeString(invitation, "recipient");
        const std::string local = LocalUserId();
        // With an unknown local user a pending invite falls through to the cancel caption, the
        // same choice OnInviteClicked makes.
        if (recipient && !local.empty() && *recipient == local) return std::string(ChallengeText::ViewInvite);
        return std::string(ChallengeText::CancelInvite);
    }
    return std::string(ChallengeText::SendInvite);
}

// Derives all of the controls' state from the invitation and the three flags, so it has to be
// called after any of them changes.
void DirectChatWindow::RefreshInviteControls() {
    if (auto* label = inviteLabel.Get()) {
        label->SetText(InviteCaption());
        Online::OnlineMatch3RtlLabel::Refresh(label);
    }
    const std::string local = LocalUserId();
    // The check for an empty local id matters: a record with an empty recipient would otherwise
    // match an unknown player and show the decline button.
    const bool received = ChallengeStatus(invitation) == "pending" && !local.empty() &&
                          ChallengeString(invitation, "recipient") == local;
    const bool free = !inviteBusy && !launchingInvite && !choosingBoard;
    if (auto* decline = declineInviteButton.Get()) {
        decline->sceneObject().SetActive(received);
        decline->SetInteractable(free);
    }
    if (auto* invite = inviteButton.Get()) invite->SetInteractable(free);
}

// ---- C. one call ----

std::string DirectChatWindow::InvitePayload(std::string_view action, std::string_view peer,
                                            const std::optional<std::string>& id, std::optional<std::int32_t> boardId) {
    Json payload = Json::object();
    payload["action"] = action;
    payload["peerId"] = peer;
    // An absent id or board is sent as an explicit null, so all four keys are present in each
    // request.
    payload["id"] = id ? Json(*id) : Json(nullptr);
    payload["boardId"] = boardId ? Json(*boardId) : Json(nullptr);
    return payload.dump();
}

// Not a coroutine: the payload and the local id are fixed at the moment of the call, and what runs
// on holds copies instead of the window.
Platform::Task<Json> DirectChatWindow::InviteRpcAsync(std::string action, std::string peer, std::optional<std::string> id,
                                                      std::optional<std::int32_t> boardId) {
    std::string payload = InvitePayload(action, peer, id, boardId);
    return CallBody(inviteSteps, std::move(payload), LocalUserId(), std::move(peer));
}

// Turns one request into a valid JSON object or an exception. It takes everything by value and
// never touches the window, so the window may be closed during the wait. Since this is a
// coroutine, even the early throw reaches the caller at its co_await.
Platform::Task<Json> DirectChatWindow::CallBody(InviteSteps steps, std::string payload, std::string local, std::string peer) {
    auto client = steps.hub.client ? steps.hub.client() : nullptr;
    auto session = steps.hub.session ? steps.hub.session() : std::nullopt;
    if (!client || !session) throw std::runtime_error(std::string(ChallengeText::NoConnection));
    auto call = ChallengeHubCall(client, *session, std::move(payload));
    Platform::CancellationTokenSource stopTimer;
    // Dividing by 1000.0 keeps fractions of a second: 1500 ms would give 1.5, where an integer
    // division gives 1.
    auto timer = Platform::DelayRealtime(CallTimeoutMs / 1000.0, stopTimer.Token());
    auto first = Platform::WhenAny(call, timer);
    const std::size_t index = co_await first;
    // Stops the timer when the call wins, so it does not run on for the rest of the timeout.
    stopTimer.Cancel();
    // The call keeps running; its late answer reaches nobody.
    if (index != 0 && !call.IsCompleted()) throw std::runtime_error(std::string(ChallengeText::TimedOut));
    // The call has completed here, so this takes its result, or rethrows its error, without
    // another wait.
    const std::string reply = co_await call;
    // With exceptions turned off, broken JSON gives a discarded value that is not an object, so it
    // ends in the same error as a valid array or number.
    Json record = Json::parse(reply, nullptr, false);
    if (!record.is_object()) throw std::runtime_error(std::string(ChallengeText::NotAnObject));
    // The server's text becomes the exception message and later reaches InviteError, which matches
    // on it. An empty error string counts as no error.
    if (const auto error = ChallengeString(record, "error"); error && !error->empty()) throw std::runtime_error(*error);
    // A record of two other players is no answer about this pair.
    if (const auto it = record.find("recipient"); it != record.end() && !it->is_null()) {
        // The recipient may be either side, since either player can have sent the invite. A
        // recipient that is missing or null passes; one that is not a string is refused.
        if (!it->is_string() || (it->get<std::string>() != local && it->get<std::string>() != peer))
            throw std::runtime_error(std::string(ChallengeText::OtherPair));
    }
    co_return record;
}

// ---- B. the poll loop ----

Platform::Task<void> DirectChatWindow::PollInvitationsAsync(int generation) { return PollLoop(ChallengeRef(this), generation); }

// Takes a Ref in place of this because the window can be destroyed during any wait. After each
// co_await, stopped() has to be asked before self is used again; it tests the Ref first and so is
// fine with a null one.
Platform::Task<void> DirectChatWindow::PollLoop(ChallengeRef self, int generation) {
    auto stopped = [&self, generation] {
        return !self || !self->sceneObject().activeInHierarchy() || !self->IsCurrent(generation);
    };
    while (!stopped()) {
        // An action or launch owns the invitation while it runs, so the loop only sleeps and looks
        // again one period later.
        if (self->inviteBusy || self->launchingInvite) {
            auto wait = Platform::DelayRealtime(PollPeriodSeconds);
            co_await wait;
            continue;
        }
        // Detects an action that started and also finished during the call, when the busy flags
        // are false again. If 4 is read here and a click makes it 5, the reply may be older than
        // the action's own result and is dropped.
        const int revision = self->inviteRevision;
        bool overtaken = false;
        try {
            auto call = self->InviteRpcAsync("status", self->targetUserId, std::nullopt, std::nullopt);
            Json reply = co_await call;
            if (stopped()) co_return;
            if (self->inviteRevision != revision || self->inviteBusy || self->launchingInvite) {
                overtaken = true;
            } else {
                const auto id = ChallengeString(reply, "id");
                const std::string local = self->LocalUserId();
                // The insert stands last in the condition, so only pending invites addressed to
                // this player are remembered, and each one is reported once however many polls
                // return it.
                if (ChallengeStatus(reply) == "pending" && id && !id->empty() && !local.empty() &&
                    ChallengeString(reply, "recipient") == local && self->observedInvites.insert(*id).second) {
                    Analytics::PlayerActivityTelemetry::Record("challenge_received");
                    // Bounds the set by starting over with the current id, which keeps the invite
                    // now on screen from being counted again at the next poll.
                    if (self->observedInvites.size() > ObservedLimit) {
                        self->observedInvites.clear();
                        self->observedInvites.insert(*id);
                    }
                }
                self->invitation = reply;
                self->RefreshInviteControls();
                // This is how the sender enters the match: the other player's acceptance is seen
                // here.
                if (ChallengeAcceptedAndPlayable(reply)) {
                    auto launch = self->LaunchInvitationAsync(reply, generation);
                    co_await launch;
                }
            }
        } catch (...) {
            // Poll failures are silent: the next poll follows.
        }
        // An overtaken reply is followed by a fresh poll without the usual pause, or by the sleep
        // at the top if the action is still running. A stopped loop goes back to the condition and
        // ends.
        if (overtaken || stopped()) continue;
        auto wait = Platform::DelayRealtime(PollPeriodSeconds);
        co_await wait;
    }
}

// ---- E. the invite button ----

void DirectChatWindow::OnInviteClicked() {
    const std::string status = ChallengeStatus(invitation);
    const std::string local = LocalUserId();
    const bool received = !local.empty() && ChallengeString(invitation, "recipient") == local;
    // A pending invite is accepted by its recipient and cancelled by anyone else; any other
    // status, or none, starts a new one. With "pending" and an unknown local id the action is
    // "cancel".
    const std::string action = status == "pending" ? (received ? "accept" : "cancel") : "create";
    // ChangeBody does not look at choosingBoard, so this test is what keeps a second click from
    // starting another flow while the board panel is open.
    if (inviteBusy || launchingInvite || choosingBoard) return;
    if (action == "cancel") {
        _actionRun = ChangeInviteAsync("cancel");
        return;
    }
    _clickRun = ClickBody(ChallengeRef(this), action);
}

// Runs the board choice around an accept or a create. A stale window or a closed panel ends it
// quietly, without a message, while errors are shown in the chat input. It must reach its end to
// release choosingBoard, which is why failures are stored instead of leaving the coroutine.
Platform::Task<void> DirectChatWindow::ClickBody(ChallengeRef self, std::string action) {
    self->choosingBoard = true;
    const int generation = self->invitePollGeneration;
    self->RefreshInviteControls();
    const bool accepting = action == "accept";
    std::exception_ptr failure;
    try {
        std::optional<Json> received;
        bool quiet = false;
        if (accepting) {
            // Asks for the invite's present state first, because the one on screen may be as old
            // as the last poll.
            auto call = self->InviteRpcAsync("status", self->targetUserId, std::nullopt, std::nullopt);
            Json reply = co_await call;
            if (ChallengeStatus(reply) != "pending" || ChallengeString(reply, "boardError"))
                throw std::runtime_error(ChallengeString(reply, "boardError").value_or(std::string(ChallengeText::ExpiredCode)));
            received = std::move(reply);
        }
        if (!self || !self->IsCurrent(generation)) quiet = true;
        std::optional<std::int32_t> choice;
        if (!quiet) {
            // The showBoards step, when set, replaces the real panel. For a create, received is
            // empty; for an accept it carries the checked invite.
            const auto& show = self->inviteSteps.showBoards;
            auto panel = show ? show(self->sceneObject(), self->usernameText.Get(), received)
                              : OnlineUi::OnlineBoardSelectionPanel::ShowAsync(self->sceneObject(), self->usernameText.Get(),
                                                                              received);
            choice = co_await panel;
            // No choice means the panel gave no answer, which is not an error and is not the same
            // as the value 0.
            if (!self || !self->IsCurrent(generation) || !choice) quiet = true;
        }
        if (!quiet && accepting) {
            // The panel can stay open for long and polling goes on behind it, so the invite is
            // read again before the player is committed to it.
            auto call = self->InviteRpcAsync("status", self->targetUserId, std::nullopt, std::nullopt);
            Json again = co_await call;
            if (!self || !self->IsCurrent(generation)) {
                quiet = true;
            } else {
                // The invite must be the one that was shown. If a1 on board 3 was chosen and the
                // server now says a1 on board 4, or names b2, it counts as expired. A choice of 0
                // skips the board test, since it declines.
                if (ChallengeString(again, "id") != ChallengeString(received, "id") ||
                    (*choice != 0 && ChallengeBoard(again) != choice))
                    throw std::runtime_error(std::string(ChallengeText::ExpiredCode));
                // Stored before the action starts, because ChangeBody takes the id it sends from
                // the current invitation.
                self->invitation = std::move(again);
                if (*choice == 0) {
                    // On the accept path a choice of 0 is a decline. ChangeBody lets it through
                    // because it tests inviteBusy and launchingInvite but not choosingBoard.
                    auto decline = self->ChangeInviteAsync("cancel");
                    co_await decline;
                    quiet = true;
                }
            }
        }
        if (!quiet) {
            // Accept sends no board; only a create names the chosen one. Errors of the action
            // itself are shown inside ChangeBody and do not come back here.
            auto change = accepting ? self->ChangeInviteAsync("accept") : self->ChangeInviteAsync("create", *choice);
            co_await change;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self && self->chatInput) self->chatInput->ShowSendError(InviteError(ChallengeFailureText(failure)));
    // The window may have gone during any wait above, and then there is no flag left to reset.
    if (!self) co_return;
    self->choosingBoard = false;
    self->RefreshInviteControls();
}

// ---- F. one action ----

Platform::Task<void> DirectChatWindow::ChangeInviteAsync(std::string action, std::optional<std::int32_t> boardId) {
    return ChangeBody(ChallengeRef(this), std::move(action), boardId);
}

// Sends one create, accept or cancel and applies the reply. Only one can run at a time, and a call
// that comes too soon returns without a message. Its own failures are shown here, so callers can
// await it without a catch for them.
Platform::Task<void> DirectChatWindow::ChangeBody(ChallengeRef self, std::string action, std::optional<std::int32_t> boardId) {
    const double now = Platform::Time::realtimeSinceStartup();
    if (self->inviteBusy || self->launchingInvite || now < self->nextInviteAction) co_return;
    // The gap is counted from the start of the action and also applies when the action fails, so a
    // quick retry is ignored.
    self->nextInviteAction = now + ActionGapSeconds;
    const int generation = self->invitePollGeneration;
    // Raised before the first wait, so a poll already under way sees the change and drops its
    // reply.
    ++self->inviteRevision;
    self->inviteBusy = true;
    self->RefreshInviteControls();
    std::exception_ptr failure;
    try {
        const std::optional<std::string> prior = ChallengeString(self->invitation, "id");
        bool quiet = false;
        // The last invite has already led to a match, so the server is asked to cancel it before a
        // new one is created. If that call fails, the exception skips the create as well.
        if (action == "create" && prior && LaunchedInvites().count(*prior)) {
            auto withdraw = self->InviteRpcAsync("cancel", self->targetUserId, prior, std::nullopt);
            co_await withdraw;
            if (!self || !self->IsCurrent(generation)) quiet = true;
        }
        if (!quiet) {
            const std::string local = self->LocalUserId();
            // Read before the call because the reply replaces the invitation, and the telemetry
            // needs to know whose invite it was.
            const bool wasRecipient = !local.empty() && ChallengeString(self->invitation, "recipient") == local;
            auto call = self->InviteRpcAsync(action, self->targetUserId, prior, boardId);
            Json reply = co_await call;
            // For a window that is gone, hidden or of another generation the reply is dropped
            // whole: no new state, no telemetry and no launch.
            if (self && self->sceneObject().activeInHierarchy() && self->IsCurrent(generation)) {
                self->invitation = reply;
                // A "cancel" is logged as rejected when this player was the recipient and as
                // cancelled otherwise, so the result of "cancel" with recipient equal to the local
                // id is challenge_rejected.
                const char* event = action == "create"   ? "challenge_sent"
                                    : action == "accept" ? "challenge_accepted"
                                    : wasRecipient       ? "challenge_rejected"
                                                         : "challenge_cancelled";
                Analytics::PlayerActivityTelemetry::Record(event);
                if (auto* input = self->chatInput.Get())
                    input->ShowStatusHint(ChallengeStatus(reply) == "pending" ? ChallengeText::SentWaiting
                                                                              : ChallengeText::Updated);
                // Usually reached after an accept. The launch runs while inviteBusy is still true,
                // which keeps the poll loop from acting on the same record.
                if (ChallengeAcceptedAndPlayable(reply)) {
                    auto launch = self->LaunchInvitationAsync(reply, generation);
                    co_await launch;
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self && self->IsCurrent(generation) && self->chatInput)
        self->chatInput->ShowSendError(InviteError(ChallengeFailureText(failure)));
    if (!self) co_return;
    // Done after success and failure alike, and also when the generation has changed; otherwise
    // the buttons would stay disabled and polling would stay paused.
    self->inviteBusy = false;
    self->RefreshInviteControls();
}

// ---- G. failure texts ----

std::string DirectChatWindow::InviteError(std::string_view error) {
    const auto has = [error](std::string_view part) { return error.find(part) != std::string_view::npos; };
    // NO_ENABLED_BOARDS needs its own test because it does not contain "BOARD_".
    if (has("BOARD_") || has("NO_ENABLED_BOARDS")) return OnlineUi::OnlineVisualBoardCatalog::Error(error);
    // The PEER_ codes must come before the plain ones: "PEER_INSUFFICIENT_COINS" also contains
    // "INSUFFICIENT_COINS" and would otherwise tell the player that their own coins are short.
    if (has("PEER_INSUFFICIENT_COINS")) return std::string(ChallengeText::PeerNoCoins);
    if (has("PEER_INSUFFICIENT_GEMS")) return std::string(ChallengeText::PeerNoGems);
    if (has("INSUFFICIENT_COINS")) return std::string(ChallengeText::OwnNoCoins);
    if (has("INSUFFICIENT_GEMS")) return std::string(ChallengeText::OwnNoGems);
    if (has(ChallengeText::ExpiredCode)) return std::string(ChallengeText::Expired);
    if (has("blocked")) return std::string(ChallengeText::Blocked);
    // A server sentence that carries this mark is already written for the player and is shown
    // unchanged.
    if (has(ChallengeText::ServerSentenceMark)) return std::string(error);
    // Takes in the rest, such as the timeout, the lost connection and the empty text of an unknown
    // exception.
    return std::string(ChallengeText::Generic);
}

// ---- H. entering the match ----

Platform::Task<void> DirectChatWindow::LaunchInvitationAsync(Json record, int generation) {
    return LaunchBody(ChallengeRef(this), std::move(record), generation);
}

// Opens the online scene and starts the invited match in it. An invite without an id, one already
// launched, or a launch in progress ends it at once. It does not test inviteBusy, since ChangeBody
// calls it while that flag is set.
Platform::Task<void> DirectChatWindow::LaunchBody(ChallengeRef self, Json record, int generation) {
    const auto id = ChallengeString(record, "id");
    if (self->launchingInvite || !id || id->empty() || LaunchedInvites().count(*id)) co_return;
    self->launchingInvite = true;
    self->RefreshInviteControls();
    std::exception_ptr failure;
    try {
        // Copied because the window may be destroyed while the scene opens.
        const InviteSteps steps = self->inviteSteps;
        auto open = steps.openOnline ? steps.openOnline() : OnlineUi::OnlineMatch3OverlayEntry::TryGoToMultiplayerSceneAsync();
        const bool opened = co_await open;
        if (!opened) throw std::runtime_error(std::string(ChallengeText::EntryFailed));
        // A window that closed or moved on while the scene was opening starts no match, and this
        // is not treated as a failure.
        if (self && self->IsCurrent(generation)) {
            auto* controller = steps.findController ? steps.findController() : ChallengeFindController();
            if (!controller) throw std::runtime_error(std::string(ChallengeText::NoMatchScreen));
            // The peer and name are read before Close, so starting the match does not depend on
            // the window after it.
            const std::string peer = self->targetUserId;
            const std::string name = self->PeerName().value_or("");
            // Marked only once the scene and controller are there, so an earlier failure can be
            // tried again by the next poll. From here on the id is not launched a second time,
            // even if the start itself throws.
            LaunchedInvites().insert(*id);
            self->Close();
            if (steps.startInvited)
                steps.startInvited(*controller, *id, peer, name);
            else
                controller->StartInvitedMatch(*id, name, peer);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    if (self) {
        // Only a failure gives the controls back here, so that the player can act again.
        self->launchingInvite = false;
        self->RefreshInviteControls();
    }
    // Passed on because the caller decides what is shown: ChangeBody puts the text in the chat
    // input, while the poll loop stays silent and tries again later.
    std::rethrow_exception(failure);
}

}  // namespace Quillmoor::ChatUi
