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

#include <memory>
#include <string>
#include <vector>

#include "chat/application/chat_application_service.h"
#include "chat_ui/direct/chat_message_list_view.h"
#include "chat_ui/messages/chat_message_item_view.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/text/text_renderer.h"
#include "platform/text/text_layout.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "support/reset_statics.h"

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

}  // namespace
BENCHMARK_MAIN();
