// The quick chat over the match socket: op-4 messages that the real module never sends, pushed by
// the scripted match, reach the view through the socket client; refused catalogues leave it
// waiting, a valid one with a repeated id makes it ready, and a relayed phrase joins stack 1.
#include <gtest/gtest.h>

#include <memory>

#include "online/network/online_match3_network_client.h"
#include "online/online_match3_controller.h"
#include "online/quick_chat/online_quick_chat_texts.h"
#include "online/quick_chat/online_quick_chat_view.h"
#include "platform/ui/rect_transform.h"
#include "support/online/socket_fixture.h"

namespace Quillmoor::Online::Testing {
namespace {

// The client, the controller and the view run on one real match connection, while the test scripts
// what the match sends. Each push is followed by pumping until the view reacts, because messages
// arrive asynchronously.
class QuickChatLoopback : public SocketFixture {};

TEST_F(QuickChatLoopback, CataloguesAndPhrasesArriveOverTheMatchSocket) {
    auto network = std::make_shared<OnlineMatch3NetworkClient>(HubFor(session));
    auto& root = MakeObject("OnlineMatch3Root");
    auto& controller = root.AddComponent<OnlineMatch3Controller>(network, HubFor(session));
    auto created = network->ConnectAndCreateMatchAsync(api, session);
    ASSERT_TRUE(Await(created) && created.Result()) << LogText();
    // Read only after the match was created. Every scripted message is sent to this id and carries
    // it.
    const std::string id = network->MatchId();
    // The mirror of a match in play.
    OnlineMatch3State& state = controller.State();
    // The state is filled in by hand before the view is bound, since no game is played here.
    // MatchId has to equal the id in the pushed messages, or they would count as another match's.
    state.MatchId = id;
    state.LocalPlayerId = session.UserId();
    state.PlayerOrder = {session.UserId(), "rival"};
    state.UiPhase = OnlineMatch3UiPhase::InGame;
    state.ClientPhase = OnlineClientPhase::WaitingForTurn;
    state.Lifecycle = "turn_active";
    auto& holder = MakeObject("InGame");
    Platform::UI::EnsureRectTransform(holder);
    OnlineQuickChatView& view = OnlineQuickChatView::Build(holder);
    view.Bind(controller);
    // The view asks for its catalogue after binding; waiting for that request keeps the first push
    // from arriving too early.
    ASSERT_TRUE(Pump([&] { return view.Requests() == 1; })) << LogText();
    ASSERT_TRUE(view.CanChat());

    auto push = [&](const Json& message) {
        Script(id, Json{{"push", Json::array({{{"op", 4}, {"data", message}}})}});
    };
    // Takes any JSON as the config, so a case can also pass something that is not an object.
    auto config = [&](Json c) { return Json{{"type", "chat_config"}, {"matchId", id}, {"config", std::move(c)}}; };
    const Json phrase = {{"id", "chat_x"}, {"text", "x"}, {"enabled", true}};
    // The refused cases are a version of 0, a version given as text, missing messages, 201
    // messages, and an array in place of the config object.
    for (const Json& refused : {config({{"version", 0}, {"messages", Json::array()}}), config({{"version", "1"}, {"messages", Json::array()}}),
                                config({{"version", 1}}), config({{"version", 1}, {"messages", Json(std::vector<Json>(201, phrase))}}),
                                config(Json::array())}) {
        // Each case starts from a reset session and waits for the request before pushing its
        // catalogue.
        view.ResetSession();
        ASSERT_TRUE(Pump([&] { return view.Requests() == 1; })) << LogText();
        push(refused);
        ASSERT_TRUE(Pump([&] { return view.StatusShown(); })) << refused.dump().substr(0, 80);
        EXPECT_EQ(view.StatusText(), OnlineQuickChatTexts::CatalogueUnreadable);
        EXPECT_FALSE(view.Ready());
    }
    // Another match's catalogue is not this one's.
    push(Json{{"type", "chat_config"}, {"matchId", "other"}, {"config", {{"version", 1}, {"messages", Json::array({phrase})}}}});
    // Neither chat_dup entry becomes a button: the first is disabled, and the enabled repeat does
    // not override it. A chat_x button would mean that the other match's catalogue had been taken.
    push(config({{"version", 1},
                 {"messages", Json::array({{{"id", "chat_dup"}, {"text", "a"}, {"enabled", false}},
                                           {{"id", "chat_dup"}, {"text", "b"}, {"enabled", true}},
                                           {{"id", "chat_ok"}, {"text", "سلام 👋"}, {"enabled", true}, {"order", 1}}})}}));
    ASSERT_TRUE(Pump([&] { return view.Ready(); })) << LogText();
    ASSERT_EQ(view.ActiveButtons().size(), 1u);
    EXPECT_EQ(view.ActiveButtons()[0]->Id(), "chat_ok");

    std::vector<std::string> shown;
    auto sub = view.PhraseShown.Subscribe([&](std::size_t stack, const std::string& sender, const std::string& text) {
        shown.push_back(std::to_string(stack) + " " + sender + " " + text);
    });
    // This message has a sequence given as text and the next one a number as its text. Both go out
    // before the valid one, so if either were shown, it would come first in the list and the
    // comparison would fail.
    push(Json{{"type", "chat_message"}, {"matchId", id}, {"sequence", "1"}, {"senderId", "rival"}, {"text", "x"}});
    push(Json{{"type", "chat_message"}, {"matchId", id}, {"sequence", 2}, {"senderId", "rival"}, {"text", 7}});
    push(Json{{"type", "chat_message"}, {"matchId", id}, {"sequence", 3}, {"senderId", "rival"}, {"text", "سلام 👋"}});
    ASSERT_TRUE(Pump([&] { return !shown.empty(); })) << LogText();
    // The rival stands at index 1 of PlayerOrder, and the phrase appears on stack 1.
    EXPECT_EQ(shown, std::vector<std::string>{"1 rival سلام 👋"});
}

}  // namespace
}  // namespace Quillmoor::Online::Testing
