#pragma once
// Which game-server deployment this build talks to and where its web files live: the record
// "GameServerConfig" picks Production or Test; the two hosts and the default server key are
// deployment settings (cmake/deployment.cmake). Off this machine plain http is upgraded to https
// (wss for the game server) unless the record allows insecure transport (development only).

#include <optional>
#include <string>
#include <string_view>

#include "core/app/game_mode.h"

namespace Quillmoor::Config {

enum class GameServerEnvironment { Production = 0, Test = 1 };

class GameServerConfig {
public:
    static constexpr std::string_view ResourcesPath = "GameServerConfig";
    static std::string_view ProductionHost();
    static std::string_view TestHost();
    static std::string_view DefaultServerKey();  // the deployment's key
    static constexpr std::string_view DefaultAppUpdateJsonPath = "/app-update/{market}/app-update.json";
    static constexpr std::string_view DefaultRemoteContentPath = "/remote-content/[BuildTarget]";

    std::string name = "GameServerConfig";
    GameServerEnvironment environment = GameServerEnvironment::Production;
    std::string scheme = "http";
    std::string host{ProductionHost()};
    int nakamaPort = 7350;
    std::string serverKey{DefaultServerKey()};
    std::string appUpdateJsonPath{DefaultAppUpdateJsonPath};
    std::string remoteContentPath{DefaultRemoteContentPath};
    bool allowInsecureTransport = false;
    int webPort = 0;  // 0: the scheme's default port

    static std::optional<GameServerConfig> Load();
    static GameServerConfig LoadOrDefault();
    // Throws on a record that is not an object of the fields above.
    static GameServerConfig FromJson(std::string_view text);

    std::string ResolvedHost() const;
    std::string HttpBaseUrl() const;
    std::string GetAppUpdateJsonUrl(std::optional<std::string_view> marketSlug) const;
    std::string AppUpdateJsonUrl() const { return GetAppUpdateJsonUrl(std::nullopt); }
    std::string RemoteContentLoadUrl() const;
};

// The scheme a host is reached with: https for a host off this machine unless insecure
// transport is allowed; "http" for a blank scheme otherwise.
std::string SecureScheme(std::string_view scheme, std::string_view host, bool allowInsecure);
std::string TrimText(std::string_view text);

class GameServerEditorPlayMode {
public:
    enum class OverrideKind { UseSceneDefault = 0, Online = 1, Offline = 2 };
    static constexpr std::string_view PrefKey = "Quillmoor.GameServer.PlayModeOverride";
    static OverrideKind Get() { return OverrideKind::UseSceneDefault; }
    static void Set(OverrideKind) {}
    // Player builds have no editor override.
    static bool TryGetGameMode(HomeDesign::Controllers::GameMode& mode) {
        mode = HomeDesign::Controllers::GameMode::None;
        return false;
    }
};

}  // namespace Quillmoor::Config

namespace Quillmoor::Nakama {

enum class NakamaEnvironmentKind { Production = 0, Test = 1 };
std::string_view ToString(NakamaEnvironmentKind kind);

class NakamaEndpoint {
public:
    NakamaEndpoint(NakamaEnvironmentKind kind, std::string displayName, std::string_view scheme,
                   std::string_view host, int port);
    NakamaEnvironmentKind Kind() const { return kind_; }
    const std::string& DisplayName() const { return displayName_; }
    const std::string& Scheme() const { return scheme_; }
    const std::string& Host() const { return host_; }
    int Port() const { return port_; }
    std::string BaseUrl() const;
    std::string ToString() const;

private:
    NakamaEnvironmentKind kind_;
    std::string displayName_, scheme_, host_;
    int port_;
};

// A run's own server (--server URL): replaces scheme, host and port of the active environment,
// web base and game server alike.
struct ServerOverride {
    std::string scheme, host;
    int port = 0;
    // "http(s)://host[:port][/]"; nothing for anything else.
    static std::optional<ServerOverride> Parse(std::string_view url);
};

class NakamaEnvironment {
public:
    static constexpr std::string_view EditorPrefKey = "Quillmoor.Nakama.Environment";
    static NakamaEndpoint Production();
    static NakamaEndpoint Test();
    static NakamaEnvironmentKind ActiveKind();
    static NakamaEnvironmentKind BuildConfigKind() { return ActiveKind(); }
    // The active endpoint, with the run's override and the transport rule applied.
    static NakamaEndpoint Active();
    static NakamaEndpoint Get(NakamaEnvironmentKind kind);
    static bool IsProduction() { return ActiveKind() == NakamaEnvironmentKind::Production; }
    static bool IsTest() { return ActiveKind() == NakamaEnvironmentKind::Test; }
    static void ApplyTo(std::string& scheme, std::string& host, int& port);
    static void SetActive(NakamaEnvironmentKind kind);
    static std::string FormatDiagnostic();
    static void LogActiveEnvironment();

    // The record as loaded once for the run (tests replace it; nothing = the record is missing).
    static const std::optional<Config::GameServerConfig>& Record();
    static void UseRecord(std::optional<Config::GameServerConfig> record);
    static void SetServerOverride(std::optional<ServerOverride> over);
    static const std::optional<ServerOverride>& Override();
    // The web base of the record with the run's override and the transport rule.
    static std::string HttpBaseUrl();
    static void ResetForTests();
};

class NakamaEnvironmentDiagnostics {
public:
    static std::string GetStatusText();
};

}  // namespace Quillmoor::Nakama
