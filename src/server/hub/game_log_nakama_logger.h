#pragma once
// GameLogNakamaLogger: the game-server client's logger, writing into the game log. It fills the
// "{0}"-style format, takes session tokens out of JSON members named token or refresh_token, and
// sorts error lines into expected network trouble (Warning), harmless client errors (Info) and
// real errors (Error). HTTP traces ("Send:", "Received:") are dropped; other info lines go at Info.

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "core/logging/log_level.h"
#include "platform/nakama/logger.h"

namespace Quillmoor::Nakama {

class GameLogNakamaLogger final : public Platform::Nakama::ILogger {
public:
    GameLogNakamaLogger() = default;

    void DebugFormat(std::string_view format, const std::vector<std::string>& args) override;
    void ErrorFormat(std::string_view format, const std::vector<std::string>& args) override;
    void InfoFormat(std::string_view format, const std::vector<std::string>& args) override;
    void WarnFormat(std::string_view format, const std::vector<std::string>& args) override;

    static void Write(Tolme::Logging::LogLevel level, std::string_view format,
                      const std::vector<std::string>& args);
    // The format filled with the arguments; the bare format when they do not fit it.
    static std::string FormatMessage(std::string_view format, const std::vector<std::string>& args);
    static std::string RedactSensitive(const std::string& message);
    static bool IsHttpTrace(std::string_view message);
    static bool IsTimeoutOrNetworkMessage(std::string_view message);
    static bool IsBenignClientHttpMessage(std::string_view message);

    // A JSON member named token or refresh_token (any letter case) with a plain string value.
    static const std::regex TokenFieldRegex;
};

}  // namespace Quillmoor::Nakama
