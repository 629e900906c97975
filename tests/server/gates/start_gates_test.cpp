// The account-access check and the server messages after a login, on the in-memory game server
// with scripted, held and failing replies, their popups, and the bounded start-up wait.
#include <nlohmann/json.hpp>

#include "server/hub_fixture.h"
#include "platform/app/headless_host.h"
#include "platform/render/image.h"
#include "platform/resources/resources.h"
#include "platform/time/date_time.h"
#include "platform/time/time_span.h"
#include "server/gates/game_access_service.h"
#include "server/gates/gate_popups.h"
#include "server/hub/nakama_debug_log.h"
#include "server/gates/player_message_service.h"

namespace {

using namespace HubTest;
using Json = nlohmann::json;
using Platform::PlayerPrefs;
using Access = Nakama::GameAccessService;
using Messages = Nakama::PlayerMessageService;
using AccessState = Nakama::GameAccessService::CheckState;
using MessageState = Nakama::PlayerMessageService::CheckState;

// Scripts the two rpcs through accessReply and messageReply. A test sets a reply, then either
// connects, which runs both checks, or calls Check or CheckMessages, and reads the outcome from
// the gates' static state, their popups, the log lines in `debug` or the server's request list.
class GatesTest : public HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        engine = std::make_unique<Platform::HeadlessHost>();
        // The views are copied into strings, as they may not outlive the call. The observer holds
        // `this`, so TearDown has to remove it before the fixture goes.
        Nakama::NakamaDebugLog::SetObserver([this](std::string_view, std::string_view m) { debug.emplace_back(m); });
        // The reply is read when the rpc is called, not now, so a test can change the field
        // between two checks.
        server.SetRpc("game_access_check", [this](const auto&, const std::string&) { return accessReply; });
        server.SetRpc("player_message_check", [this](const auto&, const std::string&) { return messageReply; });
    }
    void TearDown() override {
        Access::ResetForTests();
        Messages::ResetForTests();
        Nakama::NakamaDebugLog::ResetForTests();
        // The offset is set for the whole process; without this, later tests would format times in
        // the zone of an earlier one.
        Platform::LocalTimeZone::SetFixedOffsetForTests(std::nullopt);
        HubFixture::TearDown();
        engine.reset();
    }
    NakamaController& Connected() {
        auto& h = MakeHub();
        auto c = h.ConnectLocalAsync();
        EXPECT_TRUE(Finish(c));
        return h;
    }
    // Keeps whatever state the gate already has, which the tests of lasting restrictions rely on.
    // A test that wants a fresh gate calls ResetForTests first.
    void Check(NakamaController& h) {
        auto a = Access::RefreshAfterConnectAsync(h);
        EXPECT_TRUE(Finish(a));
    }
    void CheckMessages(NakamaController& h) {
        auto m = Messages::RefreshAfterConnectAsync(h);
        EXPECT_TRUE(Finish(m));
    }
    // Counts from the start of the test, the login's own call included, so tests that connect
    // first take a `before` count and compare against it.
    std::size_t Rpcs(const std::string& id) const {
        std::size_t n = 0;
        for (auto& r : server.Requests("http", "POST")) n += r.path == "/v2/rpc/" + id;
        return n;
    }
    // An absent popup or label reads as "", so the comparison in the test fails instead of a null
    // pointer being followed.
    static std::string ShownTitle() {
        auto* p = Messages::Popup();
        return p && p->titleText ? p->titleText->text() : "";
    }
    static std::string ShownBody() {
        auto* p = Messages::Popup();
        return p && p->messageText ? p->messageText->text() : "";
    }
    static void PressOk() {
        auto* p = Messages::Popup();
        // ASSERT leaves only this helper; the calling test goes on after the failure.
        ASSERT_TRUE(p && p->IsShowing());
        p->okButton->Press();
    }
    bool DebugHas(std::string_view part) const {
        for (auto& l : debug)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<Platform::HeadlessHost> engine;
    // The defaults let a plain login settle as Allowed and Ready. To shape the login's own check,
    // a test must change them before Connected.
    std::string accessReply = R"({"success":true,"allowed":true,"blocked":false})";
    std::string messageReply = R"({"success":true,"messages":[]})";
    std::vector<std::string> debug;
};

// ---- access, one reply table ----

TEST_F(GatesTest, AccessReplyTable) {
    // Keeps the expected text independent of the machine's zone. 20:30 UTC plus 3:30 is midnight,
    // so the popup names the day after the one in the reply.
    Platform::LocalTimeZone::SetFixedOffsetForTests(Platform::TimeSpan::FromMinutes(210));  // UTC+03:30
    const std::string permanent = std::string(Access::PermanentText);
    struct Row {
        std::string reply;
        AccessState state;
        std::string text;  // the popup's body when restricted, else the unavailable reason
    };
    // An explicit "allowed":true wins over "blocked":true. A blocked reply whose end time can't be
    // read still restricts, with the permanent text. "success" must be a real true, as the text
    // "yes" is refused, and an error given by the server replaces the general reason. JSON wrapped
    // in a string is refused here, though the message parser accepts it. The 5000 nested arrays
    // must end as an ordinary invalid reply.
    const std::vector<Row> rows{
        {R"({"success":true,"blocked":true,"allowed":false,"blockedUntil":"2025-03-20T20:30:00Z","reason":"cheating"})",
         AccessState::Restricted,
         "You are temporarily not allowed to play.\n\nYou can play again after:\n21 March 2025 - 00:00"},
        {R"({"success":true,"blocked":true,"allowed":false,"reason":"cheating"})", AccessState::Restricted, permanent},
        {R"({"success":true,"blocked":true,"allowed":false,"blockedUntil":"next tuesday"})", AccessState::Restricted, permanent},
        {R"({"success":true,"blocked":true,"allowed":true})", AccessState::Allowed, ""},
        {R"({"success":true})", AccessState::Allowed, ""},
        {R"({"success":false})", AccessState::Unavailable, "invalid RPC response"},
        {R"({"success":false,"error":"maintenance"})", AccessState::Unavailable, "maintenance"},
        {"", AccessState::Unavailable, "empty RPC payload"},
        {"   ", AccessState::Unavailable, "empty RPC payload"},
        {"[1,2]", AccessState::Unavailable, "invalid RPC response"},
        {"42", AccessState::Unavailable, "invalid RPC response"},
        {R"("{\"success\":true}")", AccessState::Unavailable, "invalid RPC response"},
        {std::string(5000, '[') + std::string(5000, ']'), AccessState::Unavailable, "invalid RPC response"},
        {R"({"success":"yes","blocked":true})", AccessState::Unavailable, "invalid RPC response"},
    };
    auto& h = Connected();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.reply.substr(0, 80));
        // Needed for each row: a restriction left by one row would survive the failing replies of
        // later rows.
        Access::ResetForTests();
        accessReply = r.reply;
        Check(h);
        EXPECT_EQ(Access::State(), r.state);
        if (r.state == AccessState::Restricted) {
            // The check only sets the state; the popup is asked for separately.
            Access::ShowBlockingUiIfNeeded();
            ASSERT_NE(Access::Popup(), nullptr);
            EXPECT_EQ(Access::Popup()->messageText->text(), r.text);
            EXPECT_EQ(Access::Popup()->titleText->text(), "Access Restricted");
        } else if (r.state == AccessState::Unavailable) {
            EXPECT_EQ(Access::UnavailableReason(), r.text);
        }
    }
    // Not JSON: the parser's own message.
    Access::ResetForTests();
    accessReply = "{oops";
    Check(h);
    EXPECT_EQ(Access::State(), AccessState::Unavailable);
    // Only a fragment is compared, since the rest of the parser's message depends on the position
    // and the library.
    EXPECT_NE(Access::UnavailableReason().find("parse error"), std::string::npos) << Access::UnavailableReason();
    EXPECT_TRUE(DebugHas("GameAccess: status unavailable — fail-open ("));
}

TEST_F(GatesTest, AccessWithoutSessionOrHubIsUnavailable) {
    // The hub is made but never connected, so there is no session. Both checks settle before
    // anything is sent, hence the count of 0 below.
    auto& h = MakeHub();
    Check(h);
    EXPECT_EQ(Access::State(), AccessState::Unavailable);
    EXPECT_EQ(Access::UnavailableReason(), "no session");
    CheckMessages(h);
    EXPECT_EQ(Messages::UnavailableReason(), "no session");
    EXPECT_EQ(Rpcs("game_access_check"), 0u);
}

TEST_F(GatesTest, RestrictionOutlivesFailuresAndAnAllowedReplyLiftsIt) {
    accessReply = R"({"success":true,"blocked":true,"allowed":false,"reason":"r"})";
    auto& h = Connected();  // the login's own check
    EXPECT_EQ(Access::State(), AccessState::Restricted);
    EXPECT_TRUE(DebugHas("GameAccess: user blocked. until=(permanent) reason=r"));
    Access::PresentBlockingUiOnce();
    ASSERT_TRUE(Access::Popup()->IsShowing());
    EXPECT_TRUE(Access::IsBlockingUiPresented());

    // An empty payload, broken JSON and a refusal: three ways to get no verdict, and none may lift
    // a restriction.
    for (const char* failure : {"", "{bad", R"({"success":false})"}) {
        accessReply = failure;
        Check(h);
        EXPECT_EQ(Access::State(), AccessState::Restricted) << failure;
    }
    // Here the call itself fails, where the replies above arrived but were unusable.
    server.SetRoute("POST", "/v2/rpc/game_access_check", 500, R"({"code":13,"message":"boom"})");
    Check(h);
    // The path taken when no check could be made at all; it must not overwrite Restricted either.
    Access::MarkUnavailable("Start ConnectLocalAsync failed");
    EXPECT_EQ(Access::State(), AccessState::Restricted);
    // The route answers in place of the scripted rpc, so while it stands the allowed reply below
    // would never be seen.
    server.ClearRoutes();

    accessReply = R"({"success":true,"allowed":true})";
    Check(h);
    EXPECT_EQ(Access::State(), AccessState::Allowed);
    // The popup is hidden but not destroyed, and the presented mark and the end time are cleared
    // along with the restriction.
    EXPECT_FALSE(Access::Popup()->IsShowing());
    EXPECT_FALSE(Access::IsBlockingUiPresented());
    EXPECT_FALSE(Access::BlockedUntilUtc().has_value());
    // A failure moves Allowed to Unavailable.
    accessReply = "";
    Check(h);
    EXPECT_EQ(Access::State(), AccessState::Unavailable);
}

TEST_F(GatesTest, OverlappingChecksMakeOneCall) {
    auto& h = Connected();
    const std::size_t before = Rpcs("game_access_check");
    // Holding the reply keeps the first check in flight while the second starts; otherwise the two
    // might simply run one after the other.
    server.HoldRequests("POST", "/v2/rpc/game_access_check");
    accessReply = R"({"success":true,"blocked":true})";
    auto a = Access::RefreshAfterConnectAsync(h);
    auto b = Access::RefreshAfterConnectAsync(h);
    Drain();
    // Neither may finish early: the second has no answer of its own and must wait for the first
    // one's.
    EXPECT_FALSE(a.IsCompleted());
    EXPECT_FALSE(b.IsCompleted());
    server.ReleaseHeld();
    EXPECT_TRUE(Finish(a));
    EXPECT_TRUE(Finish(b));
    // One call more than the login made, so the second check shared the first one's reply.
    EXPECT_EQ(Rpcs("game_access_check"), before + 1);
    EXPECT_EQ(Access::State(), AccessState::Restricted);
}

TEST_F(GatesTest, PresentOnceShowsOnceAndStaysClosed) {
    accessReply = R"({"success":true,"blocked":true})";
    Connected();
    // Called on every frame, as a running game would, and still only one popup is made.
    for (int frame = 0; frame < 5; ++frame) {
        Access::PresentBlockingUiOnce();
        engine->Step();
    }
    auto* popup = Access::Popup();
    ASSERT_TRUE(popup && popup->IsShowing());
    popup->closeButton->Press();
    EXPECT_FALSE(popup->IsShowing());
    // Having been presented once is remembered past the close, so these calls do nothing.
    // ShowBlockingUiIfNeeded below ignores that and opens the same popup again.
    for (int frame = 0; frame < 5; ++frame) Access::PresentBlockingUiOnce();
    EXPECT_FALSE(popup->IsShowing());
    EXPECT_EQ(Access::State(), AccessState::Restricted);  // closing lifts nothing
    Access::ShowBlockingUiIfNeeded();
    EXPECT_TRUE(popup->IsShowing());
    EXPECT_EQ(Access::Popup(), popup);  // made once, reused
}

TEST_F(GatesTest, PopupLayout) {
    accessReply = R"({"success":true,"blocked":true})";
    Connected();
    Access::ShowBlockingUiIfNeeded();
    // No "success" field, which the message check takes as success, and an empty title, which
    // brings out the default title checked at the end.
    messageReply = R"({"messages":[{"title":"","message":"hello"}]})";
    // The login ran with the default empty list, so a second check is needed to bring up the
    // message popup. `hub` is the one Connected made.
    CheckMessages(*hub);
    struct Layout {
        Platform::SceneObject* root;
        const char* button;
        int order;
    };
    // The message popup sorts one above the access popup, so it is on top when both are open.
    for (const Layout& l : {Layout{&Access::Popup()->sceneObject(), "CloseButton", 10001},
                            Layout{&Messages::Popup()->sceneObject(), "OkButton", 10002}}) {
        auto& root = *l.root;
        auto* canvas = root.GetComponent<Platform::UI::Canvas>();
        ASSERT_NE(canvas, nullptr);
        EXPECT_EQ(canvas->sortingOrder(), l.order);
        EXPECT_EQ(canvas->renderMode(), Platform::UI::RenderMode::ScreenSpaceOverlay);
        auto* scaler = root.GetComponent<Platform::UI::CanvasScaler>();
        // The sizes below are in units of this 1920 x 1080 reference, not in screen pixels.
        EXPECT_EQ(scaler->referenceResolution.x, 1920);
        EXPECT_EQ(scaler->referenceResolution.y, 1080);
        EXPECT_EQ(scaler->matchWidthOrHeight, 0.5f);
        EXPECT_TRUE(root.scene().IsPersistent());
        auto size = [&](const std::string& path) {
            return root.FindChild(path)->GetComponent<Platform::UI::RectTransform>()->sizeDelta();
        };
        EXPECT_EQ(size("Panel/PopupBox").x, 1000);
        EXPECT_EQ(size("Panel/PopupBox").y, 560);
        EXPECT_EQ(size("Panel/PopupBox/TitleText").x, 920);
        EXPECT_EQ(size("Panel/PopupBox/MessageText").y, 220);
        EXPECT_EQ(size(std::string("Panel/PopupBox/") + l.button).x, 360);
        auto* title = root.FindChild("Panel/PopupBox/TitleText")->GetComponent<Platform::UI::TextLabel>();
        // With rich text off, tags in a title sent by the server appear as typed.
        EXPECT_FALSE(title->richText());
        EXPECT_EQ(title->fontSize(), 42);
        auto* label = root.FindChild(std::string("Panel/PopupBox/") + l.button + "/Text")->GetComponent<Platform::UI::TextLabel>();
        EXPECT_EQ(label->fontSize(), 30);
    }
    EXPECT_EQ(ShownTitle(), "Message");
    EXPECT_EQ(Messages::Popup()->okButton->sceneObject().GetComponentInChildren<Platform::UI::TextLabel>()->text(), "OK");
}

// Both popups drawn over an empty screen; GLIMMARK_UPDATE_DOCS writes them to docs/.
TEST_F(GatesTest, PopupsDrawAsLaidOut) {
    Platform::LocalTimeZone::SetFixedOffsetForTests(Platform::TimeSpan::FromMinutes(210));
    accessReply = R"({"success":true,"blocked":true,"allowed":false,"blockedUntil":"2025-03-20T20:30:00Z"})";
    messageReply = R"({"messages":[{"title":"Spring festival","message":"New rooms are waiting.\nCome and see them!"}]})";
    auto& h = Connected();
    // The login has already opened the message popup, which sorts above the access popup and would
    // cover it in the first picture.
    Messages::Popup()->Hide();
    Access::ShowBlockingUiIfNeeded();
    const auto docs = Platform::Resources::AssetRoot().parent_path() / "docs";
    auto shoot = [&](const char* file) {
        engine->Step();
        engine->Step();
        Platform::Image frame = engine->CaptureFrame();
        // Any value of the variable turns saving on, even an empty one. Without it the pictures
        // are only checked, and docs/ is left untouched.
        if (std::getenv("GLIMMARK_UPDATE_DOCS")) frame.SavePng((docs / file).string());
        return frame;
    };
    const Platform::Image access = shoot("game-access-popup.png");
    // 720 x 1280 against 1920 x 1080 with match 0.5: the box is 2/3 of its reference size.
    const Platform::Color box = access.GetPixel(60, 640);
    EXPECT_NEAR(box.R8(), 31, 2);
    EXPECT_NEAR(box.B8(), 36, 2);
    // Well outside the box, where only the dark backdrop is drawn.
    EXPECT_LT(access.GetPixel(10, 1270).R8(), 10);
    // The button is 360 x 2/3 = 240 wide around x 360, so it starts at 240 and x 260 is 20 pixels
    // in, away from the middle of the label. The y works out at 774, 52 short of the box's edge at
    // 826.
    const Platform::Color button = access.GetPixel(360 - 100, 640 + 186 - 47 - 5);
    EXPECT_NEAR(button.B8(), 179, 3);

    Access::Popup()->Hide();
    // The message was hidden earlier, not dismissed with OK, so a new check opens its popup again.
    auto m = Messages::RefreshAfterConnectAsync(h);
    ASSERT_TRUE(Finish(m));
    const Platform::Image message = shoot("player-message-popup.png");
    EXPECT_NEAR(message.GetPixel(60, 640).R8(), 31, 2);
}

// ---- messages, one reply table ----

TEST(PlayerMessageParse, ReplyTable) {
    // `parsed` and `success` differ: a well-formed refusal is parsed without success. For an
    // unparsed payload the other two columns are not looked at.
    struct Row {
        std::string payload;
        bool parsed, success;
        std::vector<std::string> titles;  // of the entries read, "<null>" for an empty one
    };
    // A missing "success" counts as true, as do 1 and "TRUE"; "yes" and 0 do not. One layer of
    // string quoting is unwrapped, two are refused. An object in place of the list gives its
    // values in written order, "x" before "a", and drops the number, while an array keeps an empty
    // slot for each null or number. "messages" of another type gives an empty list, not a failure.
    const std::vector<Row> rows{
        {R"({"success":true,"messages":[]})", true, true, {}},
        {R"({"messages":null})", true, true, {}},
        {R"({"messages":[{"title":"a"}]})", true, true, {"a"}},
        {R"("{\"success\":true,\"messages\":[{\"title\":\"s\"}]}")", true, true, {"s"}},
        {R"({"success":true,"messages":{"x":{"title":"1"},"n":5,"a":{"title":"2"}}})", true, true, {"1", "2"}},
        {R"({"success":1})", true, true, {}},
        {R"({"success":"TRUE"})", true, true, {}},
        {R"({"success":"yes"})", true, false, {}},
        {R"({"success":0})", true, false, {}},
        {R"({"success":true,"messages":[null,{"title":"t"},7]})", true, true, {"<null>", "t", "<null>"}},
        {R"({"success":true,"messages":"many"})", true, true, {}},
        {"[1]", false, false, {}},
        {"12", false, false, {}},
        {R"("\"{}\"")", false, false, {}},
        {"{nope", false, false, {}},
        {"", false, false, {}},
        {std::string(3000, '[') + std::string(3000, ']'), false, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.payload.substr(0, 80));
        auto reply = Messages::ParseResponse(r.payload);
        ASSERT_EQ(reply.has_value(), r.parsed);
        if (!reply) continue;
        EXPECT_EQ(reply->success, r.success);
        std::vector<std::string> titles;
        // Entries can be empty, so they must be tested before use.
        for (auto& m : reply->messages) titles.push_back(m ? m->title : "<null>");
        EXPECT_EQ(titles, r.titles);
    }
}

TEST(PlayerMessageParse, ShownOnceKeyIsFnv1aOfTheDedupeKey) {
    // FNV-1a 32 of "" is 0x811C9DC5, of "a" 0xE40C292C: both negative as signed numbers.
    EXPECT_EQ(Messages::StableHash(""), static_cast<std::int32_t>(0x811C9DC5u));
    EXPECT_EQ(Messages::StableHash("a"), static_cast<std::int32_t>(0xE40C292Cu));
    Nakama::PlayerMessageData m;
    m.createdAt = "c";
    m.title = "t";
    m.message = "سلام";
    // Creation time, title and text, joined by bars. Type and showOnce are not part of it, so
    // changing those alone doesn't make a message new.
    EXPECT_EQ(m.DedupeKey(), "c|t|سلام");
    // The hash is printed as a signed number, so the key may contain a minus sign. These keys are
    // stored on the device: another hash, sign or separator would make messages already seen
    // appear again.
    EXPECT_EQ(Messages::ShownPrefKey("u1", m), "player_msg_shown_u1_" + std::to_string(Messages::StableHash("c|t|سلام")));
}

TEST_F(GatesTest, EmptyListIsReadyAtOnce) {
    Connected();
    EXPECT_EQ(Messages::State(), MessageState::Ready);
    EXPECT_FALSE(Messages::IsAwaitingDismiss());
    EXPECT_FALSE(Messages::IsBlockingGameplay());
    // The login's own check is the only call; an empty list causes no second one.
    EXPECT_EQ(Rpcs("player_message_check"), 1u);
    EXPECT_TRUE(DebugHas("PlayerMessages: count=0 blocking=False queued=0"));
}

TEST_F(GatesTest, InformationalMessagesShowInTurn) {
    messageReply = R"({"success":true,"messages":[{"title":"One","message":"first"},{"title":"  ","message":"   "},
                      {"title":"Two","message":"second"}]})";
    Connected();
    // Three entries arrive, but the one with only blanks for title and text is dropped.
    EXPECT_EQ(Messages::ActiveMessages().size(), 2u);
    EXPECT_TRUE(Messages::IsAwaitingDismiss());
    EXPECT_EQ(ShownTitle(), "One");
    EXPECT_EQ(ShownBody(), "first");
    Messages::PresentNonBlockingIfNeeded();  // visible already: nothing changes
    PressOk();
    // Still waiting after the first OK, because the next message takes over the popup. The wait
    // ends only when the queue is empty.
    EXPECT_TRUE(Messages::IsAwaitingDismiss());
    EXPECT_EQ(ShownTitle(), "Two");
    PressOk();
    EXPECT_FALSE(Messages::IsAwaitingDismiss());
    EXPECT_FALSE(Messages::Popup()->IsShowing());
}

TEST_F(GatesTest, ShowOnceIsRememberedPerAccountAndContent) {
    const std::string once = R"({"type":"info","title":"News","message":"m","showOnce":true,"createdAt":"2025-01-01"})";
    messageReply = "{\"messages\":[" + once + "]}";
    auto& h = Connected();
    const std::string uid = h.Session()->UserId();
    ASSERT_EQ(Messages::QueuedCount(), 1u);
    PressOk();
    // Must repeat the time, title and text of the reply exactly, or the key looked up would be a
    // different one.
    Nakama::PlayerMessageData m;
    m.title = "News";
    m.message = "m";
    m.createdAt = "2025-01-01";
    EXPECT_EQ(PlayerPrefs::GetInt(Messages::ShownPrefKey(uid, m), 0), 1);

    // A later run for this account: not queued again.
    Messages::ResetForTests();
    // The reset clears the gate but not the stored preferences, so the mark set by OK still
    // counts. The message stays in the active list and is only left out of the queue.
    CheckMessages(h);
    EXPECT_EQ(Messages::ActiveMessages().size(), 1u);
    EXPECT_EQ(Messages::QueuedCount(), 0u);

    // Changed content: shown again.
    for (const char* changed : {R"({"title":"News!","message":"m","showOnce":true,"createdAt":"2025-01-01"})",
                                R"({"title":"News","message":"m2","showOnce":true,"createdAt":"2025-01-01"})",
                                R"({"title":"News","message":"m","showOnce":true,"createdAt":"2025-01-02"})"}) {
        // Each row changes one of the three parts of the key: title, text, then time. Any one of
        // them is enough to make the message new.
        Messages::ResetForTests();
        messageReply = std::string("{\"messages\":[") + changed + "]}";
        CheckMessages(h);
        EXPECT_EQ(Messages::QueuedCount(), 1u) << changed;
    }
    // Another account on this device: shown again.
    Messages::ResetForTests();
    messageReply = "{\"messages\":[" + once + "]}";
    // With the session token gone the next connect can't resume the old login, and the new device
    // id makes the server give another user. The old hub and connectivity service go too, so `h`
    // must not be used from here on.
    Platform::CredentialStore::Instance().Delete(NakamaController::SessionTokenPref);
    PlayerPrefs::SetString(std::string(NakamaController::DeviceIdPref), "another-device-id-0000000000");
    hub.reset();
    ConnectivityService::DestroyInstance();
    auto& other = Connected();
    // The test of the account part of the key means something only if the ids really differ, so it
    // stops here if they don't.
    ASSERT_NE(other.Session()->UserId(), uid);
    EXPECT_EQ(Messages::QueuedCount(), 1u);
}

TEST_F(GatesTest, BlockingMessageStopsForGood) {
    // The type is matched without regard to case.
    for (const char* type : {"blocked", "BLOCKED"}) {
        SCOPED_TRACE(type);
        // Otherwise the second pass would start with the block left by the first and prove
        // nothing.
        Messages::ResetForTests();
        messageReply = std::string(R"({"success":true,"messages":[{"title":"Info","message":"i"},)") +
                       R"({"type":")" + type + R"(","title":"Stop","message":"banned"}]})";
        // The first pass gets its check from the login, the second asks again on the same hub.
        if (!hub) Connected();
        else CheckMessages(*hub);
        auto& h = *hub;
        EXPECT_TRUE(Messages::IsBlockingGameplay());
        // The ordinary message sent ahead of the blocking one is not queued, so the player sees
        // "Stop" at once.
        EXPECT_EQ(Messages::QueuedCount(), 1u);
        EXPECT_EQ(ShownTitle(), "Stop");
        // OK doesn't dismiss a blocking message: the popup stays open with the same title.
        PressOk();
        EXPECT_TRUE(Messages::Popup()->IsShowing());
        EXPECT_EQ(ShownTitle(), "Stop");
        EXPECT_TRUE(Messages::IsBlockingGameplay());
        // Failures leave the block.
        messageReply = "";
        CheckMessages(h);
        Messages::MarkUnavailable("Start ConnectLocalAsync failed");
        EXPECT_TRUE(Messages::IsBlockingGameplay());
        // The state keeps the last real answer; turning Unavailable would let the player past the
        // block.
        EXPECT_EQ(Messages::State(), MessageState::Ready);
    }
}

TEST_F(GatesTest, UnavailableReasonsAreLoggedByKind) {
    for (const char* benign : {"Start skipped — no network reachability", "ShouldAttemptNakamaCloud=false",
                               "ConnectLocalAsync skipped Nakama cloud", ""}) {
        // Reasons that only mean the cloud was not tried are benign, and so is an empty one. They
        // are logged as "unavailable", all others as "check failed".
        EXPECT_TRUE(Messages::IsBenignReason(benign)) << benign;
        Messages::MarkUnavailable(benign);
        EXPECT_TRUE(DebugHas(std::string("PlayerMessages: unavailable — ") + benign));
    }
    Messages::MarkUnavailable("invalid RPC response: 5");
    EXPECT_TRUE(DebugHas("PlayerMessages: check failed — invalid RPC response: 5"));
    // Running out of time at start-up is not logged as a failed check.
    EXPECT_TRUE(Messages::IsBenignReason(Access::StartupWaitTimedOut));
}

TEST_F(GatesTest, OverlappingMessageChecksSkipOnlyAfterAnAnswer) {
    auto& h = Connected();
    const std::size_t before = Rpcs("player_message_check");
    server.HoldRequests("POST", "/v2/rpc/player_message_check");
    auto a = Messages::RefreshAfterConnectAsync(h);
    auto b = Messages::RefreshAfterConnectAsync(h);
    server.ReleaseHeld();
    EXPECT_TRUE(Finish(a) && Finish(b));
    // The first check got an answer, so the second, which was waiting, makes no call.
    EXPECT_EQ(Rpcs("player_message_check"), before + 1);

    // The first fails: the waiting one makes its own call.
    server.SetRoute("POST", "/v2/rpc/player_message_check", 500, R"({"code":13,"message":"x"})");
    // The failing reply is held too, so that `d` is already waiting when `c` fails.
    server.HoldRequests("POST", "/v2/rpc/player_message_check");
    auto c = Messages::RefreshAfterConnectAsync(h);
    auto d = Messages::RefreshAfterConnectAsync(h);
    Drain();
    EXPECT_FALSE(d.IsCompleted());
    server.ReleaseHeld();
    EXPECT_TRUE(Finish(c) && Finish(d));
    // One call from the first half, one from `c`, and one that `d` made itself after `c` failed.
    EXPECT_EQ(Rpcs("player_message_check"), before + 3);
    EXPECT_EQ(Messages::State(), MessageState::Unavailable);
    server.ClearRoutes();
}

// ---- start-up ----

TEST_F(GatesTest, OfflineLaunchSettlesAtOnce) {
    // Set before the hub is made and the gates are asked, so both find an offline launch.
    AppLifeCycle::App::SetBootstrapLaunchMode(GameMode::Offline);
    MakeHub();
    // One call settles each gate: no engine step and no waiting, so an offline player isn't held
    // up.
    Access::EnsureResolvedForStartup();
    Messages::EnsureResolvedForStartup();
    EXPECT_EQ(Access::State(), AccessState::Unavailable);
    EXPECT_EQ(Access::UnavailableReason(), "ShouldAttemptNakamaCloud=false");
    EXPECT_EQ(Messages::State(), MessageState::Unavailable);
}

TEST_F(GatesTest, StartupWaitEndsAfter25Seconds) {
    // Reachable, but no connect ever settles the gates.
    auto& h = MakeHub();
    h.host = "127.0.0.1";
    // Makes the local host count as reachable. Without it the gates could settle at once as
    // offline, and the timed wait would never be tried.
    h.treatLoopbackHostAsReachable = true;
    double waited = 0;
    // Time is simulated in half-second steps, so the test doesn't really take 25 seconds. The
    // limit of 30 ends the loop if the gate never settles, and the checks below then fail.
    for (; waited < 30 && Access::State() == AccessState::Pending; waited += 0.5) {
        // Asked again on each step, as the wait can only be seen to run out when the gate is
        // asked.
        Access::EnsureResolvedForStartup();
        Messages::EnsureResolvedForStartup();
        engine->Step(0.5);
    }
    EXPECT_EQ(Access::State(), AccessState::Unavailable);
    // The loop watches the access gate alone, so this also shows that the message gate gives up no
    // later.
    EXPECT_EQ(Messages::State(), MessageState::Unavailable);
    EXPECT_EQ(Access::UnavailableReason(), "Start skipped — gate wait timed out");
    EXPECT_EQ(Messages::UnavailableReason(), "Start skipped — gate wait timed out");
    // 25 seconds are 50 steps; the upper bound leaves two more steps for when the wait starts and
    // when its end is noticed.
    EXPECT_GE(waited, 25);
    EXPECT_LE(waited, 26);
}

}  // namespace
