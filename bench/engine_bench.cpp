// Engine frame and task resume costs on the headless display.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/app/headless_host.h"
#include "platform/tasks/frame_scheduler.h"
#include "platform/tasks/main_thread_queue.h"
#include "platform/tasks/task.h"

using namespace Quillmoor::Platform;

namespace {

// One frame of an empty scene at the game's portrait size (the software clear dominates).
void BM_EmptyHeadlessFrame(benchmark::State& state) {
    HeadlessHost host({720, 1280, 1.0 / 60});
    for (auto _ : state) host.Step();
}
BENCHMARK(BM_EmptyHeadlessFrame);

Task<void> Ticker(long* resumes, const bool* stop) {
    while (!*stop) {
        co_await NextFrame();
        ++*resumes;
    }
}

// Coroutines awaiting NextFrame, all resumed by each frame; reported per resume.
void BM_TaskResumeNextFrame(benchmark::State& state) {
    HeadlessHost host({1, 1, 1.0 / 60});
    long resumes = 0;
    bool stop = false;
    std::vector<Task<void>> tickers;
    for (int i = 0; i < state.range(0); ++i) tickers.push_back(Ticker(&resumes, &stop));
    for (auto _ : state) host.Step();
    stop = true;
    host.Step();
    state.SetItemsProcessed(resumes);
}
BENCHMARK(BM_TaskResumeNextFrame)->Arg(1000);

Task<int> AwaitOne(Task<int> t) {
    co_return co_await t;
}

// A coroutine awaiting a completion that arrives through the main-thread queue (as worker results do).
void BM_TaskResumeViaMainThreadQueue(benchmark::State& state) {
    HeadlessHost host({1, 1, 1.0 / 60});
    auto& queue = MainThreadQueue::Instance();
    for (auto _ : state) {
        TaskCompletionSource<int> tcs;
        auto awaiting = AwaitOne(tcs.GetTask());
        queue.Post([tcs]() mutable { tcs.TrySetResult(1); });
        queue.Drain();
        benchmark::DoNotOptimize(awaiting.Result());
    }
}
BENCHMARK(BM_TaskResumeViaMainThreadQueue);

}  // namespace

BENCHMARK_MAIN();
