#pragma once
// Which thread is the main thread, and small per-thread ids for log entries.

#include <cstdint>

namespace Tolme::Logging {

class MainThreadDispatcher {
public:
    // Run once at start on the main thread, before the first scene loads.
    static void CaptureMainThread();
    // False while no thread was captured.
    static bool IsMainThread();
    // The id of the calling thread (1, 2, ... in order of first use).
    static std::int32_t CurrentThreadId();
    static void ResetForTests();
};

}  // namespace Tolme::Logging
