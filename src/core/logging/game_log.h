#pragma once
// The game log: levelled, categorised entries filtered by the "GameLogSettings" record, kept in
// the ring buffer and sent to the debug console. Any thread may log.
//
// Game code does not call the level operations directly: it uses the GAME_LOG_* macros of
// "core/logging/game_log_calls.h", which compile to nothing (arguments included) in builds without
// QUILLMOOR_DEV_BUILD or ENABLE_GAME_LOGS, or the facade Log of "core/logging/log.h".

#include "core/logging/game_log_settings.h"
#include "core/logging/log_entry.h"
#include "core/util/type_name.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string_view>

namespace Tolme::Logging {

class GameLog {
public:
    // ---- settings ----
    // A snapshot of the cached record (loaded on first use).
    static GameLogSettings Settings();
    // Changes the cached record in memory (never saved).
    static void UpdateSettings(const std::function<void(GameLogSettings&)>& change);
    static void ReloadSettings();
    // Where the record comes from; the default loads "GameLogSettings" from the built-in records.
    // Nothing from the source means the defaults apply.
    using SettingsSource = std::function<std::optional<GameLogSettings>()>;
    static void SetSettingsSource(SettingsSource source);

    // ---- level operations with an explicit source class ----
    static void Verbose(LogCategory category, std::string_view sourceClass, std::string_view message, std::string_view caller = {});
    static void Debug(LogCategory category, std::string_view sourceClass, std::string_view message, std::string_view caller = {});
    static void Info(LogCategory category, std::string_view sourceClass, std::string_view message, std::string_view caller = {});
    static void Warning(LogCategory category, std::string_view sourceClass, std::string_view message, std::string_view caller = {});
    static void Error(LogCategory category, std::string_view sourceClass, std::string_view message, std::string_view caller = {});
    static void Critical(LogCategory category, std::string_view sourceClass, std::string_view message, std::string_view caller = {});

    // ---- typed by the logging class: the source class is T's short name ----
    template <typename T> static void Verbose(LogCategory c, std::string_view m, std::string_view caller = {}) { Write(LogLevel::Verbose, c, Src<T>(), m, caller, false, nullptr); }
    template <typename T> static void Debug(LogCategory c, std::string_view m, std::string_view caller = {}) { Write(LogLevel::Debug, c, Src<T>(), m, caller, false, nullptr); }
    template <typename T> static void Info(LogCategory c, std::string_view m, std::string_view caller = {}) { Write(LogLevel::Info, c, Src<T>(), m, caller, false, nullptr); }
    template <typename T> static void Warning(LogCategory c, std::string_view m, std::string_view caller = {}) { Write(LogLevel::Warning, c, Src<T>(), m, caller, false, nullptr); }
    template <typename T> static void Error(LogCategory c, std::string_view m, std::string_view caller = {}) { Write(LogLevel::Error, c, Src<T>(), m, caller, true, nullptr); }
    template <typename T> static void Critical(LogCategory c, std::string_view m, std::string_view caller = {}) { Write(LogLevel::Critical, c, Src<T>(), m, caller, true, nullptr); }
    // Logs at Error; an empty message takes the exception's.
    template <typename T>
    static void Exception(LogCategory c, const std::exception& e, std::string_view message = {}, std::string_view caller = {}) {
        Write(LogLevel::Error, c, Src<T>(), message.empty() ? std::string_view(e.what()) : message, caller, true, &e);
    }

    // ---- legacy channels: category from MapChannel, source class the channel text as given ----
    static void LegacyDebug(std::string_view channel, std::string_view message, std::string_view caller = {});
    static void LegacyInfo(std::string_view channel, std::string_view message, std::string_view caller = {});
    static void LegacyWarning(std::string_view channel, std::string_view message, std::string_view caller = {});
    static void LegacyError(std::string_view channel, std::string_view message, std::string_view caller = {});

    static LogCategory MapChannel(std::string_view channel);

    // The single path of every level operation.
    static void Write(LogLevel level, LogCategory category, std::string_view sourceClass, std::string_view message,
                      std::string_view caller, bool captureStack, const std::exception* exception);

    // ---- the debug console ----
    enum class ConsoleOutput { Plain, Warning, Error, Exception };
    using ConsoleSink = std::function<void(ConsoleOutput output, std::string_view text)>;
    // nullptr restores the default: stderr in development builds, nothing otherwise.
    static void SetConsoleSink(ConsoleSink sink);
    static void WriteToStderr(ConsoleOutput output, std::string_view text);

    // The engine's frame number, read for entries made on the main thread.
    static void SetFrameCountSource(std::function<std::int32_t()> source);

    // Routes the engine layer's diagnostics (platform/util/diag.h) into the game log.
    static void InstallEngineDiagnostics();

    // Tests: defaults for the settings source, console and frame source; forgets the cached record.
    static void ResetForTests();

private:
    template <typename T>
    static std::string_view Src() { return Quillmoor::Core::Util::TypeName::ShortOf<T>(); }
};

// message + "  @" + caller, or the message alone without a caller.
std::string AppendCaller(std::string_view message, std::string_view caller);

}  // namespace Tolme::Logging
