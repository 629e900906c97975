#pragma once
// --dev-online-preview lobby|search|ingame: the online root on its own, its screens built from
// the bare root and showing that screen (the search with its reel turning), for a look or a
// --screenshot.

#include <optional>
#include <string>

namespace Quillmoor::Platform {
class Engine;
}

namespace Quillmoor::Main {

inline constexpr const char* kOnlinePreviewScene = "OnlineScreensPreview";

enum class OnlinePreviewScreen { Lobby, Search, InGame };
std::optional<OnlinePreviewScreen> ParseOnlinePreviewScreen(const std::string& text);
void RegisterOnlinePreviewScene(Platform::Engine& engine, OnlinePreviewScreen screen);

}  // namespace Quillmoor::Main
