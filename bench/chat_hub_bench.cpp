// The chat hub, headless, with a scripted chat service. Targets:
//   BM_RenderDirectTab100   - the direct tab's rendering of 100 conversations (clone, bind, row
//                             layout, list rebuild): at most 30 ms
//   BM_IdleFrameHubOpen     - one frame with the hub open, 720 x 1280, software renderer (the
//                             frame read back included): at most 4 ms
//   BM_InPlaceBadgeUpdate   - one conversations-changed event answered in place (every rendered
//                             user in the cache): at most 0.5 ms
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "chat_ui/windows/chat_hub_window.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "support/chat/scripted_chat_service.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor;
using Chat::Domain::ChatConversationModel;
using Chat::Domain::ChatMessageModel;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::ChatHubWindow;
using Platform::SceneObject;

std::vector<std::shared_ptr<ChatConversationModel>> HubBenchConversations(int count, int unread) {
    std::vector<std::shared_ptr<ChatConversationModel>> list;
    for (int i = 0; i < count; ++i) {
        auto c = std::make_shared<ChatConversationModel>();
        c->TargetUserId = "user-" + std::to_string(i);
        c->TargetUser = std::make_shared<ChatUserModel>();
        c->TargetUser->UserId = c->TargetUserId;
        c->TargetUser->Username = "بازیکن " + std::to_string(i);
        c->UnreadCount = unread + i % 3;
        c->LastMessage = std::make_shared<ChatMessageModel>();
        c->LastMessage->Text = "سلام، یک دست بازی؟";
        c->LastActivityUnix = 1773127800 - i * 3600;
        list.push_back(c);
    }
    return list;
}

struct HubBenchScene {
    Testing::ScriptedChatService service;
    ChatHubWindow* hub = nullptr;

    HubBenchScene() {
        SceneObject& root = SceneObject::Create("Root");
        Platform::UI::EnsureRectTransform(root).SetSizeDelta({720, 1280});
        root.AddComponent<Platform::UI::Canvas>();
        hub = &ChatHubWindow::Build(root);
        hub->BindService(&service);
        hub->Init();
        hub->Open();
    }
};

void BM_RenderDirectTab100(benchmark::State& state) {
    Testing::ResetAllStatics();
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    HubBenchScene scene;
    host.Step();
    const auto list = HubBenchConversations(100, 1);
    for (auto _ : state) {
        scene.hub->OnTabClicked(Chat::Presentation::ChatHubTab::Direct);
        scene.service.directLoads.CompleteLast(list);
        benchmark::DoNotOptimize(scene.hub->directItems().size());
        state.PauseTiming();
        host.Step();  // the replaced rows go at the end of the frame
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RenderDirectTab100)->Unit(benchmark::kMillisecond);

void BM_IdleFrameHubOpen(benchmark::State& state) {
    Testing::ResetAllStatics();
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    HubBenchScene scene;
    scene.service.directLoads.CompleteLast(HubBenchConversations(8, 1));
    host.RunFrames(3);
    // The headless display draws when its frame is read: read it, so each frame is drawn.
    Platform::Image frame;  // kept, as a display keeps its surface
    for (auto _ : state) {
        host.Step();
        host.CaptureFrame(frame);
        benchmark::DoNotOptimize(frame.width());
    }
}
BENCHMARK(BM_IdleFrameHubOpen)->Unit(benchmark::kMillisecond);

void BM_InPlaceBadgeUpdate(benchmark::State& state) {
    Testing::ResetAllStatics();
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    HubBenchScene scene;
    scene.service.directLoads.CompleteLast(HubBenchConversations(20, 1));
    scene.service.cachedDirect = HubBenchConversations(20, 4);
    host.Step();
    for (auto _ : state) {
        scene.service.RaiseConversationsChanged();
        benchmark::DoNotOptimize(scene.service.directLoads.size());
    }
    if (scene.service.directLoads.size() != 1) state.SkipWithError("the update reloaded the tab");
}
BENCHMARK(BM_InPlaceBadgeUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
