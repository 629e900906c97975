/*
 * Puts the level calls, the legacy channel calls and the engine's diagnostics through one path.
 * Write takes a snapshot of the settings and decides whether the line passes; EmitToConsole then
 * redacts it, hands the entry to LogBuffer and gives a formatted copy to the console sink, if
 * there is one. Settings load on first use and are shared between threads as records that are
 * replaced, not edited. Channel names become categories through MapChannel before they reach
 * Write.
 */
#include "core/logging/game_log.h"

#include "core/logging/game_log_calls.h"
#include "core/logging/log_buffer.h"
#include "core/logging/log_filter.h"
#include "core/logging/log_redaction.h"
#include "core/logging/main_thread_dispatcher.h"
#include "core/util/shared_slot.h"
#include "core/util/text.h"
#include "platform/resources/resources.h"
#include "platform/util/diag.h"

#include <execinfo.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace Tolme::Logging {
namespace {

using Quillmoor::Core::Util::EqualsIgnoreCase;
using Quillmoor::Core::Util::Trim;

std::optional<GameLogSettings> LoadBuiltInSettings() {
    auto json = Quillmoor::Platform::Resources::TryLoadJson(GameLogSettings::ResourcePath);
    if (!json) return std::nullopt;  // missing or malformed: the defaults apply
    return GameLogSettings::FromJson(*json);
}

// The settings are shared by every logging thread: readers take a snapshot pointer under a short
// lock, writers replace the record.
struct SettingsStore {
    std::mutex sync;
    // Null until the first load, and again after a reload or a change of source. A reader's
    // shared_ptr keeps its record valid after another thread replaces it.
    std::shared_ptr<const GameLogSettings> cached;
    // When empty, the built-in settings resource is read instead.
    GameLog::SettingsSource source;
};
SettingsStore& Store() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static SettingsStore store;
    return store;
}

std::shared_ptr<const GameLogSettings> EnsureSettings() {
    auto& s = Store();
    GameLog::SettingsSource source;
    {
        std::lock_guard lock(s.sync);
        if (s.cached) return s.cached;
        // Copied so that the source runs without the lock: it may log, and a nested EnsureSettings
        // would lock the same non-recursive mutex.
        source = s.source;
    }
    // Loading may itself log (a malformed record is reported through diag, which lands here):
    // those nested lines see the defaults instead of loading again.
    thread_local bool loading = false;
    // The flag is per thread, so another thread may load at the same time. These defaults are not
    // cached and serve only the nested line.
    if (loading) return std::make_shared<const GameLogSettings>();
    loading = true;
    std::optional<GameLogSettings> loaded;
    try {
        loaded = source ? source() : LoadBuiltInSettings();
    } catch (...) {
        loaded.reset();  // logging has no failure of its own to report
    }
    // Reached after a throwing source too, since the catch swallows the exception; otherwise this
    // thread would see defaults for every later load.
    loading = false;
    std::lock_guard lock(s.sync);
    // When two threads load at once, the first to get here wins and both return its record. A
    // failed load caches the defaults, so it is not tried again until a reload or a new source.
    if (!s.cached) s.cached = std::make_shared<const GameLogSettings>(loaded ? std::move(*loaded) : GameLogSettings{});
    return s.cached;
}

Quillmoor::Core::Util::SharedSlot<GameLog::ConsoleSink> g_console;
// False selects the default console: stderr in development builds, none in others.
std::atomic<bool> g_consoleSet{false};
Quillmoor::Core::Util::SharedSlot<std::function<std::int32_t()>> g_frameSource;

// The 27 legacy channels (compared ignoring case).
const std::pair<std::string_view, LogCategory> LegacyChannelMap[] = {
    {"Match3", LogCategory::Match3},
    {"Quest", LogCategory::Match3},
    {"BoosterModule", LogCategory::Match3},
    {"Listeners", LogCategory::Match3},
    {"Nakama", LogCategory::Nakama},
    {"LB TRACE", LogCategory::Leaderboard},
    {"Leaderboard", LogCategory::Leaderboard},
    {"ADFLOW", LogCategory::Ads},
    {"Ads", LogCategory::Ads},
    {"VideoAd", LogCategory::RewardedAds},
    {"IAP", LogCategory::IAP},
    {"LevelFlow", LogCategory::SceneFlow},
    {"Loading Controller", LogCategory::Loading},
    {"Loading", LogCategory::Loading},
    {"Meta Controller", LogCategory::SceneFlow},
    {"HomeDesign", LogCategory::SceneFlow},
    {"ServerDataSender", LogCategory::SaveSystem},
    {"ServerData", LogCategory::SaveSystem},
    {"TopPanel", LogCategory::UI},
    {"UI", LogCategory::UI},
    {"Timer", LogCategory::General},
    {"State", LogCategory::StateMachine},
    {"FSM", LogCategory::StateMachine},
    {"Profile", LogCategory::PlayerData},
    {"AssetLoader", LogCategory::AssetStreaming},
    {"Analytic", LogCategory::Analytics},
    {"PlayerData.Login", LogCategory::PlayerData},
};

// The calling thread's stack, without the logging library's own frames.
std::string CaptureStackTrace() {
    // The limit counts the library's own frames, so at most 64 - 3 = 61 reach the text.
    constexpr int MaxFrames = 64;
    constexpr int OwnFrames = 3;  // CaptureStackTrace, EmitToConsole, Write
    void* frames[MaxFrames];
    const int n = backtrace(frames, MaxFrames);
    if (n <= OwnFrames) return {};
    // backtrace_symbols returns a single malloc block holding both the array and its strings, so
    // one free releases everything. It returns null when memory runs out.
    std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames + OwnFrames, n - OwnFrames), std::free);
    if (!symbols) return {};
    std::string out;
    for (int i = 0; i < n - OwnFrames; ++i) {
        if (i) out += '\n';
        out += symbols.get()[i];
    }
    return out;
}

void EmitToConsole(LogLevel level, LogCategory category, std::string_view sourceClass, std::string_view message,
                   std::string_view caller, bool captureStack, const std::exception* exception) {
    LogEntry entry;
    entry.Timestamp = std::chrono::system_clock::now();
    // C++ exceptions carry no trace of their own: the trace is the logging thread's.
    if (captureStack) entry.StackTrace = RedactSecrets(CaptureStackTrace());
    entry.Level = level;
    entry.Category = category;
    entry.SourceClass = RedactSecrets(sourceClass);
    // The caller is appended before redaction, so its text is covered too.
    entry.Message = RedactSecrets(AppendCaller(message, caller));
    entry.ThreadId = MainThreadDispatcher::CurrentThreadId();
    // -1 marks a line from another thread. The frame source is called on the main thread only, and
    // without a source the count is 0.
    entry.FrameCount = -1;
    if (MainThreadDispatcher::IsMainThread()) {
        auto frames = g_frameSource.Load();
        entry.FrameCount = frames && *frames ? (*frames)() : 0;
    }

    // Holding the shared_ptr keeps the sink alive through the calls below, even if another thread
    // replaces it meanwhile.
    std::shared_ptr<const GameLog::ConsoleSink> console = g_console.Load();
    const GameLog::ConsoleSink* sink = console.get();
    GameLog::ConsoleSink fallback;
    if (!g_consoleSet) {
        if (CurrentBuild == BuildKind::Development) fallback = &GameLog::WriteToStderr;
        sink = fallback ? &fallback : nullptr;
    }
    if (!sink || !*sink) {
        // Without a console the line is still buffered, and the rich text is never built.
        LogBuffer::Add(std::move(entry));
        return;
    }
    // Formatted first, because the next line moves the entry away.
    std::string rich = entry.FormatRich();
    LogBuffer::Add(std::move(entry));
    switch (level) {
        case LogLevel::Warning: (*sink)(GameLog::ConsoleOutput::Warning, rich); break;
        case LogLevel::Error:
        case LogLevel::Critical:
            (*sink)(GameLog::ConsoleOutput::Error, rich);
            // The exception's own text goes to the sink as a second output; the buffered entry
            // does not contain it.
            if (exception) (*sink)(GameLog::ConsoleOutput::Exception, RedactSecrets(exception->what()));
            break;
        default: (*sink)(GameLog::ConsoleOutput::Plain, rich); break;
    }
}

}  // namespace

// "Saved" with the caller "Store:12" becomes "Saved  @Store:12"; an empty caller leaves the
// message as it is.
std::string AppendCaller(std::string_view message, std::string_view caller) {
    std::string out(message);
    if (!caller.empty()) {
        out += "  @";
        out += caller;
    }
    return out;
}

GameLogSettings GameLog::Settings() { return *EnsureSettings(); }

void GameLog::UpdateSettings(const std::function<void(GameLogSettings&)>& change) {
    // Called before locking, because EnsureSettings takes the same mutex.
    auto current = EnsureSettings();
    auto& s = Store();
    std::lock_guard lock(s.sync);
    // Starts from the record cached now, so an update made by another thread since the call above
    // is kept. The earlier snapshot serves only if the cache was cleared in between.
    auto next = std::make_shared<GameLogSettings>(s.cached ? *s.cached : *current);
    // Runs under the lock, so the change must not log or call Settings, which would lock again. If
    // it throws, the old record stays in force.
    change(*next);
    s.cached = std::move(next);
}

void GameLog::ReloadSettings() {
    {
        auto& s = Store();
        std::lock_guard lock(s.sync);
        s.cached.reset();
    }
    // Outside the block above, since it locks for itself. The new settings are loaded here and not
    // at the next log line.
    EnsureSettings();
}

void GameLog::SetSettingsSource(SettingsSource source) {
    auto& s = Store();
    std::lock_guard lock(s.sync);
    s.source = std::move(source);
    // Only drops the cache; the new source is first called when settings are next needed.
    s.cached.reset();
}

void GameLog::Write(LogLevel level, LogCategory category, std::string_view sourceClass, std::string_view message,
                    std::string_view caller, bool captureStack, const std::exception* exception) {
    auto settings = EnsureSettings();
    // With errorsInRelease set, levels above Warning are written even when the filter refuses
    // them.
    if (LogFilter::ShouldLog(settings.get(), level, category, sourceClass) ||
        (level > LogLevel::Warning && settings->errorsInRelease))
        EmitToConsole(level, category, sourceClass, message, caller, captureStack, exception);
}

void GameLog::Verbose(LogCategory c, std::string_view s, std::string_view m, std::string_view caller) { Write(LogLevel::Verbose, c, s, m, caller, false, nullptr); }
void GameLog::Debug(LogCategory c, std::string_view s, std::string_view m, std::string_view caller) { Write(LogLevel::Debug, c, s, m, caller, false, nullptr); }
void GameLog::Info(LogCategory c, std::string_view s, std::string_view m, std::string_view caller) { Write(LogLevel::Info, c, s, m, caller, false, nullptr); }
void GameLog::Warning(LogCategory c, std::string_view s, std::string_view m, std::string_view caller) { Write(LogLevel::Warning, c, s, m, caller, false, nullptr); }
// Error and Critical ask for a stack trace; the lower levels pass false and leave it empty.
void GameLog::Error(LogCategory c, std::string_view s, std::string_view m, std::string_view caller) { Write(LogLevel::Error, c, s, m, caller, true, nullptr); }
void GameLog::Critical(LogCategory c, std::string_view s, std::string_view m, std::string_view caller) { Write(LogLevel::Critical, c, s, m, caller, true, nullptr); }

// In the legacy calls the channel serves twice: mapped, it gives the category, and as written it
// becomes the source class.
void GameLog::LegacyDebug(std::string_view ch, std::string_view m, std::string_view caller) { Write(LogLevel::Debug, MapChannel(ch), ch, m, caller, false, nullptr); }
void GameLog::LegacyInfo(std::string_view ch, std::string_view m, std::string_view caller) { Write(LogLevel::Info, MapChannel(ch), ch, m, caller, false, nullptr); }
void GameLog::LegacyWarning(std::string_view ch, std::string_view m, std::string_view caller) { Write(LogLevel::Warning, MapChannel(ch), ch, m, caller, false, nullptr); }
void GameLog::LegacyError(std::string_view ch, std::string_view m, std::string_view caller) { Write(LogLevel::Error, MapChannel(ch), ch, m, caller, true, nullptr); }

// Tries the legacy table first, then the category names, and falls back to General. For example, "
// fsm " is trimmed to "fsm", matches "FSM" and gives StateMachine.
LogCategory GameLog::MapChannel(std::string_view channel) {
    const std::string_view trimmed = Trim(channel);
    if (trimmed.empty()) return LogCategory::General;
    // Whole names are compared, so "Loading" does not catch "Loading Controller" and the order of
    // the table does not matter.
    for (const auto& [name, category] : LegacyChannelMap)
        if (EqualsIgnoreCase(name, trimmed)) return category;
    if (auto parsed = ParseLogCategory(trimmed)) return *parsed;
    return LogCategory::General;
}

void GameLog::SetConsoleSink(ConsoleSink sink) {
    if (sink) {
        g_console.Store(std::make_shared<const ConsoleSink>(std::move(sink)));
        g_consoleSet = true;
    } else {
        // An empty sink brings back the build's default console; it does not silence output. For
        // silence, pass a sink that does nothing.
        g_consoleSet = false;
        g_console.Store(nullptr);
    }
}

void GameLog::WriteToStderr(ConsoleOutput, std::string_view text) {
    static std::mutex sync;  // keeps lines of different threads apart
    std::lock_guard lock(sync);
    // The length is passed because a string_view need not end in a null character.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

void GameLog::SetFrameCountSource(std::function<std::int32_t()> source) {
    // An empty function is stored as null, which EmitToConsole reads as frame 0.
    g_frameSource.Store(source ? std::make_shared<const std::function<std::int32_t()>>(std::move(source)) : nullptr);
}

void GameLog::InstallEngineDiagnostics() {
    namespace Diag = Quillmoor::Platform::Diag;
    // The engine's lines are level calls like any other: builds without game logs drop them.
    Diag::SetSink([](Diag::Level level, std::string_view category, std::string_view message) {
#if GAME_LOGS_COMPILED
        // Also the result for a value outside the four cases below.
        LogLevel mapped = LogLevel::Debug;
        switch (level) {
            case Diag::Level::Debug: mapped = LogLevel::Debug; break;
            case Diag::Level::Info: mapped = LogLevel::Info; break;
            case Diag::Level::Warning: mapped = LogLevel::Warning; break;
            case Diag::Level::Error: mapped = LogLevel::Error; break;
        }
        // The engine's category is treated like a legacy channel. No caller is known, and only
        // errors carry a stack.
        Write(mapped, MapChannel(category), category, message, {}, mapped == LogLevel::Error, nullptr);
#else
        (void)level, (void)category, (void)message;
#endif
    });
}

void GameLog::ResetForTests() {
    // Clearing the source also drops the cached settings, so changes made through UpdateSettings
    // do not carry over into the next test.
    SetSettingsSource(nullptr);
    SetConsoleSink(nullptr);
    SetFrameCountSource(nullptr);
}

}  // namespace Tolme::Logging
