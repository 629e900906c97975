// A challenge from the direct chat into the online screens, on the local server with the deployed
// modules and its matchmaker: A's window sends the challenge, B accepts and searches through its
// own session, A's poll leaves the chat for the friend's search, which meets B's ticket without the
// match-found panel and joins the match; a stranger's ticket with the same id never gets in.
#include <gtest/gtest.h>

#include <algorithm>

#include "chat_ui/direct/direct_chat_window.h"
#include "online/economy/online_entry_confirmation_view.h"
#include "online/names/online_plain_text.h"
#include "online/online_match3_controller.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "online_ui/matchmaking/matchmaking_fixture.h"
#include "online_ui/overlay/online_match3_ui_root.h"
#include "online_ui/search/online_matchmaking_screen.h"
#include "platform/nakama/socket.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

namespace MatchmakingTest {
namespace {

using Phase = O::OnlineMatch3UiPhase;
using ChatWindow = Quillmoor::ChatUi::DirectChatWindow;

P::Task<O::Json> InvitedArenasOf(std::shared_ptr<Nk::Client> client, Nk::Session session) {
    auto call = client->RpcAsync(session, "online_visual_boards", "{}");
    const Nk::RpcResult reply = co_await call;
    co_return O::Json::parse(reply.payload);
}

// The screens' visible phase at the end of every frame.
class InvitedPhaseRecorder : public P::Component {
public:
    OU::OnlineMatch3UiController* ui = nullptr;
    std::vector<Phase> shown;

protected:
    void LateUpdate() override {
        if (ui && (shown.empty() || shown.back() != ui->visiblePhase())) shown.push_back(ui->visiblePhase());
    }
};

class InvitedSearch : public MatchmakingFixture {
protected:
    void SetUp() override {
        MatchmakingFixture::SetUp();
        O::OnlineEntryConfirmationView::RegisterPrototype();
        ChatWindow::RegisterPrototype();
    }
    O::Json AsFriend(const Nk::Session& who, const std::string& action, const std::string& peer, const Json& id = nullptr) {
        Json payload = Json::object();
        payload["action"] = action;
        payload["peerId"] = peer;
        payload["id"] = id;
        payload["boardId"] = nullptr;
        auto call = api->RpcAsync(who, "match3_invite", payload.dump());
        Await(call);
        return O::Json::parse(call.Result().payload);
    }
};

TEST_F(InvitedSearch, AnAcceptedChallengeLeavesTheChatForTheFriendsSearchAndJoinsTheirMatch) {
    // The friend's account comes first: its id names the chat.
    const std::string friendId = server->Core().SeedAccount("matchmaking-rival-1", "0f000000-0000-4000-8000-00000000000f", "sara").id;
    const Nk::Session friendSession = Login("matchmaking-rival-1");
    auto& me = Player(0);

    // A's online screens, as the overlay builds them.
    auto& rootObject = MakeObject("OnlineMatch3Root");
    rootObject.AddComponent<O::OnlineMatch3Controller>(me.network, me.hub);
    auto* ui = &OU::OnlineMatch3UiRoot::Build(rootObject);
    ui->matchmakingHub = me.hub;
    ui->matchmakingSteps.ensureReady = [] { return P::Task<bool>::FromResult(true); };
    ui->matchmakingSteps.arenas = [client = api, session = me.session] { return InvitedArenasOf(client, session); };
    auto& recorder = rootObject.AddComponent<InvitedPhaseRecorder>();
    recorder.ui = ui;
    Step();

    // A's chat with B: the arena panel answers 3, the overlay is already open.
    auto& chatRoot = MakeObject("ChatRoot");
    auto& window = ChatWindow::Build(chatRoot);
    // The friend's name as the chat shows it: plain, its markup kept as typed.
    Quillmoor::Online::OnlinePlainText::SetForeign(window.usernameText.Get(), "<b>سارا\u202E");
    window.inviteSteps.hub = me.hub;
    window.inviteSteps.showBoards = [](P::SceneObject&, P::UI::TextLabel*, std::optional<Json>) {
        return P::Task<std::optional<std::int32_t>>::FromResult(3);
    };
    window.inviteSteps.openOnline = [] { return P::Task<bool>::FromResult(true); };
    window.inviteSteps.findController = [ui] { return ui; };
    window.OpenForUser(friendId);
    ASSERT_TRUE(Pump([&] { return window.invitation.has_value(); })) << LogText();
    window.inviteButton->Press();
    ASSERT_TRUE(Pump([&] { return window.invitation && window.invitation->value("status", "") == "pending"; })) << LogText();
    const std::string id = window.invitation->value("id", "");

    // B accepts; A's next poll enters the friend's search.
    EXPECT_EQ(AsFriend(friendSession, "accept", me.session.UserId(), id).value("status", ""), "accepted");
    ASSERT_TRUE(Pump([&] { return !ui->Matchmaking()->Ticket().empty(); })) << LogText();
    EXPECT_FALSE(window.sceneObject().activeSelf()) << "the chat closed for the match";
    auto* screen = ui->matchmakingScreen.Get();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->opponentCard->nameText->text(), "\u2039b\u203Aسارا");
    EXPECT_FALSE(screen->opponentCard->nameText->richText());
    EXPECT_FALSE(screen->opponentReel && screen->opponentReel->sceneObject().activeInHierarchy()) << "a friend search shows no reel";

    // A stranger who knows the id is refused at matchmaker_add.
    const Nk::Session stranger = Login("matchmaking-stranger");
    Nk::Socket strangerSocket(server->NetOptions());
    auto connect = strangerSocket.ConnectAsync(stranger);
    ASSERT_TRUE(Await(connect));
    auto refused = strangerSocket.AddMatchmakerAsync(OU::OnlineMatch3MatchmakingService::BuildTicket(2, id));
    ASSERT_TRUE(Await(refused));
    EXPECT_TRUE(refused.IsFaulted());

    // B's own ticket meets A's.
    auto& rival = Rival(2, id);
    Tick();
    ASSERT_TRUE(Pump([&] { return ui->matchmakingRun().IsCompleted(); }, std::chrono::seconds(20))) << LogText();
    ASSERT_EQ(rival.notices.size(), 1u);
    EXPECT_EQ(ui->Controller()->State().MatchId, rival.notices[0].matchId);
    EXPECT_EQ(std::count(recorder.shown.begin(), recorder.shown.end(), Phase::MatchFound), 0) << "no match-found panel";
    EXPECT_TRUE(ChatWindow::LaunchedInvites().count(id));
    EXPECT_EQ(Tickets(), 0u);
}

}  // namespace
}  // namespace MatchmakingTest
