// The chat's hot paths. Mapping a typical channel message (30 Persian characters, an RFC 3339
// time), target at most 5 us; translating a 200-character English error that matches no rule,
// target at most 2 us. The state store at scale (200 conversations, 50 channels of 200
// messages): a new message's upsert at most 5 us, a 200-message channel read at most 20 us, 200
// summaries sorted at most 50 us. Resolving 100 cached users (the avatar step against an
// in-memory profile look-up) at most 1 ms. The inbox: "chat_list_conversations" of 200 entries
// through the local server's core at most 5 ms; one "chat_mark_read" through our client on
// loopback, its read receipt at the peer included, at most 10 ms. The realtime bridge's path of
// one incoming message whose sender is cached (map, flags, name from the cache, raise) at most
// 20 us; counting the unread messages of a 30-message page at most 10 us.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "chat/infrastructure/chat_message_mapper.h"
#include "chat/infrastructure/chat_state_store.h"
#include "chat/infrastructure/chat_unread_calculator.h"
#include "chat/infrastructure/chat_user_resolver.h"
#include "chat/services/chat_realtime_bridge.h"
#include "local_server_client.h"
#include "platform/nakama/client.h"
#include "platform/nakama/socket.h"
#include "server_core.h"
#include "support/server_process.h"
#include "economy/chat_error_translator.h"
#include "economy/chat_ui_strings.h"

namespace {

using namespace Quillmoor;

void BM_FromApiTypicalMessage(benchmark::State& state) {
    Chat::Infrastructure::ChatApiChannelMessage api;
    api.ChannelId = "4.0b6f3e2a-1c4d-4e5f-8a9b-0c1d2e3f4a5b.9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a.";
    api.MessageId = "5e1c9a70-3b2d-4f6e-9a8b-7c6d5e4f3a2b";
    api.SenderId = "0b6f3e2a-1c4d-4e5f-8a9b-0c1d2e3f4a5b";
    api.Username = "reza_karimi";
    api.Content = R"({"v":1,"text":"سلام دوست من، امروز بازی کنیم؟","edited":false,"deleted":false})";
    api.CreateTime = "2026-12-27T19:27:49Z";
    for (auto _ : state) {
        auto model = Chat::Infrastructure::ChatMessageMapper::FromApi(&api, "9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a");
        benchmark::DoNotOptimize(model);
    }
}
BENCHMARK(BM_FromApiTypicalMessage);

void BM_TranslateUnmatchedEnglishText(benchmark::State& state) {
    (void)Chat::Application::ChatUiStrings::ErrorGeneric();  // the table is loaded once, before timing
    std::string text;
    while (text.size() < 200) text += "The server could not complete the request you made just now. ";
    text.resize(200);
    for (auto _ : state) {
        auto translated = Chat::Infrastructure::ChatErrorTranslator::TranslateMessage(text);
        benchmark::DoNotOptimize(translated);
    }
}
BENCHMARK(BM_TranslateUnmatchedEnglishText);

void BM_BridgeIncomingMessageCachedSender(benchmark::State& state) {
    Platform::Nakama::ChannelMessage push;
    push.channelId = "4.0b6f3e2a-1c4d-4e5f-8a9b-0c1d2e3f4a5b.9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a.";
    push.messageId = "5e1c9a70-3b2d-4f6e-9a8b-7c6d5e4f3a2b";
    push.senderId = "0b6f3e2a-1c4d-4e5f-8a9b-0c1d2e3f4a5b";
    push.username = "reza_karimi";
    push.content = R"({"v":1,"text":"سلام دوست من، امروز بازی کنیم؟"})";
    push.createTime = "2026-12-27T19:27:49Z";
    Chat::Infrastructure::ChatUserResolver users;
    users.EnsureCached(push.senderId)->DisplayName = "رضا";
    Platform::Event<const std::shared_ptr<Chat::Domain::ChatMessageModel>&> received;
    std::size_t seen = 0;
    auto c = received.Subscribe([&](auto& m) { seen += m->Text.size(); });
    for (auto _ : state) {
        Chat::Infrastructure::ChatApiChannelMessage api;
        api.ChannelId = push.channelId;
        api.MessageId = push.messageId;
        api.SenderId = push.senderId;
        api.Username = push.username;
        api.Content = push.content;
        api.CreateTime = push.createTime;
        auto model = Chat::Infrastructure::ChatMessageMapper::FromApi(&api, "9f8e7d6c-5b4a-4392-8170-6f5e4d3c2b1a");
        bool edited = false, deleted = false;
        Chat::Services::ChatRealtimeBridge::ReadFlags(push, edited, deleted);
        users.ApplyDisplayName(model.get());
        received.Raise(model);
    }
    benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_BridgeIncomingMessageCachedSender);

void BM_CountUnreadThirty(benchmark::State& state) {
    std::vector<std::shared_ptr<Chat::Domain::ChatMessageModel>> page;
    for (int i = 0; i < 30; ++i) {
        auto m = std::make_shared<Chat::Domain::ChatMessageModel>();
        m->MessageId = "5e1c9a70-3b2d-4f6e-9a8b-7c6d5e4f3a" + std::to_string(10 + i);
        m->CreateTimeUnix = 1798000000 + (29 - i) / 2;  // newest first, pairs share a second
        m->IsOutgoing = i % 3 == 0;
        page.push_back(m);
    }
    for (auto _ : state) {
        auto r = Chat::Infrastructure::ChatUnreadCalculator::CountUnread(page, page[20]->MessageId, 1798000004);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CountUnreadThirty);

// ---- the state store at scale ----

using Chat::Infrastructure::ChatStateStore;

std::string Id(const char* prefix, int n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s%07d-0000-4000-8000-000000000000", prefix, n);  // "a", "b": user ids
    return buffer;
}

std::shared_ptr<Chat::Domain::ChatMessageModel> Message(const std::string& channel, int n) {
    auto m = std::make_shared<Chat::Domain::ChatMessageModel>();
    m->MessageId = Id("m", n);
    m->ChannelId = channel;
    m->SenderUserId = "peer";
    m->Text = "سلام دوست من، امروز بازی کنیم؟";
    m->CreateTimeUnix = 1798000000 + n;
    return m;
}

struct FilledStore {
    ChatStateStore store;
    std::vector<ChatStateStore::Conversation> summaries;
    FilledStore() {
        for (int i = 0; i < 200; ++i) {
            auto s = std::make_shared<Chat::Domain::ChatConversationModel>();
            s->TargetUserId = Id("p", i);
            s->ChannelId = "4." + s->TargetUserId + ".";
            s->LastActivityUnix = 1798000000 + (i * 7919) % 1000;
            s->IsPinned = i % 17 == 0;
            summaries.push_back(s);
        }
        store.SetDirectConversations(&summaries, false);
        for (int c = 0; c < 50; ++c)
            for (int n = 0; n < 200; ++n) store.UpsertMessage(Message(summaries[c]->ChannelId, n), true);
    }
};

void BM_StoreUpsertNewMessage(benchmark::State& state) {
    FilledStore filled;
    const std::string channel = filled.summaries[7]->ChannelId;
    int n = 1000;
    std::vector<std::shared_ptr<Chat::Domain::ChatMessageModel>> fresh;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = Message(channel, n++);
        state.ResumeTiming();
        filled.store.UpsertMessage(m, true);
    }
}
BENCHMARK(BM_StoreUpsertNewMessage);

void BM_StoreChannelOf200(benchmark::State& state) {
    FilledStore filled;
    const std::string channel = filled.summaries[3]->ChannelId;
    for (auto _ : state) benchmark::DoNotOptimize(filled.store.GetChannelMessages(channel));
}
BENCHMARK(BM_StoreChannelOf200);

void BM_Sort200Summaries(benchmark::State& state) {
    FilledStore filled;
    std::vector<const Chat::Domain::ChatConversationModel*> list;
    for (auto& s : filled.summaries) list.push_back(s.get());
    for (auto _ : state) {
        state.PauseTiming();
        std::reverse(list.begin(), list.end());
        state.ResumeTiming();
        std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) {
            return ChatStateStore::CompareConversations(a, b) < 0;
        });
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_Sort200Summaries);

// ---- the resolver: 100 cached users, the avatar step in memory ----

void BM_Resolve100CachedUsers(benchmark::State& state) {
    UseLocalServer(7350);  // the cloud gate open; nothing connects
    Chat::Infrastructure::ChatUserResolver resolver({}, [](std::string id) {
        Server::PublicPlayerProfile p;
        p.UserId = std::move(id);
        p.Found = true;
        p.AvatarId = 1;
        return Platform::Task<Server::PublicPlayerProfile>::FromResult(p);
    });
    std::vector<std::string> ids;
    for (int i = 0; i < 100; ++i) ids.push_back(resolver.EnsureCached(Id("u", i))->UserId);
    for (auto _ : state) {
        auto resolve = resolver.ResolveManyAsync(ids);
        PumpUntil([&] { return resolve.IsCompleted(); });
        if (resolve.Result().size() != 100) return state.SkipWithError("not every user came back");
    }
}
BENCHMARK(BM_Resolve100CachedUsers)->Unit(benchmark::kMicrosecond);

// ---- the inbox module ----

void BM_ListConversationsOf200ThroughTheCore(benchmark::State& state) {
    GlimmarkServer::Core core;
    core.LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    const std::string me = core.SeedAccount("bench-inbox-owner", Id("a", 0), "owner").id;
    GlimmarkServer::RpcContext caller;
    caller.userId = me;
    for (int i = 0; i < 200; ++i) {
        const std::string peer = core.SeedAccount("bench-inbox-peer-" + std::to_string(i), Id("b", i), "").id;
        nlohmann::json upsert{{"peer_id", peer}, {"conversation_type", "dm"}, {"channel_id", "4." + peer + "."},
                              {"last_activity_unix", 1798000000 + i}, {"last_message_id", Id("m", i)},
                              {"last_message_preview", "سلام دوست من، امروز بازی کنیم؟"}};
        core.CallRpc("chat_upsert_conversation", caller, upsert.dump());
    }
    for (auto _ : state) {
        auto out = core.CallRpc("chat_list_conversations", caller, "{}");
        if (out.failure || out.payload.size() < 200 * 100) return state.SkipWithError("the list did not come back");
        benchmark::DoNotOptimize(out.payload.data());
    }
}
BENCHMARK(BM_ListConversationsOf200ThroughTheCore)->Unit(benchmark::kMicrosecond);

// The call's answer and the peer's receipt both in: a mark of a newer message each time.
void BM_MarkReadWithItsReceiptOnLoopback(benchmark::State& state) {
    using namespace Platform::Nakama;
    TestSupport::ServerProcess server({"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR});
    if (server.Port() == 0) return state.SkipWithError("glimmark-server did not start");
    ClientOptions options;
    options.port = server.Port();
    options.serverKey = GLIMMARK_SERVER_KEY;
    Client client(options);
    auto loginA = client.AuthenticateDeviceAsync("bench-mark-read-a-0001");
    PumpUntil([&] { return loginA.IsCompleted(); });
    auto loginB = client.AuthenticateDeviceAsync("bench-mark-read-b-0001");
    PumpUntil([&] { return loginB.IsCompleted(); });
    if (!loginA.IsCompletedSuccessfully() || !loginB.IsCompletedSuccessfully())
        return state.SkipWithError("the logins failed");
    const Session a = loginA.Result(), b = loginB.Result();
    Socket socketB(options);
    int receipts = 0;
    auto listen = socketB.OnNotification([&](const Notification& n) { receipts += n.code == 104; });
    auto connect = socketB.ConnectAsync(b);
    PumpUntil([&] { return connect.IsCompleted(); });
    if (!connect.IsCompletedSuccessfully()) return state.SkipWithError("the socket did not connect");
    std::int64_t time = 1798000000;
    for (auto _ : state) {
        const int before = receipts;
        nlohmann::json mark{{"peer_id", b.UserId()}, {"conversation_type", "dm"}, {"channel_id", nullptr},
                            {"message_id", Id("m", static_cast<int>(time % 100000000))}, {"create_time_unix", ++time}};
        auto call = client.RpcAsync(a, "chat_mark_read", mark.dump());
        PumpUntil([&] { return call.IsCompleted() && receipts > before; });
        if (!call.IsCompletedSuccessfully()) return state.SkipWithError("the mark failed");
    }
    socketB.Close();
}
BENCHMARK(BM_MarkReadWithItsReceiptOnLoopback)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
