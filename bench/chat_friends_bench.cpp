// The friends window built in code, headless, with a scripted chat service. Targets:
//   BM_FriendsListRender100   - the list mode rendering 100 friends (rows built, bound, laid out,
//                               list rebuilt): at most 30 ms
//   BM_FriendPresenceUpdate   - one presence change reaching its row (the last of 100): at most
//                               0.5 ms
//   BM_IdleFrameFriendsOpen   - one frame with the window open on 100 friends, 720 x 1280, software
//                               renderer (the frame read back included): at most 4 ms
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "chat_ui/friends/friends_list_window.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "support/chat/scripted_chat_service.h"
#include "support/reset_statics.h"

namespace {

using namespace Quillmoor;
using Chat::Domain::ChatFriendModel;
using Chat::Domain::ChatPresenceStatus;
using Chat::Domain::ChatUserModel;
using Chat::Presentation::FriendsListWindow;

std::vector<std::shared_ptr<ChatFriendModel>> FriendsBenchList(int count) {
    std::vector<std::shared_ptr<ChatFriendModel>> list;
    for (int i = 0; i < count; ++i) {
        auto f = std::make_shared<ChatFriendModel>();
        f->User = std::make_shared<ChatUserModel>();
        f->User->UserId = "friend-" + std::to_string(i);
        f->User->Username = "بازیکن " + std::to_string(i);
        f->User->AvatarId = i % 6;
        f->IsOnline = i % 3 == 0;
        list.push_back(f);
    }
    return list;
}

struct FriendsBenchScene {
    Platform::HeadlessHost host{Platform::HeadlessOptions{720, 1280, 1.0 / 60}};
    Testing::ScriptedChatService service;
    FriendsListWindow* window = nullptr;

    FriendsBenchScene() {
        Platform::SceneObject& root = Platform::SceneObject::Create("Root");
        Platform::UI::EnsureRectTransform(root).SetSizeDelta({720, 1280});
        root.AddComponent<Platform::UI::Canvas>();
        window = &FriendsListWindow::Build(root);
        host.Step();
        window->BindService(&service);
        window->Init();
    }
};

void BM_FriendsListRender100(benchmark::State& state) {
    Testing::ResetAllStatics();
    FriendsBenchScene scene;
    const auto list = FriendsBenchList(100);
    for (auto _ : state) {
        // The opening (its layout pass and the load's start) is not the rendering.
        state.PauseTiming();
        scene.window->OpenList();
        scene.host.Step();  // the replaced rows go at the end of the frame
        state.ResumeTiming();
        scene.service.friendLoads.CompleteLast(list);
        benchmark::DoNotOptimize(scene.window->items().size());
    }
    if (scene.window->items().size() != 100) state.SkipWithError("the list did not render");
}
BENCHMARK(BM_FriendsListRender100)->Unit(benchmark::kMillisecond);

void BM_FriendPresenceUpdate(benchmark::State& state) {
    Testing::ResetAllStatics();
    FriendsBenchScene scene;
    scene.window->OpenList();
    scene.service.friendLoads.CompleteLast(FriendsBenchList(100));
    scene.host.RunFrames(3);
    bool online = false;
    for (auto _ : state) {
        online = !online;
        scene.service.RaisePresence("friend-99", online ? ChatPresenceStatus::Online : ChatPresenceStatus::Offline);
    }
    if (scene.window->items().back()->model()->IsOnline != online) state.SkipWithError("the row did not follow");
}
BENCHMARK(BM_FriendPresenceUpdate)->Unit(benchmark::kMicrosecond);

void BM_IdleFrameFriendsOpen(benchmark::State& state) {
    Testing::ResetAllStatics();
    FriendsBenchScene scene;
    scene.window->OpenList();
    scene.service.friendLoads.CompleteLast(FriendsBenchList(100));
    scene.host.RunFrames(3);
    // The headless display draws when its frame is read: read it, so each frame is drawn.
    Platform::Image frame;  // kept, as a display keeps its surface
    for (auto _ : state) {
        scene.host.Step();
        scene.host.CaptureFrame(frame);
        benchmark::DoNotOptimize(frame.width());
    }
}
BENCHMARK(BM_IdleFrameFriendsOpen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
