// The friend match challenge of the direct chat window against the local server's core with the
// deployed modules (in memory): A's window drives the client, B acts through its own session. The
// arena panel, the online overlay and the online screens are scripted; the server is real.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat_ui/challenge/challenge_texts.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "online/names/online_plain_text.h"
#include "online_ui/arenas/online_visual_board_catalog.h"
#include "online_ui/controller/online_match3_ui_controller.h"
#include "platform/nakama/client.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/util/diag.h"
#include "server/analytics/player_activity_telemetry.h"
#include "server_core.h"
#include "support/fake_nakama_server.h"
#include "support/headless_fixture.h"
#include "support/reset_statics.h"

namespace ChallengeWindowTest {
namespace {

namespace P = Quillmoor::Platform;
namespace Nk = Quillmoor::Platform::Nakama;
namespace CU = Quillmoor::ChatUi;
namespace Texts = Quillmoor::ChatUi::ChallengeTexts;
using Quillmoor::Analytics::PlayerActivityTelemetry;
using Json = nlohmann::json;
using Window = CU::DirectChatWindow;

// The same call is named twice in the tests: this path picks recorded or held requests, and its
// last segment is the name given to RpcAsync and SetRpc.
constexpr const char* kRpcPath = "/v2/rpc/match3_invite";
// RewriteStored reads and writes the invitation record with this id as its owner, not with either
// player's.
constexpr const char* kSystem = "00000000-0000-0000-0000-000000000000";

// The arguments of one startInvited call. The scripted step records them instead of starting a
// match, so the length of the list tells how many times a match was entered.
struct Started {
    std::string id, peer, name;
};

// Gives the tests A's window, a session for both players and a real server core in memory. Time
// moves only when a test steps frames, so a reply, a timeout or a poll needs Pump or Wait before
// its effect can be seen.
class ChallengeWindow : public Quillmoor::Testing::HeadlessFixture {
protected:
    // The base fixture and the statics come first because Login already steps frames while it
    // waits for its reply. The scripted steps are set before a test opens the window, so its first
    // poll already runs with A's hub.
    void SetUp() override {
        HeadlessFixture::SetUp();
        Quillmoor::Testing::ResetAllStatics();
        server = std::make_unique<Quillmoor::Testing::FakeNakamaServer>();
        server->Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
        api = std::make_shared<Nk::Client>(server->MemoryOptions(), server->HttpTransport());
        a = Login("challenge-device-a");
        b = Login("challenge-device-b");
        PlayerActivityTelemetry::ResetForTests();
        PlayerActivityTelemetry::Install();
        Window::RegisterPrototype();
        auto& root = MakeObject("ChatRoot");
        window = &Window::Build(root);
        // The window passes this name on to startInvited, and the label itself to the arena panel
        // as its font; the first server test checks both.
        window->usernameText->SetText("سارا");
        auto& steps = window->inviteSteps;
        steps.hub = HubFor(*a);
        // Records what the panel was opened with and returns a task that stays pending until the
        // test sets its result. A new completion source is made per opening, because a finished
        // one could not be answered again.
        steps.showBoards = [this](P::SceneObject&, P::UI::TextLabel* font, std::optional<Json> received) {
            shownWith.push_back(std::move(received));
            panelFont = font;
            panel = std::make_shared<P::TaskCompletionSource<std::optional<std::int32_t>>>();
            return panel->GetTask();
        };
        // Completes at once with success, so entering a match does not wait for a screen; the
        // counter shows how often it was asked for.
        steps.openOnline = [this] {
            ++opens;
            return P::Task<bool>::FromResult(true);
        };
        auto& online = MakeObject("Online");
        controller = &online.AddComponent<Quillmoor::OnlineUi::OnlineMatch3UiController>();
        steps.findController = [this] { return controller; };
        steps.startInvited = [this](Quillmoor::OnlineUi::OnlineMatch3UiController&, const std::string& id,
                                    const std::string& peer, const std::string& name) {
            started.push_back({id, peer, name});
        };
    }
    // The raw window pointer is dropped first and the server goes before the statics are reset;
    // the base fixture is taken down last, as it was set up first.
    void TearDown() override {
        window = nullptr;
        server.reset();
        PlayerActivityTelemetry::ResetForTests();
        Quillmoor::Testing::ResetAllStatics();
        HeadlessFixture::TearDown();
    }

    // Frames of 50 ms until the condition holds (at most `seconds` of game time).
    bool Pump(const std::function<bool()>& done, double seconds = 20) {
        // The condition is tested before a step is made, so one that already holds costs no game
        // time. The last test after the loop catches a condition that the final step made true.
        for (double t = 0; t < seconds; t += 0.05) {
            if (done()) return true;
            Step(0.05);
        }
        return done();
    }
    // The condition never holds, so the full time is stepped, with polls and timeouts running
    // meanwhile.
    void Wait(double seconds) { Pump([] { return false; }, seconds); }
    // Steps frames until the task ends. The default limit of 20 s applies, and a task still
    // pending then is reported before its result is read.
    template <typename T>
    T Run(P::Task<T> task) {
        EXPECT_TRUE(Pump([&] { return task.IsCompleted(); }));
        return task.Result();
    }
    std::optional<Nk::Session> Login(const std::string& device) { return Run(api->AuthenticateDeviceAsync(device)); }
    // The session is captured by value, so the hub's answers do not depend on the fixture's
    // optional later on.
    Quillmoor::Online::OnlineMatch3Hub HubFor(Nk::Session s) {
        Quillmoor::Online::OnlineMatch3Hub hub;
        hub.isConnected = [] { return true; };
        hub.localUserId = [s] { return s.UserId(); };
        hub.client = [this] { return api; };
        hub.session = [s]() -> std::optional<Nk::Session> { return s; };
        return hub;
    }
    // B's call of the module, answered.
    Json AsB(const std::string& action, const Json& id = nullptr, const Json& board = nullptr) {
        // B is the caller here, so the peer is A. An id or a board left out goes as null, the same
        // shape the window sends.
        Json payload = Json::object();
        payload["action"] = action;
        payload["peerId"] = a->UserId();
        payload["id"] = id;
        payload["boardId"] = board;
        // The reply carries its payload as JSON text, so it is parsed once more to reach the
        // fields.
        return Json::parse(Run(api->RpcAsync(*b, "match3_invite", payload.dump())).payload);
    }
    // The payloads A sent, as sent.
    std::vector<std::string> Sent() const {
        // The server also records logins and B's calls, so a request counts only if it has the
        // module's path and A's token. The body is a JSON string that holds the payload: parsing
        // it once removes the outer quoting and leaves the inner text untouched, which lets a test
        // compare key order too.
        std::vector<std::string> out;
        for (const auto& r : server->Requests("http", "POST"))
            if (r.path == kRpcPath && r.Header("Authorization").find(a->AuthToken()) != std::string::npos)
                out.push_back(Json::parse(r.body).get<std::string>());
        return out;
    }
    // Polls go out at their own pace and would make counts and positions unpredictable. Without
    // the status calls, index 0 is A's first create, accept or cancel.
    std::vector<std::string> SentActions() const {
        std::vector<std::string> out;
        for (const auto& s : Sent()) {
            const Json j = Json::parse(s);
            if (j["action"] != "status") out.push_back(s);
        }
        return out;
    }
    std::vector<std::string> Telemetry() const {
        std::vector<std::string> out;
        for (const auto& e : PlayerActivityTelemetry::Instance()->Queued()) out.push_back(e.type);
        return out;
    }
    // Counts queued events since the last ClearQueue or reset. A comparison adds 1 when it is true
    // and 0 otherwise.
    int Count(const std::string& type) const {
        int n = 0;
        for (const auto& t : Telemetry()) n += t == type;
        return n;
    }
    std::string Caption() const { return window->inviteLabel->text(); }
    std::string StatusLine() const { return window->chatInput->statusText(); }
    bool DeclineShown() const { return window->declineInviteButton->sceneObject().activeInHierarchy(); }
    // Returns once the window holds an invitation value, which a reply of "none" also gives. The
    // helper returns void because ASSERT_TRUE needs that.
    void Open() {
        window->OpenForUser(b->UserId());
        ASSERT_TRUE(Pump([this] { return window->invitation.has_value(); })) << "no poll reply";
    }
    // A click that opens the arena panel, answered with `choice`.
    void ChooseArena(std::optional<std::int32_t> choice) {
        // The count is taken before the click, so a panel from an earlier click cannot pass for
        // the new one and receive the answer.
        const std::size_t before = shownWith.size();
        window->inviteButton->Press();
        ASSERT_TRUE(Pump([&] { return shownWith.size() > before; })) << "no arena panel";
        panel->TrySetResult(choice);
    }
    // Built by hand so that the key order is fixed in the expectation itself. With the action
    // "create", the peer "p", a null id and board 3 it gives
    // {"action":"create","peerId":"p","id":null,"boardId":3}.
    static std::string Payload(const std::string& action, const std::string& peer, const Json& id, const Json& board) {
        return "{\"action\":\"" + action + "\",\"peerId\":\"" + peer + "\",\"id\":" + id.dump() + ",\"boardId\":" +
               board.dump() + "}";
    }
    // Changes the stored challenge directly, so neither player sends a call for it. The key joins
    // both user ids with the smaller one first: for "1a" and "9c" it is "1a:9c", whichever of them
    // is A. With the ids the other way round the lookup would find nothing.
    void RewriteStored(const std::function<void(Json&)>& change) {
        const std::string pair = a->UserId() < b->UserId() ? a->UserId() + ":" + b->UserId() : b->UserId() + ":" + a->UserId();
        auto found = server->Core().Data().ReadObjects(std::nullopt, {{"online_match3_invites", pair, kSystem, ""}});
        ASSERT_EQ(found.size(), 1u);
        Json value = Json::parse(found[0].value);
        change(value);
        server->Core().Data().WriteObjects(std::nullopt, {{"online_match3_invites", pair, kSystem, value, {}, 0, 0}});
    }

    std::unique_ptr<Quillmoor::Testing::FakeNakamaServer> server;
    std::shared_ptr<Nk::Client> api;
    std::optional<Nk::Session> a, b;
    // Points at a component of the scene; the fixture does not own it.
    Window* window = nullptr;
    Quillmoor::OnlineUi::OnlineMatch3UiController* controller = nullptr;
    // One entry per opening of the arena panel: empty when A is about to send a challenge, the
    // challenge itself when A views a received one.
    std::vector<std::optional<Json>> shownWith;
    P::UI::TextLabel* panelFont = nullptr;
    // The answer slot of the latest panel, null until one has opened. Each opening replaces it.
    std::shared_ptr<P::TaskCompletionSource<std::optional<std::int32_t>>> panel;
    int opens = 0;
    std::vector<Started> started;
};

// ---- the pieces ----

TEST_F(ChallengeWindow, PayloadsKeepTheirKeyOrderWithNullsForWhatAnActionDoesNotSend) {
    // The four keys are present whatever the action; a value that was not given is written as
    // null, not left out.
    EXPECT_EQ(Window::InvitePayload("status", "p", std::nullopt, std::nullopt),
              R"({"action":"status","peerId":"p","id":null,"boardId":null})");
    EXPECT_EQ(Window::InvitePayload("create", "p", std::string("i"), 3), R"({"action":"create","peerId":"p","id":"i","boardId":3})");
    EXPECT_EQ(Window::InvitePayload("accept", "p", std::string("i"), std::nullopt),
              R"({"action":"accept","peerId":"p","id":"i","boardId":null})");
    // The poll sends exactly that; the controls took their room off the message list.
    Open();
    EXPECT_EQ(window->messageList->GetComponent<P::UI::RectTransform>()->offsetMin().y, 160 + Window::ControlsHeight);
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent()[0], Payload("status", b->UserId(), nullptr, nullptr));
}

TEST_F(ChallengeWindow, TheCaptionsTheDeclineButtonAndInteractivityFollowTheState) {
    // Opened without pumping. No frame runs between setting the fields below and reading the
    // controls, so a poll reply cannot overwrite them.
    window->OpenForUser(b->UserId());
    const std::string me = a->UserId(), peer = b->UserId();
    struct Row {
        const char* what;
        std::optional<Json> invitation;
        bool busy, launching, choosing;
        std::string_view caption;
        bool decline, interactive;
    };
    // A pending challenge is received or sent depending on whether its recipient is A. Launching
    // wins over busy for the caption: the row sets both and expects the entering text. Choosing an
    // arena keeps the caption but locks both buttons, and the decline button stays visible through
    // all three locked states.
    const std::vector<Row> rows = {
        {"none", std::nullopt, false, false, false, Texts::SendInvite, false, true},
        {"received", Json{{"status", "pending"}, {"recipient", me}}, false, false, false, Texts::ViewInvite, true, true},
        {"sent", Json{{"status", "pending"}, {"recipient", peer}}, false, false, false, Texts::CancelInvite, false, true},
        {"accepted", Json{{"status", "accepted"}, {"recipient", me}}, false, false, false, Texts::SendInvite, false, true},
        {"unknown status", Json{{"status", "odd"}}, false, false, false, Texts::SendInvite, false, true},
        {"busy", Json{{"status", "pending"}, {"recipient", me}}, true, false, false, Texts::PleaseWait, true, false},
        {"launching", Json{{"status", "pending"}, {"recipient", me}}, true, true, false, Texts::Entering, true, false},
        {"choosing", Json{{"status", "pending"}, {"recipient", me}}, false, false, true, Texts::ViewInvite, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        window->invitation = row.invitation;
        window->inviteBusy = row.busy;
        window->launchingInvite = row.launching;
        window->choosingBoard = row.choosing;
        window->RefreshInviteControls();
        EXPECT_EQ(Caption(), row.caption);
        EXPECT_EQ(DeclineShown(), row.decline);
        EXPECT_EQ(window->inviteButton->interactable(), row.interactive);
        EXPECT_EQ(window->declineInviteButton->interactable(), row.interactive);
    }
}

TEST_F(ChallengeWindow, InviteErrorTellsFriendCodesBeforeOwnOnesAndPassesServerSentences) {
    const std::string sentence = "فعلاً امکان رقابت نیست؛ برای رقابت فردا بیایید.";
    // The codes are found inside the text, as "error: INSUFFICIENT_GEMS" shows.
    // "PEER_INSUFFICIENT_COINS" contains "INSUFFICIENT_COINS", so the friend's codes must be tried
    // first, or A would be told that their own coins are missing. The timeout text is not passed
    // through like the server's sentence; it becomes the generic one.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"BOARD_UNAVAILABLE", Quillmoor::OnlineUi::OnlineVisualBoardCatalog::Error("BOARD_UNAVAILABLE")},
        {"NO_ENABLED_BOARDS", Quillmoor::OnlineUi::OnlineVisualBoardCatalog::Error("NO_ENABLED_BOARDS")},
        {"PEER_INSUFFICIENT_COINS", std::string(Texts::PeerNoCoins)},
        {"PEER_INSUFFICIENT_GEMS", std::string(Texts::PeerNoGems)},
        {"INSUFFICIENT_COINS", std::string(Texts::OwnNoCoins)},
        {"error: INSUFFICIENT_GEMS", std::string(Texts::OwnNoGems)},
        {"invitation expired", std::string(Texts::Expired)},
        {"blocked", std::string(Texts::Blocked)},
        {sentence, sentence},
        {std::string(Texts::TimedOut), std::string(Texts::Generic)},
        {"", std::string(Texts::Generic)},
        {"Blocked", std::string(Texts::Generic)},  // ordinal: the code's case only
    };
    for (const auto& [error, shown] : rows) EXPECT_EQ(Window::InviteError(error), shown) << error;
}

// ---- against the server ----

TEST_F(ChallengeWindow, ASentChallengeAcceptedByTheFriendEntersTheMatchOnceAndANewOneWithdrawsThePlayedOne) {
    Open();
    EXPECT_EQ(Caption(), Texts::SendInvite);
    EXPECT_FALSE(DeclineShown());
    ChooseArena(3);
    // Both flags can also be clear before the call has begun, so a recorded action is required as
    // well.
    ASSERT_TRUE(Pump([this] { return !window->inviteBusy && !window->choosingBoard && !SentActions().empty(); }));
    ASSERT_FALSE(shownWith.empty());
    EXPECT_FALSE(shownWith[0].has_value()) << "sending shows the panel without a challenge";
    EXPECT_EQ(panelFont, window->usernameText.Get());
    ASSERT_EQ(SentActions().size(), 1u);
    // The window had no earlier challenge, so the id is null.
    EXPECT_EQ(SentActions()[0], Payload("create", b->UserId(), nullptr, 3));
    const std::string id = window->invitation->value("id", "");
    EXPECT_EQ(StatusLine(), Texts::SentWaiting);
    EXPECT_EQ(Caption(), Texts::CancelInvite);
    EXPECT_EQ(Count("challenge_sent"), 1);

    // B reads and accepts; A's next poll enters the match.
    EXPECT_EQ(AsB("status").value("id", ""), id);
    EXPECT_EQ(AsB("accept", id).value("status", ""), "accepted");
    // A presses nothing here: the poll that reads "accepted" starts the entry by itself.
    ASSERT_TRUE(Pump([this] { return !started.empty(); }));
    EXPECT_EQ(started[0].id, id);
    EXPECT_EQ(started[0].peer, b->UserId());
    EXPECT_EQ(started[0].name, "سارا");
    EXPECT_EQ(opens, 1);
    EXPECT_FALSE(window->sceneObject().activeSelf()) << "the chat closes for the match";
    // The id is remembered outside the window's own state. This is what stops the next opening
    // from entering the same match again while the server still reports it as accepted.
    EXPECT_TRUE(Window::LaunchedInvites().count(id));

    // Back in the chat: the server still says accepted, but the challenge is never entered again.
    Open();
    Wait(3);
    EXPECT_EQ(started.size(), 1u);
    EXPECT_EQ(Caption(), Texts::SendInvite);
    // A new challenge first withdraws the played one.
    ChooseArena(5);
    // Three actions in total: the first create, then a cancel and a second create, both from the
    // one arena choice.
    ASSERT_TRUE(Pump([this] { return SentActions().size() == 3 && !window->inviteBusy; }));
    EXPECT_EQ(SentActions()[1], Payload("cancel", b->UserId(), id, nullptr));
    // The create still names the played challenge in its id, though the cancel before it has
    // withdrawn that one. The server answers with a new id, which the window then holds.
    EXPECT_EQ(SentActions()[2], Payload("create", b->UserId(), id, 5));
    EXPECT_EQ(window->invitation->value("status", ""), "pending");
    EXPECT_NE(window->invitation->value("id", ""), id);
}

TEST_F(ChallengeWindow, AReceivedChallengeIsCountedOnceDecliningAndWithdrawingSendCancelWithTheShownId) {
    // B's challenge exists before A opens the chat, so the first poll already finds it.
    const std::string id = AsB("create", nullptr, 2).value("id", "");
    Open();
    Wait(2.5);
    EXPECT_EQ(Caption(), Texts::ViewInvite);
    EXPECT_TRUE(DeclineShown());
    EXPECT_EQ(Count("challenge_received"), 1) << "counted once however often it is polled";
    // Declining and withdrawing send the same "cancel" action. What differs is who sends it: from
    // the recipient the record becomes "declined" and the event is challenge_rejected, from the
    // sender the event is challenge_cancelled.
    window->declineInviteButton->Press();
    ASSERT_TRUE(Pump([this] { return !window->inviteBusy && SentActions().size() == 1; }));
    EXPECT_EQ(SentActions()[0], Payload("cancel", b->UserId(), id, nullptr));
    EXPECT_EQ(Count("challenge_rejected"), 1);
    EXPECT_EQ(StatusLine(), Texts::Updated);
    EXPECT_EQ(AsB("status").value("status", ""), "declined");
    EXPECT_FALSE(DeclineShown());

    // A's own challenge, withdrawn with the invite button.
    Wait(1);
    ChooseArena(6);
    ASSERT_TRUE(Pump([this] { return !window->inviteBusy && SentActions().size() == 2; }));
    const std::string mine = window->invitation->value("id", "");
    Wait(1);
    // With A's own challenge pending this button withdraws it directly, so there is no panel to
    // answer.
    window->inviteButton->Press();
    ASSERT_TRUE(Pump([this] { return !window->inviteBusy && SentActions().size() == 3; }));
    EXPECT_EQ(SentActions()[2], Payload("cancel", b->UserId(), mine, nullptr));
    EXPECT_EQ(Count("challenge_cancelled"), 1);
    // Still the one from the decline above; the withdrawal did not add to it.
    EXPECT_EQ(Count("challenge_rejected"), 1);
}

// Viewing a challenge reads its status before the panel opens and again after the arena is chosen.
// The accept goes out only if the id and the arena are the same in both reads, so A cannot enter a
// match other than the one shown.
TEST_F(ChallengeWindow, AcceptingReadsTheChallengeTwiceAndFailsWhenItsArenaOrIdChangedBetween) {
    struct Row {
        const char* what;
        std::function<void()> between;  // between the two status reads
        bool enters;
    };
    // The second row keeps the id and moves the arena from 4 to 5; the third makes a new challenge
    // on the same arena 4, so only the id differs. Each of the two checks is thus needed for its
    // own row.
    const std::vector<Row> rows = {
        {"unchanged", [] {}, true},
        {"arena changed", [this] { RewriteStored([](Json& v) { v["boardId"] = 5; }); }, false},
        {"id changed", [this] { AsB("create", nullptr, 4); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AsB("create", nullptr, 4);
        Open();
        ASSERT_TRUE(Pump([this] { return Caption() == Texts::ViewInvite; }));
        // Actions and entries add up over the rows, so each round compares with its own starting
        // counts.
        const std::size_t sentBefore = SentActions().size(), startedBefore = started.size();
        window->inviteButton->Press();
        // An answered panel does not count, so the wait ends only at one that is still open.
        ASSERT_TRUE(Pump([&] { return shownWith.size() > 0 && panel && !panel->GetTask().IsCompleted(); }));
        ASSERT_TRUE(shownWith.back().has_value());
        EXPECT_EQ(shownWith.back()->value("boardId", 0), 4);
        row.between();
        panel->TrySetResult(4);
        ASSERT_TRUE(Pump([this] { return !window->choosingBoard && !window->inviteBusy; }));
        if (row.enters) {
            ASSERT_TRUE(Pump([&] { return started.size() > startedBefore; }));
            ASSERT_EQ(SentActions().size(), sentBefore + 1);
            EXPECT_EQ(Json::parse(SentActions().back())["action"], "accept");
            // The arena is not sent with an accept, though A has just confirmed it in the panel.
            EXPECT_EQ(Json::parse(SentActions().back())["boardId"], nullptr);
            EXPECT_EQ(Count("challenge_accepted"), 1);
        } else {
            // The second status read is not in this list, so an equal count means that no accept
            // was sent.
            EXPECT_EQ(SentActions().size(), sentBefore) << "nothing is accepted";
            EXPECT_EQ(StatusLine(), Texts::Expired);
            EXPECT_EQ(started.size(), startedBefore);
        }
        // Closing stops the old round's polls, dropping the panel keeps its answer out of the next
        // wait, and the second of game time clears the gap between actions.
        window->Close();
        panel.reset();
        Wait(1);
    }
}

TEST_F(ChallengeWindow, FailedCallsShowTheirTextOnceAndALateReplyChangesNothing) {
    struct Row {
        const char* what;
        std::string reply;
        std::string shown;
        std::string drawn = {};  // what the hint label holds, when it differs
    };
    const std::string sentence = "امروز سهمیهٔ دعوت برای رقابت تمام شده است.";
    const std::vector<Row> rows = {
        {"the friend's gems", R"({"error":"PEER_INSUFFICIENT_GEMS"})", std::string(Texts::PeerNoGems)},
        {"the server's sentence", Json{{"error", sentence}}.dump(), sentence},
        // The hint line takes it as plain text: shown as sent, the tag drawn as characters.
        {"a sentence with markup", Json{{"error", "<size=200>" + sentence}}.dump(), "<size=200>" + sentence},
        {"a sentence with direction controls", Json{{"error", "\u202E" + sentence + "\u2066"}}.dump(),
         "\u202E" + sentence + "\u2066", sentence},
        {"not JSON", "<html>", std::string(Texts::Generic)},
        {"a list", "[1]", std::string(Texts::Generic)},
        {"another pair", R"({"id":"x","status":"pending","recipient":"0e000000-0000-4000-8000-00000000000e"})",
         std::string(Texts::Generic)},
    };
    // The handler holds a reference, so a row changes the reply by assigning this string. Polls
    // get "none" throughout: the window stays without a challenge and each click opens the panel
    // to send one.
    std::string answer;
    server->SetRpc("match3_invite", [&answer](const GlimmarkServer::RpcContext&, const std::string& payload) {
        return Json::parse(payload).value("action", "") == "status" ? std::string(R"({"status":"none"})") : answer;
    });
    Open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        answer = row.reply;
        Wait(1);
        ChooseArena(2);
        ASSERT_TRUE(Pump([this] { return !window->inviteBusy && !window->choosingBoard; }));
        EXPECT_EQ(StatusLine(), row.shown);
        ASSERT_NE(window->chatInput->runtimeStatusHint(), nullptr);
        // With rich text off, a tag such as <size=200> cannot change how the line is drawn.
        // Direction controls are removed from the drawn text, while statusText keeps the sentence
        // as it was sent.
        EXPECT_FALSE(window->chatInput->runtimeStatusHint()->richText());
        EXPECT_EQ(window->chatInput->runtimeStatusHint()->text(), row.drawn.empty() ? row.shown : row.drawn);
        // An error, an unreadable reply or a challenge for another pair leaves the former state in
        // place, and the button works again.
        EXPECT_EQ(window->invitation->value("status", ""), "none");
        EXPECT_TRUE(window->inviteButton->interactable());
    }

    // No answer within 12 s: the generic text; the reply that comes later is dropped.
    answer = R"({"id":"late","status":"pending","recipient":")" + b->UserId() + "\"}";
    Wait(1);
    // The reply prepared above is a valid challenge to B, so nothing but its lateness can keep it
    // out. Holding the path stops polls as well as the create, hence "at least one" held request
    // below.
    server->HoldRequests("POST", kRpcPath);
    ChooseArena(2);
    // The two waits bracket the limit of 12 s: still busy after 11.5 s, free again at most 1.5 s
    // later.
    Wait(11.5);
    EXPECT_TRUE(window->inviteBusy);
    ASSERT_TRUE(Pump([this] { return !window->inviteBusy; }, 1.5));
    EXPECT_EQ(StatusLine(), Texts::Generic);
    const std::size_t held = server->HeldCount();
    EXPECT_GE(held, 1u);
    server->ReleaseHeld();
    Wait(0.2);
    EXPECT_EQ(StatusLine(), Texts::Generic);
    EXPECT_NE(window->invitation->value("id", ""), "late");
    // Covers the rows above too: a create that fails is not counted as sent.
    EXPECT_EQ(Count("challenge_sent"), 0);
}

TEST_F(ChallengeWindow, PollingDropsOvertakenRepliesAndTakesOddRecordsAsNoChallenge) {
    std::string status = R"({"status":"none"})";
    server->SetRpc("match3_invite", [&status](const GlimmarkServer::RpcContext&, const std::string&) { return status; });
    Open();
    // A reply that an action overtook is dropped.
    server->HoldRequests("POST", kRpcPath);
    ASSERT_TRUE(Pump([this] { return server->HeldCount() == 1; }));
    status = R"({"id":"x1","status":"pending","recipient":")" + a->UserId() + "\"}";
    // Does what an action would do while a poll is under way. The reply belongs to the former
    // revision and no longer matches.
    ++window->inviteRevision;
    server->ReleaseHeld();
    // Holding again before a frame is stepped catches the following poll. Otherwise it could
    // deliver x1 before the check that the overtaken reply changed nothing.
    server->HoldRequests("POST", kRpcPath);
    // Dropped, and the next poll goes out at once.
    ASSERT_TRUE(Pump([this] { return server->HeldCount() == 1; }, 0.2));
    EXPECT_EQ(window->invitation->value("status", ""), "none");
    server->ReleaseHeld();
    ASSERT_TRUE(Pump([this] { return window->invitation->value("id", "") == "x1"; }));

    struct Row {
        const char* what;
        std::string reply;
        std::string_view caption;
    };
    // The rows build on one another. The unreadable reply keeps x1, x2 with its unknown status
    // brings the send caption back, x3 is shown as received although its arena is text, and x4
    // names a stranger as recipient, so x3 stays.
    const std::vector<Row> rows = {
        {"not JSON", "{oops", Texts::ViewInvite},  // kept from before: a failed poll changes nothing
        {"an unknown status", R"({"id":"x2","status":"paused","recipient":")" + a->UserId() + "\"}", Texts::SendInvite},
        {"the arena as text", R"({"id":"x3","status":"pending","boardId":"3","recipient":")" + a->UserId() + "\"}",
         Texts::ViewInvite},
        {"another pair", R"({"id":"x4","status":"pending","recipient":"0e000000-0000-4000-8000-00000000000e"})",
         Texts::ViewInvite},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        status = row.reply;
        Wait(1.6);
        EXPECT_EQ(Caption(), row.caption);
        EXPECT_NE(window->invitation->value("id", ""), "x4");
    }
    EXPECT_TRUE(started.empty());
}

TEST_F(ChallengeWindow, The129thDistinctReceivedChallengeEmptiesTheCountedSet) {
    int next = 0;
    std::string current;
    server->SetRpc("match3_invite", [&, this](const GlimmarkServer::RpcContext&, const std::string&) {
        return Json{{"id", current}, {"status", "pending"}, {"recipient", a->UserId()}}.dump();
    });
    // Waits for two further polls after the id changes. The first alone might still be unanswered
    // when the next id is set, and that challenge would then be missed.
    auto show = [&](int n) {
        current = "c" + std::to_string(n);
        const int polls = static_cast<int>(Sent().size());
        ASSERT_TRUE(Pump([&] { return static_cast<int>(Sent().size()) >= polls + 2; }));
    };
    Open();
    for (next = 1; next <= 128; ++next) show(next);
    // 128 ids fit. The next new one empties the set before it is added, so after c129 the size is
    // 1, not 129.
    EXPECT_EQ(window->observedInvites.size(), 128u);
    show(129);
    EXPECT_EQ(window->observedInvites, std::set<std::string>{"c129"});
    // Clears the events of the first 129 challenges, so the count below belongs to the return of
    // c1 alone. Its id went with the emptied set, so it is taken as new.
    PlayerActivityTelemetry::Instance()->ClearQueue();
    show(1);
    EXPECT_EQ(Count("challenge_received"), 1) << "an earlier challenge counts again";
}

TEST_F(ChallengeWindow, ClosingTheChatWhileTheArenaPanelIsOpenEndsTheClickWithoutACall) {
    AsB("create", nullptr, 1);
    Open();
    ASSERT_TRUE(Pump([this] { return Caption() == Texts::ViewInvite; }));
    window->inviteButton->Press();
    ASSERT_TRUE(Pump([this] { return panel != nullptr; }));
    // Taken once the panel is open, so the status read made by the click itself is already
    // included.
    const std::size_t calls = Sent().size();
    window->Close();
    // The answer arrives after the close. The waiting click must notice that, clear its flag and
    // send nothing.
    panel->TrySetResult(1);
    Wait(2);
    EXPECT_EQ(Sent().size(), calls) << "no call after the close, polls included";
    EXPECT_FALSE(window->choosingBoard);
    EXPECT_TRUE(started.empty());
}

TEST_F(ChallengeWindow, ActionsCloserThanTheGapAreIgnoredAndAFailedEntryClearsItsFlag) {
    Open();
    // Called directly, without the arena panel, so the time between two actions is set by the test
    // alone.
    auto first = window->ChangeInviteAsync("create", 2);
    ASSERT_TRUE(Pump([&] { return first.IsCompleted(); }));
    auto second = window->ChangeInviteAsync("cancel");
    // The task is already complete without a frame being stepped, and no request was made for it.
    EXPECT_TRUE(second.IsCompleted()) << "within 0.75 s of the last action";
    EXPECT_EQ(SentActions().size(), 1u);
    Wait(0.8);
    auto third = window->ChangeInviteAsync("cancel");
    ASSERT_TRUE(Pump([&] { return third.IsCompleted(); }));
    EXPECT_EQ(SentActions().size(), 2u);

    // An entry that finds no online screen fails, and can be tried again.
    window->inviteSteps.findController = [] { return nullptr; };
    // The current poll generation is passed, so the entry is not taken for one from an earlier
    // opening and gets as far as the missing controller.
    auto launch = window->LaunchInvitationAsync(Json{{"id", "launch-1"}, {"status", "accepted"}}, window->invitePollGeneration);
    ASSERT_TRUE(Pump([&] { return launch.IsCompleted(); }));
    EXPECT_TRUE(launch.IsFaulted());
    EXPECT_FALSE(window->launchingInvite);
    // An id left in this set would count as played and block a later try. The failure therefore
    // has to take it out again.
    EXPECT_FALSE(Window::LaunchedInvites().count("launch-1"));
    EXPECT_EQ(Window::InviteError(P::Diag::MessageOf(launch.Exception())), Texts::Generic);
}

}  // namespace
}  // namespace ChallengeWindowTest
