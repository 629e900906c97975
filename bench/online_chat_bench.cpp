// The in-match quick chat: the display text of a long phrase (target: at most 20 µs), one headless
// frame at 720 x 1280 with the tray open and four bubbles moving (target: at most 4 ms), and the
// match handler's answer to one "chat_send" in the local server's core, its tick included, without
// sockets (target: at most 100 µs).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "online/online_match_server_fixture.h"
#include "online/quick_chat/online_quick_chat_catalog.h"
#include "online/quick_chat/online_quick_chat_view.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "support/reset_statics.h"

namespace Quillmoor::Online {
namespace {

using namespace std::chrono_literals;

// 240 UTF-16 units: Persian words, every emoji of the table, the name and bold markup.
std::string LongPhrase() {
    std::string text = "Username:**بازیکن** سلام **عالی** ";
    for (const auto& e : OnlineQuickChatCatalog::Emoji) text += std::string(e) + " آفرین ";
    while (OnlineQuickChatCatalog::Utf16Length(text) < 240) text += "ب";
    return text;
}

void BM_DisplayText240(benchmark::State& state) {
    const std::string text = LongPhrase();
    for (auto _ : state) benchmark::DoNotOptimize(OnlineQuickChatCatalog::DisplayText(text));
}
BENCHMARK(BM_DisplayText240)->Unit(benchmark::kMicrosecond);

// The in-game canvas with the tray of eight phrases open and a stack kept at four moving bubbles.
void BM_ChatFrame(benchmark::State& state) {
    Quillmoor::Testing::ResetAllStatics();
    {
        Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
        Platform::SceneObject& screen = Platform::SceneObject::Create("InGame");
        Platform::UI::EnsureRectTransform(screen);
        screen.AddComponent<Platform::UI::Canvas>().SetRenderMode(Platform::UI::RenderMode::ScreenSpaceOverlay);
        auto& scaler = screen.AddComponent<Platform::UI::CanvasScaler>();
        scaler.uiScaleMode = Platform::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler.referenceResolution = {720, 1280};
        OnlineQuickChatView& view = OnlineQuickChatView::Build(screen);
        view.SetEnabled(false);  // no match: its frame would close the tray
        view.Tray->SetActive(true);
        Platform::SceneObject& content = view.Scroll->content()->sceneObject();
        for (int i = 0; i < 8; ++i)
            OnlineQuickChatButton::Build(content).Bind({"chat_" + std::to_string(i), "سلام " + std::string(OnlineQuickChatCatalog::Emoji[static_cast<std::size_t>(i)]), i}, {});
        OnlineQuickChatStack& stack = *view.Stacks[1].Get();
        int frame = 0;
        for (int i = 0; i < 120; ++i, ++frame) {
            if (frame % 16 == 0) stack.Enqueue("آفرین، خوب بازی کردی 👏");
            host.Step();
        }
        for (auto _ : state) {
            if (++frame % 16 == 0) stack.Enqueue("داغ کردی! 🔥");
            host.Step();
        }
        state.counters["visible"] = static_cast<double>(stack.VisibleCount());
    }
    Quillmoor::Testing::ResetAllStatics();
}
BENCHMARK(BM_ChatFrame)->Unit(benchmark::kMillisecond);

void BM_ServerChatSend(benchmark::State& state) {
    using namespace MatchServerTest;
    // Turns that never time out and no rate limit: every iteration is one relayed send.
    MatchServer server(std::map<std::string, std::string>{{"online_match3_chat_per_second", "1000000"},
                                                          {"online_match3_turn_seconds", "1000000"}});
    Socket a = server.Connect(1), b = server.Connect(2);
    const std::string id = server.Create({{"players", {a.userId, b.userId}}, {"playerCount", 2}});
    server.Join(a, id);
    server.Join(b, id);
    server.Run(4100ms);
    const std::string send = Online::Json{{"type", "chat_send"}, {"messageId", "chat_hello"}, {"sequence", 1}}.dump();
    for (auto _ : state) {
        server.SendRaw(a, id, send, 3);
        server.Advance(100ms);  // one tick of the match
        a.Take();
        if (b.Take().empty()) state.SkipWithError("the phrase was not relayed");
    }
}
BENCHMARK(BM_ServerChatSend)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace Quillmoor::Online

BENCHMARK_MAIN();
