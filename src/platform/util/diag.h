#pragma once
// The engine layer's own diagnostics. The engine knows nothing of the game's logging, so the
// game installs a sink at start; until then lines go to stderr. Any thread may call these.

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace Quillmoor::Platform::Diag {

enum class Level { Debug, Info, Warning, Error };

using Sink = std::function<void(Level level, std::string_view category, std::string_view message)>;

// Replaces the sink (nullptr restores stderr). Not meant to be swapped while other threads log.
void SetSink(Sink sink);

void Write(Level level, std::string_view category, std::string_view message);
inline void Debug(std::string_view category, std::string_view message) { Write(Level::Debug, category, message); }
inline void Info(std::string_view category, std::string_view message) { Write(Level::Info, category, message); }
inline void Warn(std::string_view category, std::string_view message) { Write(Level::Warning, category, message); }
inline void Error(std::string_view category, std::string_view message) { Write(Level::Error, category, message); }

// The text of a caught failure for a log line: its what(), or "unknown error".
inline std::string MessageOf(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

}  // namespace Quillmoor::Platform::Diag
