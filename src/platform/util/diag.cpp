/*
 * Hands each message to the installed sink, or formats it for stderr when there is none. The sink
 * is shared between threads under a mutex.
 */
#include "platform/util/diag.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace Quillmoor::Platform::Diag {
namespace {
std::mutex g_mutex;
Sink g_sink;

const char* Name(Level level) {
    switch (level) {
        case Level::Debug: return "Debug";
        case Level::Info: return "Info";
        case Level::Warning: return "Warning";
        case Level::Error: return "Error";
    }
    return "?";
}
}  // namespace

void SetSink(Sink sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

void Write(Level level, std::string_view category, std::string_view message) {
    // Copied under the lock and called after it is released, so a sink that calls Write itself
    // does not deadlock.
    Sink sink;
    {
        std::lock_guard lock(g_mutex);
        sink = g_sink;
    }
    if (sink) {
        sink(level, category, message);
        return;
    }
    if (level == Level::Debug) return;
    std::string line = "[" + std::string(Name(level)) + "][" + std::string(category) + "] " + std::string(message) + "\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace Quillmoor::Platform::Diag
