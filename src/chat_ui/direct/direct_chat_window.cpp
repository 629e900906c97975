/*
 * Runs a one-to-one conversation as coroutines and service events around one joined channel.
 * OpenForUser sets the peer and raises sessionVersion, Open starts the load and the invite poll,
 * and LoadBody resolves the peer, joins the channel and then enables the input. OnEnable
 * subscribes to the buttons, the list and the service; message, presence and read events are
 * matched against channelId or targetUserId before they change anything. Load, send, delete and
 * read-state bodies hold a Ref to the window and test it after each co_await, since the window can
 * be destroyed while they wait. OnDisable drops the subscriptions and outdates the running load.
 */
#include "chat_ui/direct/direct_chat_window.h"

#include <chrono>
#include <exception>
#include <utility>

#include "chat/application/i_chat_application_service.h"
#include "chat_ui/conversation/conversation_template.h"
#include "chat_ui/theme/chat_ui_theme.h"
#include "economy/chat_ui_strings.h"
#include "online/names/online_match3_rtl_label.h"
#include "online/names/online_plain_text.h"
#include "platform/device/clipboard.h"
#include "platform/util/diag.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"

namespace Quillmoor::ChatUi {

namespace {


using DirectChatRef = Platform::Ref<DirectChatWindow>;
using DirectChatStrings = Chat::Application::ChatUiStrings;
using DirectChatState = Chat::Domain::ChatUiState;
constexpr const char* kDirectChatLog = "DirectChatWindow";

// Empty text counts as blank too, because find_first_not_of returns npos for it: "" and " \n" are
// blank, " a" is not. Channel and user ids go through this test as well as message text.
bool DirectChatBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Falls back to the general failure text when the result carries no message, so the input is not
// given an empty error to show.
std::string DirectChatSendError(const Chat::Domain::ChatServiceResult& result) {
    return result.ErrorMessage.empty() ? DirectChatStrings::SendFailed() : result.ErrorMessage;
}

}  // namespace

// ---- the window ----

DirectChatWindow& DirectChatWindow::Build(Platform::SceneObject& parent) {
    auto& root = parent.CreateChild("DirectChatWindow");
    Chat::Presentation::PlaceConversationPart(root, {720, 1280}).Stretch();
    auto& window = root.AddComponent<DirectChatWindow>();
    auto& panel = Chat::Presentation::BuildConversationPanel(root);
    window.usernameText = &Chat::Presentation::AddConversationLabel(panel, "Username", {600, 80}, {0, 580}, 30);
    window.presenceText = &Chat::Presentation::AddConversationLabel(panel, "Presence", {600, 40}, {0, 530}, 20);
    // The body supplies the back button, list and input. The context menu and delete confirmation
    // stay unset here, so until a menu is assigned a long press on one's own message starts
    // editing directly.
    const Chat::Presentation::ConversationBody body = Chat::Presentation::BuildConversationBody(root, panel);
    window.backButton = body.back;
    window.messageList = body.list;
    window.chatInput = body.input;
    return window;
}

// Reopening for the same peer keeps channelId, an unfinished edit and the tracked message, so the
// input is enabled at once while the load runs again. Another peer starts without a channel and
// with the input disabled. The challenge state is reset in both cases.
void DirectChatWindow::OpenForUser(std::string userId) {
    if (userId != targetUserId) {
        // Nothing of the previous conversation may reach this one: not a send, an edit or a read mark.
        channelId.clear();
        editingMessageId.clear();
        latestVisibleMessage.reset();
        contextMessage.reset();
    }
    // userId is moved from here, so the comparison with the old peer has to come first.
    targetUserId = std::move(userId);
    invitation.reset();
    launchingInvite = false;
    // Raised before Open, which starts the load with the new number. A load still waiting under 3
    // then finds 4 and stops without touching the window.
    ++sessionVersion;
    if (auto* input = chatInput.Get()) input->SetInteractable(!channelId.empty());
    Open();
}

void DirectChatWindow::Open() {
    ChatWindowBase::Open();
    _loadRun = LoadAsync(sessionVersion);
    EnsureInviteControls();
    // The poll generation rises on each Open, whereas sessionVersion is raised by OpenForUser and
    // OnDisable and is only read here.
    const int generation = ++invitePollGeneration;
    _pollRun = PollInvitationsAsync(generation);
}

// nullopt means there is no header label. A label without text gives an empty string instead, so a
// caller has to tell the two apart.
std::optional<std::string> DirectChatWindow::PeerName() const {
    auto* label = usernameText.Get();
    if (!label) return std::nullopt;
    // The right-to-left twin keeps the text as it was given, before digits and shaping.
    if (auto* rtl = label->GetComponent<Online::OnlineMatch3RtlLabel>(); rtl && !rtl->LastOriginalText().empty())
        return rtl->LastOriginalText();
    return label->text();
}

void DirectChatWindow::OnEnable() {
    ChatWindowBase::OnEnable();
    // Clearing first keeps one subscription per event when the window is enabled again; a second
    // one would make a single press send twice.
    _openConnections.DisconnectAll();
    // The handlers copy this Ref rather than a raw pointer and test it on each call, because an
    // event can outlive the window.
    DirectChatRef self(this);
    if (auto* back = backButton.Get()) _openConnections += back->onClick.Subscribe([self] {
        if (self) self->Close();
    });
    if (auto* input = chatInput.Get())
        _openConnections += input->SendRequested.Subscribe([self](const std::string& text) {
            if (self) self->_sendRun = self->OnSendRequested(text);
        });
    auto* service = ChatService();
    if (auto* list = messageList.Get(); list && service) list->Initialize(service);
    // If there is no service at this moment, its events stay unsubscribed until the next enable;
    // the buttons and the list are wired either way.
    if (service) {
        _openConnections += service->MessageReceived.Subscribe([self](const MessagePtr& m) {
            if (self) self->OnMessageReceived(m);
        });
        _openConnections += service->MessageUpdated.Subscribe([self](const MessagePtr& m) {
            // channelId is read when the event arrives, not when it was subscribed, so joining
            // another channel needs no new subscription.
            if (!self || !m || m->ChannelId != self->channelId) return;
            if (auto* l = self->messageList.Get()) l->UpdateExisting(m);
        });
        _openConnections += service->MessageRemoved.Subscribe([self](const std::string& channel, const std::string& id) {
            if (!self || channel != self->channelId) return;
            if (auto* l = self->messageList.Get()) l->RemoveMessage(id);
        });
        _openConnections += service->UserPresenceChanged.Subscribe(
            [self](const std::string& userId, Chat::Domain::ChatPresenceStatus status) {
                if (self && userId == self->targetUserId) self->ApplyPresence(status);
            });
        _openConnections += service->ConnectionStateChanged.Subscribe([self] {
            if (self) self->ApplyConnectionState();
        });
        _openConnections += service->PeerReadStateChanged.Subscribe(
            [self](const std::string& peer, const std::string& messageId, std::int64_t time) {
                if (!self || peer != self->targetUserId) return;
                if (auto* l = self->messageList.Get()) l->SetReadMarker(messageId, time);
            });
    }
    if (auto* list = messageList.Get()) {
        _openConnections += list->InitialHistoryLoaded.Subscribe([self](const MessagePtr& m) {
            if (self) self->OnInitialHistory(m);
        });
        _openConnections += list->MessageLongPressed.Subscribe([self](const MessagePtr& m) {
            if (self) self->OnMessageLongPressed(m);
        });
    }
    // Skips an absent button, which lets the menu parts stay optional. The inner handler copies
    // self and step, since both locals are gone by the time a press arrives.
    auto wire = [this, &self](Platform::UI::Button* button, void (DirectChatWindow::*step)()) {
        if (button) _openConnections += button->onClick.Subscribe([self, step] {
            if (self) ((*self).*step)();
        });
    };
    wire(contextEditButton.Get(), &DirectChatWindow::BeginEditFromContext);
    wire(contextDeleteButton.Get(), &DirectChatWindow::ShowDeleteConfirm);
    wire(contextCopyButton.Get(), &DirectChatWindow::CopyFromContext);
    // ConfirmDelete returns a task and so does not fit wire, which takes void steps; the running
    // task is kept in _deleteRun.
    if (auto* confirm = deleteConfirmButton.Get()) _openConnections += confirm->onClick.Subscribe([self] {
        if (self) self->_deleteRun = self->ConfirmDelete();
    });
    wire(deleteCancelButton.Get(), &DirectChatWindow::HideDeleteConfirm);
    // Both menus start hidden, also when the window was disabled with one of them open.
    SetMenuShown(contextMenuRoot.Get(), false);
    SetMenuShown(deleteConfirmRoot.Get(), false);
}

// The two counters rise first, so a load or read-state fetch that resumes later finds its number
// outdated and leaves the window alone.
void DirectChatWindow::OnDisable() {
    ++sessionVersion;
    ++invitePollGeneration;
    _openConnections.DisconnectAll();
    // Runs while targetUserId and channelId still name this conversation. The read mark is started
    // but not awaited, so disabling does not wait for the service.
    MarkVisibleMessagesRead();
    if (auto* service = ChatService()) service->SetActiveChannel(std::nullopt);
    ChatWindowBase::OnDisable();
}

void DirectChatWindow::SetMenuShown(Platform::SceneObject* root, bool shown) {
    if (root) root->SetActive(shown);
}

// ---- loading ----

Platform::Task<void> DirectChatWindow::LoadAsync(std::uint32_t version) { return LoadBody(DirectChatRef(this), version); }

// Static, with the Ref as a parameter, so the Ref lives in the coroutine's own frame; a member
// coroutine would hold a bare this. Each early exit before the input step leaves the input as
// OpenForUser set it, so without a joined channel it stays disabled.
Platform::Task<void> DirectChatWindow::LoadBody(DirectChatRef self, std::uint32_t version) {
    if (!self->EnsureServiceAvailable()) co_return;
    self->SetScreenState(DirectChatState::Loading);
    auto* service = self->ChatService();
    // self is tested first because sessionVersion cannot be read from a destroyed window. Any
    // difference counts as stale, not just a higher number.
    auto stale = [&self, version] { return !self || self->sessionVersion != version; };
    try {
        auto resolving = service->ResolveUserAsync(self->targetUserId);
        auto user = co_await resolving;
        if (stale()) co_return;
        self->UpdatePresenceLabel(user);
        auto joining = service->OpenDirectChatAsync(self->targetUserId);
        auto joined = co_await joining;
        // A window that was disabled during the join must not store the channel or make it the
        // service's active one.
        if (stale() || !self->isActiveAndEnabled()) co_return;
        if (!joined.Success) {
            self->SetScreenState(DirectChatState::Error, joined.ErrorMessage);
            co_return;
        }
        self->channelId = joined.ChannelId;
        // A join that succeeds with a blank id is still an error: sending, deleting and the event
        // filters all depend on channelId.
        if (DirectChatBlank(self->channelId)) {
            self->SetScreenState(DirectChatState::Error, DirectChatStrings::InvalidChannel());
            co_return;
        }
        service->SetActiveChannel(self->channelId);
        self->SetScreenState(DirectChatState::Content);
        if (auto* list = self->messageList.Get()) {
            list->SetShowSenderNames(false);
            (void)list->OpenChannel(self->channelId);
            // ReadStateBody catches its own failures, so a failed fetch does not turn a loaded
            // conversation into the error screen. The input is enabled only after this fetch has
            // ended.
            auto reading = self->RefreshPeerReadMarkersAsync(version);
            co_await reading;
            if (stale()) co_return;
        }
        if (auto* input = self->chatInput.Get()) {
            input->WireLabels();
            input->SetInteractable(true);
            input->ClearInput();
        }
        // Comes last because the block above enables the input without asking about the
        // connection.
        self->ApplyConnectionState();
    } catch (const std::exception& e) {
        Platform::Diag::Warn(kDirectChatLog, std::string("load failed: ") + e.what());
        // An overtaken load must not put its error over the screen of the newer one; the log line
        // is written in either case.
        if (!stale()) self->SetScreenState(DirectChatState::Error, DirectChatStrings::ErrorGeneric());
    } catch (...) {
        if (!stale()) self->SetScreenState(DirectChatState::Error, DirectChatStrings::ErrorGeneric());
    }
}

// Without a user the header shows the peer's id, and the presence becomes Unknown, which
// ApplyPresence displays as offline.
void DirectChatWindow::UpdatePresenceLabel(const std::shared_ptr<Chat::Domain::ChatUserModel>& user) {
    if (auto* name = usernameText.Get()) {
        // The peer chooses the name: shown as plain text, without controls.
        Online::OnlinePlainText::SetForeign(name, user ? user->GetDisplayLabel() : targetUserId);
        Chat::Presentation::ChatUiTheme::StyleRibbonTitle(name, 28);
        // Set after the styling so that the centring holds; the vertical alignment is passed back
        // as the style left it.
        name->SetAlignment(Platform::UI::HorizontalAlign::Center, name->verticalAlignment());
    }
    ApplyPresence(user ? user->Presence : Chat::Domain::ChatPresenceStatus::Unknown);
}

void DirectChatWindow::ApplyPresence(Chat::Domain::ChatPresenceStatus status) {
    auto* label = presenceText.Get();
    if (!label) return;
    // Every status other than Online, Unknown included, is shown as offline.
    const bool online = status == Chat::Domain::ChatPresenceStatus::Online;
    label->SetText(online ? DirectChatStrings::Online() : DirectChatStrings::OfflinePresence());
    Chat::Presentation::ChatUiTheme::StyleRibbonSubtitle(label, 20);
    label->SetColor(online ? Chat::Presentation::ChatUiTheme::OnlinePresenceOnRibbonColor()
                          : Chat::Presentation::ChatUiTheme::RibbonSubtitleColor());
    label->SetAlignment(Platform::UI::HorizontalAlign::Center, label->verticalAlignment());
}

void DirectChatWindow::ApplyConnectionState() {
    Chat::Presentation::ApplyConversationConnection(chatInput.Get(), ChatService(), !channelId.empty());
}

// ---- sending ----

Platform::Task<void> DirectChatWindow::OnSendRequested(std::string text) { return SendBody(DirectChatRef(this), std::move(text)); }

// Sends a new message, or an edit when editingMessageId is set. The in-flight flag is raised
// before the first co_await and lowered on each path that reaches the end, so a second request in
// between is ignored. A failure leaves the text in the input for another try.
Platform::Task<void> DirectChatWindow::SendBody(DirectChatRef self, std::string text) {
    auto* service = self->ChatService();
    auto* input = self->chatInput.Get();
    if (!service || DirectChatBlank(self->channelId) || (input && input->IsSendInFlight())) co_return;
    if (!service->IsAvailable()) {
        if (input) input->ShowSendError(DirectChatStrings::NotConnected());
        co_return;
    }
    if (input) input->SetSendInFlight(true);
    // Copied because the window can move to another peer or another edit during the wait; the call
    // keeps the channel and message it started with.
    const std::string channel = self->channelId;
    const std::string editing = self->editingMessageId;
    bool thrown = false;
    try {
        if (editing.empty()) {
            auto sending = service->SendMessageAsync(channel, text);
            auto result = co_await sending;
            // The input is fetched again after the wait, as the earlier pointer may belong to an
            // object that is gone.
            if (self && (input = self->chatInput.Get())) {
                if (result.Success)
                    input->ClearInput();
                else if (result.InsufficientCoins)
                    self->ShowInsufficientCoinsFeedback();
                else
                    input->ShowSendError(DirectChatSendError(result));
            }
        } else {
            auto editingCall = service->EditMessageAsync(channel, editing, text);
            auto result = co_await editingCall;
            if (self) {
                // Only the edit that was sent is closed. If "m7" was sent and the player began
                // editing "m9" meanwhile, the ids differ and "m9" stays open.
                if (result.Success && self->editingMessageId == editing) self->editingMessageId.clear();
                if ((input = self->chatInput.Get())) {
                    if (result.Success)
                        input->ClearInput();
                    else
                        input->ShowSendError(DirectChatSendError(result));
                }
            }
        }
    } catch (const std::exception& e) {
        Platform::Diag::Warn(kDirectChatLog, std::string("send failed: ") + e.what());
        thrown = true;
    } catch (...) {
        Platform::Diag::Warn(kDirectChatLog, "send failed");
        thrown = true;
    }
    // Shared end of success, refusal and exception: the flag has to fall in all three, or the
    // guard at the top would refuse each later send.
    if (self && (input = self->chatInput.Get())) {
        input->SetSendInFlight(false);
        if (thrown) input->ShowSendError(DirectChatStrings::SendFailed());
    }
}

// ---- realtime and read marks ----

void DirectChatWindow::OnMessageReceived(const MessagePtr& message) {
    // With no joined channel nothing is accepted, so an event cannot slip in while the join is
    // still running.
    if (!message || channelId.empty() || message->ChannelId != channelId) return;
    if (auto* list = messageList.Get()) list->AppendRealtimeMessage(message);
    TrackVisibleMessage(message);
    (void)MarkLatestReadAsync(message);
    (void)RefreshPeerReadMarkersAsync(sessionVersion);
}

// A null message is accepted: tracking and marking skip it, and the peer's read state is still
// fetched.
void DirectChatWindow::OnInitialHistory(const MessagePtr& message) {
    TrackVisibleMessage(message);
    (void)MarkLatestReadAsync(message);
    (void)RefreshPeerReadMarkersAsync(sessionVersion);
}

void DirectChatWindow::TrackVisibleMessage(const MessagePtr& message) {
    if (!message) return;
    // Equal times favour the later call: after times 100 and 100 the second message is kept, and
    // one from 99 changes nothing. The stamps are whole seconds, so ties are to be expected.
    if (!latestVisibleMessage || message->CreateTimeUnix >= latestVisibleMessage->CreateTimeUnix)
        latestVisibleMessage = message;
}

// The message is taken by value so the coroutine shares its ownership while the service call runs.
Platform::Task<void> DirectChatWindow::MarkLatestReadAsync(MessagePtr message) {
    auto* service = ChatService();
    if (!service || !message || DirectChatBlank(targetUserId)) co_return;
    std::int64_t time = message->CreateTimeUnix;
    // Zero and negative times count as missing and are replaced by the current time; 1 and above
    // are sent as they are.
    if (time < 1)
        time = nowUnix ? nowUnix()
                       : std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                             .count();
    try {
        auto marking = service->MarkConversationReadAsync(targetUserId, message->MessageId, time);
        co_await marking;
    } catch (...) {
        // A lost read mark is sent again with the next one.
    }
}

// Prefers the tracked message and asks the list only when there is none. The list must be on this
// window's channel, otherwise a message of another conversation could be reported as read to the
// current peer.
void DirectChatWindow::MarkVisibleMessagesRead() {
    MessagePtr message = latestVisibleMessage;
    if (!message)
        if (auto* list = messageList.Get(); list && list->channelId() == channelId && !channelId.empty())
            message = list->GetLatestVisibleMessage();
    if (message) (void)MarkLatestReadAsync(message);
}

Platform::Task<void> DirectChatWindow::RefreshPeerReadMarkersAsync(std::uint32_t version) {
    return ReadStateBody(DirectChatRef(this), version);
}

Platform::Task<void> DirectChatWindow::ReadStateBody(DirectChatRef self, std::uint32_t version) {
    auto* service = self->ChatService();
    if (!self->messageList.Get() || !service || DirectChatBlank(self->targetUserId)) co_return;
    try {
        auto fetching = service->GetPeerReadStateAsync(self->targetUserId);
        auto state = co_await fetching;
        if (!self || self->sessionVersion != version) co_return;
        // A missing message id is passed on as an empty string together with the time.
        if (auto* list = self->messageList.Get()) list->SetReadMarker(state.first.value_or(std::string{}), state.second);
    } catch (...) {
        // The ticks stay as they were until the next fetch.
    }
}

// ---- long press, edit, delete, copy ----

void DirectChatWindow::OnMessageLongPressed(const MessagePtr& message) {
    // Remembered even for a deleted message, so the later steps make their own checks. One's own
    // message opens the menu, or the edit if there is no menu; a peer's message is copied straight
    // away.
    contextMessage = message;
    if (!message || message->State == Chat::Domain::ChatMessageState::Deleted) return;
    if (message->IsOutgoing) {
        if (contextMenuRoot.Get())
            SetMenuShown(contextMenuRoot.Get(), true);
        else
            BeginEditFromContext();
        return;
    }
    if (!DirectChatBlank(message->Text)) CopyToClipboard(message->Text);
}

void DirectChatWindow::BeginEditFromContext() {
    SetMenuShown(contextMenuRoot.Get(), false);
    const MessagePtr& m = contextMessage;
    // Checked again because the menu press is a separate, later event and contextMessage may have
    // been cleared or changed since.
    if (!m || !m->IsOutgoing || m->State == Chat::Domain::ChatMessageState::Deleted) return;
    // From here until the edit succeeds or the peer changes, SendBody treats the input's text as a
    // new version of this message.
    editingMessageId = m->MessageId;
    if (auto* input = chatInput.Get()) input->SetInputText(m->Text);
}

void DirectChatWindow::ShowDeleteConfirm() {
    SetMenuShown(contextMenuRoot.Get(), false);
    if (contextMessage && contextMessage->IsOutgoing && deleteConfirmRoot.Get()) SetMenuShown(deleteConfirmRoot.Get(), true);
}

Platform::Task<void> DirectChatWindow::ConfirmDelete() { return DeleteBody(DirectChatRef(this)); }

// On success nothing is changed here: the list follows the service's removed and updated events. A
// refusal or an exception switches the window to the error state.
Platform::Task<void> DirectChatWindow::DeleteBody(DirectChatRef self) {
    self->SetMenuShown(self->deleteConfirmRoot.Get(), false);
    auto* service = self->ChatService();
    // A copy of the pointer, so a long press during the wait cannot change which message is being
    // deleted.
    MessagePtr message = self->contextMessage;
    if (!service || !message || DirectChatBlank(self->channelId)) co_return;
    try {
        auto deleting = service->DeleteMessageAsync(self->channelId, message->MessageId);
        auto result = co_await deleting;
        if (self && !result.Success) self->SetScreenState(DirectChatState::Error, result.ErrorMessage);
    } catch (const std::exception& e) {
        Platform::Diag::Warn(kDirectChatLog, std::string("delete failed: ") + e.what());
        if (self) self->SetScreenState(DirectChatState::Error, DirectChatStrings::ErrorGeneric());
    } catch (...) {
        Platform::Diag::Warn(kDirectChatLog, "delete failed");
        if (self) self->SetScreenState(DirectChatState::Error, DirectChatStrings::ErrorGeneric());
    }
}

void DirectChatWindow::HideDeleteConfirm() { SetMenuShown(deleteConfirmRoot.Get(), false); }

void DirectChatWindow::CopyFromContext() {
    SetMenuShown(contextMenuRoot.Get(), false);
    if (contextMessage && !DirectChatBlank(contextMessage->Text)) CopyToClipboard(contextMessage->Text);
}

void DirectChatWindow::CopyToClipboard(const std::string& text) {
    // An assigned copyText replaces the system clipboard entirely; the two are not both written.
    if (copyText)
        copyText(text);
    else
        Platform::Clipboard::SetText(text);
}

// Covers the base class and each Ref field of this class, the invite controls included. A Ref
// field added to the class has to be added here to be remapped.
void DirectChatWindow::RemapRefs(const Platform::RefRemapper& r) {
    ChatWindowBase::RemapRefs(r);
    r.Remap(backButton);
    r.Remap(presenceText);
    r.Remap(contextMenuRoot);
    r.Remap(contextEditButton);
    r.Remap(contextDeleteButton);
    r.Remap(contextCopyButton);
    r.Remap(deleteConfirmRoot);
    r.Remap(deleteConfirmButton);
    r.Remap(deleteCancelButton);
    r.Remap(chatInput);
    r.Remap(messageList);
    r.Remap(usernameText);
    r.Remap(inviteButton);
    r.Remap(declineInviteButton);
    r.Remap(inviteLabel);
}

}  // namespace Quillmoor::ChatUi
