// The chat's hot paths. Mapping a typical channel message (30 Persian characters, an RFC 3339
// time), target at most 5 us; translating a 200-character English error that matches no rule,
// target at most 2 us. The state store at scale (200 conversations, 50 channels of 200
// messages): a new message's upsert at most 5 us, a 200-message channel read at most 20 us, 200
// summaries sorted at most 50 us. Resolving 100 cached users (the avatar step against an
// in-memory profile look-up) at most 1 ms. The inbox: "chat_list_conversations" of 200 entries
// through the local server's core at most 5 ms; one "chat_mark_read" through our client on
// loopback, its read receipt at the peer included, at most 10 ms. The realtime bridge's path of
// one incoming message whose sender is cached (map, flags, name from the cache, raise) at most
// 20 us; counting the unread messages of a 30-message page at most 10 us. The host's handling of
// one "notifications" push of 30 (from the bridge's raise to the host's listeners) at most 1 ms.
// On loopback against the local server program, the hub's player A and a second client B (one hub
// per process, so B is a bare client whose push is mapped as its bridge maps it): one send from
// SendMessageAsync to B's message at most 20 ms; one edit from EditMessageAsync to B's update at
// most 10 ms; MarkConversationReadAsync with its flushed preference write (a real preferences
// file) and its server call at most 5 ms. In the server's core without sockets, one
// "chat_send_message" with its charge, its push to 2 presences and both inbox upserts at most 1 ms.
// Presence and friends: applying a follow answer for 100 users at most 1 ms; one status event (a
// status change: the leave and join of one socket) at most 5 us; a friends snapshot of 100
// relations (one friend list request and one resolver call) through an in-memory server at most 5 ms.
// The direct list and the recovery: a refresh over 100 conversations with 30 cached messages each
// against an in-memory server that replays the modules' replies at most 5 ms (also timed with the
// modules run on every call); a recovery merge of 50 channels of 30 at most 10 ms;
// on loopback, from the new socket's open to the end of the recovery's merge for 10 channels of 30
// missed messages (rejoins and history pages included) at most 200 ms.
// Groups: the member list of a group of 100 on loopback (one resolve with its avatar look-up per
// member) at most 500 ms; the moderation flags over 100 members at most 50 us; in the server's core,
// "chat_get_group_permissions" for 100 members at most 2 ms and a group "chat_send_message" to 20
// present members at most 1 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include <nlohmann/json.hpp>

#include "chat/application/chat_service_host.h"
#include "chat/infrastructure/chat_message_mapper.h"
#include "chat/infrastructure/chat_state_store.h"
#include "chat/infrastructure/chat_unread_calculator.h"
#include "chat/infrastructure/chat_user_resolver.h"
#include "chat/services/chat_realtime_bridge.h"
#include "chat/services/chat_reconnect_coordinator.h"
#include "chat/services/friends_service.h"
#include "chat/services/group_management_service.h"
#include "chat/services/presence_services.h"
#include "platform/device/device.h"
#include "platform/nakama/timer_clock.h"
#include "support/fake_nakama_server.h"
#include "local_server_client.h"
#include "platform/nakama/client.h"
#include "platform/nakama/socket.h"
#include "server_core.h"
#include "platform/files/app_paths.h"
#include "platform/prefs/credential_store.h"
#include "platform/prefs/player_prefs.h"
#include "platform/prefs/preferences.h"
#include "server/hub/nakama_controller.h"
#include "support/server_process.h"
#include "support/temp_dir.h"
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


// ---- the chat on loopback: the hub's player A and a bare client B ----

struct LoopbackChat {
    TestSupport::TempDir dir{"chat-bench"};
    std::unique_ptr<TestSupport::ServerProcess> server;
    std::unique_ptr<Nakama::NakamaController> hub;
    std::shared_ptr<Chat::Application::ChatServiceHost> host;
    std::unique_ptr<Platform::Nakama::Client> clientB;
    std::optional<Platform::Nakama::Session> b;
    std::unique_ptr<Platform::Nakama::Socket> socketB;
    Platform::ScopedConnection onB;
    std::string a, channel, failure;
    // B's last push, mapped as B's bridge maps it, and when it came.
    std::shared_ptr<Chat::Domain::ChatMessageModel> lastAtB;
    int codeAtB = -1;
    std::chrono::steady_clock::time_point arrivedAtB;

    static constexpr const char* DeviceA = "bench-chat-loopback-device-a";
    static constexpr const char* DeviceB = "bench-chat-loopback-device-b";

    template <typename T>
    static bool Done(const Platform::Task<T>& task) {
        PumpUntil([&] { return task.IsCompleted(); });
        return task.IsCompletedSuccessfully();
    }

    // `moreSeed` adds to the server's seed (the group benchmark's members).
    explicit LoopbackChat(const std::function<void(nlohmann::json&)>& moreSeed = {}) {
        // Both players rich enough for every send of a run.
        nlohmann::json seed = {{"accounts", nlohmann::json::array()}};
        seed["accounts"].push_back({{"device_id", DeviceA}, {"user_id", Id("a", 1)}, {"username", "azar"},
                                    {"wallet", {{"coins", 4000000000LL}}}});
        seed["accounts"].push_back({{"device_id", DeviceB}, {"user_id", Id("b", 1)}, {"username", "bahar"},
                                    {"wallet", {{"coins", 100}}}});
        if (moreSeed) moreSeed(seed);
        std::ofstream(dir.Path() / "seed.json") << seed.dump();
        server = std::make_unique<TestSupport::ServerProcess>(
            std::vector<std::string>{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed", (dir.Path() / "seed.json").string()});
        if (server->Port() == 0) {
            failure = "glimmark-server did not start";
            return;
        }
        // The preferences are a real file: the read boundary's write is flushed to it.
        Platform::AppPaths::Configure(dir.Path() / "data");
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::OpenInDataFolder()));
        Platform::CredentialStore::Use(std::shared_ptr<Platform::CredentialStore>(Platform::CredentialStore::CreateInMemory()));
        AppLifeCycle::App::SetBootstrapLaunchMode(HomeDesign::Controllers::GameMode::RemoteHost);
        Nakama::NakamaEnvironment::UseRecord(std::nullopt);
        Nakama::NakamaEnvironment::SetServerOverride(
            Nakama::ServerOverride::Parse("http://127.0.0.1:" + std::to_string(server->Port())));
        Platform::PlayerPrefs::SetString(Nakama::NakamaController::DeviceIdPref, DeviceA);
        hub = std::make_unique<Nakama::NakamaController>();
        hub->serverKey = GLIMMARK_SERVER_KEY;
        hub->fetchAppUpdateAfterConnect = false;
        auto connect = hub->ConnectLocalAsync();
        if (!Done(connect) || !connect.Result() || !hub->Session()) {
            failure = "the hub did not connect";
            return;
        }
        a = hub->Session()->UserId();
        // After the hub's own socket connect: a second connect meanwhile would be refused.
        const auto socketBound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        PumpUntil([&] { return hub->IsSocketConnected() || std::chrono::steady_clock::now() > socketBound; });
        host = std::make_shared<Chat::Application::ChatServiceHost>();
        if (!Done(host->EnsureInitializedAsync()) || !host->IsInitialized()) {
            failure = "the chat did not open";
            return;
        }
        Platform::Nakama::ClientOptions options;
        options.port = server->Port();
        options.serverKey = GLIMMARK_SERVER_KEY;
        clientB = std::make_unique<Platform::Nakama::Client>(options);
        auto login = clientB->AuthenticateDeviceAsync(DeviceB);
        if (!Done(login)) {
            failure = "B did not log in";
            return;
        }
        b = login.Result();
        socketB = std::make_unique<Platform::Nakama::Socket>(options);
        onB = socketB->OnChannelMessage([this](const Platform::Nakama::ChannelMessage& m) {
            Chat::Infrastructure::ChatApiChannelMessage api;
            api.ChannelId = m.channelId;
            api.MessageId = m.messageId;
            api.SenderId = m.senderId;
            api.Username = m.username;
            api.Content = m.content;
            api.CreateTime = m.createTime;
            lastAtB = Chat::Infrastructure::ChatMessageMapper::FromApi(&api, b->UserId());
            codeAtB = m.code;
            arrivedAtB = std::chrono::steady_clock::now();
        });
        auto open = socketB->ConnectAsync(*b, true);
        if (!Done(open)) {
            failure = "B's socket did not open";
            return;
        }
        auto opened = host->OpenDirectChatAsync(b->UserId());
        if (!Done(opened) || !opened.Result().Success) {
            failure = "A did not open the conversation";
            return;
        }
        channel = opened.Result().ChannelId;
        if (!Done(socketB->JoinChatAsync(a, Platform::Nakama::ChannelType::DirectMessage, true))) failure = "B did not join";
    }
    ~LoopbackChat() {
        onB = Platform::ScopedConnection();
        if (socketB) socketB->Close();
        if (host) host->Dispose();
        host.reset();
        hub.reset();
        server.reset();
        Platform::PlayerPrefs::Use(std::shared_ptr<Platform::Preferences>(Platform::Preferences::CreateInMemory()));
    }
    // Sends `text` and waits for B's copy: the time to B's message, or a negative time on failure.
    double SendSeconds(const std::string& text, std::string* messageId = nullptr) {
        lastAtB.reset();
        const auto begin = std::chrono::steady_clock::now();
        auto send = host->SendMessageAsync(channel, text);
        PumpUntil([&] { return send.IsCompleted() && (!send.IsCompletedSuccessfully() || !send.Result().Success ||
                                                      (lastAtB && lastAtB->MessageId == send.Result().MessageId)); });
        if (!send.IsCompletedSuccessfully() || !send.Result().Success) return -1;
        if (messageId) *messageId = send.Result().MessageId;
        return std::chrono::duration<double>(arrivedAtB - begin).count();
    }
};

void BM_SendToThePeersMessageOnLoopback(benchmark::State& state) {
    LoopbackChat chat;
    if (!chat.failure.empty()) return state.SkipWithError(chat.failure.c_str());
    for (auto _ : state) {
        const double seconds = chat.SendSeconds("سلام دوست من، امروز بازی کنیم؟");
        if (seconds < 0) return state.SkipWithError("a send failed");
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_SendToThePeersMessageOnLoopback)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_EditToThePeersUpdateOnLoopback(benchmark::State& state) {
    LoopbackChat chat;
    if (!chat.failure.empty()) return state.SkipWithError(chat.failure.c_str());
    std::string message;
    if (chat.SendSeconds("سلام", &message) < 0) return state.SkipWithError("the first send failed");
    int n = 0;
    for (auto _ : state) {
        const std::string text = "سلام " + std::to_string(++n);
        chat.lastAtB.reset();
        const auto begin = std::chrono::steady_clock::now();
        auto edit = chat.host->EditMessageAsync(chat.channel, message, text);
        PumpUntil([&] { return edit.IsCompleted() && (!edit.IsCompletedSuccessfully() || !edit.Result().Success ||
                                                      (chat.lastAtB && chat.lastAtB->Text == text)); });
        if (!edit.IsCompletedSuccessfully() || !edit.Result().Success || chat.codeAtB != 1)
            return state.SkipWithError("an edit failed");
        state.SetIterationTime(std::chrono::duration<double>(chat.arrivedAtB - begin).count());
    }
}
BENCHMARK(BM_EditToThePeersUpdateOnLoopback)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

// A newer message each time: the preference written and flushed, the store, "chat_mark_read".
void BM_MarkConversationReadOnLoopback(benchmark::State& state) {
    LoopbackChat chat;
    if (!chat.failure.empty()) return state.SkipWithError(chat.failure.c_str());
    std::int64_t time = 1798000000;
    for (auto _ : state) {
        ++time;
        auto mark = chat.host->MarkConversationReadAsync(chat.b->UserId(), Id("m", static_cast<int>(time % 10000000)), time);
        PumpUntil([&] { return mark.IsCompleted(); });
        if (!mark.IsCompletedSuccessfully()) return state.SkipWithError("a mark failed");
    }
    std::string id;
    std::int64_t kept = 0;
    if (!chat.host->LocalRead().TryGetReadBoundary(chat.a, chat.b->UserId(), id, kept) || kept != time)
        state.SkipWithError("the boundary was not kept");
}
BENCHMARK(BM_MarkConversationReadOnLoopback)->Iterations(300)->Unit(benchmark::kMicrosecond);

// ---- the host's notification intake ----

// A push of 30: twenty "wants to chat" requests and ten read receipts, new ids every push.
void BM_HostHandlesANotificationsPushOf30(benchmark::State& state) {
    LoopbackChat chat;  // an opened host: its bridge's events are wired
    if (!chat.failure.empty()) return state.SkipWithError(chat.failure.c_str());
    auto& host = chat.host;
    std::size_t seen = 0;
    auto counted = host->NotificationReceived.Subscribe([&](const auto& n) { seen += n != nullptr; });
    auto receipts = host->PeerReadStateChanged.Subscribe([&](const auto&, const auto&, std::int64_t) { ++seen; });
    std::vector<Platform::Nakama::Notification> push(30);
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 30; ++i) {
            auto& n = push[static_cast<std::size_t>(i)];
            n.id = Id("n", ++serial);
            n.senderId = Id("u", i);
            n.createTime = "2026-12-27T19:27:49Z";
            n.persistent = i < 20;
            n.code = i < 20 ? -1 : 104;
            n.subject = i < 20 ? "reza_karimi wants to chat" : "";
            n.content = i < 20 ? R"({"username":"reza_karimi"})"
                               : R"({"message_id":")" + Id("m", serial) + R"(","create_time_unix":)" + std::to_string(1798000000 + serial) + "}";
        }
        state.ResumeTiming();
        for (const auto& n : push) host->Bridge().NotificationReceived.Raise(n);
    }
    // Each one once, and each receipt also as the peer's read state.
    if (seen != static_cast<std::size_t>(state.iterations()) * 40) state.SkipWithError("not every notification was handled");
}
BENCHMARK(BM_HostHandlesANotificationsPushOf30)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// ---- the paid send in the server's core, without sockets ----

struct CoreSinkCounter : GlimmarkServer::RealtimeSink {
    std::size_t pushes = 0;
    void Send(std::string text) override { pushes += text.find("\"channel_message\"") != std::string::npos; }
    void Close(int) override {}
};

void BM_PaidSendThroughTheCore(benchmark::State& state) {
    GlimmarkServer::Core core;
    core.LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    const std::string a = core.SeedAccount("bench-core-send-a", Id("a", 2), "azar").id;
    const std::string b = core.SeedAccount("bench-core-send-b", Id("b", 2), "bahar").id;
    core.Data().UpdateWallet(a, nlohmann::json{{"coins", 4000000000LL}});
    struct Open {
        std::shared_ptr<CoreSinkCounter> sink = std::make_shared<CoreSinkCounter>();
        std::unique_ptr<GlimmarkServer::RealtimeConnection> connection;
    } atA, atB;
    const std::pair<Open*, std::pair<std::string, std::string>> sides[] = {{&atA, {a, b}}, {&atB, {b, a}}};
    for (const auto& [side, users] : sides) {
        auto opened = core.OpenRealtime({"GET", "/ws?status=true&token=" + core.IssueToken(users.first), {}, ""}, side->sink);
        if (!std::holds_alternative<std::unique_ptr<GlimmarkServer::RealtimeConnection>>(opened))
            return state.SkipWithError("a socket was refused");
        side->connection = std::move(std::get<std::unique_ptr<GlimmarkServer::RealtimeConnection>>(opened));
        side->connection->OnOpened();
        side->connection->OnText(nlohmann::json{{"cid", "1"},
                                                {"channel_join", {{"target", users.second}, {"type", 2}, {"persistence", true}, {"hidden", false}}}}
                                     .dump());
    }
    const std::string channel = "4." + std::min(a, b) + "." + std::max(a, b) + ".";
    GlimmarkServer::RpcContext caller;
    caller.userId = a;
    caller.username = "azar";
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const nlohmann::json payload = {{"requestId", Id("r", ++serial)}, {"channelId", channel}, {"channelKind", "direct"},
                                        {"targetUserId", b}, {"groupId", nullptr},
                                        {"content", {{"v", 1}, {"text", "سلام دوست من، امروز بازی کنیم؟"}}}};
        const std::string body = payload.dump();
        state.ResumeTiming();
        auto out = core.CallRpc("chat_send_message", caller, body);
        if (out.failure || out.payload.find("\"success\":true") == std::string::npos)
            return state.SkipWithError(("the send failed: " + out.payload).c_str());
    }
    if (atA.sink->pushes != static_cast<std::size_t>(serial) || atB.sink->pushes != static_cast<std::size_t>(serial))
        state.SkipWithError("a push did not reach both presences");
}
BENCHMARK(BM_PaidSendThroughTheCore)->Unit(benchmark::kMicrosecond);

// ---- presence and friends ----

void BM_ApplyFollowAnswerFor100(benchmark::State& state) {
    Chat::Infrastructure::ChatStateStore store;
    Chat::Services::StatusPresenceService service({}, store);
    Platform::Nakama::Status answer;
    std::vector<std::string> followed;
    for (int i = 0; i < 100; ++i) {
        followed.push_back(Id("f", i));
        if (i % 2 == 0) {
            Platform::Nakama::UserPresence p;
            p.userId = followed.back();
            p.sessionId = Id("s", i);
            answer.presences.push_back(p);
        }
    }
    for (auto _ : state) service.ApplyInitialPresences(&answer, followed);
    if (store.GetPresence(followed[0]) != Chat::Domain::ChatPresenceStatus::Online) state.SkipWithError("not stored");
}
BENCHMARK(BM_ApplyFollowAnswerFor100)->Unit(benchmark::kMicrosecond);

void BM_OneStatusEvent(benchmark::State& state) {
    Chat::Infrastructure::ChatStateStore store;
    Chat::Services::StatusPresenceService service({}, store);
    Platform::Nakama::StatusPresenceEvent event;
    Platform::Nakama::UserPresence p;
    p.userId = Id("f", 1);
    p.sessionId = Id("s", 1);
    p.status = "online";
    event.leaves.push_back(p);
    event.joins.push_back(p);
    for (auto _ : state) service.OnStatusPresence(&event);
    if (store.GetPresence(p.userId) != Chat::Domain::ChatPresenceStatus::Online) state.SkipWithError("not online");
}
BENCHMARK(BM_OneStatusEvent);

// The hub on the in-memory server, its clock moved by hand while the queue drains.
void BM_FriendsSnapshotOf100InMemory(benchmark::State& state) {
    UseLocalServer(7350);
    Platform::Device::Use(std::make_shared<Platform::RecordingDevice>("0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e70"));
    Quillmoor::Testing::FakeNakamaServer server;
    auto clock = std::make_shared<Platform::Nakama::ManualTimerClock>();
    Nakama::NakamaControllerOptions o;
    o.http = server.HttpTransport();
    o.ws = server.WebSocketTransport();
    o.clock = clock;
    auto hub = std::make_unique<Nakama::NakamaController>(o);
    hub->serverKey = server.ServerKey();
    hub->fetchAppUpdateAfterConnect = false;
    const auto finish = [&](const auto& task) {
        for (int i = 0; i < 100000 && !task.IsCompleted(); ++i)
            if (Platform::MainThreadQueue::Instance().Drain() == 0) clock->Advance(std::chrono::milliseconds(1));
        return task.IsCompletedSuccessfully();
    };
    auto connect = hub->ConnectLocalAsync();
    if (!finish(connect) || !hub->Session()) return state.SkipWithError("the hub did not connect");
    const std::string me = hub->Session()->UserId();
    for (int i = 0; i < 100; ++i) {
        const std::string id = server.Core().SeedAccount("bench-friend-" + std::to_string(i), Id("f", i), "").id;
        server.Core().Data().PutFriendEdge(me, id, i % 3 == 0 ? 2 : 0);
        server.Core().Data().PutFriendEdge(id, me, i % 3 == 0 ? 1 : 0);
    }
    Chat::Infrastructure::ChatUserResolver resolver({}, [](std::string id) {
        Server::PublicPlayerProfile p;
        p.UserId = std::move(id);
        p.Found = true;
        p.AvatarId = 1;
        return Platform::Task<Server::PublicPlayerProfile>::FromResult(p);
    });
    Chat::Services::FriendsService friends({}, resolver);
    for (auto _ : state) {
        auto list = friends.ListAllAsync();
        if (!finish(list) || !list.Result() || list.Result()->Mutual.size() + list.Result()->IncomingRequests.size() != 100)
            return state.SkipWithError("the snapshot did not come back whole");
    }
}
BENCHMARK(BM_FriendsSnapshotOf100InMemory)->Unit(benchmark::kMicrosecond);

// ---- the direct conversation list and the recovery ----

// Drains the main thread (and moves a manual clock when idle) until `done`, at most `bound` of real time.
bool ListBenchPump(const std::function<bool()>& done, Platform::Nakama::ManualTimerClock* clock = nullptr,
                   std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done() && std::chrono::steady_clock::now() < until) {
        if (auto* hub = Nakama::NakamaController::Instance()) hub->DrainMainThreadActions();  // the hub's socket events
        if (Platform::MainThreadQueue::Instance().Drain() == 0) {
            if (clock) clock->Advance(std::chrono::milliseconds(1));
            else std::this_thread::yield();
        }
    }
    return done();
}

// 100 conversations, each with 30 cached messages in a joined direct channel; the users cached.
// With `replayModules` the server functions answer from memory with the replies the game's modules
// gave the warm refresh, so the figure is the client's refresh (requests, replies, merge, store);
// without it every call runs the modules' Lua in the server's core as well.
void RefreshDirectConversations100x30(benchmark::State& state, bool replayModules) {
    UseLocalServer(7350);
    Platform::Device::Use(std::make_shared<Platform::RecordingDevice>("0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e71"));
    Quillmoor::Testing::FakeNakamaServer server;
    server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    auto clock = std::make_shared<Platform::Nakama::ManualTimerClock>();
    Nakama::NakamaControllerOptions o;
    o.http = server.HttpTransport();
    o.ws = server.WebSocketTransport();
    o.clock = clock;
    auto hub = std::make_unique<Nakama::NakamaController>(o);
    hub->serverKey = server.ServerKey();
    hub->fetchAppUpdateAfterConnect = false;
    auto connect = hub->ConnectLocalAsync();
    if (!ListBenchPump([&] { return connect.IsCompleted(); }, clock.get()) || !hub->Session())
        return state.SkipWithError("the hub did not connect");
    auto host = std::make_shared<Chat::Application::ChatServiceHost>();
    host->DelayForTests = [](std::chrono::milliseconds, Platform::CancellationToken) -> Platform::Task<void> {
        throw std::runtime_error("no background recount in the benchmark");
    };
    auto init = host->EnsureInitializedAsync();
    if (!ListBenchPump([&] { return init.IsCompleted(); }, clock.get()) || !host->IsInitialized())
        return state.SkipWithError("the chat did not open");
    std::vector<Chat::Application::ChatServiceHost::Conversation> summaries;
    for (int i = 0; i < 100; ++i) {
        // Peers' ids are UUIDs, as a server's are: the avatar step's profile call refuses anything else.
        const std::string peer = server.Core().SeedAccount("bench-list-" + std::to_string(i), Id("c", i), "").id;
        const std::string channel = "4." + peer + ".";
        host->Channels().Register(channel, peer, Chat::Infrastructure::ChatChannelKind::Direct);
        std::vector<std::shared_ptr<Chat::Domain::ChatMessageModel>> page;
        for (int n = 0; n < 30; ++n) {
            auto m = Message(channel, i * 100 + n);
            m->SenderUserId = peer;
            page.push_back(m);
        }
        host->Store().MergeHistoryPage(channel, page);
        auto s = std::make_shared<Chat::Domain::ChatConversationModel>();
        s->TargetUserId = peer;
        s->ChannelId = channel;
        summaries.push_back(s);
    }
    host->Store().SetDirectConversations(&summaries, false);
    server.ClearRequests();
    auto warm = host->RefreshDirectConversationsAsync();  // the users come into the cache
    if (!ListBenchPump([&] { return warm.IsCompleted(); }, clock.get())) return state.SkipWithError("no first refresh");
    std::map<std::string, std::map<std::string, std::string>> replies;  // function, payload: reply
    if (replayModules) {
        GlimmarkServer::RpcContext caller;
        caller.userId = hub->Session()->UserId();
        for (const auto& request : server.Requests("http", "POST")) {
            constexpr std::string_view prefix = "/v2/rpc/";
            if (request.path.rfind(prefix, 0) != 0) continue;
            const std::string id = request.path.substr(prefix.size());
            const std::string payload = nlohmann::json::parse(request.body).get<std::string>();
            auto outcome = server.Core().CallRpc(id, caller, payload);
            if (!outcome.found || outcome.failure) return state.SkipWithError("a module refused the warm refresh's call");
            replies[id][payload] = outcome.payload;
        }
        if (replies["player_public_profile_get"].size() != 100) return state.SkipWithError("not one profile call per peer");
        for (auto& [id, answers] : replies)
            server.SetRpc(id, [&answers](const GlimmarkServer::RpcContext&, const std::string& payload) {
                auto it = answers.find(payload);
                if (it == answers.end()) throw std::runtime_error("no recorded reply for " + payload);
                return it->second;
            });
    }
    for (auto _ : state) {
        auto refresh = host->RefreshDirectConversationsAsync();
        if (!ListBenchPump([&] { return refresh.IsCompleted(); }, clock.get()) || !refresh.IsCompletedSuccessfully() ||
            refresh.Result().size() != 100)
            return state.SkipWithError("the refresh did not list the 100");
    }
    host->Dispose();
}
void BM_RefreshDirectConversations100x30InMemory(benchmark::State& state) {
    RefreshDirectConversations100x30(state, true);
}
BENCHMARK(BM_RefreshDirectConversations100x30InMemory)->Unit(benchmark::kMillisecond);
void BM_RefreshDirectConversations100x30ThroughTheModules(benchmark::State& state) {
    RefreshDirectConversations100x30(state, false);
}
BENCHMARK(BM_RefreshDirectConversations100x30ThroughTheModules)->Unit(benchmark::kMillisecond);

// 50 direct channels whose pages of 30 are all new to the store.
void BM_RecoveryMerge50x30(benchmark::State& state) {
    std::map<std::string, Chat::Domain::ChatHistoryPage> pages;
    std::vector<Chat::Services::ChannelReconcileRequest> requests;
    for (int c = 0; c < 50; ++c) {
        const std::string channel = "4." + Id("r", c) + ".";
        for (int n = 0; n < 30; ++n) pages[channel].Messages.push_back(Message(channel, c * 100 + n));
        Chat::Services::ChannelReconcileRequest r;
        r.ChannelId = channel;
        r.TargetUserId = Id("r", c);
        requests.push_back(r);
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<ChatStateStore>();
        for (const auto& r : requests) {
            auto s = std::make_shared<Chat::Domain::ChatConversationModel>();
            s->TargetUserId = r.TargetUserId;
            s->ChannelId = r.ChannelId;
            store->UpsertDirectConversation(s);
        }
        Chat::Services::ChatReconnectCoordinator coordinator(
            [&pages](std::string channel, int, Platform::CancellationToken) {
                return Platform::Task<Chat::Domain::ChatHistoryPage>::FromResult(pages[channel]);
            },
            *store);
        state.ResumeTiming();
        auto run = coordinator.ReconcileChannelsAsync(&requests);
        if (!run.IsCompletedSuccessfully() || run.Result().MergedMessageCount != 1500)
            return state.SkipWithError("the merge did not take every message");
    }
}
BENCHMARK(BM_RecoveryMerge50x30)->Unit(benchmark::kMillisecond);

// On loopback against the local server's core: A's socket is closed with a chat window open, 30
// new messages wait in each of 10 direct channels; timed from the new socket's open (the hub's
// connected event) to the end of the recovery's merge (the channels rejoined and every page read).
void BM_RecoveryOfTenChannelsOnLoopback(benchmark::State& state) {
    Quillmoor::Testing::FakeNakamaServer server;
    server.Core().LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    const auto port = server.Start();
    UseLocalServer(port);
    Platform::Device::Use(std::make_shared<Platform::RecordingDevice>("0b6f2c1e-4d3a-4e8f-9a61-2f3b4c5d6e72"));
    Platform::PlayerPrefs::SetString(Nakama::NakamaController::DeviceIdPref, "bench-recovery-device-a");
    auto hub = std::make_unique<Nakama::NakamaController>();
    hub->serverKey = server.ServerKey();
    hub->fetchAppUpdateAfterConnect = false;
    auto connect = hub->ConnectLocalAsync();
    if (!ListBenchPump([&] { return connect.IsCompleted(); }) || !hub->Session()) return state.SkipWithError("no hub");
    ListBenchPump([&] { return hub->IsSocketConnected(); });
    const std::string a = hub->Session()->UserId();
    auto host = std::make_shared<Chat::Application::ChatServiceHost>();
    auto init = host->EnsureInitializedAsync();
    if (!ListBenchPump([&] { return init.IsCompleted(); }) || !host->IsInitialized()) return state.SkipWithError("no chat");
    std::vector<std::string> peers, channels;
    for (int i = 0; i < 10; ++i) {
        peers.push_back(server.Core().SeedAccount("bench-recovery-peer-" + std::to_string(i), Id("e", i), "").id);
        auto open = host->OpenDirectChatAsync(peers.back());
        if (!ListBenchPump([&] { return open.IsCompleted(); }) || !open.Result().Success)
            return state.SkipWithError("a conversation did not open");
        channels.push_back(open.Result().ChannelId);
    }
    host->SetChatForeground(true);  // the reconnection's first attempt comes at once
    std::chrono::steady_clock::time_point opened;
    auto onOpen = hub->OnSocketConnected.Subscribe([&] { opened = std::chrono::steady_clock::now(); });
    int recovered = 0, merged = 0;
    std::chrono::steady_clock::time_point ended;
    auto onRecovered = host->RecoveryCompleted.Subscribe([&](const Chat::Services::ReconnectReconcileResult& r) {
        ended = std::chrono::steady_clock::now();
        merged = r.MergedMessageCount;
        ++recovered;
    });
    int serial = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i)
            for (int n = 0; n < 30; ++n) {
                GlimmarkServer::ChannelMessage m;
                m.channelId = channels[static_cast<std::size_t>(i)];
                m.userIdOne = std::min(a, peers[static_cast<std::size_t>(i)]);
                m.userIdTwo = std::max(a, peers[static_cast<std::size_t>(i)]);
                m.messageId = Id("d", ++serial);
                m.senderId = peers[static_cast<std::size_t>(i)];
                m.content = R"({"text":"سلام دوست من، امروز بازی کنیم؟"})";
                m.createTime = 1798000000 + serial;
                m.persistent = true;
                server.SeedMessage(m);
            }
        const int before = recovered;
        server.CloseSocketsOf(a, 1000);
        if (!ListBenchPump([&] { return recovered > before; })) return state.SkipWithError("no recovery");
        if (merged != 300) return state.SkipWithError("the recovery did not merge the 300");
        state.SetIterationTime(std::chrono::duration<double>(ended - opened).count());
        ListBenchPump([&] { return !host->IsDirectRefreshInFlight(); });
    }
    host->SetChatForeground(false);
    host->Dispose();
    hub.reset();
}
BENCHMARK(BM_RecoveryOfTenChannelsOnLoopback)->UseManualTime()->Iterations(30)->Unit(benchmark::kMillisecond);

// ---- groups ----

// The member list of a group of 100 on loopback: the permission call, the player's groups, the
// member page, then one resolve (with its avatar look-up) per member, one after another.
void BM_LoadGroupMembersOf100OnLoopback(benchmark::State& state) {
    const std::string group = Id("e", 1);
    LoopbackChat chat([&](nlohmann::json& seed) {
        nlohmann::json members = nlohmann::json::array({{{"user_id", Id("a", 1)}, {"state", 0}}});
        for (int i = 0; i < 99; ++i) {
            seed["accounts"].push_back({{"device_id", "bench-group-member-device-" + std::to_string(i)},
                                        {"user_id", Id("c", i)}, {"username", "member" + std::to_string(i)}});
            members.push_back({{"user_id", Id("c", i)}, {"state", i < 2 ? 1 : 2}});
        }
        seed["groups"] = nlohmann::json::array({{{"id", group}, {"name", "hundred"}, {"open", true}, {"members", members}}});
    });
    if (!chat.failure.empty()) return state.SkipWithError(chat.failure.c_str());
    for (auto _ : state) {
        auto load = chat.host->LoadGroupMembersAsync(group);
        if (!LoopbackChat::Done(load) || load.Result().size() != 100)
            return state.SkipWithError("the member list did not come back whole");
    }
}
BENCHMARK(BM_LoadGroupMembersOf100OnLoopback)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ApplyModerationFlagsOver100(benchmark::State& state) {
    using Role = Chat::Domain::ChatGroupRole;
    std::vector<Chat::Domain::ChatGroupMemberModel> members(100);
    for (int i = 0; i < 100; ++i) {
        members[i].User = std::make_shared<Chat::Domain::ChatUserModel>();
        members[i].User->UserId = Id("c", i);
        members[i].Role = i == 0 ? Role::Owner : i < 5 ? Role::Admin : i < 10 ? Role::Moderator : Role::Member;
    }
    const Chat::Services::GroupManagementService::MemberPermissions perms{true, true};
    const std::string viewer = Id("c", 3);
    for (auto _ : state)
        for (auto& m : members) Chat::Services::GroupManagementService::ApplyModerationFlags(m, viewer, Role::Admin, &perms);
    if (!members[50].CanKick || members[1].CanKick) state.SkipWithError("the flags are wrong");
}
BENCHMARK(BM_ApplyModerationFlagsOver100);

// A group of `size` in the core: the first user is its superadmin.
std::vector<std::string> SeedBenchGroup(GlimmarkServer::Core& core, const std::string& group, int size) {
    std::vector<std::string> users;
    GlimmarkServer::Group g;
    g.id = group;
    g.name = "bench-" + group.substr(0, 8);
    g.open = true;
    for (int i = 0; i < size; ++i) {
        users.push_back(core.SeedAccount("bench-group-core-" + std::to_string(i), Id("d", i), "").id);
        g.members[users.back()].state = i == 0 ? 0 : 2;
    }
    core.Data().PutGroup(g);
    return users;
}

void BM_GroupPermissionsFor100ThroughTheCore(benchmark::State& state) {
    GlimmarkServer::Core core;
    core.LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    const std::string group = Id("e", 2);
    const auto users = SeedBenchGroup(core, group, 100);
    GlimmarkServer::RpcContext caller;
    caller.userId = users[0];
    const std::string body = nlohmann::json{{"group_id", group}}.dump();
    for (auto _ : state) {
        auto out = core.CallRpc("chat_get_group_permissions", caller, body);
        if (out.failure || out.payload.find("\"success\":true") == std::string::npos)
            return state.SkipWithError(("the call failed: " + out.payload).c_str());
    }
}
BENCHMARK(BM_GroupPermissionsFor100ThroughTheCore)->Unit(benchmark::kMicrosecond);

void BM_GroupSendTo20PresentThroughTheCore(benchmark::State& state) {
    GlimmarkServer::Core core;
    core.LoadRuntime(GLIMMARK_SERVER_RUNTIME_DIR);
    const std::string group = Id("e", 3);
    const auto users = SeedBenchGroup(core, group, 20);
    core.Data().UpdateWallet(users[0], nlohmann::json{{"coins", 4000000000LL}});
    struct Open {
        std::shared_ptr<CoreSinkCounter> sink = std::make_shared<CoreSinkCounter>();
        std::unique_ptr<GlimmarkServer::RealtimeConnection> connection;
    };
    std::vector<Open> present(users.size());
    for (std::size_t i = 0; i < users.size(); ++i) {
        auto opened = core.OpenRealtime({"GET", "/ws?status=true&token=" + core.IssueToken(users[i]), {}, ""}, present[i].sink);
        if (!std::holds_alternative<std::unique_ptr<GlimmarkServer::RealtimeConnection>>(opened))
            return state.SkipWithError("a socket was refused");
        present[i].connection = std::move(std::get<std::unique_ptr<GlimmarkServer::RealtimeConnection>>(opened));
        present[i].connection->OnOpened();
        present[i].connection->OnText(
            nlohmann::json{{"cid", "1"}, {"channel_join", {{"target", group}, {"type", 3}, {"persistence", true}, {"hidden", false}}}}
                .dump());
    }
    GlimmarkServer::RpcContext caller;
    caller.userId = users[0];
    int serial = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string body = nlohmann::json{{"requestId", Id("r", ++serial)}, {"channelId", "3." + group + ".."},
                                                {"channelKind", "group"}, {"targetUserId", nullptr}, {"groupId", group},
                                                {"content", {{"v", 1}, {"text", "سلام به همه"}}}}
                                     .dump();
        state.ResumeTiming();
        auto out = core.CallRpc("chat_send_message", caller, body);
        if (out.failure || out.payload.find("\"success\":true") == std::string::npos)
            return state.SkipWithError(("the send failed: " + out.payload).c_str());
    }
    for (const Open& o : present)
        if (o.sink->pushes != static_cast<std::size_t>(serial)) return state.SkipWithError("a push did not reach every presence");
}
BENCHMARK(BM_GroupSendTo20PresentThroughTheCore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
