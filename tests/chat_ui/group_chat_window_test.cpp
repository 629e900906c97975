// The group chat window with a scripted service: the header from the group look-up, the join and
// its late answers, realtime messages of its channel, and sends: paid once, joined again and
// sent again only after a refusal made before any charge.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "chat_ui/conversation/group_chat_window.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "chat_ui/windows/chat_screen_state_view.h"
#include "platform/ui/canvas.h"
#include "chat_ui_fixture.h"
#include "economy/chat_ui_strings.h"
#include "support/chat/scripted_chat_service.h"

namespace Quillmoor::ChatUiTests {
namespace GroupChatWindowTests {

using Chat::Application::ChatUiStrings;
using Chat::Domain::ChatGroupModel;
using Chat::Domain::ChatMessageModel;
using Chat::Domain::ChatServiceResult;
using Chat::Presentation::ChatScreenStateView;
using Chat::Presentation::GroupChatWindow;
using Platform::SceneObject;
using Testing::ScriptedCalls;
namespace UI = Platform::UI;

// Drives a real GroupChatWindow against a service that records its calls and leaves them open, so
// each test decides when and in what order the group look-up, the join and a send are answered.
// GroupService queues the calls by kind, and CompleteLast gives the newest one its result. The
// fixture builds the window, gives it a state view and binds the service; from then on the tests
// work through the window's input, the service's events and these answers. The look-up and the
// join must be answered before a send has a channel to go to.
class GroupService : public Testing::ScriptedChatService {
public:
    ScriptedCalls<Group> lookups;
    ScriptedCalls<ServiceResult> joins, sends;
    std::vector<std::string> sendChannels;
    bool throwOnSend = false;

    Task<Group> LoadGroupAsync(std::string id, Token) override { return lookups.Add(std::move(id)); }
    Result OpenGroupChatAsync(std::string id, Token) override { return joins.Add(std::move(id)); }
    Result SendMessageAsync(std::string channel, std::string text, Token) override {
        // Throws before anything is recorded, so a thrown send adds to neither sendChannels nor
        // sends. The exception leaves the call itself and not the returned task, which the window
        // has to catch as well.
        if (throwOnSend) throw std::runtime_error("socket gone");
        sendChannels.push_back(channel);
        return sends.Add(std::move(text));
    }
};

std::shared_ptr<ChatGroupModel> GroupNamed(const std::string& name, int members) {
    auto g = std::make_shared<ChatGroupModel>();
    // The id is fixed whatever group was asked for; an empty name is how a test makes the header
    // fall back to the id.
    g->GroupId = "g-1";
    g->Name = name;
    g->MemberCount = members;
    return g;
}

std::shared_ptr<ChatMessageModel> GroupMsg(const std::string& id, const std::string& channel, const std::string& sender) {
    auto m = std::make_shared<ChatMessageModel>();
    m->MessageId = id;
    m->ChannelId = channel;
    m->CreateTimeUnix = 100;
    m->SenderUserId = sender;
    // The sender's string serves as both user id and display name, and every message gets the same
    // time, so tests must tell messages apart by id.
    m->SenderDisplayName = sender;
    m->Text = "سلام";
    return m;
}

class GroupChatWindowTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        UseShippedRecord("Ui/Theme/ChatUiColors");
        SceneObject& canvas = CanvasOf({720, 1280});
        window = &GroupChatWindow::Build(canvas);
        SceneObject& states = Ui("States", &window->sceneObject());
        auto& view = states.AddComponent<ChatScreenStateView>();
        // The four roots are separate objects although they share the name "State": the view
        // reaches them through these pointers, not by name.
        for (auto* slot : {&view._loadingRoot, &view._contentRoot, &view._emptyRoot, &view._errorRoot})
            *slot = &Ui("State", &states);
        // The label sits on the error root so that a test can read the text of a refused join.
        view._errorText = &view._errorRoot->AddComponent<UI::TextLabel>();
        window->_screenState = &view;
        window->BindService(&service);
    }
    // Ends with the window joined: the look-up is answered first, then the join. It leaves one
    // entry in service.joins, which later counts include.
    void OpenJoined(const std::string& channel = "gch-1") {
        window->OpenForGroup("g-1");
        service.lookups.CompleteLast(GroupNamed("باغ", 4));
        service.joins.CompleteLast(ChatServiceResult::Ok(channel));
    }
    // Sets the field as well as raising the event, because the tests check whether the text is
    // kept or cleared afterwards. Raising the event directly skips the button, so a second send is
    // tried even while the first is open.
    void Send(const std::string& text) {
        window->chatInput->inputField->SetText(text);
        window->chatInput->SendRequested.Raise(text);
    }
    const std::string& Hint() { return window->chatInput->statusText(); }
    const std::string& Field() { return window->chatInput->inputField->text(); }

    GroupService service;
    GroupChatWindow* window = nullptr;
};

TEST_F(GroupChatWindowTest, TheHeaderShowsTheGroupOrItsIdAndTheJoinOpensItsChannel) {
    // An empty name falls back to the id that was opened, so ("", 3) gives "g-1" with 3 members. A
    // look-up that finds nothing gives the id with 0 members, and the join still goes ahead.
    struct Case {
        std::shared_ptr<ChatGroupModel> group;
        std::string name, members;
    } cases[] = {
        {GroupNamed("باغ", 4), "باغ", "4 عضو"},
        {GroupNamed("", 3), "g-1", "3 عضو"},
        {nullptr, "g-1", "0 عضو"},
    };
    for (const Case& c : cases) {
        window->OpenForGroup("g-1");
        service.lookups.CompleteLast(c.group);
        EXPECT_EQ(window->groupNameText->text(), c.name);
        EXPECT_EQ(window->memberCountText->text(), c.members);
        service.joins.CompleteLast(ChatServiceResult::Ok("gch-1"));
        EXPECT_EQ(window->channelId, "gch-1");
        EXPECT_EQ(window->messageList->channelId(), "gch-1");
        EXPECT_TRUE(window->messageList->ShowSenderNames());
        EXPECT_TRUE(window->chatInput->SendButton()->interactable());
        // The next case reuses this window, so it also shows that a closed window can be opened
        // and joined again.
        window->Close();
    }
    window->OpenForGroup("g-2");
    service.lookups.CompleteLast(nullptr);
    service.joins.CompleteLast(ChatServiceResult::Fail("عضو نیستید"));
    // A refused join is reported in the state view's error text, while a refused send is reported
    // in the input's hint.
    EXPECT_EQ(window->_screenState->_errorText->text(), "عضو نیستید");
    window->Close();
    // A join that answers after the window closed sets nothing.
    window->OpenForGroup("g-3");
    service.lookups.CompleteLast(nullptr);
    window->Close();
    service.joins.CompleteLast(ChatServiceResult::Ok("gch-3"));
    // Compares with "not gch-3" because the loop above already joined a channel; what a closed
    // window keeps is left open here.
    EXPECT_NE(window->channelId, "gch-3");
    EXPECT_NE(window->messageList->channelId(), "gch-3");
}

TEST_F(GroupChatWindowTest, RealtimeMessagesOfItsChannelAppearWithSenderNames) {
    OpenJoined();
    service.MessageReceived.Raise(GroupMsg("m-1", "gch-1", "نیما"));
    service.MessageReceived.Raise(GroupMsg("m-2", "other", "سارا"));
    // Comparing the whole list proves two things at once: m-1 is shown, and m-2 of channel "other"
    // is left out.
    EXPECT_EQ(window->messageList->ShownIds(), std::vector<std::string>{"m-1"});
    service.MessageRemoved.Raise("gch-1", "m-1");
    EXPECT_TRUE(window->messageList->ShownIds().empty());
}

// The sends count runs through the whole test: 1 for the lost reply, 2 for the coins, 3 and 4 for
// the refusal and its retry, 5 for the failed rejoin. The thrown and the unavailable sends add
// nothing.
TEST_F(GroupChatWindowTest, AFailedSendIsSentAgainOnlyWhenTheServerRefusedItBeforeCharging) {
    OpenJoined();
    // A failure that may have been charged (a lost reply): one call, its text shown.
    Send("یک");
    service.sends.CompleteLast(ChatServiceResult::Fail("پاسخی نیامد"));
    EXPECT_EQ(service.sends.size(), 1u);
    // The one join is the one made by OpenJoined, so this failure caused no rejoin.
    EXPECT_EQ(service.joins.size(), 1u);
    EXPECT_EQ(Hint(), "پاسخی نیامد");
    EXPECT_EQ(Field(), "یک");
    // Coins short: no retry, no hint change, the text kept.
    Send("یک");
    service.sends.CompleteLast(ChatServiceResult::Fail("سکه", "INSUFFICIENT_FUNDS", true));
    EXPECT_EQ(service.sends.size(), 2u);
    EXPECT_EQ(Field(), "یک");
    // The must-join refusal: joined again, sent once more on the new channel.
    Send("دو");
    service.sends.CompleteLast(ChatServiceResult::Fail("ابتدا وارد شوید", GroupChatWindow::ChannelNotJoinedCode));
    // Stops the test here if no second join was made, since the next line would otherwise answer
    // the old, finished one.
    ASSERT_EQ(service.joins.size(), 2u);
    service.joins.CompleteLast(ChatServiceResult::Ok("gch-2"));
    ASSERT_EQ(service.sends.size(), 4u);
    EXPECT_EQ(service.sendChannels.back(), "gch-2");
    // The input stays busy from the first attempt until the retry is answered; if it were freed
    // between them, the same text could be sent and paid for twice.
    EXPECT_TRUE(window->chatInput->IsSendInFlight());
    Send("دو");  // one send (with its retry) at a time
    EXPECT_EQ(service.sends.size(), 4u);
    service.sends.CompleteLast(ChatServiceResult::Ok("gch-2", "m-9"));
    EXPECT_EQ(Field(), "");
    // The rejoin's channel stays the window's channel after the retry, so later sends go to gch-2
    // too.
    EXPECT_EQ(window->channelId, "gch-2");
    // A rejoin that fails shows the first send's error.
    Send("سه");
    service.sends.CompleteLast(ChatServiceResult::Fail(ChatUiStrings::ChannelNotJoined()));
    service.joins.CompleteLast(ChatServiceResult::Fail("ورود نشد"));
    // The hint keeps the text of the refused send and not the message of the rejoin.
    EXPECT_EQ(Hint(), ChatUiStrings::ChannelNotJoined());
    EXPECT_EQ(service.sends.size(), 5u);
    // A thrown failure ends in the hint; unavailable makes no call.
    service.throwOnSend = true;
    Send("چهار");
    EXPECT_EQ(Hint(), ChatUiStrings::SendFailed());
    // The busy mark must be taken off on the exception path too, or the input would refuse further
    // sends.
    EXPECT_FALSE(window->chatInput->IsSendInFlight());
    // Throwing calls are not recorded, so it is turned off first; only then would the count of 5
    // reveal a call made while the service is unavailable.
    service.throwOnSend = false;
    service.available = false;
    Send("چهار");
    EXPECT_EQ(service.sends.size(), 5u);
    EXPECT_EQ(Hint(), ChatUiStrings::NotConnected());
}

TEST_F(GroupChatWindowTest, TheHubOpensAGroupChatWithItsServiceAndTheGroupId) {
    using Chat::Presentation::ChatHubWindow;
    SceneObject& canvas = CanvasOf({720, 1280});
    ChatHubWindow& hub = ChatHubWindow::Build(canvas);
    GroupChatWindow& child = GroupChatWindow::Build(hub.sceneObject());
    child.sceneObject().AddComponent<UI::Canvas>();
    child.sceneObject().AddComponent<UI::GraphicRaycaster>();
    hub.modalWindows.emplace_back(&child);
    hub.BindService(&service);
    hub.Init();
    hub.Open();
    hub.OpenGroupChat("g-7");
    EXPECT_EQ(child.groupId, "g-7");
    // Only the hub was given the service, so the child must have received it from the hub.
    EXPECT_EQ(child.ChatService(), &service);
    // The fixture's own window shares this service but was never opened, so the single look-up
    // comes from the hub's child.
    ASSERT_EQ(service.lookups.size(), 1u);
    EXPECT_EQ(service.lookups.argument(0), "g-7");
}

}  // namespace GroupChatWindowTests
}  // namespace Quillmoor::ChatUiTests
