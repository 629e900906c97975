// The paid direct message (server/chat_messages.lua) on the local server, through the chat host:
// A is the hub's player, B a client and socket of its own. The one charge per request id, the
// must-join refusal and its resend, too few coins, the sender's own push with the reply's id, the
// client's own socket send refused while a ping still answers, and the send's bounds table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "chat/application/chat_application_service.h"
#include "chat/application/chat_service_host.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "chat/services/chat_messaging_service.h"
#include "economy/chat_ui_strings.h"
#include "economy/economy_service.h"
#include "platform/app/headless_host.h"
#include "server/analytics/player_activity_telemetry.h"
#include "two_player_fixture.h"

namespace Quillmoor::Chat::Testing {
namespace {

using namespace HubTest;
using Application::ChatServiceHost;
using Application::ChatUiStrings;
using Infrastructure::ChatChannelKind;
using Json = nlohmann::json;
namespace PN = Platform::Nakama;

class MessagesModuleTest : public TwoPlayerFixture {
protected:
    std::shared_ptr<ChatServiceHost> host = std::make_shared<ChatServiceHost>();
    std::vector<PN::ChannelMessage> atB;
    Platform::ScopedConnection onB;

    void SetUp() override {
        HubFixture::SetUp();
        ConnectBoth("messages-device-b-0001", [this](PN::Socket& socket) {
            onB = socket.OnChannelMessage([this](const PN::ChannelMessage& m) { atB.push_back(m); });
        });
        if (HasFatalFailure()) return;
        Coins(a, 100);
    }
    void TearDown() override {
        socketB.reset();
        host->Dispose();
        host.reset();
        TwoPlayerFixture::TearDown();
    }
    // The account wallet's coins set to `coins`.
    void Coins(const std::string& user, int coins) {
        server.Core().Data().UpdateWallet(user, Json{{"coins", coins - CoinsOf(user)}});
    }
    int CoinsOf(const std::string& user) {
        auto account = server.Core().Data().FindAccount(user);
        return account ? Json::parse(account->wallet).value("coins", 0) : -1;
    }
    std::string DirectId() const { return "4." + std::min(a, b->UserId()) + "." + std::max(a, b->UserId()) + "."; }
    Json Send(const std::string& requestId, const std::string& text = "hi") {
        const Json payload = {{"requestId", requestId},          {"channelId", DirectId()}, {"channelKind", "direct"},
                              {"targetUserId", b->UserId()},      {"groupId", nullptr},
                              {"content", {{"v", 1}, {"text", text}}}};
        auto reply = Run(hub->Client()->RpcAsync(*hub->Session(), "chat_send_message", payload.dump()));
        return Json::parse(reply.payload);
    }
    std::size_t Stored() {
        auto list = Run(hub->Client()->ListChannelMessagesAsync(*hub->Session(), DirectId(), 100, false));
        return list.messages.size();
    }
    void JoinBoth() {
        ASSERT_TRUE(Run(host->OpenDirectChatAsync(b->UserId())).Success);
        Run(socketB->JoinChatAsync(a, PN::ChannelType::DirectMessage, true));
        Advance(100ms);
    }
};

TEST_F(MessagesModuleTest, ARequestIdIsChargedAndDeliveredOnceAndAMustJoinRefusalIsNotKept) {
    const std::string id = Services::ChatMessagingService::NewRequestId();
    const Json refused = Send(id);
    EXPECT_EQ(refused.value("error_code", ""), "CHANNEL_NOT_JOINED");
    EXPECT_EQ(refused.value("error", ""), "sender must join first");
    EXPECT_EQ(CoinsOf(a), 100);
    JoinBoth();
    const Json first = Send(id);
    ASSERT_TRUE(first.value("success", false)) << first.dump();
    EXPECT_EQ(first.value("coinBalance", 0), 95);
    const Json repeat = Send(id);
    EXPECT_EQ(repeat, first);
    Advance(200ms);
    EXPECT_EQ(CoinsOf(a), 95);
    EXPECT_EQ(Stored(), 1u);
    ASSERT_EQ(atB.size(), 1u);
    EXPECT_EQ(atB[0].messageId, first.value("messageId", ""));
    EXPECT_EQ(atB[0].senderId, a);
    EXPECT_TRUE(atB[0].persistent);
}

TEST_F(MessagesModuleTest, TooFewCoinsAndBadPayloadsPostAndChargeNothing) {
    JoinBoth();
    Coins(a, 3);
    const Json poor = Send(Services::ChatMessagingService::NewRequestId());
    EXPECT_EQ(poor.value("error_code", ""), "INSUFFICIENT_COINS");
    EXPECT_EQ(poor.value("coinBalance", -1), 3);
    Coins(a, 100);
    const std::vector<std::string> bad = {
        "not json",
        R"({"requestId":"r1"})",
        R"({"requestId":"r2","channelId":"4.x.y.","channelKind":"direct","targetUserId":5,"content":{"v":1,"text":"hi"}})",
        R"({"requestId":"r3","channelId":"4.x.y.","channelKind":"group","groupId":"g","content":{"v":1,"text":"hi"}})",
    };
    for (const auto& payload : bad) {
        auto reply = Run(hub->Client()->RpcAsync(*hub->Session(), "chat_send_message", payload));
        EXPECT_FALSE(Json::parse(reply.payload).value("success", true)) << payload;
    }
    // The channel of other users, and a target that does not match the channel.
    Json other = {{"requestId", "r4"}, {"channelId", "4.0a000000-0000-4000-8000-00000000000a.0c000000-0000-4000-8000-00000000000c."},
                  {"channelKind", "direct"}, {"targetUserId", b->UserId()}, {"content", {{"v", 1}, {"text", "hi"}}}};
    EXPECT_EQ(Json::parse(Run(hub->Client()->RpcAsync(*hub->Session(), "chat_send_message", other.dump())).payload)
                  .value("error", ""),
              "invalid payload");
    EXPECT_EQ(Send("r5", std::string(501, 'x')).value("error", ""), "message too long");
    EXPECT_EQ(CoinsOf(a), 100);
    EXPECT_EQ(Stored(), 0u);
}

TEST_F(MessagesModuleTest, AClientsOwnSocketSendIsRefusedAndTheSocketStaysOpen) {
    JoinBoth();
    auto own = socketB->WriteChatMessageAsync(DirectId(), R"({"v":1,"text":"free"})");
    ASSERT_TRUE(Finish(own));
    ASSERT_TRUE(own.IsFaulted());
    try {
        std::rethrow_exception(own.Exception());
    } catch (const PN::SocketError& e) {
        EXPECT_EQ(static_cast<int>(e.Code()), 7);
    }
    auto ping = socketB->PingAsync();
    ASSERT_TRUE(Finish(ping));
    EXPECT_TRUE(ping.IsCompletedSuccessfully());
    auto room = Run(socketB->JoinChatAsync("lobby", PN::ChannelType::Room, false));
    auto roomSend = socketB->WriteChatMessageAsync(room.id, R"({"v":1,"text":"hello room"})");
    ASSERT_TRUE(Finish(roomSend));
    EXPECT_TRUE(roomSend.IsCompletedSuccessfully());
    EXPECT_EQ(Stored(), 0u);
}

// The host's send: the bounds, trimming, an unregistered channel and the peer from the store.
TEST_F(MessagesModuleTest, SendBoundsTrimmingAndChannels) {
    JoinBoth();
    // The local echo and the server's copy on the sender's own socket, by message id.
    std::map<std::string, std::vector<std::string>> own;
    auto c = host->MessageReceived.Subscribe([&](auto& m) {
        if (m->IsOutgoing) own[m->MessageId].push_back(m->Text);
    });
    const std::string channel = DirectId();
    struct Case {
        std::string text;
        bool ok;
    };
    const std::vector<Case> cases = {{std::string(500, 'a'), true},
                                     {std::string(501, 'a'), false},
                                     {"  " + std::string(497, 'b') + "  ", false},
                                     {"  padded  ", true},
                                     {"   ", false}};
    for (const auto& k : cases) {
        server.ClearRequests();
        auto r = Run(host->SendMessageAsync(channel, k.text));
        EXPECT_EQ(r.Success, k.ok) << k.text.size();
        if (!k.ok) {
            EXPECT_TRUE(server.Requests("http", "POST").empty());
        }
    }
    Advance(200ms);
    // One id for the echo and the push: the screens show one bubble.
    ASSERT_EQ(own.size(), 2u);
    std::vector<std::string> texts;
    for (auto& [id, seen] : own) {
        ASSERT_EQ(seen.size(), 2u) << id;
        EXPECT_EQ(seen[0], seen[1]);
        texts.push_back(seen[0].size() == 500 ? "500" : seen[0]);
    }
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"500", "padded"}));
    EXPECT_EQ(CoinsOf(a), 90);
    EXPECT_EQ(Run(host->SendMessageAsync("4.unknown.", "hi")).ErrorMessage, ChatUiStrings::ChannelNotJoined());
    // A direct channel registered without its peer takes it from the store's conversation.
    host->Channels().Register(channel, "", ChatChannelKind::Direct);
    EXPECT_TRUE(Run(host->SendMessageAsync(channel, "again")).Success);
    host->Store().SetDirectConversations(nullptr, false);
    EXPECT_EQ(Run(host->SendMessageAsync(channel, "lost")).ErrorMessage, ChatUiStrings::ChannelNotJoined());
    // Edits are held to the same bound before any socket call; a blank one is refused too.
    EXPECT_EQ(Run(host->EditMessageAsync(channel, "m", std::string(501, 'a'))).ErrorMessage,
              ChatUiStrings::MessageTooLong());
    EXPECT_EQ(Run(host->EditMessageAsync(channel, "m", " ")).ErrorMessage, ChatUiStrings::EmptyMessage());
}


// Edits and removals travel over the socket: B sees A's edit and removal; B cannot change A's message.
TEST_F(MessagesModuleTest, EditAndDeleteReachThePeer) {
    JoinBoth();
    auto sent = Run(host->SendMessageAsync(DirectId(), "first"));
    ASSERT_TRUE(sent.Success) << sent.ErrorMessage;
    Advance(200ms);
    ASSERT_EQ(atB.size(), 1u);
    auto edit = Run(host->EditMessageAsync(DirectId(), sent.MessageId, " second "));
    ASSERT_TRUE(edit.Success) << edit.ErrorMessage;
    Advance(200ms);
    ASSERT_EQ(atB.size(), 2u);
    EXPECT_EQ(atB[1].code, 1);
    const auto parsed = Infrastructure::ChatMessageMapper::ParseContent(atB[1].content);
    EXPECT_EQ(parsed.Text, "second");
    EXPECT_TRUE(parsed.Edited);
    auto theirs = socketB->UpdateChatMessageAsync(DirectId(), sent.MessageId, R"({"v":1,"text":"mine now"})");
    ASSERT_TRUE(Finish(theirs));
    ASSERT_TRUE(theirs.IsFaulted());
    EXPECT_EQ(Services::ChatMessagingService::MapSocketError(theirs.Exception()),
              "Could not find message to update in channel history");
    auto removed = Run(host->DeleteMessageAsync(DirectId(), sent.MessageId));
    ASSERT_TRUE(removed.Success) << removed.ErrorMessage;
    Advance(200ms);
    ASSERT_EQ(atB.size(), 3u);
    EXPECT_EQ(atB[2].code, 2);
    EXPECT_EQ(Stored(), 0u);
}


// The must-join refusal: exactly one reopen and one resend with the same request id, one charge.
TEST_F(MessagesModuleTest, TheMustJoinRefusalReopensAndResendsOnce) {
    Run(socketB->JoinChatAsync(a, PN::ChannelType::DirectMessage, true));
    ASSERT_TRUE(Run(hub->Socket()->JoinChatAsync(b->UserId(), PN::ChannelType::DirectMessage, true)).id == DirectId());
    // Registered, but the sender's presence is gone (left on the server's side).
    Run(hub->Socket()->LeaveChatAsync(DirectId()));
    host->Channels().Register(DirectId(), b->UserId(), ChatChannelKind::Direct);
    server.ClearRequests();
    auto r = Run(host->SendMessageAsync(DirectId(), "after rejoin"));
    ASSERT_TRUE(r.Success) << r.ErrorMessage;
    std::vector<std::string> ids;
    for (auto& q : server.Requests("http", "POST"))
        if (q.path == "/v2/rpc/chat_send_message") ids.push_back(Json::parse(Json::parse(q.body).get<std::string>()).value("requestId", ""));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);
    EXPECT_EQ(server.Requests("ws", "channel_join").size(), 1u);
    EXPECT_EQ(CoinsOf(a), 95);
    Advance(200ms);
    EXPECT_EQ(Stored(), 1u);
}

// Replies the server may give: no message id (a local echo id), only "message_id", too few coins.
TEST_F(MessagesModuleTest, RepliesWithoutAnIdOrWithoutCoins) {
    JoinBoth();
    std::vector<std::string> echoed;
    auto c = host->MessageReceived.Subscribe([&](auto& m) {
        if (m->IsOutgoing) echoed.push_back(m->MessageId);
    });
    int calls = 0;
    std::string reply;
    server.SetRpc("chat_send_message", [&](const auto&...) {
        ++calls;
        return reply;
    });
    reply = R"({"success":true})";
    ASSERT_TRUE(Run(host->SendMessageAsync(DirectId(), "a")).Success);
    ASSERT_EQ(echoed.size(), 1u);
    EXPECT_TRUE(std::regex_match(echoed[0], std::regex("local-[0-9a-f]{32}"))) << echoed[0];
    reply = R"({"success":true,"message_id":"only-snake","coinBalance":7,"coinSeq":3})";
    ASSERT_TRUE(Run(host->SendMessageAsync(DirectId(), "b")).Success);
    ASSERT_EQ(echoed.size(), 2u);
    EXPECT_EQ(echoed[1], "only-snake");
    calls = 0;
    reply = R"({"success":false,"error_code":"INSUFFICIENT_COINS","error":"sender must join first","coinBalance":1,"coinSeq":4})";
    auto poor = Run(host->SendMessageAsync(DirectId(), "c"));
    EXPECT_FALSE(poor.Success);
    EXPECT_TRUE(poor.InsufficientCoins);
    EXPECT_EQ(poor.EconomyErrorCode, "INSUFFICIENT_COINS");
    EXPECT_EQ(calls, 1);  // never resent
    // A must-join refusal after the one reopen and resend is the answer.
    calls = 0;
    server.ClearRequests();
    reply = R"({"success":false,"error_code":"CHANNEL_NOT_JOINED","error":"sender must join first"})";
    auto refused = Run(host->SendMessageAsync(DirectId(), "d"));
    EXPECT_FALSE(refused.Success);
    EXPECT_EQ(refused.EconomyErrorCode, "CHANNEL_NOT_JOINED");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(server.Requests("ws", "channel_join").size(), 1u);
}


// The largest edit the client lets through (500 units of a control character, which both JSON
// layers expand most, with a reply-to id and the longest channel id) fits one frame under the
// 4,096 bytes after which a real server closes the socket, and the local server takes it.
TEST_F(MessagesModuleTest, TheLargestEditFitsOneFrame) {
    const std::string text(500, '\x01');
    const std::string channel = "4." + std::string(36, 'f') + "." + std::string(36, 'f') + ".";
    const std::string content = Infrastructure::ChatMessageMapper::BuildContentJson(text, true, false,
                                                                                     std::string(36, 'e'));
    const Json envelope = {{"cid", "4294967295"},
                           {"channel_message_update",
                            {{"channel_id", channel}, {"message_id", std::string(36, 'd')}, {"content", content}}}};
    EXPECT_LT(envelope.dump().size(), 4096u);
    JoinBoth();
    auto sent = Run(host->SendMessageAsync(DirectId(), "x"));
    ASSERT_TRUE(sent.Success) << sent.ErrorMessage;
    auto edit = Run(host->EditMessageAsync(DirectId(), sent.MessageId, text));
    EXPECT_TRUE(edit.Success) << edit.ErrorMessage;
    Advance(200ms);
    EXPECT_TRUE(hub->IsSocketConnected());
    EXPECT_EQ(Run(host->EditMessageAsync(DirectId(), sent.MessageId, text + "\x01")).ErrorMessage,
              ChatUiStrings::MessageTooLong());
}


// The facade records "chat_sent" after a delivered send only.
TEST_F(MessagesModuleTest, TheFacadeRecordsASentMessageAfterSuccessOnly) {
    Analytics::PlayerActivityTelemetry::ResetForTests();
    Platform::HeadlessHost engine(Platform::HeadlessOptions{});
    Analytics::PlayerActivityTelemetry::Install();
    auto& telemetry = *Analytics::PlayerActivityTelemetry::Instance();
    telemetry.ClearQueue();
    Application::ChatApplicationService facade(host);
    JoinBoth();
    auto count = [&] {
        int n = 0;
        for (auto& e : telemetry.Queued()) n += e.type == "chat_sent";
        return n;
    };
    EXPECT_FALSE(Run(facade.SendMessageAsync(DirectId(), std::string(501, 'a'))).Success);
    EXPECT_EQ(count(), 0);
    EXPECT_TRUE(Run(facade.SendMessageAsync(DirectId(), "hello")).Success);
    EXPECT_EQ(count(), 1);
    Analytics::PlayerActivityTelemetry::ResetForTests();
}

}  // namespace
}  // namespace Quillmoor::Chat::Testing
