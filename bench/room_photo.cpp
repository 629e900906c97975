// The room photo's one-off costs, headless with the software renderer on the first room, decorated:
//   BM_CaptureAndEncode/960x540, /1920x1080 - the capture camera drawn into a target, read into the
//                          photo texture and encoded as PNG in one go (what the sequence spreads over
//                          two frames behind the flash); target under 100 ms at 1920 x 1080
//   BM_PhotoSequenceLongestFrame - a whole headless sequence at 60 frames a second up to the popup;
//                          reports the longest frame (longest_frame_ms)
// On the build machine (default preset): 960x540 about 17 ms (draw 7, read 3.5, encode 6.7),
// 1920x1080 about 77 ms (draw 33, read 17, encode 27); longest frame of the sequence about 70 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "home_design/decor/action_set.h"
#include "home_design/photo/final_photo_sequence.h"
#include "home_design/stage_scene/stage_scene_file.h"
#include "home_design/vfx/vfx_manager.h"
#include "home_ui/photo/photo_container.h"
#include "home_ui/photo/room_photo_prototype.h"
#include "platform/app/headless_host.h"
#include "platform/files/app_paths.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/scene/scene_object.h"

using namespace Quillmoor;
using namespace Quillmoor::HomeDesign;

namespace {

void DecorateRoom() {
    auto* vfx = Platform::SceneObject::FindObjectOfType<VfxManager>(true);
    int k = 0;
    for (auto* set : Platform::SceneObject::FindObjectsOfType<ActionSet>(true)) {
        set->Init();
        set->Init(vfx);
        ActionSetState s;
        s.IsPurchased = true;
        s.AppliedIndex = set->Data()->DecorType == DecorType::SceneCleaner ? 1 : (k++ % 3) + 1;
        set->SetState(s);
    }
}

void BM_CaptureAndEncode(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
    StageScenes::Register("Level_1", StageScenes::BuiltinFile("Level_1"));
    host.engine().scenes().LoadScene("Level_1");
    host.Step();
    DecorateRoom();
    host.RunFrames(30);
    Platform::Camera* camera = Platform::Camera::main();
    Platform::Renderer& renderer = host.engine().renderer();
    std::size_t bytes = 0;
    double drawMs = 0, readMs = 0, encodeMs = 0;
    using Clock = std::chrono::steady_clock;
    auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    for (auto _ : state) {
        const auto t0 = Clock::now();
        auto target = Platform::RenderTexture::GetTemporary(width, height, 24, true);
        camera->targetTexture = target;
        Platform::RenderCamera(renderer, *camera);
        camera->targetTexture.reset();
        const auto t1 = Clock::now();
        Platform::RenderTexture::SetActive(target.get());
        Platform::Texture2D photo(width, height, Platform::TextureFormat::RGB24);
        photo.ReadPixels(renderer, 0, 0, width, height, 0, 0);
        photo.Apply();
        Platform::RenderTexture::SetActive(nullptr);
        Platform::RenderTexture::ReleaseTemporary(target);
        const auto t2 = Clock::now();
        bytes = photo.EncodeToPNG().size();
        const auto t3 = Clock::now();
        benchmark::DoNotOptimize(bytes);
        drawMs += ms(t0, t1);
        readMs += ms(t1, t2);
        encodeMs += ms(t2, t3);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["png_kb"] = static_cast<double>(bytes) / 1024.0;
    state.counters["draw_ms"] = drawMs / n;
    state.counters["read_ms"] = readMs / n;
    state.counters["encode_ms"] = encodeMs / n;
}
BENCHMARK(BM_CaptureAndEncode)->Args({960, 540})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_PhotoSequenceLongestFrame(benchmark::State& state) {
    double longest = 0;
    for (auto _ : state) {
        Platform::HeadlessHost host(Platform::HeadlessOptions{720, 1280, 1.0 / 60});
        Ui_Menus::RegisterRoomPhotoPrototype();
        StageScenes::Register("Level_1", StageScenes::BuiltinFile("Level_1"));
        host.engine().scenes().LoadScene("Level_1");
        host.Step();
        DecorateRoom();
        host.RunFrames(30);
        auto* sequence = Platform::SceneObject::FindObjectOfType<FinalPhotoSequence>(true);
        if (!sequence) {
            state.SkipWithError("the room has no photo sequence");
            return;
        }
        bool done = false;
        Platform::Connection c = sequence->SequenceCompleted.Subscribe([&] { done = true; });
        sequence->Play();
        auto* popup = Platform::SceneObject::FindObjectOfType<Ui_Menus::PhotoContainer>(true);
        // Up to the popup (the photo handed over) or the end.
        for (int i = 0; i < 60 * 12 && !done && !(popup && popup->sessionActive()); ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            host.Step();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            longest = std::max(longest, ms);
        }
        if (!popup || !popup->sessionActive()) state.SkipWithError("the popup never opened");
        c.Disconnect();
    }
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_PhotoSequenceLongestFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    Platform::AppPaths::Configure(std::filesystem::temp_directory_path() / "glimmark-bench-room-photo");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Platform::AppPaths::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "glimmark-bench-room-photo", ec);
    return 0;
}
