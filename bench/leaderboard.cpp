// The leaderboard window at 720x1280 on the software renderer: applying a page of 50 rows
// (clone the row template, configure texts, colours, badges, avatars, click hooks; target under
// 16 ms, one 60 Hz frame) and the frame that follows (layout of the new rows and drawing;
// target under 8 ms).
#include <benchmark/benchmark.h>

#include "home_ui/windows/leaderboard_menu.h"
#include "platform/app/headless_host.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

using namespace Quillmoor;
using namespace Quillmoor::Platform;
using HomeDesign::Ui_Menus::LeaderBoardMenu;

namespace {

Server::LeaderboardPageResult Page() {
    Server::LeaderboardPageResult page;
    for (int i = 1; i <= 50; ++i) {
        Server::LeaderboardEntry e("user-" + std::to_string(i), "player_" + std::to_string(i),
                                   1000000 - i * 997, i, DateTime());
        e.DisplayName = "بازیکن " + std::to_string(i);
        e.AvatarId = 1 + i % 7;
        page.Entries.push_back(std::move(e));
    }
    page.NextCursor = "next";
    page.HasMore = true;
    return page;
}

struct Screen {
    HeadlessHost host{HeadlessOptions{720, 1280, 1.0 / 60}};
    LeaderBoardMenu* board = nullptr;
    Screen() {
        host.engine().scenes().RegisterScene("Board", [this](Scene& s) {
            SceneObject& root = s.CreateObject("Canvas");
            UI::EnsureRectTransform(root);
            root.AddComponent<UI::Canvas>();
            board = &LeaderBoardMenu::Build(root);
        });
        host.engine().scenes().LoadScene("Board");
        host.RunFrames(2);
        board->Init();
        host.engine().renderer().SetFrameRepeat(false);
    }
    // An empty list again (the window's own reset), with the destroyed rows gone.
    void Reset() {
        board->Open();
        host.RunFrames(2);
    }
};

void BM_LeaderboardApplyPage(benchmark::State& state) {
    Screen screen;
    const auto page = Page();
    for (auto _ : state) {
        state.PauseTiming();
        screen.Reset();
        state.ResumeTiming();
        screen.board->ApplyPageResult(&page, "someone-else");
    }
    state.counters["rows"] = double(screen.board->Rows().size());
    TweenManager::ResetDefault();
}
BENCHMARK(BM_LeaderboardApplyPage)->Unit(benchmark::kMillisecond);

void BM_LeaderboardFrameAfterPage(benchmark::State& state) {
    Screen screen;
    const auto page = Page();
    for (auto _ : state) {
        state.PauseTiming();
        screen.Reset();
        screen.board->ApplyPageResult(&page, "someone-else");
        state.ResumeTiming();
        screen.host.Step();
    }
    TweenManager::ResetDefault();
}
BENCHMARK(BM_LeaderboardFrameAfterPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
