// Story videos: decoding and converting one frame (the worker's cost) at the clips' own size and at
// 720x1280, and the main thread's cost per frame of a playing video (taking the frame the clock
// asks for and refilling the texture) at 30 fps and fast-forwarded at 4x.
#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "platform/app/headless_host.h"
#include "platform/render/texture.h"
#include "platform/resources/resources.h"
#include "platform/video/ffmpeg_video_decoder.h"

using namespace Quillmoor::Platform;

namespace {

VideoClip Intro() {
    VideoClip clip;
    clip.name = "intro";
    clip.videoFile = "video/intro.mp4";
    clip.duration = 6.0;
    return clip;
}

// Every frame of the intro through the worker, one after another: the worker's rate.
void BM_DecodeAndConvertFrame(benchmark::State& state) {
    FfmpegVideoDecoder::Options options;
    options.outputWidth = int(state.range(0));
    options.outputHeight = int(state.range(1));
    long frames = 0;
    double elapsed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        FfmpegVideoDecoder decoder(options);
        if (!decoder.Open(Intro())) {
            state.SkipWithError(decoder.LastError().c_str());
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        long index = 0;
        for (long i = 0; i < decoder.frameCount(); ++i) benchmark::DoNotOptimize(decoder.FrameAt(i / 30.0, index));
        elapsed += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        frames += decoder.frameCount();
    }
    state.counters["ms_per_frame"] = frames ? elapsed / double(frames) : 0;
}
BENCHMARK(BM_DecodeAndConvertFrame)->Args({0, 0})->Args({720, 1280})->Unit(benchmark::kMillisecond)->Iterations(5);

// One main-thread frame of a playing video at 720x1280: the player's tick (the frame the clock
// picks, handed over by the worker) and the texture refill. The worker gets a frame's time between
// iterations, as it has in the game.
void BM_MainThreadFrame(benchmark::State& state) {
    HeadlessHost host(HeadlessOptions{720, 1280, 1.0 / 60});
    InstallFfmpegVideoDecoder({720, 1280});
    const float speed = float(state.range(0));
    VideoPlayer player;
    player.clip = Intro();
    player.isLooping = true;
    player.Play();
    player.Tick(1.0 / 60);
    player.playbackSpeed = speed;
    std::shared_ptr<Texture> texture;
    long shown = -1, uploads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        state.ResumeTiming();
        player.Tick(1.0 / 60);
        const Image* image = player.texture();
        if (image && player.frame() != shown) {
            if (!texture) texture = Texture::FromImage(host.engine().renderer(), *image);
            else texture->UpdatePixels(image->pixels().data());
            shown = player.frame();
            ++uploads;
        }
    }
    state.counters["uploads"] = double(uploads);
    VideoPlayer::SetDecoderFactory(nullptr);
}
BENCHMARK(BM_MainThreadFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond)->Iterations(240);

}  // namespace

BENCHMARK_MAIN();
