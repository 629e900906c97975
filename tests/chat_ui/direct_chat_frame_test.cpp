// A direct chat opened from the hub, drawn headless with a scripted service: the peer online in
// the header, the peer's bubbles and the player's own (read up to the second, the last one sent),
// a long message wrapped; compared with docs/direct-chat.png (RGB). GLIMMARK_UPDATE_DOCS=1 writes
// the picture anew.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "chat_ui/direct/direct_chat_window.h"
#include "chat_ui/windows/chat_hub_window.h"
#include "chat_ui_fixture.h"
#include "platform/render/image_decoder.h"
#include "platform/time/clock.h"
#include "platform/ui/canvas.h"
#include "support/chat/scripted_chat_service.h"

namespace Quillmoor::ChatUiTests {
namespace DirectChatFrameTests {

using Chat::Domain::ChatHistoryPage;
using Chat::Domain::ChatMessageModel;
using Chat::Domain::ChatPresenceStatus;
using Chat::Domain::ChatServiceResult;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::ChatHubWindow;
using ChatUi::DirectChatWindow;
using Platform::SceneObject;

constexpr std::int64_t kFrameNoon = 1773129600;  // 2026-03-10 08:00 UTC, 11:30 local

// Answers with finished tasks, so the chat fills within a few frames and the picture does not
// depend on timing.
class FrameService : public Testing::ScriptedChatService {
public:
    // Filled by the test before the chat opens and returned whole, whatever channel, cursor or
    // count is asked for.
    ChatHistoryPage page;

    Task<User> ResolveUserAsync(std::string id, Token) override {
        auto user = std::make_shared<ChatUserModel>();
        user->UserId = std::move(id);
        user->Username = "رویا";
        user->DisplayName = "رویا";
        user->AvatarId = 2;
        user->Presence = ChatPresenceStatus::Online;
        return Task<User>::FromResult(user);
    }
    Result OpenDirectChatAsync(std::string, Token) override {
        // The same channel id as in FrameMessage, so the messages belong to the opened chat.
        return Result::FromResult(ChatServiceResult::Ok("4.me.u1."));
    }
    Task<ChatHistoryPage> LoadMessageHistoryAsync(std::string, std::string, int, Token) override {
        return Task<ChatHistoryPage>::FromResult(page);
    }
    Task<std::pair<std::optional<std::string>, std::int64_t>> GetPeerReadStateAsync(std::string, Token) override {
        // The peer has read up to m3. The time is 240 s before noon, which is just when m3 was
        // sent, four minutes earlier. Of the player's own messages m3 is therefore read and m5 is
        // not.
        return Task<std::pair<std::optional<std::string>, std::int64_t>>::FromResult({std::string("m3"), kFrameNoon - 240});
    }
};

// Sets the time as minutes before the frozen clock: 1 gives 07:59 UTC, drawn as 11:29 local. The
// direction also decides the sender's id, name and avatar, so these cannot contradict each other.
std::shared_ptr<ChatMessageModel> FrameMessage(const std::string& id, std::int64_t minutesBefore, bool outgoing,
                                               std::string text) {
    auto m = std::make_shared<ChatMessageModel>();
    m->MessageId = id;
    m->ChannelId = "4.me.u1.";
    m->CreateTimeUnix = kFrameNoon - minutesBefore * 60;
    m->IsOutgoing = outgoing;
    m->SenderUserId = outgoing ? "me" : "u1";
    m->SenderDisplayName = outgoing ? "آذر" : "رویا";
    m->SenderAvatarId = outgoing ? 5 : 2;
    m->Text = std::move(text);
    return m;
}

class DirectChatFrameTest : public ChatUiFixture {
protected:
    void SetUp() override {
        ChatUiFixture::SetUp();
        // The picture depends on the real colours and sprites, so the shipped records are loaded.
        UseShippedRecord("Ui/Theme/ChatUiColors");
        UseShippedRecord("Ui/Theme/ChatUiSprites");
        // An offset of 210 minutes turns 08:00 UTC into 11:30. Without the fixed zone and clock,
        // the times in the picture would change with the machine and the day. The clock must agree
        // with kFrameNoon.
        Platform::LocalTimeZone::SetFixedOffsetForTests(Platform::TimeSpan::FromMinutes(210));
        Platform::Clock::InstallFake(Platform::DateTime(2026, 3, 10, 8, 0, 0, Platform::DateTimeKind::Utc));
        DirectChatWindow::RegisterPrototype();
    }
    // Both overrides are global and would otherwise reach the tests that run later.
    void TearDown() override {
        Platform::Clock::ResetForTests();
        Platform::LocalTimeZone::SetFixedOffsetForTests(std::nullopt);
        ChatUiFixture::TearDown();
    }

    FrameService service;
};

TEST_F(DirectChatFrameTest, AConversationWithBothKindsOfBubbleDrawsAsItsPicture) {
    // Newest first: m5 is one minute old and m1 six.
    service.page.Messages = {
        FrameMessage("m5", 1, true, "تا یک ساعت دیگر آنلاین می‌شوم."),
        FrameMessage("m4", 2, false,
                     "من امروز مرحله‌ی چهل و هفت را بالاخره رد کردم و حالا سکه‌ی کافی برای مبل تازه‌ی اتاق نشیمن دارم!"),
        FrameMessage("m3", 4, true, "آره حتماً، فقط اول این مرحله را تمام کنم."),
        FrameMessage("m2", 5, false, "یک دست بازی می‌کنی؟"),
        FrameMessage("m1", 6, false, "سلام آذر!"),
    };
    SceneObject& canvas = CanvasOf({720, 1280});
    ChatHubWindow& hub = ChatHubWindow::Build(canvas);
    DirectChatWindow& direct = DirectChatWindow::Build(hub.sceneObject());
    direct.sceneObject().AddComponent<Platform::UI::Canvas>();
    direct.sceneObject().AddComponent<Platform::UI::GraphicRaycaster>();
    // No server behind the challenge: its controls stay idle.
    direct.inviteSteps.hub.isConnected = [] { return false; };
    // The window was built by hand, so it is also added to the hub's list by hand before the hub
    // is initialised.
    hub.modalWindows.emplace_back(&direct);
    RunFrames(1);  // the root canvas takes the screen's size
    hub.BindService(&service);
    hub.Init();
    hub.Open();
    hub.OpenDirectChat("u1");
    RunFrames(3);
    // Checked before the picture, so that a missing message is reported as such and not just as a
    // difference in pixels.
    ASSERT_EQ(direct.messageList->ShownIds().size(), 5u);

    ExpectFrameIsDocPicture("direct-chat.png");
}

}  // namespace DirectChatFrameTests
}  // namespace Quillmoor::ChatUiTests
