/*
 * Runs a group's conversation from opening to sending. An opening looks up the group, joins its
 * channel, and then hands the channel id to the service and the message list. `channelId` is the
 * gate from there on: it filters the realtime events, and while it is empty the composer stays
 * locked. Event subscriptions last from enable to disable. The load and send coroutines hold a Ref
 * to the window and test it again after waiting, since the window may be gone by then.
 */
#include "chat_ui/conversation/group_chat_window.h"

#include <exception>
#include <utility>

#include "chat/application/i_chat_application_service.h"
#include "chat_ui/conversation/conversation_template.h"
#include "economy/chat_ui_strings.h"
#include "online/names/online_plain_text.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/diag.h"

namespace Quillmoor::Chat::Presentation {

namespace {

using GroupChatRef = Platform::Ref<GroupChatWindow>;
using GroupChatStrings = Application::ChatUiStrings;
constexpr const char* kGroupChatLog = "GroupChatWindow";

// An empty string counts as blank too, because the search finds nothing in it.
bool GroupChatBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string GroupChatSendError(const Domain::ChatServiceResult& result) {
    return result.ErrorMessage.empty() ? GroupChatStrings::SendFailed() : result.ErrorMessage;
}

// Refused before any charge: the channel was not registered, or the server's must-join refusal.
bool GroupChatRefusedUncharged(const Domain::ChatServiceResult& result) {
    // This decides whether a paid message may be sent twice, so it has to stay narrow. A failure
    // with the code CHANNEL_NOT_JOINED passes; one with another code and other words does not. The
    // text comparison is exact and skips an empty message.
    return !result.Success && !result.InsufficientCoins &&
           (result.EconomyErrorCode == GroupChatWindow::ChannelNotJoinedCode ||
            (!result.ErrorMessage.empty() && result.ErrorMessage == GroupChatStrings::ChannelNotJoined()));
}

std::string GroupChatMembersLabel(int count) {
    std::string format = GroupChatStrings::MembersCountLabel();
    const std::string value = std::to_string(count);
    // A format such as "{0} members" with 12 gives "12 members". The first placeholder is
    // replaced, and a format without one is returned unchanged, without the count.
    if (const auto at = format.find("{0}"); at != std::string::npos) format.replace(at, 3, value);
    return format;
}


}  // namespace

GroupChatWindow& GroupChatWindow::Build(Platform::SceneObject& parent) {
    auto& root = parent.CreateChild("GroupChatWindow");
    PlaceConversationPart(root, {720, 1280}).Stretch();
    auto& window = root.AddComponent<GroupChatWindow>();
    auto& panel = BuildConversationPanel(root);
    window.groupNameText = &AddConversationLabel(panel, "GroupName", {600, 80}, {0, 580}, 28);
    window.memberCountText = &AddConversationLabel(panel, "MemberCount", {600, 40}, {0, 530}, 20);
    // Must follow the labels' creation in the same panel, and ends by switching the root off; the
    // window's own references are filled in before it is opened.
    const ConversationBody body = BuildConversationBody(root, panel);
    window.backButton = body.back;
    window.messageList = body.list;
    window.chatInput = body.input;
    return window;
}

void GroupChatWindow::OpenForGroup(std::string id) {
    // Compared before the move below empties `id`. Another group forgets the old channel, so its
    // late events no longer match; the same group keeps its channel and can be typed in while the
    // join is repeated.
    if (id != groupId) channelId.clear();
    groupId = std::move(id);
    // Raised before Open(), which passes the new value to the load. This also outdates a load
    // still running when the window changes group without being disabled.
    ++sessionVersion;
    if (auto* input = chatInput.Get()) input->SetInteractable(!channelId.empty());
    Open();
}

void GroupChatWindow::Open() {
    ChatWindowBase::Open();
    // The base opens first because the load drops its answers when the window is not active.
    _loadRun = LoadAsync(sessionVersion);
}

void GroupChatWindow::OnEnable() {
    ChatWindowBase::OnEnable();
    // Enabling again must not leave two subscriptions, or one event would be handled twice.
    _openConnections.DisconnectAll();
    // The handlers capture this Ref instead of `this`, so an event that comes after the window is
    // destroyed finds it null.
    GroupChatRef self(this);
    if (auto* back = backButton.Get()) _openConnections += back->onClick.Subscribe([self] {
        if (self) self->Close();
    });
    if (auto* input = chatInput.Get())
        _openConnections += input->SendRequested.Subscribe([self](const std::string& text) {
            if (self) self->_sendRun = self->OnSendRequested(text);
        });
    auto* service = ChatService();
    if (auto* list = messageList.Get(); list && service) list->Initialize(service);
    // Without a service the back button and the composer are still wired; just the chat events are
    // left out.
    if (!service) return;
    _openConnections += service->MessageReceived.Subscribe([self](const MessagePtr& m) {
        // The empty test matters before the join: a message with an empty ChannelId would
        // otherwise equal the empty `channelId`.
        if (!self || !m || self->channelId.empty() || m->ChannelId != self->channelId) return;
        if (auto* l = self->messageList.Get()) l->AppendRealtimeMessage(m);
    });
    _openConnections += service->MessageUpdated.Subscribe([self](const MessagePtr& m) {
        if (!self || !m || self->channelId.empty() || m->ChannelId != self->channelId) return;
        if (auto* l = self->messageList.Get()) l->UpdateExisting(m);
    });
    _openConnections += service->MessageRemoved.Subscribe([self](const std::string& channel, const std::string& id) {
        if (!self || self->channelId.empty() || channel != self->channelId) return;
        if (auto* l = self->messageList.Get()) l->RemoveMessage(id);
    });
    _openConnections += service->ConnectionStateChanged.Subscribe([self] {
        if (self) self->ApplyConnectionState();
    });
}

void GroupChatWindow::OnDisable() {
    // With a load of version 3 running, this makes it 4 and the next OpenForGroup 5, so the late
    // answer of 3 is dropped even though the window is active again.
    ++sessionVersion;
    _openConnections.DisconnectAll();
    if (auto* service = ChatService()) service->SetActiveChannel(std::nullopt);
    ChatWindowBase::OnDisable();
}

Platform::Task<void> GroupChatWindow::LoadAsync(std::uint32_t version) { return LoadBody(GroupChatRef(this), version); }

// Static with `self` by value, so the coroutine's frame owns the Ref; a member coroutine would
// hold a bare `this` across the waits.
Platform::Task<void> GroupChatWindow::LoadBody(GroupChatRef self, std::uint32_t version) {
    if (!self->EnsureServiceAvailable()) co_return;
    self->SetScreenState(ChatUiState::Loading);
    auto* service = self->ChatService();
    // `self` is tested first, as the other two tests read through it.
    auto stale = [&self, version] { return !self || self->sessionVersion != version || !self->isActiveAndEnabled(); };
    try {
        auto looking = service->LoadGroupAsync(self->groupId);
        // A group that is not found does not stop the opening: its id stands in for the name, the
        // count is 0 and the join is still tried.
        auto group = co_await looking;
        if (stale()) co_return;
        if (auto* name = self->groupNameText.Get())
            Online::OnlinePlainText::SetForeign(name, group && !GroupChatBlank(group->Name) ? group->Name : self->groupId);
        if (auto* count = self->memberCountText.Get()) count->SetText(GroupChatMembersLabel(group ? group->MemberCount : 0));
        auto joining = service->OpenGroupChatAsync(self->groupId);
        auto joined = co_await joining;
        if (stale()) co_return;
        if (!joined.Success) {
            self->SetScreenState(ChatUiState::Error, joined.ErrorMessage);
            co_return;
        }
        // A successful join with a blank id is an error here, since an empty `channelId` means
        // "not joined" everywhere else in the window.
        if (GroupChatBlank(joined.ChannelId)) {
            self->SetScreenState(ChatUiState::Error, GroupChatStrings::InvalidChannel());
            co_return;
        }
        // Set before the calls below, which read it, and before ApplyConnectionState(), which
        // takes it as proof of the join.
        self->channelId = joined.ChannelId;
        service->SetActiveChannel(self->channelId);
        // The task is not awaited, so the Content state does not wait for the first page.
        if (auto* list = self->messageList.Get()) (void)list->OpenChannel(self->channelId);
        if (auto* input = self->chatInput.Get()) {
            input->WireLabels();
            input->SetInteractable(true);
            input->ClearInput();
        }
        self->SetScreenState(ChatUiState::Content);
        // Has the last word over the SetInteractable(true) above: if the connection dropped during
        // the join, the composer is locked again.
        self->ApplyConnectionState();
    } catch (const std::exception& e) {
        Platform::Diag::Warn(kGroupChatLog, std::string("load failed: ") + e.what());
        if (!stale()) self->SetScreenState(ChatUiState::Error, GroupChatStrings::ErrorGeneric());
    } catch (...) {
        if (!stale()) self->SetScreenState(ChatUiState::Error, GroupChatStrings::ErrorGeneric());
    }
}

void GroupChatWindow::ApplyConnectionState() {
    Chat::Presentation::ApplyConversationConnection(chatInput.Get(), ChatService(), !channelId.empty());
}

// The text is taken by value because the event hands over a reference, which need not outlive the
// first wait.
Platform::Task<void> GroupChatWindow::OnSendRequested(std::string text) { return SendBody(GroupChatRef(this), std::move(text)); }

Platform::Task<void> GroupChatWindow::SendBody(GroupChatRef self, std::string text) {
    auto* service = self->ChatService();
    auto* input = self->chatInput.Get();
    // One send at a time: a second request during a running one is dropped here, before the
    // in-flight mark is touched.
    if (!service || GroupChatBlank(self->channelId) || (input && input->IsSendInFlight())) co_return;
    if (!service->IsAvailable()) {
        if (input) input->ShowSendError(GroupChatStrings::NotConnected());
        co_return;
    }
    // Set before the first wait to close the gap for a second send. Results and exceptions alike
    // run on to the reset at the end.
    if (input) input->SetSendInFlight(true);
    bool thrown = false;
    try {
        auto sending = service->SendMessageAsync(self->channelId, text);
        auto result = co_await sending;
        // Runs at most once, as there is no loop. The second result replaces the first; if joining
        // fails, the first refusal stays and is shown below.
        if (self && GroupChatRefusedUncharged(result) && !GroupChatBlank(self->groupId)) {
            // Nothing was charged: join again and send once more.
            auto rejoining = service->OpenGroupChatAsync(self->groupId);
            auto rejoined = co_await rejoining;
            if (self && rejoined.Success && !GroupChatBlank(rejoined.ChannelId)) {
                self->channelId = rejoined.ChannelId;
                service->SetActiveChannel(self->channelId);
                auto resending = service->SendMessageAsync(self->channelId, text);
                result = co_await resending;
            }
        }
        // Fetched again, because the composer may have been destroyed during the waits. The text
        // is cleared on success alone, so a failed message stays in the field.
        if (self && (input = self->chatInput.Get())) {
            if (result.Success)
                input->ClearInput();
            else if (result.InsufficientCoins)
                self->ShowInsufficientCoinsFeedback();
            else
                input->ShowSendError(GroupChatSendError(result));
        }
    } catch (const std::exception& e) {
        Platform::Diag::Warn(kGroupChatLog, std::string("send failed: ") + e.what());
        // After an exception the outcome is unknown, so nothing is sent again; the flag delays the
        // error until the in-flight mark is off.
        thrown = true;
    } catch (...) {
        Platform::Diag::Warn(kGroupChatLog, "send failed");
        thrown = true;
    }
    if (self && (input = self->chatInput.Get())) {
        input->SetSendInFlight(false);
        if (thrown) input->ShowSendError(GroupChatStrings::SendFailed());
    }
}

void GroupChatWindow::RemapRefs(const Platform::RefRemapper& r) {
    // A new Ref field has to be added to this list, or it would keep pointing at its old target
    // after a remap.
    ChatWindowBase::RemapRefs(r);
    r.Remap(backButton);
    r.Remap(groupNameText);
    r.Remap(memberCountText);
    r.Remap(messageList);
    r.Remap(chatInput);
}

}  // namespace Quillmoor::Chat::Presentation
