// The direct chat window with a scripted service whose look-ups, joins, sends, edits and deletes
// each answer when the test says: the header, the join, sends and their refusals, the connection
// state, the long press, read marks both ways and a reopening for another peer.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "chat_ui/direct/direct_chat_window.h"
#include "chat_ui/messages/chat_message_item_view.h"
#include "chat_ui/windows/chat_screen_state_view.h"
#include "chat_ui_fixture.h"
#include "economy/chat_ui_strings.h"
#include "platform/device/clipboard.h"
#include "support/chat/scripted_chat_service.h"

namespace Quillmoor::ChatUiTests {
namespace DirectChatWindowTests {

using Chat::Application::ChatUiStrings;
using Chat::Domain::ChatMessageModel;
using Chat::Domain::ChatMessageState;
using Chat::Domain::ChatPresenceStatus;
using Chat::Domain::ChatServiceResult;
using Chat::Domain::ChatUiState;
using Chat::Domain::ChatUserModel;
using Chat::Infrastructure::ChatConnectionState;
using Chat::Presentation::ChatScreenStateView;
using ChatUi::DirectChatWindow;
using Platform::SceneObject;
using Testing::ScriptedCalls;
namespace UI = Platform::UI;
using MessagePtr = std::shared_ptr<ChatMessageModel>;

// A service that the test answers by hand. Look-ups, joins, sends, edits and deletes stay pending
// in their ScriptedCalls until CompleteLast, so a test can close the window or send again in
// between. Read marks and history answer at once, and the vectors keep what the window asked for,
// in order.
class ConversationService : public Testing::ScriptedChatService {
public:
    ScriptedCalls<User> resolves;
    ScriptedCalls<ServiceResult> joins, sends, edits, deletes;
    std::vector<std::string> sendChannels;
    std::vector<std::tuple<std::string, std::string, std::int64_t>> marks;
    // One entry for each SetActiveChannel call; nullopt means that the window let go of its
    // channel.
    std::vector<std::optional<std::string>> activeChannels;
    std::pair<std::optional<std::string>, std::int64_t> peerRead;
    int readFetches = 0;
    Chat::Domain::ChatHistoryPage page;
    // Changing this field tells the window nothing by itself. The event carries no argument, so a
    // test sets the state first and then raises ConnectionStateChanged.
    ChatConnectionState state = ChatConnectionState::Connected;
    bool throwOnSend = false;
    // When set, read-state fetches wait for the test.
    bool holdReads = false;
    ScriptedCalls<std::pair<std::optional<std::string>, std::int64_t>> heldReads;

    ChatConnectionState ConnectionState() const override { return state; }
    Task<User> ResolveUserAsync(std::string id, Token) override { return resolves.Add(std::move(id)); }
    Result OpenDirectChatAsync(std::string id, Token) override { return joins.Add(std::move(id)); }
    Result SendMessageAsync(std::string channel, std::string text, Token) override {
        // Thrown from the call itself, not through a returned task, and before anything is
        // recorded, so a throwing send leaves sends and sendChannels as they were.
        if (throwOnSend) throw std::runtime_error("socket gone");
        sendChannels.push_back(channel);
        return sends.Add(std::move(text));
    }
    Result EditMessageAsync(std::string, std::string id, std::string text, Token) override {
        // Id and text are joined into one argument, so editing "own-1" to "x" is recorded as
        // "own-1:x" and a single comparison checks both.
        return edits.Add(id + ":" + text);
    }
    Result DeleteMessageAsync(std::string, std::string id, Token) override { return deletes.Add(std::move(id)); }
    Task<void> MarkConversationReadAsync(std::string peer, std::string id, std::int64_t time, Token) override {
        marks.emplace_back(std::move(peer), std::move(id), time);
        return Platform::CompletedTask();
    }
    Task<std::pair<std::optional<std::string>, std::int64_t>> GetPeerReadStateAsync(std::string, Token) override {
        // Counted before the hold is looked at, so a fetch that is still waiting is included.
        ++readFetches;
        if (holdReads) return heldReads.Add();
        return Task<std::pair<std::optional<std::string>, std::int64_t>>::FromResult(peerRead);
    }
    Task<Chat::Domain::ChatHistoryPage> LoadMessageHistoryAsync(std::string, std::string, int, Token) override {
        return Task<Chat::Domain::ChatHistoryPage>::FromResult(page);
    }
    void SetActiveChannel(std::optional<std::string> channel) override { activeChannels.push_back(std::move(channel)); }
};

// An outgoing message is from "me", any other from "peer-1", whatever the channel. A time of 0
// stands for a message that came without one.
MessagePtr ChatMsg(const std::string& id, const std::string& channel, std::int64_t time, bool outgoing,
                   const std::string& text = "متن") {
    auto m = std::make_shared<ChatMessageModel>();
    m->MessageId = id;
    m->ChannelId = channel;
    m->CreateTimeUnix = time;
    m->IsOutgoing = outgoing;
    m->Text = text;
    m->SenderUserId = outgoing ? "me" : "peer-1";
    return m;
}

std::shared_ptr<ChatUserModel> PeerUser(const std::string& id, const std::string& name, ChatPresenceStatus presence) {
    auto u = std::make_shared<ChatUserModel>();
    u->UserId = id;
    u->Username = name;
    u->Presence = presence;
    return u;
}

// Builds the window on a canvas and binds it to the scripted service. No context menu is attached
// here, so a long press on an own message goes straight to editing unless the test calls WithMenu
// first.
class DirectChatWindowTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
        clipboard = std::make_shared<Platform::RecordingClipboard>();
        // The clipboard is set through a static call and outlives this fixture's objects, so
        // TearDown replaces it again before the next test.
        Platform::Clipboard::Use(clipboard);
        SceneObject& canvas = CanvasOf({720, 1280});
        window = &DirectChatWindow::Build(canvas);
        SceneObject& root = window->sceneObject();
        SceneObject& states = Ui("States", &root);
        auto& view = states.AddComponent<ChatScreenStateView>();
        // The four state roots are separate objects, so a test can tell which state is shown by
        // asking which root is active.
        for (auto* slot : {&view._loadingRoot, &view._contentRoot, &view._emptyRoot, &view._errorRoot})
            *slot = &Ui("State", &states);
        view._errorText = &view._errorRoot->AddComponent<UI::TextLabel>();
        window->_screenState = &view;
        // Bound after the state view is in place, so the window already has its error and content
        // roots when the service begins to answer.
        window->BindService(&service);
    }
    void TearDown() override {
        Platform::Clipboard::Use(nullptr);
        ChatUiFixture::TearDown();
    }

    // Opens for the peer and answers the look-up and the join.
    void OpenJoined(const std::string& peer = "peer-1", const std::string& channel = "ch-1") {
        // The look-up is answered before the join, and the peer's id doubles as the name. The peer
        // starts offline, so a later change to online is visible in the header.
        window->OpenForUser(peer);
        service.resolves.CompleteLast(PeerUser(peer, peer, ChatPresenceStatus::Offline));
        service.joins.CompleteLast(ChatServiceResult::Ok(channel));
    }
    // Attaches a menu and a delete confirmation made of bare buttons. It is called before the
    // window is opened, and the test then expects opening to leave both roots hidden.
    void WithMenu() {
        SceneObject& menu = Ui("ContextMenu", &window->sceneObject());
        window->contextMenuRoot = &menu;
        window->contextEditButton = &Ui("Edit", &menu).AddComponent<UI::Button>();
        window->contextDeleteButton = &Ui("Delete", &menu).AddComponent<UI::Button>();
        window->contextCopyButton = &Ui("Copy", &menu).AddComponent<UI::Button>();
        SceneObject& confirm = Ui("DeleteConfirm", &window->sceneObject());
        window->deleteConfirmRoot = &confirm;
        window->deleteConfirmButton = &Ui("Yes", &confirm).AddComponent<UI::Button>();
        window->deleteCancelButton = &Ui("No", &confirm).AddComponent<UI::Button>();
    }
    // Raises the request directly instead of pressing the button, so it also gets through while
    // the composer is shut or a send is running; the window itself has to turn it down. The field
    // is filled as well, so that a test can see whether the text was kept or cleared.
    void Send(const std::string& text) {
        window->chatInput->inputField->SetText(text);
        window->chatInput->SendRequested.Raise(text);
    }
    ChatScreenStateView& States() { return *window->_screenState; }
    bool ShowsError(const std::string& text) {
        return States()._errorRoot->activeSelf() && States()._errorText->text() == text;
    }
    // The composer counts as open when its send button can be pressed; the text field is not
    // looked at.
    bool ComposerOpen() { return window->chatInput->SendButton()->interactable(); }
    const std::string& Field() { return window->chatInput->inputField->text(); }

    ConversationService service;
    std::shared_ptr<Platform::RecordingClipboard> clipboard;
    DirectChatWindow* window = nullptr;
};

// Three look-up answers are run through the same peer. Markup in a name stays as typed because
// rich text is off, while the direction control U+202E is dropped. A null user falls back to the
// id that was asked for, and an unknown presence reads as offline.
TEST_F(DirectChatWindowTest, TheHeaderShowsThePeerAsPlainTextAndFollowsOnlyThePeersPresence) {
    struct Case {
        std::shared_ptr<ChatUserModel> user;
        std::string name, presence;
    } cases[] = {
        {PeerUser("peer-1", "<b>x</b>\u202E", ChatPresenceStatus::Online), "<b>x</b>", ChatUiStrings::Online()},
        {nullptr, "peer-1", ChatUiStrings::OfflinePresence()},
        {PeerUser("peer-1", "سارا", ChatPresenceStatus::Unknown), "سارا", ChatUiStrings::OfflinePresence()},
    };
    for (const Case& c : cases) {
        window->OpenForUser("peer-1");
        service.resolves.CompleteLast(c.user);
        EXPECT_EQ(window->usernameText->text(), c.name);
        EXPECT_FALSE(window->usernameText->richText());
        EXPECT_EQ(window->PeerName(), c.name);
        EXPECT_EQ(window->presenceText->text(), c.presence);
        // The join is answered in each round too, so no pending join is left over for the next
        // opening.
        service.joins.CompleteLast(ChatServiceResult::Ok("ch-1"));
        window->Close();
    }
    OpenJoined();
    // Presence events arrive for other users as well. The header must compare the id, or a
    // stranger coming online would show the peer as online.
    service.RaisePresence("someone-else", ChatPresenceStatus::Online);
    EXPECT_EQ(window->presenceText->text(), ChatUiStrings::OfflinePresence());
    service.RaisePresence("peer-1", ChatPresenceStatus::Online);
    EXPECT_EQ(window->presenceText->text(), ChatUiStrings::Online());
}

TEST_F(DirectChatWindowTest, JoiningOpensTheChannelAndARefusalABlankChannelOrALateAnswerDoNot) {
    OpenJoined();
    EXPECT_EQ(window->channelId, "ch-1");
    EXPECT_EQ(window->messageList->channelId(), "ch-1");
    EXPECT_FALSE(window->messageList->ShowSenderNames());
    EXPECT_TRUE(ComposerOpen());
    EXPECT_TRUE(States()._contentRoot->activeSelf());
    ASSERT_FALSE(service.activeChannels.empty());
    EXPECT_EQ(service.activeChannels.back(), "ch-1");
    window->Close();
    // Closing must clear the active channel, or the service would go on treating a closed chat as
    // the one on screen.
    EXPECT_EQ(service.activeChannels.back(), std::nullopt);

    window->OpenForUser("peer-2");
    service.resolves.CompleteLast(nullptr);
    service.joins.CompleteLast(ChatServiceResult::Fail("مسدود شده"));
    EXPECT_TRUE(ShowsError("مسدود شده"));
    window->Close();

    window->OpenForUser("peer-3");
    service.resolves.CompleteLast(nullptr);
    // The result is a success, but its channel id is only spaces. The window has to check the id
    // itself and show its own error text, since the service gave none.
    service.joins.CompleteLast(ChatServiceResult::Ok("  "));
    EXPECT_TRUE(ShowsError(ChatUiStrings::InvalidChannel()));
    window->Close();

    // The join answers after the window closed.
    window->OpenForUser("peer-4");
    service.resolves.CompleteLast(nullptr);
    window->Close();
    // Counted after Close, which adds its own nullopt entry, so one more entry can only come from
    // the late join answer.
    const std::size_t active = service.activeChannels.size();
    service.joins.CompleteLast(ChatServiceResult::Ok("ch-4"));
    EXPECT_NE(window->channelId, "ch-4");
    EXPECT_EQ(service.activeChannels.size(), active);
    EXPECT_NE(window->messageList->channelId(), "ch-4");
}

// Follows one composer through success, each kind of refusal, a throw and a lost connection. The
// field is cleared only when the service confirms the send, so a refused text can be sent again
// without typing it anew.
TEST_F(DirectChatWindowTest, SendingClearsOnSuccessKeepsTheTextOnRefusalAndRunsOneAtATime) {
    OpenJoined();
    Send("سلام");
    ASSERT_EQ(service.sends.size(), 1u);
    EXPECT_EQ(service.sendChannels[0], "ch-1");
    EXPECT_TRUE(window->chatInput->IsSendInFlight());
    Send("سلام");  // a second press while the first is in flight
    // Still one call: a second charge or a duplicate message is ruled out by dropping the request,
    // not by queueing it.
    EXPECT_EQ(service.sends.size(), 1u);
    service.sends.CompleteLast(ChatServiceResult::Ok("ch-1", "m-1"));
    EXPECT_EQ(Field(), "");
    EXPECT_FALSE(window->chatInput->IsSendInFlight());
    // The bubble comes from the service's event only.
    EXPECT_TRUE(window->messageList->ShownIds().empty());
    service.MessageReceived.Raise(ChatMsg("m-1", "ch-1", 100, true, "سلام"));
    EXPECT_EQ(window->messageList->ShownIds(), std::vector<std::string>{"m-1"});
    // The event is raised for a channel that is not open here, so the list has to filter by
    // channel id and stays at one row.
    service.MessageReceived.Raise(ChatMsg("m-x", "other", 101, false));
    EXPECT_EQ(window->messageList->ShownIds().size(), 1u);

    // Coins short: the text stays, no hint.
    Send("دوباره");
    service.sends.CompleteLast(ChatServiceResult::Fail("سکه کافی نیست", "INSUFFICIENT_FUNDS", true));
    EXPECT_EQ(Field(), "دوباره");
    EXPECT_FALSE(window->chatInput->statusVisible());
    // Another refusal: its text, or the generic one.
    Send("دوباره");
    service.sends.CompleteLast(ChatServiceResult::Fail("خیلی سریع"));
    EXPECT_EQ(window->chatInput->statusText(), "خیلی سریع");
    EXPECT_EQ(Field(), "دوباره");
    Send("دوباره");
    // An empty refusal text would leave the hint blank, so the generic text takes its place.
    service.sends.CompleteLast(ChatServiceResult::Fail(""));
    EXPECT_EQ(window->chatInput->statusText(), ChatUiStrings::SendFailed());
    // A thrown failure ends in the hint, and the next send can go.
    service.throwOnSend = true;
    Send("دوباره");
    EXPECT_EQ(window->chatInput->statusText(), ChatUiStrings::SendFailed());
    EXPECT_FALSE(window->chatInput->IsSendInFlight());
    service.throwOnSend = false;
    // Not available: the hint and no call.
    service.available = false;
    // Four sends are recorded by now: the success and three refusals. The one that threw never
    // reached the list, and the unavailable one must leave the count at four.
    const std::size_t calls = service.sends.size();
    Send("دوباره");
    EXPECT_EQ(service.sends.size(), calls);
    EXPECT_EQ(window->chatInput->statusText(), ChatUiStrings::NotConnected());
}

TEST_F(DirectChatWindowTest, ReconnectingShutsTheComposerWithItsHintAndConnectedHidesAnyHint) {
    OpenJoined();
    Send("x");
    // A refusal puts a hint on screen first, so the two state changes below are seen to replace an
    // existing hint and then to remove it.
    service.sends.CompleteLast(ChatServiceResult::Fail("خطا"));
    ASSERT_TRUE(window->chatInput->statusVisible());
    service.state = ChatConnectionState::Reconnecting;
    service.ConnectionStateChanged.Raise();
    EXPECT_FALSE(ComposerOpen());
    EXPECT_EQ(window->chatInput->statusText(), ChatUiStrings::Reconnecting());
    service.state = ChatConnectionState::Connected;
    service.ConnectionStateChanged.Raise();
    EXPECT_TRUE(ComposerOpen());
    EXPECT_FALSE(window->chatInput->statusVisible());
}

// The path depends on the message: incoming text is copied, an own message opens for editing, and
// a deleted one is neither copied nor edited. While an edit is open, sending goes to the edit call
// instead of the send call.
TEST_F(DirectChatWindowTest, ALongPressCopiesIncomingTextEditsOwnMessagesAndIgnoresDeletedOnes) {
    OpenJoined();
    // Incoming: copied at once, a blank one copies nothing.
    window->OnMessageLongPressed(ChatMsg("in-1", "ch-1", 10, false, "درود"));
    window->OnMessageLongPressed(ChatMsg("in-2", "ch-1", 11, false, "  "));
    EXPECT_EQ(clipboard->copies, std::vector<std::string>{"درود"});
    // Without a menu an own message goes straight to editing; the edit ends only on success.
    auto own = ChatMsg("own-1", "ch-1", 12, true, "قدیمی");
    window->OnMessageLongPressed(own);
    EXPECT_EQ(window->editingMessageId, "own-1");
    EXPECT_EQ(Field(), "قدیمی");
    Send("جدید");
    ASSERT_EQ(service.edits.size(), 1u);
    EXPECT_EQ(service.edits.argument(0), "own-1:جدید");
    EXPECT_TRUE(service.sends.size() == 0u);
    service.edits.CompleteLast(ChatServiceResult::Fail("نشد"));
    // After a refusal the window is still editing the same message, so the next Send is a second
    // try at the edit and not a new message.
    EXPECT_EQ(window->editingMessageId, "own-1");
    EXPECT_EQ(window->chatInput->statusText(), "نشد");
    Send("جدید");
    service.edits.CompleteLast(ChatServiceResult::Ok("ch-1", "own-1"));
    EXPECT_EQ(window->editingMessageId, "");
    EXPECT_EQ(Field(), "");
    // A deleted message only becomes the context message.
    auto gone = ChatMsg("gone", "ch-1", 13, true);
    gone->State = ChatMessageState::Deleted;
    window->OnMessageLongPressed(gone);
    EXPECT_EQ(window->contextMessage, gone);
    EXPECT_EQ(window->editingMessageId, "");
    EXPECT_EQ(clipboard->copies.size(), 1u);
}

// Cleaning is a matter of display. Rows swap angle brackets for the look-alikes U+2039 and U+203A
// and drop direction controls, so "<size=200>x" is shown as "‹size=200›x". The model keeps the
// original, because an edit that started from the cleaned text would change the message when sent
// back.
TEST_F(DirectChatWindowTest, RowsShowTextsAsPlainCharactersWhileTheMessagesAndTheirEditKeepThemAsTheyCame) {
    OpenJoined();
    const std::string own = "<b>قدیمی</b>\u202E<size=200>x";
    const std::string theirs = "<color=red>درود\u2067</color>";
    const std::string sender = "<b>Sa\u202Era</b>";
    auto mine = ChatMsg("own-1", "ch-1", 12, true, own);
    auto in = ChatMsg("in-1", "ch-1", 13, false, theirs);
    in->SenderDisplayName = sender;
    service.MessageReceived.Raise(mine);
    service.MessageReceived.Raise(in);
    // The rows are read after two frames have run, not straight after the events.
    RunFrames(2);
    auto row = [&](const std::string& id) -> Chat::Presentation::ChatMessageItemView* {
        for (const auto& r : window->messageList->items())
            if (r && r->MessageId() == id) return r.Get();
        return nullptr;
    };
    ASSERT_NE(row("in-1"), nullptr);
    ASSERT_NE(row("own-1"), nullptr);
    EXPECT_EQ(row("in-1")->messageText->text(), "\u2039color=red\u203Aدرود\u2039/color\u203A");
    EXPECT_EQ(row("own-1")->messageText->text(), "\u2039b\u203Aقدیمی\u2039/b\u203A\u2039size=200\u203Ax");
    // What the service holds and the rows were given stays as it came.
    EXPECT_EQ(row("in-1")->BoundMessage(), in);
    EXPECT_EQ(in->Text, theirs);
    EXPECT_EQ(in->SenderDisplayName, sender);
    EXPECT_EQ(mine->Text, own);

    // The edit starts from the message's own text and sends it back unchanged.
    window->OnMessageLongPressed(row("own-1")->BoundMessage());
    EXPECT_EQ(Field(), own);
    // The real button is pressed here, without the Send helper, so the text in the edit call is
    // what the field itself held, U+202E included.
    window->chatInput->SendButton()->Press();
    ASSERT_EQ(service.edits.size(), 1u);
    EXPECT_EQ(service.edits.argument(0), "own-1:" + own);
}

// With a menu attached, a long press on an own message opens it and starts no edit yet. Each
// action works on the message that was pressed last, and a delete needs the confirmation before
// the service is called.
TEST_F(DirectChatWindowTest, TheMenuOpensForOwnMessagesAndARefusedDeleteShowsTheErrorState) {
    WithMenu();
    OpenJoined();
    EXPECT_FALSE(window->contextMenuRoot->activeSelf());
    EXPECT_FALSE(window->deleteConfirmRoot->activeSelf());
    window->OnMessageLongPressed(ChatMsg("in-1", "ch-1", 10, false, "درود"));
    EXPECT_FALSE(window->contextMenuRoot->activeSelf());
    auto own = ChatMsg("own-1", "ch-1", 12, true, "مال من");
    window->OnMessageLongPressed(own);
    EXPECT_TRUE(window->contextMenuRoot->activeSelf());
    EXPECT_EQ(window->editingMessageId, "");
    window->contextCopyButton->onClick.Raise();
    EXPECT_FALSE(window->contextMenuRoot->activeSelf());
    EXPECT_EQ(clipboard->copies.back(), "مال من");
    window->OnMessageLongPressed(own);
    window->contextDeleteButton->onClick.Raise();
    EXPECT_TRUE(window->deleteConfirmRoot->activeSelf());
    window->deleteCancelButton->onClick.Raise();
    EXPECT_FALSE(window->deleteConfirmRoot->activeSelf());
    EXPECT_EQ(service.deletes.size(), 0u);
    // No new long press comes before this. Cancelling closes the question but keeps the context
    // message, so the second confirmation still deletes "own-1".
    window->contextDeleteButton->onClick.Raise();
    window->deleteConfirmButton->onClick.Raise();
    ASSERT_EQ(service.deletes.size(), 1u);
    EXPECT_EQ(service.deletes.argument(0), "own-1");
    service.deletes.CompleteLast(ChatServiceResult::Fail("حذف نشد"));
    EXPECT_TRUE(ShowsError("حذف نشد"));
    window->OnMessageLongPressed(own);
    window->contextEditButton->onClick.Raise();
    EXPECT_EQ(window->editingMessageId, "own-1");
}

TEST_F(DirectChatWindowTest, ReadMarksFollowTheHistoryEachArrivalAndTheClosingAndTheTicksFollowThePeer) {
    // Set before opening, because the page is loaded as part of the opening and an empty one would
    // leave nothing to mark.
    service.page.Messages = {ChatMsg("h-1", "ch-1", 50, false), ChatMsg("h-2", "ch-1", 60, true)};
    service.peerRead = {std::string("h-1"), 50};
    OpenJoined();
    RunFrames(2);
    ASSERT_FALSE(service.marks.empty());
    // The newest message of the page is marked, by time and regardless of its sender: h-2 at 60 is
    // the user's own and still wins over h-1 at 50.
    EXPECT_EQ(service.marks.back(), std::make_tuple(std::string("peer-1"), std::string("h-2"), std::int64_t{60}));
    EXPECT_EQ(window->latestVisibleMessage->MessageId, "h-2");
    EXPECT_EQ(window->messageList->lastReadMessageId(), "h-1");
    const int fetches = service.readFetches;
    // An arrival is marked and fetches the peer's state; an older one keeps the tracked message.
    service.MessageReceived.Raise(ChatMsg("r-1", "ch-1", 70, false));
    EXPECT_EQ(service.marks.back(), std::make_tuple(std::string("peer-1"), std::string("r-1"), std::int64_t{70}));
    EXPECT_EQ(service.readFetches, fetches + 1);
    // Time 55 is older than the tracked 70. The arrival is marked as read all the same, but the
    // tracked message stays r-1, so closing will not move the mark back.
    service.MessageReceived.Raise(ChatMsg("r-0", "ch-1", 55, false));
    EXPECT_EQ(service.marks.back(), std::make_tuple(std::string("peer-1"), std::string("r-0"), std::int64_t{55}));
    EXPECT_EQ(window->latestVisibleMessage->MessageId, "r-1");
    // A message without a time is marked with the clock's.
    window->nowUnix = [] { return std::int64_t{999}; };
    service.MessageReceived.Raise(ChatMsg("r-2", "ch-1", 0, false));
    EXPECT_EQ(std::get<2>(service.marks.back()), 999);
    // The peer's read state moves the ticks; another user's does not.
    service.PeerReadStateChanged.Raise("someone", "r-1", 70);
    EXPECT_EQ(window->messageList->lastReadMessageId(), "h-1");
    service.PeerReadStateChanged.Raise("peer-1", "h-2", 60);
    EXPECT_EQ(window->messageList->lastReadMessageId(), "h-2");
    const std::size_t before = service.marks.size();
    window->Close();
    ASSERT_EQ(service.marks.size(), before + 1);
    // Closing adds exactly one mark, for the tracked message. That is still r-1 at 70, since r-2
    // came with time 0 and did not replace it.
    EXPECT_EQ(std::get<1>(service.marks.back()), "r-1");
}

// Two answers are left open across Close and must be treated differently. The read state belongs
// to a chat that is gone and is ignored, while the send still has to clear its in-flight mark,
// which would otherwise stay set on the same composer.
TEST_F(DirectChatWindowTest, AnswersAfterClosingChangeNoTicksAndASendRunningOnClosingClearsItsMark) {
    service.holdReads = true;
    OpenJoined();
    ASSERT_EQ(service.heldReads.size(), 1u);
    Send("در راه");
    window->Close();
    service.heldReads.CompleteLast({std::string("late"), 500});
    EXPECT_EQ(window->messageList->lastReadMessageId(), "");
    ASSERT_EQ(service.sends.size(), 1u);
    service.sends.CompleteLast(ChatServiceResult::Ok("ch-1", "m-1"));
    EXPECT_FALSE(window->chatInput->IsSendInFlight());
}

// The same window serves one peer after another, so the edit mode and the tracked message of the
// first must not reach the second.
TEST_F(DirectChatWindowTest, ReopeningForAnotherPeerStartsCleanUntilItsChannelIsJoined) {
    OpenJoined("peer-a", "ch-a");
    service.MessageReceived.Raise(ChatMsg("a-1", "ch-a", 40, true, "برای الف"));
    window->OnMessageLongPressed(window->latestVisibleMessage);  // no menu: edit mode for A's message
    ASSERT_EQ(window->editingMessageId, "a-1");
    window->Close();
    // Taken after Close, so the closing mark for the first peer is already included.
    const std::size_t marks = service.marks.size();

    window->OpenForUser("peer-b");
    EXPECT_FALSE(ComposerOpen());
    EXPECT_EQ(window->editingMessageId, "");
    // With the old edit id still set, this would go out as an edit of "a-1"; without a channel it
    // cannot be a send either. Both lists therefore have to stay empty.
    Send("برای ب");  // during B's join
    EXPECT_EQ(service.sends.size(), 0u);
    EXPECT_EQ(service.edits.size(), 0u);
    service.resolves.CompleteLast(nullptr);
    window->Close();
    // The second chat closes before its join is answered and has shown no message. A new mark here
    // would report the first peer's "a-1" under the second peer's id.
    EXPECT_EQ(service.marks.size(), marks);
}

}  // namespace DirectChatWindowTests
}  // namespace Quillmoor::ChatUiTests
