// The conversation list headless at 720 x 1280 on a channel of 300 cached messages: 100 of them
// one unbroken word of 500 UTF-16 units (the longest a send allows), the rest short Persian lines.
// Targets:
//   BM_ChatListOpen          - opening the channel: cached rows and one layout pass, <= 100 ms
//   BM_ChatListAppend        - one realtime message with its layout pass and bottom scroll, <= 4 ms
//   BM_ChatListIdleFrame     - a frame with the list open (software renderer), <= 4 ms
//   BM_ChatRowHugeWord       - a history row of one 64k-unit word bound and laid out, <= 25 ms and at
//                              most 25 % above BM_WrapLongWord64k of the same run
//   BM_WrapLongWord64k       - the text stack's wrap of that word alone (as text_bench's)
// The page load answers at once with nothing new, so every figure is the list's own work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chat/application/chat_application_service.h"
#include "chat_ui/direct/direct_chat_window.h"
#include "chat_ui/direct/chat_message_list_view.h"
#include "chat_ui/messages/chat_message_item_view.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/text/text_renderer.h"
#include "platform/text/text_layout.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "support/reset_statics.h"
#include "local_server_client.h"
#include "server/hub/nakama_controller.h"
#include "support/chat/scripted_chat_service.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using namespace Quillmoor;
using Chat::Domain::ChatHistoryPage;
using Chat::Domain::ChatMessageModel;
using Chat::Presentation::ChatMessageItemView;
using Chat::Presentation::ChatMessageListView;
using Message = std::shared_ptr<ChatMessageModel>;

std::string ChatBenchWord(int units) {
    std::string s;
    s.reserve(static_cast<std::size_t>(units));
    for (int i = 0; i < units; ++i) s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

class ChatBenchService : public Chat::Application::ChatApplicationService {
public:
    std::vector<Message> cached;
    std::vector<Message> GetCachedChannelMessages(const std::string&) const override { return cached; }
    Task<ChatHistoryPage> LoadMessageHistoryAsync(std::string, std::string, int, Token) override {
        return Platform::Task<ChatHistoryPage>::FromResult(ChatHistoryPage{});
    }
};

Message ChatBenchMessage(int i, std::string text) {
    auto m = std::make_shared<ChatMessageModel>();
    m->MessageId = "m" + std::to_string(100000 + i);
    m->ChannelId = "c";
    m->SenderDisplayName = "بازیکن";
    m->Text = std::move(text);
    m->CreateTimeUnix = 1700000000 + i;
    m->IsOutgoing = i % 3 == 0;
    return m;
}

std::vector<Message> ChatBenchHistory() {
    std::vector<Message> out;
    const std::string word = ChatBenchWord(500);
    for (int i = 0; i < 300; ++i)
        out.push_back(ChatBenchMessage(i, i % 3 == 1 ? word : "سلام، امروز یک دست دیگر بازی می‌کنی؟ " + std::to_string(i)));
    return out;
}

struct ChatBenchScene {
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    ChatBenchService service;
    Platform::SceneObject* canvas = nullptr;

    ChatBenchScene() {
        service.cached = ChatBenchHistory();
        canvas = &Platform::SceneObject::Create("Canvas");
        Platform::UI::EnsureRectTransform(*canvas).SetSizeDelta({720, 1280});
        canvas->AddComponent<Platform::UI::Canvas>();
    }
    ChatMessageListView& MakeList() {
        auto& o = canvas->CreateChild("MessageList");
        Platform::UI::EnsureRectTransform(o).Stretch();
        auto& list = ChatMessageListView::Build(o);
        list.Initialize(&service);
        return list;
    }
};

void BM_ChatListOpen(benchmark::State& state) {
    Testing::ResetAllStatics();
    ChatBenchScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        auto& list = scene.MakeList();
        scene.host.Step();
        state.ResumeTiming();
        list.OpenChannel("c");
        scene.host.Step();
        state.PauseTiming();
        Platform::DestroyImmediate(list.sceneObject());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChatListOpen)->Unit(benchmark::kMillisecond);

void BM_ChatListAppend(benchmark::State& state) {
    Testing::ResetAllStatics();
    ChatBenchScene scene;
    auto& list = scene.MakeList();
    list.OpenChannel("c");
    scene.host.RunFrames(3);
    int i = 1000;
    for (auto _ : state) {
        list.AppendRealtimeMessage(ChatBenchMessage(++i, "یک پیام تازه"));
        scene.host.Step();
    }
}
BENCHMARK(BM_ChatListAppend)->Unit(benchmark::kMillisecond);

void BM_ChatListIdleFrame(benchmark::State& state) {
    Testing::ResetAllStatics();
    ChatBenchScene scene;
    auto& list = scene.MakeList();
    list.OpenChannel("c");
    scene.host.RunFrames(3);
    for (auto _ : state) scene.host.Step();
}
BENCHMARK(BM_ChatListIdleFrame)->Unit(benchmark::kMillisecond);

void BM_ChatRowHugeWord(benchmark::State& state) {
    Testing::ResetAllStatics();
    ChatBenchScene scene;
    auto message = ChatBenchMessage(1, ChatBenchWord(64 << 10));
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A text of its own each round: no layout cache answers for it.
        const std::string stamp = std::to_string(++round);
        message->Text.replace(0, stamp.size(), stamp);
        auto& row = ChatMessageItemView::BuildTemplate(*scene.canvas, "Row");
        Platform::UI::EnsureRectTransform(row.sceneObject()).SetSizeDelta({696, 80});
        state.ResumeTiming();
        row.Bind(message);
        state.PauseTiming();
        Platform::DestroyImmediate(row.sceneObject());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChatRowHugeWord)->Unit(benchmark::kMillisecond);

void BM_WrapLongWord64k(benchmark::State& state) {
    Platform::TextLayoutSettings s;
    s.text = ChatBenchWord(64 << 10);
    s.size = 32;
    s.width = 600;
    Platform::FontLibrary::Shared();
    for (auto _ : state) benchmark::DoNotOptimize(Platform::LayoutText(s));
}
BENCHMARK(BM_WrapLongWord64k)->Unit(benchmark::kMillisecond);

// ---- the conversation windows ----
// Targets:
//   BM_DirectChatSendOnLoopback  - one send against glimmark-server on loopback, from the composer's
//                                  send to the own bubble laid out on a drawn frame, <= 50 ms
//   BM_DirectChatOpen300Cached   - opening the direct chat on 300 cached messages to its first drawn
//                                  frame, <= 150 ms
//   BM_DirectChatIdleFrame       - a frame with the direct chat and its invite controls open
//                                  (720 x 1280, software renderer), <= 4 ms

// Answers the window's look-up, join and read state at once; the history is the cached channel.
class DirectChatBenchService : public Testing::ScriptedChatService {
public:
    std::vector<Message> cached;
    std::vector<Message> GetCachedChannelMessages(const std::string&) const override { return cached; }
    Task<User> ResolveUserAsync(std::string id, Token) override {
        auto user = std::make_shared<Chat::Domain::ChatUserModel>();
        user->UserId = std::move(id);
        user->Username = "رویا";
        user->Presence = Chat::Domain::ChatPresenceStatus::Online;
        return Task<User>::FromResult(user);
    }
    Result OpenDirectChatAsync(std::string, Token) override {
        return Result::FromResult(Chat::Domain::ChatServiceResult::Ok("c"));
    }
};

struct DirectChatBenchScene {
    // Before the host: the window leaves its service when the host's scene goes.
    DirectChatBenchService service;
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    ChatUi::DirectChatWindow* window = nullptr;

    explicit DirectChatBenchScene(Chat::Application::IChatApplicationService* bound = nullptr) {
        service.cached = ChatBenchHistory();
        ChatUi::DirectChatWindow::RegisterPrototype();
        auto& canvas = Platform::SceneObject::Create("Canvas");
        Platform::UI::EnsureRectTransform(canvas).SetSizeDelta({720, 1280});
        canvas.AddComponent<Platform::UI::Canvas>();
        window = &ChatUi::DirectChatWindow::Build(canvas);
        window->BindService(bound ? bound : &service);
        host.Step();
    }
};

void BM_DirectChatOpen300Cached(benchmark::State& state) {
    Testing::ResetAllStatics();
    DirectChatBenchScene scene;
    // No server behind the challenge: its controls are made and stay idle.
    scene.window->inviteSteps.hub.isConnected = [] { return false; };
    for (auto _ : state) {
        scene.window->OpenForUser("u1");
        scene.host.Step();
        state.PauseTiming();
        if (scene.window->messageList->ShownIds().size() != 300) return state.SkipWithError("not every cached row shown");
        scene.window->Close();
        scene.host.Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DirectChatOpen300Cached)->Unit(benchmark::kMillisecond);

void BM_DirectChatIdleFrame(benchmark::State& state) {
    Testing::ResetAllStatics();
    DirectChatBenchScene scene;
    scene.window->inviteSteps.hub.isConnected = [] { return false; };
    scene.window->OpenForUser("u1");
    scene.host.RunFrames(3);
    if (!scene.window->inviteButton) return state.SkipWithError("no invite controls");
    for (auto _ : state) scene.host.Step();
}
BENCHMARK(BM_DirectChatIdleFrame)->Unit(benchmark::kMillisecond);

// The hub's player A against the server program, in a direct chat with B (who never connects).
struct DirectChatLoopback {
    TestSupport::TempDir dir{"chat-ui-bench"};
    std::unique_ptr<TestSupport::ServerProcess> server;
    std::unique_ptr<Nakama::NakamaController> hub;
    std::unique_ptr<Chat::Application::ChatApplicationService> service;
    std::unique_ptr<DirectChatBenchScene> scene;
    std::string failure;

    bool Pump(const std::function<bool()>& done) {
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < bound) {
            hub->DrainMainThreadActions();
            scene ? scene->host.Step() : (void)Platform::MainThreadQueue::Instance().Drain();
        }
        return done();
    }

    DirectChatLoopback() {
        const std::string a = "a0000000-0000-4000-8000-0000000000a1", b = "b0000000-0000-4000-8000-0000000000b1";
        nlohmann::json seed = {{"accounts", nlohmann::json::array()}};
        seed["accounts"].push_back({{"device_id", "bench-chat-ui-device-a"}, {"user_id", a}, {"username", "azar"},
                                    {"wallet", {{"coins", 4000000000LL}}}});
        seed["accounts"].push_back({{"device_id", "bench-chat-ui-device-b"}, {"user_id", b}, {"username", "bahar"}});
        std::ofstream(dir.Path() / "seed.json") << seed.dump();
        server = std::make_unique<TestSupport::ServerProcess>(
            std::vector<std::string>{"--runtime.path", GLIMMARK_SERVER_RUNTIME_DIR, "--seed", (dir.Path() / "seed.json").string()});
        if (server->Port() == 0) {
            failure = "glimmark-server did not start";
            return;
        }
        UseLocalServer(server->Port());
        Platform::PlayerPrefs::SetString(Nakama::NakamaController::DeviceIdPref, "bench-chat-ui-device-a");
        hub = std::make_unique<Nakama::NakamaController>();
        hub->serverKey = GLIMMARK_SERVER_KEY;
        hub->fetchAppUpdateAfterConnect = false;
        auto connect = hub->ConnectLocalAsync();
        if (!Pump([&] { return connect.IsCompleted() && hub->IsSocketConnected(); }) || !hub->Session()) {
            failure = "the hub did not connect";
            return;
        }
        service = std::make_unique<Chat::Application::ChatApplicationService>();
        scene = std::make_unique<DirectChatBenchScene>(service.get());
        scene->window->OpenForUser(b);
        if (!Pump([&] { return !scene->window->channelId.empty() && scene->window->chatInput->SendButton()->interactable(); }))
            failure = "A did not join the conversation";
    }
    ~DirectChatLoopback() {
        if (scene) scene->window->Close();
        if (service) service->Dispose();
        scene.reset();
        service.reset();
        hub.reset();
        server.reset();
    }
    // One send through the composer to its own bubble on a drawn frame; negative on failure.
    double SendSeconds(const std::string& text) {
        auto& window = *scene->window;
        const std::size_t before = window.messageList->ShownIds().size();
        window.chatInput->inputField->SetText(text);
        const auto begin = std::chrono::steady_clock::now();
        window.chatInput->SendButton()->Press();
        const bool shown = Pump([&] {
            return window.messageList->ShownIds().size() > before && !window.messageList->layoutScheduled();
        });
        const auto end = std::chrono::steady_clock::now();
        if (!shown || !Pump([&] { return !window.chatInput->IsSendInFlight(); })) return -1;
        return std::chrono::duration<double>(end - begin).count();
    }
};

void BM_DirectChatSendOnLoopback(benchmark::State& state) {
    Testing::ResetAllStatics();
    DirectChatLoopback chat;
    if (!chat.failure.empty()) return state.SkipWithError(chat.failure.c_str());
    for (auto _ : state) {
        const double seconds = chat.SendSeconds("سلام دوست من، امروز بازی کنیم؟");
        if (seconds < 0) return state.SkipWithError("a send did not reach the list");
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_DirectChatSendOnLoopback)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
