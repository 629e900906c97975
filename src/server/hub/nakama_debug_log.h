#pragma once
// Diagnostic trace of the game-server code. It writes nothing; the texts are kept so a developer
// can follow the flow (tests may watch them through the observer).

#include <exception>
#include <functional>
#include <string_view>

namespace Quillmoor::Nakama {

class NakamaDebugLog {
public:
    using Observer = std::function<void(std::string_view kind, std::string_view message)>;

    static void Info(std::string_view message) { Notify("Info", message); }
    static void Warn(std::string_view message) { Notify("Warn", message); }
    static void Error(std::string_view message) { Notify("Error", message); }
    static void LeaderboardTrace(std::string_view message) { Notify("LeaderboardTrace", message); }
    static void LeaderboardWarn(std::string_view message) { Notify("LeaderboardWarn", message); }
    static void LeaderboardError(std::string_view message) { Notify("LeaderboardError", message); }
    static void Exception(const std::exception& error, std::string_view message);

    static void SetObserver(Observer observer);
    static void ResetForTests() { SetObserver(nullptr); }

private:
    static void Notify(std::string_view kind, std::string_view message);
};

}  // namespace Quillmoor::Nakama
