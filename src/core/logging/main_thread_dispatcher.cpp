#include "core/logging/main_thread_dispatcher.h"

#include <atomic>

namespace Tolme::Logging {
namespace {
std::atomic<std::int32_t> g_mainThreadId{-1};
std::atomic<std::int32_t> g_nextThreadId{0};
}  // namespace

std::int32_t MainThreadDispatcher::CurrentThreadId() {
    thread_local const std::int32_t id = ++g_nextThreadId;
    return id;
}

void MainThreadDispatcher::CaptureMainThread() { g_mainThreadId = CurrentThreadId(); }

bool MainThreadDispatcher::IsMainThread() {
    const std::int32_t main = g_mainThreadId;
    return main != -1 && main == CurrentThreadId();
}

void MainThreadDispatcher::ResetForTests() { g_mainThreadId = -1; }

}  // namespace Tolme::Logging
