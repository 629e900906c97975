/*
 * Gives logging tests their own settings source and console sink in place of the global ones, and
 * resets the logger's static state afterwards, since it outlives a single test.
 */
#pragma once
// Starts each logging test from an empty buffer, chosen settings and a recording console.

#include "core/logging/game_log.h"
#include "core/logging/log.h"
#include "core/logging/log_buffer.h"
#include "support/reset_statics.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

class LogFixture : public ::testing::Test {
protected:
    using GameLog = Tolme::Logging::GameLog;
    using Settings = Tolme::Logging::GameLogSettings;

    struct ConsoleLine {
        GameLog::ConsoleOutput output;
        std::string text;
    };

    void SetUp() override {
        UseSettings(Settings{});
        // The sink holds `this`, so it must not be called once the fixture is gone. Logging
        // threads may call it at the same time, hence the lock.
        GameLog::SetConsoleSink([this](GameLog::ConsoleOutput output, std::string_view text) {
            std::lock_guard lock(consoleSync);
            console.push_back({output, std::string(text)});
        });
        Tolme::Logging::LogBuffer::Clear();
    }
    void TearDown() override {
        Quillmoor::Testing::ResetAllStatics();
        Quillmoor::Logger::Log::SetObserver(nullptr);
        Tolme::Logging::LogBuffer::Clear();
    }

    // The settings are copied into the source, so changing the caller's object later has no effect
    // until this is called again.
    void UseSettings(Settings settings) {
        GameLog::SetSettingsSource([settings] { return std::optional<Settings>(settings); });
    }

    static std::vector<Tolme::Logging::LogEntry> Entries(bool newestFirst = false) {
        std::vector<Tolme::Logging::LogEntry> out;
        Tolme::Logging::LogBuffer::CopyTo(out, newestFirst);
        return out;
    }

    std::mutex consoleSync;
    std::vector<ConsoleLine> console;
};
