// The in-match quick chat on the headless host's stepped clock with a recording socket link: when
// chat is available, the catalogue's requests and parse, the phrase buttons, the sends and their
// gap, the relayed phrases and their stacks, the display text, the resets; and one drawn frame.
#include <gtest/gtest.h>

#include <cstdlib>

#include "online/names/online_match3_rtl_label.h"
#include "online/quick_chat/online_quick_chat_catalog.h"
#include "online/quick_chat/online_quick_chat_texts.h"
#include "online/quick_chat/online_quick_chat_view.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "support/online/online_test_support.h"

namespace Quillmoor::Online::Testing {
namespace {

namespace T = OnlineQuickChatTexts;
using Catalog = OnlineQuickChatCatalog;

// Builds one catalogue entry. A null order leaves the member out altogether, so a test can tell a
// phrase without an order from one with order 0.
Json Phrase(std::string id, std::string text, Json order = nullptr, bool enabled = true) {
    Json m = {{"id", std::move(id)}, {"text", std::move(text)}, {"enabled", enabled}};
    if (!order.is_null()) m["order"] = order;
    return m;
}
// The version is taken as Json rather than a number, so the parse test can pass a string or a
// fraction through the same helper.
Json Config(Json messages, Json version = 1) { return Json{{"version", std::move(version)}, {"messages", std::move(messages)}}; }

// Binds the view to a link whose three callbacks read this fixture's members each time they are
// called. A test changes connected, sendFails or socketMatch and the view sees it at its next
// call, with no new bind.
class QuickChat : public OnlineSessionFixture {
protected:
    void SetUp() override {
        OnlineSessionFixture::SetUp();
        auto& holder = MakeObject("InGame");
        Platform::UI::EnsureRectTransform(holder);
        view = &OnlineQuickChatView::Build(holder);
        OnlineQuickChatLink link;
        link.isConnected = [this] { return connected; };
        // With socketMatch empty the socket reports the controller's own match, so the two agree
        // by default. A non-empty value makes them differ.
        link.matchId = [this] { return socketMatch.empty() ? controller->State().MatchId : socketMatch; };
        // The payload is recorded before the failure is returned, so a send that fails still
        // counts in Sends and can be read from sent.
        link.send = [this](const Json& payload) {
            sent.push_back(payload);
            if (sendFails) return Platform::Task<void>::FromException(std::make_exception_ptr(std::runtime_error("send failed")));
            return Platform::CompletedTask();
        };
        view->BindLink(*controller, std::move(link));
        Step(1);
    }
    // A match in play: chat is available.
    void Playing(std::vector<std::string> order = {"me", "rival"}) {
        // The join and snapshot come first, since the player order and phase set below would
        // otherwise be open to being overwritten by them.
        JoinAndSync();
        controller->State().PlayerOrder = std::move(order);
        controller->State().UiPhase = OnlineMatch3UiPhase::InGame;
    }
    // Steps the clock in small frames. The 1e-9 keeps rounding in the running sum from adding a
    // frame: 0.2 s at 0.05 gives four steps, not five.
    void Frames(double seconds, double step = 0.05) {
        for (double t = 0; t + 1e-9 < seconds; t += step) Step(step);
    }
    // Hands the message straight to the view, past the network. The current match id is filled in
    // just where the message has none, so a test can address another match by naming it.
    void Deliver(Json message) {
        if (!message.contains("matchId")) message["matchId"] = controller->State().MatchId;
        view->Receive(message);
    }
    // The first step lets the view take up the current match before its catalogue arrives. The
    // second runs a frame with the catalogue in place.
    void Ready(Json messages = Json::array({Phrase("chat_hi", "سلام 👋"), Phrase("chat_bye", "خداحافظ")})) {
        Step(0.05);
        Deliver({{"type", "chat_config"}, {"config", Config(std::move(messages))}});
        Step(0.05);
    }
    // The comparison yields 0 or 1, which is added to the count. A payload without a type reads as
    // an empty one.
    std::size_t Sends(const std::string& type) const {
        std::size_t n = 0;
        for (const Json& s : sent) n += s.value("type", "") == type;
        return n;
    }
    // Leaves matchId out on purpose: Deliver adds the current one.
    Json Relay(std::int64_t sequence, std::string sender, std::string text = "سلام") {
        return Json{{"type", "chat_message"}, {"sequence", sequence}, {"senderId", std::move(sender)}, {"text", std::move(text)}};
    }
    // Stack 0 holds the local player's phrases and stack 1 those of the opponents. An index past
    // the end throws instead of reading beyond the list.
    OnlineQuickChatStack& Stack(std::size_t i) { return *view->Stacks.at(i).Get(); }

    // Set in SetUp from the reference Build returns; the fixture does not delete it.
    OnlineQuickChatView* view = nullptr;
    std::vector<Json> sent;
    bool connected = true;
    bool sendFails = false;
    std::string socketMatch;
};

// Each row starts from a chat that is ready, breaks one thing and expects two results: CanChat is
// false at once, and the next frame drops the catalogue, the match id and the toggle.
TEST_F(QuickChat, AvailabilityHasSevenConditionsInOrder) {
    Playing();
    Step(0.05);
    ASSERT_TRUE(view->CanChat());
    struct Row {
        const char* what;
        std::function<void()> breakIt;
    } rows[] = {
        {"not connected", [&] { connected = false; }},
        {"another socket match", [&] { socketMatch = "match-2"; }},
        {"not in game", [&] { controller->State().UiPhase = OnlineMatch3UiPhase::Countdown; }},
        {"finished", [&] { controller->State().GamePhase = "finished"; }},
        {"forfeit", [&] { controller->SetForfeitRequested(true); }},
        {"countdown", [&] { controller->IsPregameCountdownActive = true; }},
        {"disconnected phase", [&] { controller->State().ClientPhase = OnlineClientPhase::Disconnected; }},
        {"pregame lifecycle", [&] { controller->State().Lifecycle = "pregame"; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Joining again puts back the session state the previous row changed. The link's members,
        // the forfeit flag and the countdown flag are put back by hand at the end of the loop, or
        // the next row would fail at Ready.
        Playing();
        Ready();
        ASSERT_TRUE(view->Ready());
        row.breakIt();
        // Checked before any step: availability is worked out when asked, while the clearing below
        // needs a frame.
        EXPECT_FALSE(view->CanChat());
        Step(0.05);
        // Off: the chat of that match is gone.
        EXPECT_FALSE(view->Ready());
        EXPECT_TRUE(view->MatchId().empty());
        EXPECT_FALSE(view->ToggleButton->interactable());
        connected = true;
        socketMatch.clear();
        controller->SetForfeitRequested(false);
        controller->IsPregameCountdownActive = false;
    }
    Playing();
    // A lifecycle of "resolving" still allows chat, though "pregame" in the rows above does not.
    // Chat stays open while the board resolves.
    controller->State().Lifecycle = "resolving";
    EXPECT_TRUE(view->CanChat());
}

TEST_F(QuickChat, AtMostThreeCatalogueRequestsTwoSecondsApart) {
    Playing();
    Step(0.05);
    EXPECT_EQ(Sends("chat_config"), 1u);
    // 1.9 s after the first request is still inside the 2 s gap; the next 0.2 s brings it to 2.1 s
    // and lets the second one out.
    Frames(1.9);
    EXPECT_EQ(Sends("chat_config"), 1u);
    Frames(0.2);
    EXPECT_EQ(Sends("chat_config"), 2u);
    Frames(2.1);
    EXPECT_EQ(Sends("chat_config"), 3u);
    EXPECT_EQ(view->StatusText(), T::Connecting);
    // Five more gaps pass without a fourth request, so a silent server is not asked for ever.
    Frames(10);
    EXPECT_EQ(Sends("chat_config"), 3u);
    EXPECT_FALSE(view->Ready());

    // A failed send says so; the third still says "connecting".
    Playing();
    // The reset gives the view its three requests back. Clearing the record as well makes the
    // counts below start from zero.
    view->ResetSession();
    sent.clear();
    sendFails = true;
    Step(0.05);
    EXPECT_EQ(view->StatusText(), T::ConnectFailed);
    // 4.2 s holds two gaps of 2 s, so the second and third requests go out here. All three fail,
    // and a failed one uses up an attempt like any other.
    Frames(4.2);
    EXPECT_EQ(Sends("chat_config"), 3u);
    EXPECT_EQ(view->StatusText(), T::Connecting);

    // A catalogue makes it ready; a second one changes nothing.
    sendFails = false;
    // The three requests are spent by now; a catalogue that arrives late is still taken.
    Deliver({{"type", "chat_config"}, {"config", Config(Json::array({Phrase("chat_a", "یک")}))}});
    ASSERT_TRUE(view->Ready());
    Deliver({{"type", "chat_config"}, {"config", Config(Json::array({Phrase("chat_b", "دو"), Phrase("chat_c", "سه")}))}});
    ASSERT_EQ(view->ActiveButtons().size(), 1u);
    EXPECT_EQ(view->ActiveButtons()[0]->Id(), "chat_a");
}

// Two levels of refusal: a fault in the catalogue's frame (version, list, size) throws and rejects
// it whole, while a bad phrase is skipped and the rest are kept.
TEST_F(QuickChat, TheCatalogueParse) {
    for (const Json& bad : {Config(Json::array(), 0), Config(Json::array(), "1"), Json{{"version", 1}}, Config(Json::array(), 1.5),
                            Config(Json(std::vector<Json>(201, Phrase("chat_x", "x")))), Json::array()}) {
        EXPECT_THROW(Catalog::Parse(bad), OnlineQuickChatFormatError) << bad.dump().substr(0, 60);
    }
    // 200 entries is the largest list accepted. The limit counts entries as they arrive, before
    // repeats are dropped: the 201 refused above all share one id.
    EXPECT_NO_THROW(Catalog::Parse(Config(Json(std::vector<Json>(200, Phrase("chat_x", "x"))))));
    // Pairs on either side of each limit. An id is "chat_" plus 1 to 59 characters, here in lower
    // case; a text may have 240 units but not 241, may not be blank (a no-break space counts as
    // blank) and may not hold an angle bracket. The enabled member must be a real boolean, so a
    // missing one or the string "true" skips the phrase.
    const Json messages = Json::array({
        Phrase("chat_dup", "off", 0, false), Phrase("chat_dup", "on"),  // a repeat skips both
        Phrase("chat_two", "دو", 2), Phrase("chat_one", "یک", 1), Phrase("chat_none", "هیچ"),
        Phrase("chat_b_tie", "ب", 1), Phrase("chat_a_tie", "الف", 1),
        Phrase("Chat_upper", "x"), Phrase("chat_", "x"), Phrase("chat_" + std::string(60, 'a'), "x"),
        Phrase("chat_" + std::string(59, 'a'), "ok59"),
        Phrase("chat_blank", " \t\u00A0"), Phrase("chat_tag", "a<b"), Phrase("chat_gt", "a>b"),
        Phrase("chat_long", std::string(241, 'x')), Phrase("chat_max", std::string(240, 'x')),
        Phrase("chat_emoji_long", std::string(119, 'x') + "👋"),  // 121 units… fine
        Json{{"id", "chat_nostate"}, {"text", "x"}}, Json{{"id", 5}, {"text", "x"}, {"enabled", true}}, Json("not an object"),
        Json{{"id", "chat_enabled_string"}, {"text", "x"}, {"enabled", "true"}},
    });
    std::vector<std::string> ids;
    for (const auto& e : Catalog::Parse(Config(messages))) ids.push_back(e.Id);
    // Sorted by order, then by id. The four without an order come before those with order 1, and
    // the three that tie at 1 fall into id order: a_tie, b_tie, one.
    const std::vector<std::string> expected = {"chat_" + std::string(59, 'a'), "chat_emoji_long", "chat_max", "chat_none",
                                               "chat_a_tie", "chat_b_tie", "chat_one", "chat_two"};
    EXPECT_EQ(ids, expected);
    // The emoji lies outside the basic plane and takes two UTF-16 units, so 2 + 2 = 4. It is
    // neither the three characters nor the six UTF-8 bytes.
    EXPECT_EQ(Catalog::Utf16Length("👋ab"), 4u);
    EXPECT_EQ(Catalog::Utf16Length("سلام"), 4u);
    // 240 units with an emoji at the end still fits; 241 does not.
    EXPECT_EQ(Catalog::Parse(Config(Json::array({Phrase("chat_e", std::string(238, 'x') + "👋")}))).size(), 1u);
    // 239 + 2 = 241 units. The phrase is left out whole, not cut to fit, and the parse does not
    // throw.
    EXPECT_TRUE(Catalog::Parse(Config(Json::array({Phrase("chat_e", std::string(239, 'x') + "👋")}))).empty());

    // Empty: ready, no buttons, the toggle stays off.
    Playing();
    Ready(Json::array());
    EXPECT_TRUE(view->Ready());
    EXPECT_TRUE(view->ActiveButtons().empty());
    EXPECT_EQ(view->StatusText(), T::NoPhrases);
    EXPECT_FALSE(view->ToggleButton->interactable());
    // Refused: not ready, said so.
    view->ResetSession();
    Step(0.05);
    // Version 0 makes Parse throw, yet Deliver returns normally: the view turns the exception into
    // a status text.
    Deliver({{"type", "chat_config"}, {"config", Config(Json::array(), 0)}});
    EXPECT_FALSE(view->Ready());
    EXPECT_EQ(view->StatusText(), T::CatalogueUnreadable);
    Deliver({{"type", "chat_config"}, {"config", Json::array()}});
    EXPECT_FALSE(view->Ready());
}

// Angle brackets in the input become the look-alike quotes U+2039 and U+203A, so a tag typed by a
// player shows as text; the real tags in the output come from the conversion. Control and
// direction characters are dropped. Pairs of ** turn bold and an unpaired one stays: in "***a**"
// the first star is left over, giving "*<b>a</b>". A bold name after "Username:" takes that label
// into the bold and starts a new line.
TEST_F(QuickChat, DisplayText) {
    const struct {
        std::string in, out;
    } rows[] = {
        {"a<b>c", "a\u2039b\u203Ac"},
        {std::string("x\x01y\ty\u202Ez\u2066w", 0) + "x\u0001y" + "\u202Ez\u2069", "xyz"},
        {"سلام Username:**علی** !", "سلام \n<b>Username:علی</b> !"},
        {"**bold** and **", "<b>bold</b> and **"},
        {"***a**", "*<b>a</b>"},
        {"👋👏🔥😎😉😏😄🎮", "<sprite=0><sprite=1><sprite=2><sprite=3><sprite=4><sprite=5><sprite=6><sprite=7>"},
        {"<sprite=1>", "\u2039sprite=1\u203A"},
        {"", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(Catalog::DisplayText(row.in), row.out) << row.in;
}

TEST_F(QuickChat, ButtonsSendsAndStatuses) {
    Playing();
    Ready(Json::array({Phrase("chat_me", "{USERNAME} اینجاست"), Phrase("chat_a", "آ"),
                       Phrase("chat_long", std::string(200, 'm'))}));
    // By id: chat_a, chat_long, chat_me.
    const auto buttons = view->ActiveButtons();
    ASSERT_EQ(buttons.size(), 3u);
    ASSERT_EQ(buttons[2]->Id(), "chat_me");
    const std::string named = buttons[2]->Label->text();
    // The placeholder is filled with a fixed text on the button, while the send below carries just
    // the phrase's id.
    EXPECT_NE(named.find(T::MyUsername), std::string::npos) << named;
    EXPECT_EQ(named.find("{USERNAME}"), std::string::npos) << named;
    // These pin the two ends tried here: one letter gives a width of 135, two hundred letters give
    // 350.
    EXPECT_EQ(buttons[0]->Layout->preferredWidth(), 135);
    EXPECT_EQ(buttons[1]->Layout->preferredWidth(), 350);
    EXPECT_TRUE(view->ToggleButton->interactable());

    // The tray opens and closes.
    view->Toggle();
    EXPECT_TRUE(view->Tray->activeSelf());
    view->Toggle();
    EXPECT_FALSE(view->Tray->activeSelf());

    view->Toggle();
    buttons[0]->Button->Press();
    Step(0.5);
    EXPECT_FALSE(buttons[0]->Button->interactable());
    // Called directly, past the disabled button, to show that Send itself keeps the gap.
    view->Send("chat_me");  // within 0.8 s: not sent
    ASSERT_EQ(Sends("chat_send"), 1u);
    EXPECT_EQ(sent.back(), (Json{{"type", "chat_send"}, {"messageId", "chat_a"}, {"sequence", 1}}));
    // Compares the serialized text as well, which fixes the order of the members and the absence
    // of spaces.
    EXPECT_EQ(sent.back().dump(), R"({"type":"chat_send","messageId":"chat_a","sequence":1})");
    // 0.5 + 0.35 = 0.85 s since the press, just past the 0.8 s gap.
    Step(0.35);
    EXPECT_TRUE(buttons[0]->Button->interactable());
    sendFails = true;
    view->Send("chat_a");
    // The send refused by the gap took no number, so this one is 2. It fails, but its number is
    // spent: the next send, in the new match, is 3.
    EXPECT_EQ(sent.back()["sequence"], 2);
    EXPECT_EQ(view->StatusText(), T::SendFailed);
    sendFails = false;
    Deliver({{"type", "chat_error"}, {"reason", "rate_limited"}});
    EXPECT_EQ(view->StatusText(), T::RateLimited);
    Deliver({{"type", "chat_error"}, {"reason", "unknown_message"}});
    EXPECT_EQ(view->StatusText(), T::Unavailable);
    // The status lasts about 3 s from the latest one: still there after 2.9 s, gone after 3.1 s.
    Frames(2.9);
    EXPECT_TRUE(view->StatusShown());
    Frames(0.2);
    EXPECT_FALSE(view->StatusShown());

    // A new match: a fresh chat, the sequence goes on.
    JoinAndSync();
    // The socket's match and the controller's must change together, because chat is off while they
    // differ.
    socketMatch = "match-2";
    controller->State().MatchId = "match-2";
    controller->State().UiPhase = OnlineMatch3UiPhase::InGame;
    Step(0.05);
    EXPECT_EQ(view->MatchId(), "match-2");
    EXPECT_FALSE(view->Ready());
    Ready();
    Frames(1);
    view->Send("chat_hi");
    EXPECT_EQ(sent.back()["sequence"], 3);
    // The counter belongs to the view, not to the match, so a new match does not start it at 1
    // again.
    EXPECT_EQ(view->SendSequence(), 3);
}

TEST_F(QuickChat, RelayedPhrasesGoToTheirStacks) {
    Playing();
    Ready();
    std::vector<std::tuple<std::size_t, std::string, std::string>> shown;
    auto sub = view->PhraseShown.Subscribe(
        [&](std::size_t stack, const std::string& sender, const std::string& text) { shown.emplace_back(stack, sender, text); });
    // A sequence must be above the last one taken: 5 is shown, the second 5 and the 4 are dropped,
    // and 6 is shown. That makes two.
    for (int s : {5, 5, 4, 6}) Deliver(Relay(s, s == 6 ? "me" : "rival"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], std::make_tuple(std::size_t{1}, std::string("rival"), std::string("سلام")));
    EXPECT_EQ(std::get<0>(shown[1]), 0u);
    // A stranger advances the counter; bad members, long or empty texts, another match: dropped.
    Deliver(Relay(7, "stranger"));
    // The stranger's message was not shown but moved the counter to 7, so a 7 from a real player
    // now counts as a repeat.
    Deliver(Relay(7, "rival"));
    Deliver(Json{{"type", "chat_message"}, {"sequence", "8"}, {"senderId", "rival"}, {"text", "x"}});
    Deliver(Json{{"type", "chat_message"}, {"sequence", 9}, {"senderId", "rival"}, {"text", 5}});
    Deliver(Relay(10, "rival", std::string(513, 'x')));
    Deliver(Relay(11, "rival", ""));
    Deliver(Relay(12, "rival", std::string(100000, 'x')));
    Deliver(Json{{"type", "chat_message"}, {"matchId", "match-other"}, {"sequence", 20}, {"senderId", "rival"}, {"text", "x"}});
    Deliver(Json{{"type", "chat_config"}, {"config", Json::array()}});
    EXPECT_EQ(shown.size(), 2u);
    // 512 units is the longest text accepted; 513 was dropped above. Sequence 13 lies above every
    // number used so far for this match.
    Deliver(Relay(13, "rival", std::string(512, 'x')));
    EXPECT_EQ(shown.size(), 3u);
    // The other match's message left the counter alone.
    Deliver(Relay(14, "rival"));
    EXPECT_EQ(shown.size(), 4u);

    // Four players: every opponent to stack 1, named.
    shown.clear();
    // After the reset a sequence of 1 counts as new, although 14 was the last one taken.
    view->ResetSession();
    Playing({"p1", "me", "p3", "p4"});
    // Clearing the labels leaves p4 without a name, which brings out the general word for an
    // opponent below.
    controller->State().PlayerLabels.clear();
    controller->State().PlayerLabels["p1"] = "سارا";
    Ready();
    Deliver(Relay(1, "p1"));
    Deliver(Relay(2, "p4"));
    Deliver(Relay(3, "me"));
    ASSERT_EQ(shown.size(), 3u);
    // With more than one opponent sharing a stack, the text is prefixed with the sender's name.
    // The event's sender stays the id, and the local player's own phrase gets no prefix.
    EXPECT_EQ(shown[0], std::make_tuple(std::size_t{1}, std::string("p1"), std::string("سارا: سلام")));
    EXPECT_EQ(shown[1], std::make_tuple(std::size_t{1}, std::string("p4"), std::string(T::Opponent) + ": سلام"));
    EXPECT_EQ(shown[2], std::make_tuple(std::size_t{0}, std::string("me"), std::string("سلام")));
    Step(0.05);
    EXPECT_EQ(view->Stacks[0]->sceneObject().GetComponent<Platform::UI::RectTransform>()->anchoredPosition().y, -270);

    // A lost connection empties everything.
    view->Disconnected("gone");
    // The counts are unsigned, so a sum of zero means each of the four is zero.
    EXPECT_EQ(Stack(0).PendingCount() + Stack(0).VisibleCount() + Stack(1).PendingCount() + Stack(1).VisibleCount(), 0u);
    EXPECT_FALSE(view->Tray->activeSelf());
    sent.clear();
    Step(0.05);
    // The link still reports a connection, so the next frame opens the chat afresh and asks for
    // the catalogue again.
    EXPECT_EQ(Sends("chat_config"), 1u);
    EXPECT_EQ(view->Stacks[0]->sceneObject().GetComponent<Platform::UI::RectTransform>()->anchoredPosition().y, -270);
}

TEST_F(QuickChat, AStackShowsABurstAsATrickle) {
    Playing();
    Ready();
    Step(0.05);
    EXPECT_EQ(view->Stacks[1]->sceneObject().GetComponent<Platform::UI::RectTransform>()->anchoredPosition().y, -184);
    for (int i = 1; i <= 20; ++i) Deliver(Relay(i, "rival", "پیام " + std::to_string(i)));
    auto& stack = Stack(1);
    // No frame has run since the twenty arrived, so nothing is shown yet. The queue holds sixteen
    // and drops from its old end.
    EXPECT_EQ(stack.PendingCount(), 16u);
    Step(0.01);
    EXPECT_EQ(stack.VisibleCount(), 1u);
    // The first shown is the fifth sent: the oldest four were dropped.
    const auto text = [](OnlineQuickChatBubble* b) { return b->Label->text(); };
    // The label shows Persian digits, so the expected text goes through the same conversion.
    EXPECT_EQ(text(stack.Visible()[0]), OnlineMatch3RtlLabel::PersianDigits("پیام 5"));
    Step(0.2);
    EXPECT_EQ(stack.VisibleCount(), 1u);
    // The first bubble appeared 0.27 s ago, past the 0.26 s between two bubbles; at the check
    // before it was 0.2 s.
    Step(0.07);
    EXPECT_EQ(stack.VisibleCount(), 2u);
    Frames(0.8, 0.01);
    EXPECT_EQ(stack.VisibleCount(), 4u);
    // All sixteen shown by 16 x 0.26 s, four at a time; the rows settle.
    Frames(3.4, 0.01);
    EXPECT_EQ(stack.PendingCount(), 0u);
    EXPECT_EQ(stack.VisibleCount(), 4u);
    // Visible lists the newest first, so the last phrase sent is at index 0 and older ones are
    // pushed down the rows.
    EXPECT_EQ(text(stack.Visible()[0]), OnlineMatch3RtlLabel::PersianDigits("پیام 20"));
    Frames(0.3, 0.01);
    const auto rows = stack.Visible();
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Each row lies 78 lower, 0.09 smaller and 0.2 fainter than the one before. The fourth (i
        // = 3) ends at y -234, scale 0.73 and alpha 0.4.
        EXPECT_NEAR(rows[i]->Rect->anchoredPosition().y, -78.f * static_cast<float>(i), 0.01);
        EXPECT_NEAR(rows[i]->sceneObject().localScale().x, 1 - 0.09f * static_cast<float>(i), 0.001);
        EXPECT_NEAR(rows[i]->Group->alpha(), 1 - 0.2f * static_cast<float>(i), 0.001);
    }
    // Pooled: four shown at a time, a few more while they fade.
    EXPECT_LE(stack.PoolSize(), 6u);
    // Each lives 6 s.
    Frames(6.5, 0.05);
    EXPECT_EQ(stack.VisibleCount(), 0u);
}

// A Persian bubble with an emoji sprite, drawn (GLIMMARK_UPDATE_DOCS=1 writes docs/online-quick-chat.png).
TEST_F(QuickChat, AFrameShowsAPersianBubbleWithItsEmoji) {
    auto& screen = MakeObject("ChatCanvas");
    Platform::UI::EnsureRectTransform(screen);
    auto& canvas = screen.AddComponent<Platform::UI::Canvas>();
    canvas.SetRenderMode(Platform::UI::RenderMode::ScreenSpaceOverlay);
    auto& scaler = screen.AddComponent<Platform::UI::CanvasScaler>();
    scaler.uiScaleMode = Platform::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = {720, 1280};
    // Moves the view SetUp built under the canvas made here, so that the captured frame draws it.
    view->sceneObject().SetParent(&screen, false);
    Playing();
    Ready();
    Deliver(Relay(1, "rival", "آفرین، خوب بازی کردی 👏"));
    Deliver(Relay(2, "me", "داغ کردی! 🔥"));
    // Gives both bubbles time to appear before the capture. They go to different stacks, so
    // neither waits for the other.
    Frames(1);
    const Platform::Image frame = host().CaptureFrame();
    ASSERT_FALSE(frame.empty());
    // Any value of the variable writes the picture, since just its presence is tested. An ordinary
    // run leaves the docs alone.
    if (std::getenv("GLIMMARK_UPDATE_DOCS")) {
        const auto docs = Platform::Resources::AssetRoot().parent_path() / "docs";
        ASSERT_TRUE(frame.SavePng((docs / "online-quick-chat.png").string()));
    }
    // The emoji art's yellow and orange are on the screen.
    int warm = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const Platform::Color c = frame.GetPixel(x, y);
            // Adds 1 for a pixel with strong red, middling green and little blue. An orange of
            // (1.0, 0.6, 0.1) counts; white fails on green and on blue.
            warm += c.r > 0.9f && c.g > 0.35f && c.g < 0.85f && c.b < 0.35f;
        }
    // A low floor instead of an exact count, so small changes in scaling or smoothing do not fail
    // the test while a missing sprite does.
    EXPECT_GT(warm, 40);
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
